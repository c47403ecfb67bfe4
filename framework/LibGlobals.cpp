/*
 * Holds the state shared across the framework, serves its fixed lookup tables and dispatches
 * events to callbacks installed at run time. Events take two routes: HookHandleEvent calls the
 * product's handler without catching exceptions and keeps UltimoEvento up to date around the call,
 * while AppHandleEvent calls the application's handler, turns an exception into a report and a 0,
 * and leaves UltimoEvento alone. InviaEventoApp is a shortcut onto the second route. The name
 * functions search the tables to turn numeric codes into readable text. A callback that is not set
 * counts as an unhandled event, so handlers must be installed before events are expected to have
 * an effect.
 */
#include "framework/LibGlobals.h"

#include "framework/LibEccezioni.h"

TPrgConf PrgConf;
TUserHint UserHint;
bool InterfacciaPronta = false;
bool CicloMessaggiTerminato = false;
bool TerminazioneForzata = false;
// Both handlers are tested before each call, so either may be left unset; the event then answers
// 0.
THandleEventCallBack HandleEventApp;
THandleEventCallBack HandleEventProdotto;
// Written only around HookHandleEvent's call. While Occupato is true it describes the event being
// served; once the outermost event ends, its values stay readable with Occupato false.
TUltimoEvento UltimoEvento;
// Called for MSG_ON_MENU only, with the event's wParam, ahead of the application's own handler.
std::function<void(qint32)> ComandiFramework;

// Assigns a new value to the existing object instead of replacing the object, so references and
// pointers to PrgConf stay valid but see the reset contents.
void AzzeraPrgConf() {
    PrgConf = TPrgConf();
}

// The list is built on the first call and shared by later ones, so the returned reference can be
// kept while the program runs. Codes are in no numeric order and differ from positions: code 500
// is at index 1. Two codes may name the same file, as 0 and 99 do, so a file name does not
// identify a row. Rows with only two values leave the remaining member at its default.
const QList<TDefinizioneGenerale>& DefinizioniGenerali() {
    static const QList<TDefinizioneGenerale> t = {
        {0, "au-2025.res", "key1"},
        {500, "au-2025-altro.res", "key1"},
        {99, "au-2025.res", "key1"},
        {98, "au-2025-altro.res", "key1"},
        {201, "tel-fornitori-v12.res"},
        {2, "f24-banca-v12.res"},
        {494, "immagini.res"},
        {495, "trace.res"},
        {497, "2025-distinte.res", "key1"},
        {498, "appunti.res", "key1"},
        {496, "tel-2025-registro.res"},
        {493, "tel-controlli.res"},
        {492, "tel-2025-registro-dich.res", "key2"},
        {491, "ripresa-importati.res"},
    };
    return t;
}

// The rows are the suite's own; only this program's row (found by Sigla) matters to the framework.
const QList<TApplicazione>& ElencoApplicazioni() {
    // In each row the first number is the position plus one and the last is that number plus 100:
    // index 4 holds 5 and 105. A row inserted in the middle would break both relations for those
    // after it.
    static const QList<TApplicazione> t = {
        {1, "F24", "Archivio F24", "F24", 101},
        {2, "ZOV", "Persone Fisiche - 2025", "Zov", 102},
        {3, "ZSP", "Societa di Persone - 2025", "Zsp", 103},
        {4, "ZSC", "Societa di Capitali - 2025", "Zsc", 104},
        {5, "ZEN", "Enti non Commerciali - 2025", "Zen", 105},
        {6, "ZIV", "Dichiarazione IVA - 2025", "Ziv", 106},
        {7, "ZIR", "IRAP - 2025", "Zir", 107},
        {8, "Z77", "Sostituti d'imposta - 2025", "Z77", 108},
        {9, "Z73", "Assistenza fiscale - 2025", "Z73", 109},
        {10, "ZIM", "IMU - 2025", "Zim", 110},
        {11, "ZSU", "Successioni - 2025", "Zsu", 111},
        {12, "ZCU", "Certificazione Unica - 2025", "Zcu", 112},
        {13, "ZIS", "Indici di affidabilita - 2025", "Zis", 113},
        {14, "ZCN", "Consolidato nazionale - 2025", "Zcn", 114},
        {15, "ZRE", "Registro telematici", "Zre", 115},
        {16, "ZAU", "Anagrafica unica", "Zau", 116},
        {17, "ZCO", "Contabilita", "Zco", 117},
        {18, "ZLI", "Liquidazioni IVA - 2025", "Zli", 118},
        {19, "ZES", "Esterometro - 2025", "Zes", 119},
        {20, "ZIN", "Intrastat - 2025", "Zin", 120},
        {21, "ZBI", "Bilancio", "Zbi", 121},
        {22, "ZXB", "Bilancio XBRL", "Zxb", 122},
        {23, "ZLO", "Locazioni", "Zlo", 123},
        {24, "ZPA", "Paghe", "Zpa", 124},
        {25, "ZSE", "Servizi online", "Zse", 125},
    };
    return t;
}

