/*
 * Checks how definition files are loaded and looked up, by storing made-up .res, .inf and .msk
 * texts in the database and comparing what the loader answers. A refused definition shows in the
 * text of the exception it throws, while faults in an index show as dialogs plus a false result.
 * The tests therefore go through two small helpers, one that returns the exception's text and one
 * that searches the dialogs shown. Dialogs pile up in the shared test responder until it is
 * cleared, so a test that tries several cases clears it before each one. Lookups by IdRes need the
 * model loaded first, because they read the global ResInfoList.
 */
#include "tests/support/ModelloTest.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"

#include <gtest/gtest.h>

namespace {

// Messages are compared whole, so the line ends must be the loader's own CR LF; a bare line feed
// here would make the multi-line comparisons fail.
const QString ACapo = QStringLiteral("\r\n");

// The three line sets of the loader's messages, for the definition "c.res" of the index "t.inf".
QString RigheR(const QString& Sezione, const QString& Messaggio) {
    // For faults tied to a section: the files come first and the message last.
    return QStringList{"Nome file Res: c.res", "Nome file Inf: t.inf", "Sezione: " + Sezione, Messaggio}.join(
        ACapo);
}
// For faults of the [globale] section: the message comes first here, and "Nome file res" has a
// small r, unlike the other two sets. The difference belongs to the expected text, so the three
// helpers can't be merged into one order.
QString RigheG(const QString& Messaggio) {
    return QStringList{Messaggio, "Sezione: globale", "Nome file res: c.res", "Nome file Inf: t.inf"}.join(
        ACapo);
}
// For faults of a single key: the only set that opens with the name of the function that threw,
// and the only one that names the key (Identificativo) besides the section.
QString RigheC(const QString& Sezione, const QString& Chiave, const QString& Messaggio) {
    return "Eccezione generata dalla funzione: CreaResInfo" + ACapo +
           QStringList{"Nome file Res: c.res", "Nome file Inf: t.inf", "Sezione: " + Sezione,
                       "Identificativo: " + Chiave, Messaggio}
               .join(ACapo);
}

// The smallest [globale] section the loader accepts. A case adds its faulty line or columns after
// it, so that the refusal can only come from what was added.
const QString GLOB = QStringLiteral("[globale]\nFileDBF=tab\n");
// Builds one column section. Altro replaces the whole default tail, so a case that wants, say, a
// TipoInput has to repeat LenCampo, and an empty Altro leaves the length out. Colonna("a", 3)
// gives "[a]", Posizione=3, TipoCampo=A, LenCampo=10.
QString Colonna(const QString& Nome, int Pos, const QString& Tipo = QStringLiteral("A"),
                const QString& Altro = "LenCampo=10\n") {
    return "[" + Nome + "]\nPosizione=" + QString::number(Pos) + "\nTipoCampo=" + Tipo + "\n" + Altro;
}
// A valid first column. It takes position 1, so a correct column added after it must start from 2.
const QString KEY1 = Colonna(QStringLiteral("key1"), 1);

// One refused definition: the text stored as c.res, the IdRes it is loaded under and the exact
// message expected.
struct TCasoRegola {
    const char* Nome;
    // Part of the rule under test: under 20 the loader insists on sections such as key1 and
    // username, while under 150 a definition with key1 alone loads.
    int IdRes;
    QString Res;
    QString Messaggio; // the whole text of the exception
};

// Each entry breaks one rule on purpose and is otherwise as valid as the case allows. Where two
// rules are broken, the expected text also fixes which is checked first: a second section "A"
// after "a" is reported as a duplicate, so names are compared without regard to case, and not as a
// capital letter, which "Key1" is refused for.
std::vector<TCasoRegola> CasiRegole() {
    const QString nonValido = QStringLiteral("Valore non valido");
    const QString nonTrovato = QStringLiteral("Identificativo non trovato");
    // Some cases depend on position or spelling. "PosizioneSbagliata" puts a column at 3 right
    // after key1 at 1, so the gap at 2 is the fault. "TabellaConTrattino" writes Ta-b but expects
    // ta-b, because the table name is put in lower case before it is reported. "PiuCaratteri"
    // expects ".!", the bad characters of a.b!c gathered in one message.
    return {
        {"SenzaGlobale", 150, KEY1,
         "Sezione non trovata: globale" + ACapo + "Nome file res: c.res" + ACapo + "Nome file Inf: t.inf"},
        {"GlobaleNonPrima", 150, KEY1 + GLOB,
         "La sezione [globale] deve essere sempre la prima" + ACapo + "Nome file res: c.res" + ACapo +
             "Nome file Inf: t.inf"},
        {"TabellaConCifra", 150, "[globale]\nFileDBF=2tab\n" + KEY1, RigheG("Nome tabella non valida: 2tab")},
        {"TabellaConTrattino", 150, "[globale]\nFileDBF=Ta-b\n" + KEY1,
         RigheG("Nome tabella non valida: ta-b")},
        {"TabellaNonIdentificatore", 150, "[globale]\nFileDBF=tab;drop table x\n" + KEY1,
         RigheG("Nome tabella non valida: tab;drop table x")},
        {"MascheraDatiComuni", 150, GLOB + "FileMSK=$(DatiComuni)x.msk\n" + KEY1,
         RigheG("Trovato identificativo $(DatiComuni)")},
        {"MascheraNonMemorizzata", 150, GLOB + "FileMSK=Manca.MSK\n" + KEY1,
         RigheR("globale", "File non trovato: manca.msk")},
        {"SoloGlobale", 150, GLOB,
         "Nome file Res: c.res" + ACapo + "Nome file Inf: t.inf" + ACapo + "Numero sezioni < 2"},
        {"QuadroSenzaKey1", 20, GLOB + Colonna("a", 1),
         "Sezione non trovata: key1" + ACapo + "Nome file res: c.res" + ACapo + "Nome file Inf: t.inf"},
        {"QuadroSenzaUsername", 20, GLOB + KEY1 + Colonna("newstatus", 2) + Colonna("ultmoddate", 3),
         "Sezione non trovata: username" + ACapo + "Nome file res: c.res" + ACapo + "Nome file Inf: t.inf"},
        {"SezioneDuplicata", 150, GLOB + KEY1 + Colonna("a", 2) + Colonna("A", 3),
         RigheR("A", "Sezione duplicata")},
        {"GlobaleRipetuta", 150, GLOB + KEY1 + GLOB, RigheR("globale", "Sezione duplicata")},
        {"Maiuscola", 150, GLOB + Colonna("Key1", 1), RigheR("Key1", "Carattere non valido = K")},
        {"Trattino", 150, GLOB + Colonna("im-porto", 1), RigheR("im-porto", "Carattere non valido = -")},
        {"PiuCaratteri", 150, GLOB + Colonna("a.b!c", 1), RigheR("a.b!c", "Carattere non valido = .!")},
        {"ComandoSQL", 150, GLOB + Colonna("check", 1), RigheR("check", "Nome campo = comando SQL")},
        {"Indicizzato", 150, GLOB + Colonna("key1", 1, "A", "LenCampo=5\nIndicizzato=1\n"),
         RigheC("key1", "Indicizzato", "Togliere l'identificato Indicizzato")},
        {"SenzaPosizione", 150, GLOB + "[key1]\nTipoCampo=A\nLenCampo=5\n",
         RigheC("key1", "Posizione", nonTrovato)},
        {"PosizioneSbagliata", 150, GLOB + KEY1 + Colonna("a", 3), RigheC("a", "Posizione", nonValido)},
        {"PosizioneNonNumero", 150, GLOB + Colonna("key1", 0).replace("Posizione=0", "Posizione=uno"),
         RigheC("key1", "Posizione", nonValido)},
        {"SenzaTipo", 150, GLOB + "[key1]\nPosizione=1\nLenCampo=5\n",
         RigheC("key1", "TipoCampo", nonTrovato)},
        {"TipoX", 150, GLOB + Colonna("key1", 1, "x"), RigheC("key1", "TipoCampo", nonValido)},
        {"TipoSconosciuto", 150, GLOB + Colonna("key1", 1, "Q"), RigheC("key1", "TipoCampo", nonValido)},
        {"TipoVuoto", 150, GLOB + Colonna("key1", 1, ""), RigheC("key1", "TipoCampo", nonValido)},
        {"TestoSenzaLunghezza", 150, GLOB + Colonna("key1", 1, "A", ""),
         RigheC("key1", "LenCampo", nonTrovato)},
        {"TestoLunghezzaZero", 150, GLOB + Colonna("key1", 1, "A", "LenCampo=0\n"),
         RigheC("key1", "LenCampo", nonValido)},
        {"MemoSenzaLunghezza", 150, GLOB + KEY1 + Colonna("m", 2, "M", ""),
         RigheC("m", "LenCampo", nonTrovato)},
        {"MemoLunghezzaNegativa", 150, GLOB + KEY1 + Colonna("m", 2, "M", "LenCampo=-1\n"),
         RigheC("m", "LenCampo", nonValido)},
        {"TipoInput17", 150, GLOB + Colonna("key1", 1, "A", "LenCampo=5\nTipoInput=17\n"),
         RigheC("key1", "TipoInput", nonValido)},
        {"TipoInput123", 150, GLOB + Colonna("key1", 1, "A", "LenCampo=5\nTipoInput=123\n"),
         RigheC("key1", "TipoInput", nonValido)},
        {"TipoInputNonNumero", 150, GLOB + Colonna("key1", 1, "A", "LenCampo=5\nTipoInput=abc\n"),
         RigheC("key1", "TipoInput", nonValido)},
        {"IdMaskNegativo", 150, GLOB + Colonna("key1", 1, "A", "LenCampo=5\nIdMask=-1\n"),
         RigheC("key1", "IdMask", nonValido)},
    };
}

// Loads c.res and gives the text of the exception, or an empty string when the load succeeds. The
// loaded object is dropped at once, so a test that wants to look inside it calls CreaResInfo
// itself. No test here stores t.inf: its name is needed only for the messages.
QString MessaggioDi(int IdRes) {
    try {
        CreaResInfo(QStringLiteral("c.res"), IdRes, QStringLiteral("t.inf"));
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Looks for a part of the text in any dialog shown since the responder was last cleared. An older
// dialog would satisfy it too, so clear the responder first when the same text could come from an
// earlier step.
bool DialogoContiene(const QString& Testo) {
    for (const TRichiestaDialogo& d : RisponditoreTest().Dialoghi())
        if (d.Testo.contains(Testo))
            return true;
    return false;
}

} // namespace

// Adds nothing to its base; it gives these tests a suite name of their own, which the
// instantiation at the end of the tests needs.
class TestLibResUtils : public TModelloTest {};

TEST_P(TestLibResUtils, OgniRegolaRifiutaConIlSuoMessaggio) {
    for (const TCasoRegola& c : CasiRegole()) {
        SCOPED_TRACE(c.Nome);
        // The same name is stored again for each case, so this also relies on the loader reading
        // the stored text afresh at each call.
        Memorizza(QStringLiteral("c.res"), c.Res);
        // An expectation, not an assertion: one wrong message doesn't stop the remaining cases,
        // and the trace names the one that failed.
        EXPECT_EQ(MessaggioDi(c.IdRes), c.Messaggio);
    }
}

// A definition that is not stored is said to be missing; one whose file table cannot be read is not.
TEST_P(TestLibResUtils, DefinizioneMancanteOIlleggibile) {
    // Nothing has been stored under c.res yet, so the file table can be read but has no such row.
    // This has to come before the table is dropped, or both calls would meet the same failure.
    const QString mancante = MessaggioDi(150);
    EXPECT_TRUE(mancante.contains(QStringLiteral("File \"res\" non trovato: c.res"))) << mancante.toStdString();
    ASSERT_TRUE(EseguiSQL(QStringLiteral("drop table tbl_file_res")));
    const QString illeggibile = MessaggioDi(150);
    EXPECT_TRUE(illeggibile.contains(QStringLiteral("Lettura delle tabelle dei file non riuscita: c.res")))
        << illeggibile.toStdString();
    // Telling a user that a file is missing when the table could not be read would send them after
    // the wrong fault, so the two messages must not overlap.
    EXPECT_FALSE(illeggibile.contains(QStringLiteral("non trovato"))) << illeggibile.toStdString();
}

TEST_P(TestLibResUtils, DefinizioniAccettateConLeCorrezioniInMemoria) {
    // The layout has to be stored before the definition that names it: a FileMSK that can't be
    // found is a refusal, not a notice.
    Memorizza(QStringLiteral("m.msk"), QStringLiteral("[x]\n"));
    // Each column exercises one tolerance. The memo has length 0, which a text column may not
    // have; imp repeats the IdMask 7 of key1; imp gives a length of 3, minu gives none and perc
    // takes the default 10, and those three lengths are replaced in memory.
    Memorizza(QStringLiteral("c.res"), "[globale]\nFileDBF=ANAG.DBF\nFileMSK=M.MSK\n" +
                                           Colonna("key1", 1, "A", "LenCampo=5\nIdMask=7\nTipoInput=122\n") +
                                           Colonna("memo", 2, "M", "LenCampo=0\nTipoInput=66\n") +
                                           Colonna("imp", 3, "N", "LenCampo=3\nIdMask=7\n") +
                                           Colonna("minu", 4, "n", "") + Colonna("perc", 5, "$"));
    std::unique_ptr<TResInfo> res;
    ASSERT_NO_THROW(res = CreaResInfo(QStringLiteral("c.res"), 150, QStringLiteral("t.inf")));
    // ANAG.DBF loses its extension and its capitals. Unlike the names refused with an exception,
    // this one is put right and only reported.
    EXPECT_EQ(res->GetNomeTabella(), QStringLiteral("anag"));
    EXPECT_EQ(res->GetFileMSK(), QStringLiteral("m.msk"));
    // The length is set by the type, whatever the file says: 3 becomes 15 for N, a missing one
    // becomes 15 for n, and 10 becomes 6 for $.
    EXPECT_EQ(res->MemIniFile->ReadString("imp", "LenCampo"), QStringLiteral("15"));
    EXPECT_EQ(res->MemIniFile->ReadString("minu", "LenCampo"), QStringLiteral("15"));
    EXPECT_EQ(res->MemIniFile->ReadString("perc", "LenCampo"), QStringLiteral("6"));
    // Two notices, and the loading went on.
    EXPECT_TRUE(DialogoContiene(QStringLiteral("Nome tabella non valida: anag.dbf")));
    EXPECT_TRUE(DialogoContiene(QStringLiteral("IdMask: 7") + ACapo + QStringLiteral("IdMask duplicata")));
    // The stored file is never changed by the corrections.
    EXPECT_TRUE(FileTabellaToString(QStringLiteral("c.res")).contains(QStringLiteral("FileDBF=ANAG.DBF")));
}

// The columns' field data are read with the definition. The layout serves a recalculation as last
// read, a window as stored now (Rileggi); one not stored, or another one named, is read when next
// asked, never kept empty.
TEST_P(TestLibResUtils, DatiColonneELayoutLettiConLaDefinizione) {
    Memorizza(QStringLiteral("m.msk"), QStringLiteral("[a]\n"));
    Memorizza(QStringLiteral("c.res"),
              GLOB + "FileMSK=m.msk\n" + KEY1 + Colonna("imp", 2, "N", "LenCampo=15\nIdMask=7\nTipoInput=2\n"));
    std::unique_ptr<TResInfo> res;
    ASSERT_NO_THROW(res = CreaResInfo(QStringLiteral("c.res"), 150, QStringLiteral("t.inf")));
    const std::vector<TResInfoData>& dati = res->DatiColonne();
    // Two columns for three sections: [globale] is not a column. The data follow the order of the
    // file, so imp is at index 1 although its Posizione is 2.
    ASSERT_EQ(dati.size(), 2u);
    EXPECT_EQ(dati[1].NomeCampo, QStringLiteral("imp"));
    EXPECT_EQ(dati[1].IdRes, 150);
    EXPECT_EQ(dati[1].Posizione, 2);
    EXPECT_EQ(dati[1].TipoCampo, QLatin1Char('N'));
    EXPECT_EQ(dati[1].IdMask, 7);
    EXPECT_EQ(dati[1].TipoInput, 2);
    EXPECT_EQ(dati[1].NumCol, 5);

    // The first request reads the layout and keeps it. After [b] is stored, asking with false
    // still gives [a]; asking with true reads again and replaces the kept text, which is why the
    // last false gives [b].
    EXPECT_EQ(res->TestoMSK(false), QStringLiteral("[a]\n"));
    Memorizza(QStringLiteral("m.msk"), QStringLiteral("[b]\n"));
    EXPECT_EQ(res->TestoMSK(false), QStringLiteral("[a]\n"));
    EXPECT_EQ(res->TestoMSK(true), QStringLiteral("[b]\n"));
    EXPECT_EQ(res->TestoMSK(false), QStringLiteral("[b]\n"));

    // The row is removed by SQL from whichever table holds files of this kind. The forced read
    // then finds nothing and gives an empty text.
    ASSERT_TRUE(EseguiSQL("delete from " + GetNomeTabellaFile(QStringLiteral("m.msk")) + " where key1 = \"m.msk\""));
    EXPECT_EQ(res->TestoMSK(true), QString());
    Memorizza(QStringLiteral("m.msk"), QStringLiteral("[c]\n"));
    // Asked with false, yet read from the database: the empty result just before must not count as
    // a kept layout, or the window would stay blank after the file is stored.
    EXPECT_EQ(res->TestoMSK(false), QStringLiteral("[c]\n"));

    Memorizza(QStringLiteral("n.msk"), QStringLiteral("[n]\n"));
    // Only the definition in memory is changed. The kept text belongs to m.msk, so the new name
    // alone has to cause a read.
    res->MemIniFile->WriteString(QStringLiteral("globale"), QStringLiteral("FileMSK"), QStringLiteral("n.msk"));
    EXPECT_EQ(res->TestoMSK(false), QStringLiteral("[n]\n"));
}

// Each end of each valid range of input kinds loads without a word (the values just outside are
// among the refused rules).
TEST_P(TestLibResUtils, TipoInputAgliEstremiValidiAccettato) {
    // Together with the refused 17 and 123 these values pin the limits: 16 loads and 17 does not,
    // 122 loads and 123 does not. If a range is widened, this list and the refused cases must
    // change together.
    for (int tipo : {0, 16, 19, 20, 23, 26, 50, 60, 65, 66, 100, 122}) {
        SCOPED_TRACE(tipo);
        Memorizza(QStringLiteral("c.res"),
                  GLOB + Colonna("key1", 1, "A", "LenCampo=5\nTipoInput=" + QString::number(tipo) + "\n"));
        // Cleared at each value, so that a notice is counted against the value that caused it.
        RisponditoreTest().Azzera();
        EXPECT_EQ(MessaggioDi(150), QString());
        EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    }
}

TEST_P(TestLibResUtils, ResNonMemorizzata) {
    // The function named is TResInfo, not CreaResInfo: a definition that isn't stored fails
    // earlier than the rules on its keys do.
    EXPECT_EQ(MessaggioDi(150),
              "Eccezione generata dalla funzione: TResInfo" + ACapo + "File \"res\" non trovato: c.res");
}

TEST_P(TestLibResUtils, IndiceConLeSoleDefinizioniPredefinite) {
    ASSERT_TRUE(CaricaModello());
    // None of the three section names is a plain number without sign or leading zeros, so none may
    // add an entry. Read as numbers, 007 and +9 would take places 7 and 9 and raise the count
    // checked below.
    Memorizza(QStringLiteral("solo.inf"),
              QStringLiteral("[nota]\nFileRes=x.res\n[007]\nFileRes=x.res\n[+9]\nFileRes=x.res\n"));
    // Without the frontispiece the loading answers false, but the list is there.
    EXPECT_FALSE(CreaResInfoList(QStringLiteral("solo.inf")));
    ASSERT_TRUE(ResInfoList);
    // The list is addressed by IdRes, so it holds the highest one plus one: the last predefined
    // definition is 500, which makes 501 places. Places without a definition are null, hence the
    // count by pointer below.
    EXPECT_EQ(ResInfoList->size(), 501u);
    int definizioni = 0;
    for (const auto& r : *ResInfoList)
        definizioni += r ? 1 : 0;
    EXPECT_EQ(definizioni, 14);
    EXPECT_TRUE(EsisteIdRes(0) && EsisteIdRes(99) && EsisteIdRes(500) && EsisteIdRes(98) && EsisteIdRes(492) &&
                EsisteIdRes(491));
    // The two entries must be separate objects, so that a change made to one in memory doesn't
    // appear in the other.
    EXPECT_NE(ResInfoList->at(0).get(), ResInfoList->at(99).get());
}

TEST_P(TestLibResUtils, ErroriDellIndice) {
    ASSERT_TRUE(CaricaModello());
    // Each index begins with the frontispiece, so that its absence can't be the reason for the
    // false result.
    const QString fr = QStringLiteral("[3]\nFileRes=zov-2025-fr.res\n");
    const struct {
        const char* Nome;
        QString Indice;
        QString Messaggio;
    } casi[] = {
        {"FileResVuoto", fr + "[12]\nFileRes=\n",
         "Sezione: 12" + ACapo + "Valore non trovato: FileRes" + ACapo + "Nome file Inf: e.inf"},
        {"OltreIlMassimo", fr + "[1001]\nFileRes=zov-2025-fr.res\n",
         "Max Section > 1000" + ACapo + "Nome file Inf: e.inf"},
        {"Predefinita", fr + "[495]\nFileRes=trace.res\n",
         "Res duplicata" + ACapo + "Id: 495" + ACapo + "Nome file Inf: e.inf"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Nome);
        Memorizza(QStringLiteral("e.inf"), c.Indice);
        RisponditoreTest().Azzera();
        EXPECT_FALSE(CreaResInfoList(QStringLiteral("e.inf")));
        EXPECT_TRUE(DialogoContiene(c.Messaggio));
    }
}

TEST_P(TestLibResUtils, IndiceAlMassimoENumeriNonCanonici) {
    ASSERT_TRUE(CaricaModello());
    // 1000 is the last number allowed and makes a list of 1001 places. manca.res is not stored:
    // had 0012 or 7.0 been taken for 12 or 7, the loading would have had a definition it can't
    // find.
    Memorizza(QStringLiteral("e.inf"),
              QStringLiteral("[3]\nFileRes=zov-2025-fr.res\n[1000]\nFileRes=appunti.res\n"
                             "[0012]\nFileRes=manca.res\n[7.0]\nFileRes=manca.res\n"));
    EXPECT_TRUE(CreaResInfoList(QStringLiteral("e.inf")));
    EXPECT_EQ(ResInfoList->size(), 1001u);
    EXPECT_EQ(GetNomeTabellaDaIdRes(1000), QStringLiteral("appunti"));
    EXPECT_FALSE(EsisteIdRes(12));
    EXPECT_FALSE(EsisteIdRes(7));
}

TEST_P(TestLibResUtils, IndiceMancanteEFrontespizioIncompleto) {
    EXPECT_FALSE(CreaResInfoList(QStringLiteral("manca.inf")));
    EXPECT_TRUE(DialogoContiene(QStringLiteral("Nome file Inf manca.inf non trovato")));
    EXPECT_TRUE(DialogoContiene(QStringLiteral("Nome tabella: tbl_file_inf")));

    ASSERT_TRUE(CaricaModello());
    RisponditoreTest().Azzera();
    // The new frontispiece has the other required columns, in sequence from 1 to 5, so that
    // relazsq is the only thing missing and the message can name nothing else.
    EXPECT_FALSE(CambiaDefinizione(QStringLiteral("zov-2025-fr.res"),
                                   "[globale]\nFileDBF=fr\n" + KEY1 + Colonna("newstatus", 2) +
                                       Colonna("ultmoddate", 3) + Colonna("username", 4) +
                                       Colonna("statosq", 5)));
    EXPECT_TRUE(DialogoContiene(QStringLiteral("Manca il campo: relazsq nel quadro frontespizio")));
}

TEST_P(TestLibResUtils, RicercheSulleDefinizioni) {
    ASSERT_TRUE(CaricaModello());
    // The folder part and the capitals are ignored, but an extension is not, so the next name
    // finds nothing and gives -1. Both 0 and 99 use au_2025, and the lower IdRes is the answer.
    EXPECT_EQ(GetIdResDaNomeTabella(QStringLiteral("cartella/altra/AU_2025")), 0);
    EXPECT_EQ(GetIdResDaNomeTabella(QStringLiteral("au_2025.dbf")), -1);
    EXPECT_EQ(GetIdResDaNomeTabella(QStringLiteral("log_trace")), 495);
    EXPECT_EQ(GetNomeTabellaDaIdRes(99), QStringLiteral("au_2025"));
    EXPECT_EQ(GetNomeFileResDaIdRes(98, 0), QStringLiteral("au-2025-altro.res"));
    // The number limits how many columns are listed from the first. 0 means no limit, and 9, more
    // than the five there are, gives the same full list instead of failing.
    EXPECT_EQ(GetListaNomeCampiRes(497, 2), QStringLiteral("key1,key2"));
    EXPECT_EQ(GetListaNomeCampiRes(497, 0), QStringLiteral("key1,key2,key42,descriz,importo"));
    EXPECT_EQ(GetListaNomeCampiRes(497, 9), GetListaNomeCampiRes(497, 0));
    EXPECT_TRUE(IsQuadroAdElementi(497));
    EXPECT_FALSE(IsQuadroAdElementi(3));
    EXPECT_EQ(ReadIntegerRes(3, QStringLiteral("statosq"), QStringLiteral("LenCampo"), 0), 100);
    EXPECT_EQ(ReadStringRes(4, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(GetNomeTabellaDaFileRes(QStringLiteral("trace.res")), QStringLiteral("log_trace"));

    // The flag removes repeated tables: au_2025 serves both 0 and 99, so it appears once in the
    // first list and twice in the second.
    const std::unique_ptr<QStringList> ordinate = GetListaTabelleRes(true);
    const std::unique_ptr<QStringList> tutte = GetListaTabelleRes(false);
    EXPECT_EQ(ordinate->count(QStringLiteral("au_2025")), 1);
    EXPECT_EQ(tutte->count(QStringLiteral("au_2025")), 2);

    // An empty column list is kept as "*". The other values are written to the definition in
    // memory, where the next two reads find them.
    SetViewListaRes(497, QString(), 2, QStringLiteral("key2"), QStringLiteral("descriz"));
    EXPECT_EQ(ReadStringRes(497, QStringLiteral("globale"), QStringLiteral("ViewListaNomeCampi"), {}),
              QStringLiteral("*"));
    EXPECT_EQ(ReadIntegerRes(497, QStringLiteral("globale"), QStringLiteral("ViewListaSortOrder"), 0), 2);
}

TEST_P(TestLibResUtils, GetResInfoSecondoIlModoErrore) {
    EXPECT_EQ(GetResInfo(3, 2), nullptr); // no list yet: silent, whatever the mode
    ASSERT_TRUE(CaricaModello());
    // From here the second argument decides how a missing definition is told: 0 gives null without
    // a word, 1 shows a dialog, 2 throws.
    EXPECT_EQ(GetResInfo(5, 0), nullptr);
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty());
    GetResInfo(-1, 1);
    EXPECT_TRUE(DialogoContiene(QStringLiteral("IdRes < 0")));
    try {
        GetResInfo(1001, 2);
        // Without this a call that returned normally would skip the handler and the test would
        // pass.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Eccezione generata dalla funzione: GetResInfo" + ACapo +
                                   "IdRes > ResInfoList.Count" + ACapo + "IdRes: 1001");
    }
    EXPECT_THROW(GetNomeTabellaDaIdRes(5, 2), Exception);
    EXPECT_EQ(GetNomeTabellaDaIdRes(5, 0), QString());
}

TEST_P(TestLibResUtils, DefinizioniDiUnAltroIndice) {
    // A stored index of the previous year.
    Memorizza(QStringLiteral("zov-2024.inf"), QStringLiteral("[5]\nFileRes=rp-2024.res\n[6]\nFileRes=\n"));
    Memorizza(QStringLiteral("rp-2024.res"),
              QStringLiteral("[globale]\nFileDBF=RP_2024.res\n[key1]\nTitolo=Chiave\n"));
    // The index is named explicitly, so the definition is read from the stored files of another
    // year and not from ResInfoList, in which 5 has no definition.
    EXPECT_EQ(ReadStringResEsterna(QStringLiteral("zov-2024.inf"), 0, 5, QStringLiteral("key1"),
                                   QStringLiteral("Titolo"), {}),
              QStringLiteral("Chiave"));
    // The name is given only if the table is really in the database. RP_2024.res is first reduced
    // to rp_2024; the dialog names it in that form, and the same call succeeds once the table is
    // created.
    EXPECT_EQ(GetNomeTabellaDaIdRes(5, 1, QStringLiteral("zov-2024.inf")), QString());
    EXPECT_TRUE(DialogoContiene(QStringLiteral("Tabella non trovata: rp_2024")));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table rp_2024 (key1 varchar(16))")));
    EXPECT_EQ(GetNomeTabellaDaIdRes(5, 1, QStringLiteral("zov-2024.inf")), QStringLiteral("rp_2024"));
    RisponditoreTest().Azzera();
    // Entry 6 exists but names no definition. The caller still gets its default, and mode 1 adds
    // the dialog.
    EXPECT_EQ(ReadStringResEsterna(QStringLiteral("zov-2024.inf"), 1, 6, QStringLiteral("globale"),
                                   QStringLiteral("FileDBF"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_TRUE(DialogoContiene(QStringLiteral("Identificativo non assegnato: FileRes")));

    // The same on disk: the definitions in the legacy "Info" folder, the tables as legacy files.
    TCartellaTest vecchia;
    PrgConf.OldDirs.Info = vecchia.Percorso() + QLatin1Char('/');
    PrgConf.OldDirs.Dati = vecchia.Percorso() + QLatin1Char('/');
    TIniFile inf;
    // The index says rp-2024.txt while the definition is saved below as rp-2024.res: the extension
    // in the index is not the one used to find it.
    inf.WriteString(QStringLiteral("5"), QStringLiteral("FileRes"), QStringLiteral("rp-2024.txt"));
    ASSERT_TRUE(inf.SalvaSuFile(vecchia.Percorso(QStringLiteral("zov-2024.inf"))));
    TIniFile res;
    res.WriteString(QStringLiteral("globale"), QStringLiteral("FileDBF"), QStringLiteral("rp2024.dbf"));
    ASSERT_TRUE(res.SalvaSuFile(vecchia.Percorso(QStringLiteral("rp-2024.res"))));
    const QString infSuDisco = vecchia.Percorso(QStringLiteral("zov-2024.inf"));
    EXPECT_EQ(GetNomeTabellaResEsterna(5, 0, infSuDisco), QString()); // the legacy file is missing
    // Only the presence of the file is checked, so an empty one with the right name is enough. The
    // answer is then its full path and not a bare table name.
    TIniFile(vecchia.Percorso(QStringLiteral("rp2024.dbf")))
        .SalvaSuFile(vecchia.Percorso(QStringLiteral("rp2024.dbf")));
    EXPECT_EQ(GetNomeTabellaResEsterna(5, 0, infSuDisco), vecchia.Percorso(QStringLiteral("rp2024.dbf")));
    // A name that climbs out of the legacy data folder names nothing.
    res.WriteString(QStringLiteral("globale"), QStringLiteral("FileDBF"), QStringLiteral("../rp2024.dbf"));
    ASSERT_TRUE(res.SalvaSuFile(vecchia.Percorso(QStringLiteral("rp-2024.res"))));
    PrgConf.OldDirs.Dati = vecchia.Percorso(QStringLiteral("sotto/"));
    EXPECT_EQ(GetNomeTabellaResEsterna(5, 0, infSuDisco), QString());
    // PrgConf is global and the temporary folder goes away with this test, so the paths are
    // cleared for whatever runs next.
    PrgConf.OldDirs = {};
}

// Tests written with TEST_P run only once their suite is instantiated.
ZOV_SU_ENTRAMBI_I_MOTORI(TestLibResUtils);
