/*
 * Writes quadri RU, RW, NR, DI and VO from the return's rows. RU, RW and NR tie row n to module n,
 * so a skipped row leaves its module without those values instead of moving the next ones up. DI
 * packs its rows through the counters and checks a row before writing it. RU and VO hand their
 * columns to a map through Crea_Dettaglio, while the others write their values directly.
 */
#include "telematic/ScrittoriRUDI.h"

#include "database/definizioni/LibResUtils.h"
#include "telematic/GeneraTelematicoupf.h"

namespace {

constexpr int IdResRU = 89;
constexpr int IdResRW = 92;
constexpr int IdResNR = 39;
constexpr int IdResDI = 84;
constexpr int IdResVO = 79;

const TVoceElemento VociRU[] = {{"000", {"ru001000"}, "AN", Copia, 1}};

// Each line's marker (the line is used) and its column 5.
struct TLineaRW {
    const char* Segno;
    const char* Importo;
};
// The place in this array is the line number in the supply, so the order must stay.
constexpr TLineaRW LineeRW[] = {{"rw0101", "rw0105"}, {"rw0201", "rw0205"}, {"rw0301", "rw0305"},
                                {"rw0401", "rw0405"}, {"rw0501", "rw0505"}};

const char* const CodiceNR = "nr028001";
// From the card: surname, name, place and province of birth, date of birth.
const TVoceElemento VociNR28[] = {
    {"002", {1}, nullptr}, {"003", {2}, nullptr}, {"004", {3}, nullptr}, {"005", {4}, nullptr}, {"006", {5}, "D"},
};

// The names are table columns, the same for every row; the line, 1 to 20, comes from the row's
// place.
const TVoceElemento VociDI[] = {
    {"001", {"di001001"}, nullptr}, {"002", {"di001002"}, "DA"}, {"003", {"di001003"}, "NP"}, {"004", {"di001004"}, "NP"},
};
constexpr int RigheDI = 20;

} // namespace

void ScriviQuadroRU(TCreaTelematico& w) {
    const QString Tabella = TabellaSezione(IdResRU);
    TRigheSezione Righe = RigheSezione(Tabella, w.Chiave());
    for (int n = 1; n <= Righe.Quante(); ++n) {
        Righe.Vai(n);
        // The code's description helps the reader of the print; the agency's file has no place for it.
        if (w.Target() == STAMPA)
            ScriviVociRiga(w, "RU", {n, 0}, Righe, VociRU);
        // The module is the row's place n, while key2 is the number stored in the row; the two can
        // differ. A key2 that is not a number becomes 0 through toInt.
        w.Crea_Dettaglio(QStringLiteral("ZOV-2025-ru"), Tabella, QString::number(n), Righe.Testo("key2").toInt());
    }
}

void ScriviQuadroRW(TCreaTelematico& w) {
    TRigheSezione Righe = RigheSezione(TabellaSezione(IdResRW), w.Chiave());
    for (int n = 1; n <= Righe.Quante(); ++n) {
        Righe.Vai(n);
        const QString Modulo = QString::number(n);
        int Linea = 0;
        for (const TLineaRW& l : LineeRW) {
            ++Linea;
            if (Righe.Testo(l.Segno).trimmed().isEmpty())
                continue;
            const QString Codice = QStringLiteral("RW") + AddZeri(Linea, 3) + QStringLiteral("005");
            const QString Importo = Righe.Testo(l.Importo);
            if (NumeroVoce(Importo) == 0)
                ScriviVoce(w, Modulo, Codice, QStringLiteral("0"), "FZ");
            else
                ScriviVoce(w, Modulo, Codice, Importo, "$");
        }
    }
}