// Codes ascend but have gaps (67 is followed by 69, 73 by 75), so a row must be found by its code,
// not by index. The names are plain strings, not tied to the constants: a message added elsewhere
// shows as a bare number until it gets a row here.
const QList<TNomeCodice>& TabellaNomiMessaggi() {
    static const QList<TNomeCodice> t = {
        {1, "MSG_INIT_APP"},
        {2, "MSG_RUN_APP"},
        {3, "MSG_DONE_APP"},
        {4, "MSG_INIT_APP_BEFORE_BDE_START"},
        {5, "MSG_INIT_VIEW_LISTA_NOME_CAMPI"},
        {10, "MSG_INIT_PRG"},
        {11, "MSG_RUN_PRG"},
        {12, "MSG_DONE_PRG"},
        {13, "MSG_BEFORE_RUN_PRG"},
        {14, "MSG_ON_TIMER"},
        {20, "MSG_INIT_PRG_DATABASE"},
        {50, "MSG_INIT_SQ_FORM"},
        {51, "MSG_FREE_SQ_FORM"},
        {52, "MSG_OPEN_SQ_FORM"},
        {53, "MSG_CLOSE_SQ_FORM"},
        {54, "MSG_INIT_MASK_FORM"},
        {55, "MSG_FREE_MASK_FORM"},
        {56, "MSG_AFTER_INIT_MASK_FORM"},
        {60, "MSG_ON_ENTER"},
        {61, "MSG_ON_EXIT"},
        {62, "MSG_ON_KEY_DOWN"},
        {63, "MSG_ON_CLICK_EDIT_BUTTON"},
        {64, "MSG_ON_CLICK"},
        {65, "MSG_ON_EXIT_EDIT_EXTERNAL"},
        {66, "MSG_ON_ENTER_EDIT_EXTERNAL"},
        {67, "MSG_ON_KEY_PRESS"},
        {69, "MSG_ON_CLOSEUP"},
        {70, "MSG_ON_NEW_DICH"},
        {71, "MSG_ON_SAVE_DB_INIT_TRANSACTION"},
        {72, "MSG_ON_SAVE_DB"},
        {73, "MSG_ON_DELETE_DB"},
        {75, "MSG_ON_SAVE_DB_RICALCOLO"},
        {76, "MSG_ON_AFTER_SAVE_DB"},
        {77, "MSG_ON_AFTER_SAVE_DB_RICALCOLO"},
        {78, "MSG_ON_AFTER_DELETE_DB"},
        {79, "MSG_ON_QUADRO_VUOTO"},
        {80, "MSG_ON_MENU"},
        {90, "MSG_SETUP_CAMPI"},
        {91, "MSG_DORIPRESA"},
        {92, "MSG_CALCOLO"},
        {93, "MSG_REFRESH_SQ"},
        {94, "MSG_OPEN_MASKFORM"},
        {95, "MSG_MODIFICA_AU"},
        {96, "MSG_BEFORE_CONVALIDA_DICHIARANTE"},
        {97, "MSG_AFTER_CONVALIDA_DICHIARANTE"},
        {98, "MSG_IF_ESEGUI_RICALCOLO"},
        {99, "MSG_AFTER_FREE_MASKFORM"},
        {100, "MSG_BEFORE_CONVALIDA_GRUPPO"},
        {101, "MSG_AFTER_CONVALIDA_GRUPPO"},
        {130, "MSG_DICHIARAZIONE_VERIFICATA"},
        {150, "MSG_BEFORE_CREATE_FILE_DBF"},
        {151, "MSG_AFTER_CREATE_FILE_DBF"},
        {152, "MSG_BEFORE_RESTRUCTURE_FILE_DBF"},
        {153, "MSG_AFTER_RESTRUCTURE_FILE_DBF"},
        {154, "MSG_BEFORE_CHECK_FILE_DBF"},
        {155, "MSG_AFTER_CHECK_FILE_DBF"},
        {156, "MSG_BEFORE_DUPLICA_ELEMENTO"},
        {157, "MSG_AFTER_DUPLICA_ELEMENTO"},
        {158, "MSG_STATO_QUADRI"},
        {160, "MSG_COMANDO_NASCOSTO"},
        {170, "MSG_DISTURBA"},
        {179, "MSG_INIZIO_IMPORTA_DA_TELEMATICO"},
        {180, "MSG_IMPORTA_DA_TELEMATICO"},
        {181, "MSG_FINE_IMPORTA_DA_TELEMATICO"},
    };
    return t;
}

// Code 0 is a real entry here, so it yields a name and not the numeric fallback. Gaps occur here
// too, such as 16 to 19.
const QList<TNomeCodice>& TabellaNomiTipoInput() {
    static const QList<TNomeCodice> t = {
        {0, "TIPO_INPUT_NONE"},
        {1, "TIPO_INPUT_STRINGA"},
        {2, "TIPO_INPUT_DOUBLE_0_MAX_NO_ARR"},
        {3, "TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR"},
        {4, "TIPO_INPUT_DOUBLE_0_MAX_ARR"},
        {5, "TIPO_INPUT_DOUBLE_MIN_MAX_ARR"},
        {6, "TIPO_INPUT_DECIMAL_0_100"},
        {7, "TIPO_INPUT_DATA"},
        {8, "TIPO_INPUT_STRINGA_NUMERICA"},
        {9, "TIPO_INPUT_INT_0_MAX"},
        {10, "TIPO_INPUT_INT_MIN_MAX"},
        {11, "TIPO_INPUT_DATA_DAY"},
        {12, "TIPO_INPUT_CHECKBOX"},
        {13, "TIPO_INPUT_M_F"},
        {14, "TIPO_INPUT_S_N"},
        {15, "TIPO_INPUT_MESI"},
        {16, "TIPO_INPUT_N_DECIMALI"},
        {19, "TIPO_INPUT_GG_MM"},
        {20, "TIPO_INPUT_MM_AAAA"},
        {23, "TIPO_INPUT_COMBOBOX"},
        {24, "TIPO_INPUT_DOUBLE_0_MAX_NO_ARR_NO_DEC"},
        {25, "TIPO_INPUT_DOUBLE_MIN_MAX_NO_ARR_NO_DEC"},
        {26, "TIPO_INPUT_STRINGA_NUMERICA_DECIMAL"},
        {50, "TIPO_INPUT_DATA_AAAA_MM_GG"},
        {60, "TIPO_INPUT_MEMO"},
        {65, "TIPO_INPUT_DBLOOKUP"},
        {100, "TIPO_INPUT_CODICI_ANAGRAFICA_UNICA"},
        {101, "TIPO_INPUT_PARTITAIVA_ANAGRAFICA_UNICA"},
        {102, "TIPO_INPUT_REGIONI"},
        {103, "TIPO_INPUT_CODICEATTIVITA"},
        {104, "TIPO_INPUT_ENTILOCALI"},
        {105, "TIPO_INPUT_PAESI"},
        {106, "TIPO_INPUT_UFFICIOIVA"},
        {107, "TIPO_INPUT_CODICETRIBUTO"},
        {108, "TIPO_INPUT_CAUSALIINPS"},
        {109, "TIPO_INPUT_NATURAGIURIDICA"},
        {110, "TIPO_INPUT_INAIL"},
        {111, "TIPO_INPUT_INPDAI"},
        {112, "TIPO_INPUT_INPS"},
        {113, "TIPO_INPUT_TABB"},
        {114, "TIPO_INPUT_TABCATASTALI"},
        {115, "TIPO_INPUT_ENTIPREVIDENZIALI"},
        {116, "TIPO_INPUT_PROVINCE"},
        {117, "TIPO_INPUT_CAP"},
        {118, "TIPO_INPUT_CODICICARICA"},
        {119, "TIPO_INPUT_UFFICILOCALI"},
        {120, "TIPO_INPUT_CODCATASTCOMUNE"},
        {121, "TIPO_INPUT_CODICEFISCALE_ANAGRAFICA_UNICA"},
        {122, "TIPO_INPUT_CODICEATTIVITA2025"},
    };
    return t;
}