void ScriviRigoNR28(TCreaTelematico& w) {
    // The section keeps no element number: its rows as the table holds them.
    TRigheSezione Righe = RigheSezione(TabellaSezione(IdResNR), w.Chiave(), {}, IsQuadroAdElementi(IdResNR));
    // One object serves all the rows. The card is reached through a pointer into it, so it must
    // outlive the loop's use of that card.
    TSchedeAnagrafiche Schede;
    for (int n = 1; n <= Righe.Quante(); ++n) {
        Righe.Vai(n);
        const QString CodFisc = Righe.Testo(CodiceNR);
        // A row without a tax code is passed over silently; one whose code has no card is
        // reported.
        if (CodFisc.trimmed().isEmpty())
            continue;
        const TAUdati* s = Schede.Scheda(CodFisc);
        if (!s) {
            AvvisaSchedaAssente(w, QStringLiteral("NR028002 modulo ") + QString::number(n), CodFisc);
            continue;
        }
        // The values must stay in this order, as VociNR28 reads them by position from 1 to 5.
        ScriviVociRiga(w, "NR", {n, 28},
                       TRigaValori({s->Cognome_denominazione, s->Nome, s->Luogonascita, s->Prov_nascita, s->Datanascita}),
                       VociNR28);
    }
}

void ScriviRigoDI(TCreaTelematico& w, TContatori& Contatori, TRigheSezione& Query, int NumeroRecord) {
    Query.Vai(NumeroRecord);
    const TPosto Posto = Contatori.Avanza(RigheDI, 0);
    try {
        // The same entries are checked before anything is written, because a failure during
        // writing could leave half a line in the supply.
        ControllaVociRiga("DI", Posto, Query, VociDI);
    } catch (const EValoreTelematico& e) {
        w.Avvisa(QStringLiteral("DI") + AddZeri(Posto.Riga, 3) + QStringLiteral(" modulo ") + QString::number(Posto.Modulo),
                 QStringLiteral("riga ") + QString::number(NumeroRecord) + QStringLiteral(" non scritta: ") + e.Message());
        return;
    }
    ScriviVociRiga(w, "DI", Posto, Query, VociDI);
}

void ScriviQuadroDI(TCreaTelematico& w) {
    // The return's rows in one read, by element: the lines follow the order the user gave them.
    TRigheSezione Righe = RigheSezione(TabellaSezione(IdResDI), w.Chiave());
    ScriviRighe(w, Righe, ScriviRigoDI);
}

void ScriviQuadroVO(TCreaTelematico& w) {
    // No rows are read here: the map receives the table, module 1 and a fixed 0, which is why
    // ColonneLetteRUDI has no entry for VO.
    w.Crea_Dettaglio(QStringLiteral("iva-2025-U-VO"), TabellaSezione(IdResVO), QStringLiteral("1"), 0);
}

void RegistraScrittoriRUDI() {
    RegistraScrittoreElementi(QStringLiteral("ScriviQuadroRU"), [](MakeZOV_2025& w) { EseguiSezione("RU", w, ScriviQuadroRU); });
    RegistraScrittoreElementi(QStringLiteral("ScriviQuadroRW"), [](MakeZOV_2025& w) { EseguiSezione("RW", w, ScriviQuadroRW); });
    RegistraScrittoreElementi(QStringLiteral("ScriviRigoNR28"), [](MakeZOV_2025& w) { EseguiSezione("NR", w, ScriviRigoNR28); });
    RegistraScrittoreElementi(QStringLiteral("ScriviQuadroDI"), [](MakeZOV_2025& w) { EseguiSezione("DI", w, ScriviQuadroDI); });
    RegistraScrittoreElementi(QStringLiteral("ScriviQuadroVO"), [](MakeZOV_2025& w) { EseguiSezione("VO", w, ScriviQuadroVO); });
}

QList<TColonneLette> ColonneLetteRUDI() {
    QStringList Rw;
    // Marker and amount are both listed, taken from the array that ScriviQuadroRW walks, so a line
    // added there appears here too.
    for (const TLineaRW& l : LineeRW)
        Rw << QLatin1String(l.Segno) << QLatin1String(l.Importo);
    return {
        {IdResRU, "", NomiSorgenti({VociRU})},
        {IdResRW, "", Rw},
        {IdResNR, "", {QLatin1String(CodiceNR)}},
        {IdResDI, "", NomiSorgenti({VociDI})},
    };
}