namespace {

// Scans from the top and answers the first row with the code, so a duplicate further down would
// never be seen.
QString NomeInTabella(const QList<TNomeCodice>& Tabella, qint32 Codice) {
    for (const TNomeCodice& c : Tabella)
        if (c.Codice == Codice)
            return QString::fromLatin1(c.Nome);
    // An unknown code comes back as its decimal digits, so the caller always has something to
    // show: message 68, which has no row, gives "68".
    return QString::number(Codice);
}

} // namespace

QString GetNomeMessaggio(qint32 Codice) {
    return NomeInTabella(TabellaNomiMessaggi(), Codice);
}

QString GetNomeTipoInput(qint32 Codice) {
    return NomeInTabella(TabellaNomiTipoInput(), Codice);
}

// Exceptions from the product's handler pass through to the caller, unlike in AppHandleEvent.
qint32 HookHandleEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params) {
    // An event sent from inside the hook must give the outer event's record back, so that a
    // failure after it returns is reported with the event really being served.
    const TUltimoEvento esterno = UltimoEvento;
    UltimoEvento = {Msg, wParam, lParam, true};
    // The restore sits in a destructor so that it runs on a normal return and during unwinding
    // alike. The guard refers to the saved copy, which must therefore be declared before it and so
    // outlives it.
    struct TRipristino {
        const TUltimoEvento& Esterno;
        ~TRipristino() {
            // If event 72 sends event 92 from its handler, the copy saved for 92 is busy, so 72's
            // record returns when 92 ends. When 72 ends, its own saved copy is not busy: the
            // record keeps 72's values and only the flag is cleared.
            if (Esterno.Occupato)
                UltimoEvento = Esterno;
            else
                UltimoEvento.Occupato = false;
        }
    } ripristino{esterno};
    // The handler runs before the guard's destructor, so the record is current for the whole call.
    return HandleEventProdotto ? HandleEventProdotto(Msg, wParam, lParam, Params) : 0;
}

// A 0 can mean no handler, a handler that answered 0, or a reported failure; callers cannot tell
// these apart from the result. Changes a handler made to Params before failing remain.
qint32 AppHandleEvent(quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& Params) {
    try {
        // The framework's command does not consume the event: the application's handler still
        // receives it afterwards. If the command throws, that handler is skipped.
        if (Msg == MSG_ON_MENU && ComandiFramework)
            ComandiFramework(wParam);
        return HandleEventApp ? HandleEventApp(Msg, wParam, lParam, Params) : 0;
    } catch (...) {
        // The event's numbers are passed explicitly because this route does not record them in
        // UltimoEvento, which may describe a different event.
        SegnalaEccezioneParametri(QStringLiteral("AppHandleEvent"),
                                  {QLatin1String("Msg: ") + QString::number(Msg),
                                   QLatin1String("WParam: ") + QString::number(wParam),
                                   QLatin1String("LParam: ") + QString::number(lParam)});
        return 0;
    }
}

// For senders that need only the numeric answer: whatever the handler writes into the parameters
// is lost on return. Call AppHandleEvent directly to read them back.
qint32 InviaEventoApp(quint32 Msg, qint32 wParam, qint32 lParam) {
    // The braces give the handler initialised parameters, and a named variable is needed because
    // they are taken by non-const reference.
    THandleEventParams params{};
    return AppHandleEvent(Msg, wParam, lParam, params);
}
