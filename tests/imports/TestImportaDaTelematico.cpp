// The porting of returns from a folder of workbooks: the take-over of the imported returns while
// every other return and last year's tables stay as they were, the workbooks' checks, and a
// porting that fails or cannot take the full lock changing nothing.

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "imports/LibImpDaTelematico.h"
#include "imports/Trasco.h"
#include "imports/TrascoOneri.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"
#include "tests/support/AnnoPrecedenteTest.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/UtenteNobody.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

// A cell of a test workbook: a text, a number, or a date cell (its day number, shown as a date).
struct TCellaProva {
    TCellaProva(const char* Testo) : Testo(QString::fromUtf8(Testo)) {}
    TCellaProva(QString Testo) : Testo(std::move(Testo)) {}
    TCellaProva(double Numero) : Numero(Numero), EUnNumero(true) {}
    static TCellaProva Data(double Giorno) {
        TCellaProva c(Giorno);
        c.EUnaData = true;
        return c;
    }
    QString Testo;
    double Numero = 0;
    bool EUnNumero = false;
    bool EUnaData = false;
};
using TRigheProva = QList<QList<TCellaProva>>;

} // namespace

class TestImportaDaTelematico : public TAnnoPrecedenteTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnnoPrecedenteTest::Prepara());
        ASSERT_NO_FATAL_FAILURE(DefinisciQuadri());
        for (const QString& indice : {Corrente, Precedente})
            ASSERT_NO_FATAL_FAILURE(Definisci(indice, DefinizioniOneri()));
        // RC: this year only, so that no workbook can bring it.
        ASSERT_NO_FATAL_FAILURE(Definisci(Corrente, {{10, QStringLiteral("rc"), ConTracce({{QStringLiteral("rc1"), 'N'}}, true)}}));
        ASSERT_TRUE(InitLocks(NomeDatabase()));
        PrgConf.NomeFileRes = Corrente;
        ServiziProgramma().Riallineodati = Riallineodati;
        ServiziProgramma().TrascoOneriAnnoPrecedente = TrascoOneriAnnoPrecedente;
        HandleEventApp = OnProgramEvent;
        Workbook = Cartella.Percorso(QStringLiteral("porting"));
        ASSERT_TRUE(QDir().mkpath(Workbook));

        Righe(Tabella(Corrente, 3), {"key1", "cognome"}, {{A, "ROSSI"}, {A2, "ROSSI"}, {B, "BIANCHI"}});
        Righe(Tabella(Corrente, 19), {"key1", "n1"}, {{A, "1"}, {A2, "2"}, {B, "3"}});
        Righe(Tabella(Corrente, 10), {"key1", "key2", "rc1"}, {{A, "1", "10"}, {A2, "1", "20"}, {B, "1", "30"}});
        Righe(Tabella(Corrente, 74), {"key1", "key2", "numerorata"}, {{A, "1", "5"}, {B, "1", "7"}});
        Righe(Tabella(Precedente, 19), {"key1", "n1"}, {{Z, "9"}});
        Righe(Tabella(Precedente, 74), {"key1", "key2", "numerorata"}, {{Z, "1", "3"}});
        Righe(GetNomeTabellaDaIdRes(0), {"key1"}, {{A}, {B}});
        // The once-only take-overs ran when this year's program started.
        for (const char* marca : {"fromfam25", "fromedi25", "fromene25"})
            ASSERT_TRUE(ScriviTraceLog(QLatin1String(marca), QStringLiteral("avvio")));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        HandleEventApp = nullptr;
        RipristinaServiziProgramma();
        DoneLocks();
        TAnnoPrecedenteTest::Riordina();
    }

    // A workbook of the folder: one sheet, row 1 the header.
    void Libro(const QString& Nome, const TRigheProva& Righe) const {
        lxw_workbook* w = workbook_new(QFile::encodeName(Workbook + u'/' + Nome).constData());
        lxw_worksheet* s = workbook_add_worksheet(w, "Dati");
        lxw_format* data = workbook_add_format(w);
        format_set_num_format(data, "dd/mm/yyyy");
        for (int r = 0; r < Righe.size(); ++r)
            for (int c = 0; c < Righe[r].size(); ++c) {
                const TCellaProva& v = Righe[r][c];
                if (v.EUnNumero)
                    worksheet_write_number(s, lxw_row_t(r), lxw_col_t(c), v.Numero, v.EUnaData ? data : nullptr);
                else if (!v.Testo.isEmpty())
                    worksheet_write_string(s, lxw_row_t(r), lxw_col_t(c), v.Testo.toUtf8().constData(), nullptr);
            }
        ASSERT_EQ(workbook_close(w), LXW_NO_ERROR);
    }
    QString RN() const { return Tabella(Corrente, 19); }
    QString RNPrecedente() const { return Tabella(Precedente, 19); }

    // Every table the porting touches, row by row: what "as before" compares.
    QStringList Fotografia() const {
        QStringList r;
        for (int IdRes : TImportaDaTelematico::IdResTabelleCorrenti())
            r << Tabella(Corrente, IdRes) + u':' + RigheQuery("select * from " + Tabella(Corrente, IdRes) + " order by 1, 2").join(u';');
        for (int IdRes : {17, 19, 28, 36, 71, 72, 74, 92})
            r << Tabella(Precedente, IdRes) + u':' + RigheQuery("select * from " + Tabella(Precedente, IdRes) + " order by 1, 2").join(u';');
        return r;
    }
    // The backup copies left in the database.
    QStringList Copie() const {
        QStringList r;
        const std::unique_ptr<QStringList> t = UniDB->GetListaTabelle(NomeDatabase(), true);
        for (const QString& n : *t)
            if (n.startsWith(QLatin1String("_2024_")) || n.startsWith(QLatin1String("_2025_")))
                r << n;
        return r;
    }

    QString Workbook;
    const QString A = Reale;
    const QString A2 = Estesa;
    const QString B = QStringLiteral("BNCLRA60A41H501X");
    const QString C = QStringLiteral("VRDGNN70B02F205K");
    const QString Z = QStringLiteral("ZZZZZZ80A01H501Z");
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestImportaDaTelematico);

// A and C come from the workbooks: their rows are the take-over's (the map, the credits that
// follow RN, the energy instalments one further on although the marks were there), A's old rows
// are gone also where no workbook brings the section; A_2, B and last year's tables are as they
// were, no copy is left, and a workbook of no table stays in the folder and is named.
TEST_P(TestImportaDaTelematico, PortingDeiSoliRitornatiImportati) {
    Libro("zov_2024_rn.xls", {{"key1", "n1", "d1", "t1", "n42_3", "username", "newstatus"},
                              {A, "1.234,56", TCellaProva::Data(45366), "ta", 150.0, "u", "M"},
                              {C, 1234.56, "2024-03-15", "tc", "", "u", "M"}});
    Libro("zov_2024_rp4.xls", {{"KEY1", "key2", "anno", "numerorata", "opzione", "imp_rata"},
                               {A, 1.0, "2020", "1", "X", "1234.56"}});
    Libro("altro.xls", {{"key1"}, {A}});
    const QStringList PrimaA2B = RigheQuery("select key1, n1 from " + RN() + " where key1 <> \"" + A + "\" order by key1");

    RisponditoreTest().AccodaRisultato(RispostaSi);
    ASSERT_TRUE(ImportazioneDaTelematico(Workbook)) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato("Operazione di porting completata")) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato("File senza tabella corrispondente: altro.xls"));
    EXPECT_TRUE(QFileInfo::exists(Workbook + "/altro.xls"));

    EXPECT_EQ(RigheQuery("select key1, n1, d1, t1, newstatus, username from " + RN() + " where key1 in (\"" + A + "\", \"" + C +
                         "\") order by key1"),
              (QStringList{A + "|1234,56|15/03/2024|ta|RM|u VLR-ZOV", C + "|1234,56|15/03/2024|tc|RM|u VLR-ZOV"}));
    EXPECT_EQ(RigheQuery("select key1, n1 from " + RN() + " where key1 not in (\"" + A + "\", \"" + C + "\") order by key1"),
              PrimaA2B);
    EXPECT_EQ(RigheQuery("select key1, cr9_1 from " + Tabella(Corrente, 42)), QStringList{A + "|150"});
    EXPECT_EQ(RigheQuery("select key1, rc1 from " + Tabella(Corrente, 10) + " order by key1"),
              (QStringList{B + "|30", A2 + "|20"}));
    EXPECT_EQ(RigheQuery("select key1, numerorata, imp_rata from " + Tabella(Corrente, 74) + " order by key1"),
              (QStringList{B + "|7|0", A + "|2|1234,56"}));
    // A's return had no frontispiece in the workbooks; the others keep theirs, and the registry.
    EXPECT_EQ(RigheQuery("select key1 from " + Tabella(Corrente, 3) + " order by key1"), (QStringList{B, A2}));
    EXPECT_EQ(RigheQuery("select key1 from " + GetNomeTabellaDaIdRes(0) + " order by key1"), (QStringList{B, A}));

    EXPECT_EQ(RigheQuery("select key1, n1 from " + RNPrecedente()), QStringList{Z + "|9"});
    EXPECT_EQ(RigheQuery("select key1, numerorata from " + Tabella(Precedente, 74)), QStringList{Z + "|3"});
    EXPECT_EQ(Copie(), QStringList());
    // The full lock is given back.
    ASSERT_TRUE(StartLock({}, ltFull, QStringLiteral("prova"), false));
    EndLock({}, ltFull);
}

// Before anything is replaced the returns that already have rows are listed and the user chooses:
// replace them, port only the others, or cancel. A verified return is left out whole in the same
// run and named; the return selected in this program is asked about and ported as any other, and
// said; the closing message counts ported, kept and left out.
TEST_P(TestImportaDaTelematico, DichiarazioniPresentiEVerificate) {
    ASSERT_TRUE(SetDichiarazioneVerificata(B, true, true));
    // A, selected in this program's panel.
    PrgConf.CurrDich.CodFiscReale = PrgConf.CurrDich.CodFiscEsteso = A;
    ASSERT_TRUE(
        StartLock(A, ltShareKey, QStringLiteral("Identificativo già in uso dallo stato quadri"), false));
    // A key spelt in small letters is the same return.
    Libro("zov_2024_rn.xls", {{"key1", "n1"}, {A.toLower(), "7"}, {B, "8"}, {C, "9"}});
    const auto RigheDi = [&](const QString& Chiave) {
        QStringList r;
        for (int IdRes : TImportaDaTelematico::IdResTabelleCorrenti())
            r << RigheQuery("select * from " + Tabella(Corrente, IdRes) + " where key1 = \"" + Chiave +
                            "\" order by 1, 2")
                     .join(u';');
        return r;
    };
    const QStringList PrimaA = RigheDi(A), PrimaB = RigheDi(B);
    const QString Domanda =
        "Dichiarazioni già presenti nell'anno corrente, che il porting sostituirebbe per intero:\r\n" +
        A.toLower() + " (selezionato in questa postazione)\r\n";

    const struct {
        const char* Caso;
        int Risposta;
        bool Riuscito;
        QStringList Chiusura; // its lines, in order
        QStringList RNA;      // A's row of RN afterwards
    } casi[] = {
        {"Annulla", RispostaNo + 1, false, {}, {A + "|1"}},
        {"Esc", RispostaEsc, false, {}, {A + "|1"}},
        {"solo gli altri",
         RispostaNo,
         true,
         {"Operazione di porting completata", "", "Dichiaranti importati: 1", "Dichiaranti mantenuti: 1",
          "Dichiaranti esclusi: 1",
          "Dichiarante " + A.toLower() +
              " (selezionato in questa postazione): dichiarazione mantenuta, non importato",
          "Dichiarante " + B + ": verificata: togliere la spunta per importare"},
         {A + "|1"}},
        {"sostituisci",
         RispostaSi,
         true,
         {"Operazione di porting completata", "", "Dichiaranti importati: 2", "Dichiaranti mantenuti: 0",
          "Dichiaranti esclusi: 1",
          "Dichiarante " + A.toLower() + " (selezionato in questa postazione): dichiarazione sostituita",
          "Dichiarante " + C + ": dichiarazione sostituita",
          "Dichiarante " + B + ": verificata: togliere la spunta per importare"},
         {A.toLower() + "|7"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(c.Risposta);
        const QStringList Prima = Fotografia();
        EXPECT_EQ(ImportazioneDaTelematico(Workbook), c.Riuscito) << MessaggiMostrati();
        ASSERT_FALSE(TestiDialoghi().isEmpty());
        EXPECT_TRUE(TestiDialoghi().first().startsWith(Domanda)) << MessaggiMostrati();
        EXPECT_FALSE(TestiDialoghi().first().contains(B)) << MessaggiMostrati();
        if (!c.Riuscito) {
            EXPECT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
            EXPECT_EQ(Fotografia(), Prima);
        } else {
            EXPECT_EQ(TestiDialoghi().last().split(QStringLiteral("\r\n")), c.Chiusura) << MessaggiMostrati();
        }
        EXPECT_EQ(RigheQuery("select key1, n1 from " + RN() + " where key1 = \"" + A + "\""), c.RNA);
        if (QString(c.Caso) == QLatin1String("solo gli altri")) {
            EXPECT_EQ(RigheDi(A), PrimaA);
            EXPECT_EQ(RigheQuery("select key1, n1 from " + RN() + " where key1 = \"" + C + "\""),
                      QStringList{C + "|9"});
        }
        EXPECT_EQ(RigheDi(B), PrimaB);
        EXPECT_EQ(Copie(), QStringList());
    }
    // Its own selection is this program's again.
    EXPECT_EQ(TitolareLockChiave(A), QString());
    EXPECT_TRUE(IsDichiarazioneVerificata(B));
    EndLock(A, ltShareKey);
    PrgConf.CurrDich.CodFiscReale.clear();
    PrgConf.CurrDich.CodFiscEsteso.clear();
}

// Without the once-only marks (the start-up take-over never completed) the porting takes the
// instalments and the family over once: one row of last year gives one row of this year, each
// one instalment further on, and the marks are there afterwards.
TEST_P(TestImportaDaTelematico, SenzaMarcheRateEFamiliariUnaVolta) {
    for (const char* marca : {"fromfam25", "fromedi25", "fromene25"})
        ASSERT_TRUE(CancellaTraceLog(QLatin1String(marca)));
    Libro(Tabella(Precedente, 71) + ".xls", {{"key1", "key2", "anno", "rata10", "importo"}, {A, 1.0, "2022", "3", "100"}});
    Libro(Tabella(Precedente, 72) + ".xls", {{"key1", "key2", "gd001004", "nfigli"}, {A, 1.0, B, "1"}});
    Libro(Tabella(Precedente, 74) + ".xls", {{"key1", "key2", "anno", "numerorata", "imp_rata"}, {A, 1.0, "2024", "1", "50"}});

    RisponditoreTest().AccodaRisultato(RispostaSi);
    ASSERT_TRUE(ImportazioneDaTelematico(Workbook)) << MessaggiMostrati();
    EXPECT_EQ(RigheQuery("select key2, rata10 from " + Tabella(Corrente, 71) + " where key1 = \"" + A + "\""),
              QStringList{"1|4"});
    EXPECT_EQ(RigheQuery("select key2, gd001004 from " + Tabella(Corrente, 72) + " where key1 = \"" + A + "\""),
              QStringList{"1|" + B});
    EXPECT_EQ(RigheQuery("select key2, numerorata from " + Tabella(Corrente, 74) + " where key1 = \"" + A + "\""),
              QStringList{"1|2"});
    for (const char* marca : {"fromfam25", "fromedi25", "fromene25"})
        EXPECT_TRUE(EsisteTraceLog(QLatin1String(marca))) << marca;
}

// What a workbook must be: each case on a folder of its own; a failed porting changes nothing.
TEST_P(TestImportaDaTelematico, ControlliDeiWorkbook) {
    const struct {
        const char* Caso;
        QString File;
        TRigheProva Righe;
        bool Riuscito;
        QStringList Messaggi;
        QStringList RigheC; // C's rows of this year's RN afterwards
    } casi[] = {
        {"nessuna tabella", "ignota.xls", {{"key1"}, {C}}, false, {"Nessun file xls valido per il porting", "ignota.xls"}, {}},
        {"solo intestazione", "zov_2024_rn.xls", {{"key1", "n1"}}, true, {"Operazione di porting completata"}, {}},
        {"key1 ripetuta: la prima", "zov_2024_rn.xls", {{"key1", "n1"}, {C, "1"}, {C, "2"}}, true, {}, {C + "|1"}},
        {"solo key1: saltata", "zov_2024_rn.xls", {{"key1", "n1"}, {"X1", ""}, {C, "4"}}, true, {}, {C + "|4"}},
        {"senza key1",
         "zov_2024_rn.xls",
         {{"n1"}, {"5"}},
         false,
         {"Nome campo Key1 non presente.", "Nome tabella: " + Tabella(Precedente, 19), "Riga: 2", "zov_2024_rn.xls"},
         {}},
        {"key1 vuota", "zov_2024_rn.xls", {{"key1", "n1"}, {"", "5"}}, false, {"Valore campo Key1 non presente.", "Riga: 2"}, {}},
        {"colonna ignota",
         "zov_2024_rn.xls",
         {{"key1", "nonc"}, {C, "1"}},
         false,
         {"Campo non trovato in tabella.", "Nome campo: nonc", "Colonna: 2"},
         {}},
        {"numero illeggibile", "zov_2024_rn.xls", {{"key1", "n1"}, {C, "1"}, {QString(C + "_2"), "abc"}}, false,
         {"non è un numero", "Riga: 3", "Nome campo: n1"}, {}},
        {"data illeggibile", "zov_2024_rn.xls", {{"key1", "d1"}, {C, "31/02/2024"}}, false, {"non è una data"}, {}},
    };
    const QStringList Prima = Fotografia();
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        RisponditoreTest().Azzera();
        QDir(Workbook).removeRecursively();
        QDir().mkpath(Workbook);
        Libro(c.File, c.Righe);
        EXPECT_EQ(ImportazioneDaTelematico(Workbook), c.Riuscito) << MessaggiMostrati();
        for (const QString& m : c.Messaggi)
            EXPECT_TRUE(DialogoMostrato(m)) << m.toStdString() << MessaggiMostrati();
        EXPECT_EQ(RigheQuery("select key1, n1 from " + RN() + " where key1 like \"" + C + "%\" order by key1"), c.RigheC);
        if (!c.Riuscito) {
            EXPECT_EQ(Fotografia(), Prima);
        }
        EXPECT_TRUE(QFileInfo::exists(Workbook + u'/' + c.File));
        EXPECT_EQ(Copie(), QStringList());
        // Put the imported taxpayer away for the next case.
        ASSERT_TRUE(EseguiSQL("delete from " + RN() + " where key1 like \"" + C + "%\""));
    }
    // A damaged workbook: its cause is said, nothing changes.
    RisponditoreTest().Azzera();
    QDir(Workbook).removeRecursively();
    QDir().mkpath(Workbook);
    ScriviFileTest(Workbook + "/zov_2024_rn.xls", "PK\x03\x04 rovinato");
    EXPECT_FALSE(ImportazioneDaTelematico(Workbook));
    EXPECT_TRUE(DialogoMostrato("ImportaDatiXLS")) << MessaggiMostrati();
    EXPECT_TRUE(DialogoMostrato("zov_2024_rn.xls"));
    EXPECT_EQ(Fotografia(), Prima);
}

// An entry named like a workbook that cannot be read as one, beside workbooks that can: the porting
// stops before anything is replaced, naming the entry and its cause in the user's words, never in
// an exception's report; every table is as before, no copy is left, the entries stay and the full
// lock is free. An entry that names no table stops it too: what it is cannot be told. A file
// without read rights is read as "nobody" where the tests run as root, who reads any file.
TEST_P(TestImportaDaTelematico, VoceIlleggibileFermaIlPortingPrimaDiSostituire) {
    const auto collegamento = [](const QString& Destinazione) {
        return [Destinazione](const QString& Voce) {
            ASSERT_EQ(::symlink(QFile::encodeName(Destinazione.isEmpty() ? Voce : Destinazione).constData(),
                                QFile::encodeName(Voce).constData()),
                      0);
        };
    };
    const struct {
        const char* Caso;
        const char* Voce;
        std::function<void(const QString&)> Crea;
        QString Causa;
        bool ComeAltroUtente = false;
    } casi[] = {
        {"una cartella", "zov_2024_rn.xls", [](const QString& v) { ASSERT_TRUE(QDir().mkpath(v)); },
         "è una cartella"},
        {"un collegamento a nulla", "zov_2024_rn.xls", collegamento(Workbook + "/manca.xls"),
         "è un collegamento a un file che non esiste"},
        {"un collegamento a se stesso", "zov_2024_rp4.xls", collegamento({}),
         "è un collegamento che rimanda a se stesso o forma un ciclo"},
        {"una pipe", "zov_2024_rn.xls",
         [](const QString& v) { ASSERT_EQ(::mkfifo(QFile::encodeName(v).constData(), 0644), 0); },
         "non è un file ordinario (è una pipe, un socket o un dispositivo)"},
        {"una cartella che non nomina tabelle", "altro.xls",
         [](const QString& v) { ASSERT_TRUE(QDir().mkpath(v)); }, "è una cartella"},
        {"un file senza permesso di lettura", "zov_2024_rn.xls",
         [this](const QString& v) {
             Libro("zov_2024_rn.xls", {{"key1", "n1"}, {A, "4"}, {C, "5"}});
             ASSERT_TRUE(QFile::setPermissions(v, QFileDevice::WriteOwner));
         },
         "permesso negato", true},
    };
    QStringList Saltati;
    const QStringList Prima = Fotografia();
    for (const auto& c : casi) {
        SCOPED_TRACE(c.Caso);
        const QString Voce = Workbook + u'/' + QLatin1String(c.Voce);
        for (const QString& v :
             QDir(Workbook).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            QFile::setPermissions(Workbook + u'/' + v, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            ASSERT_TRUE(QFileInfo(Workbook + u'/' + v).isDir() && !QFileInfo(Workbook + u'/' + v).isSymLink()
                            ? QDir(Workbook + u'/' + v).removeRecursively()
                            : QFile::remove(Workbook + u'/' + v));
        }
        // The workbooks that can be read: each would replace A's and C's returns.
        if (qstrcmp(c.Voce, "zov_2024_rn.xls") != 0)
            Libro("zov_2024_rn.xls", {{"key1", "n1"}, {A, "4"}, {C, "5"}});
        if (qstrcmp(c.Voce, "zov_2024_rp4.xls") != 0)
            Libro("zov_2024_rp4.xls", {{"key1", "key2", "anno", "numerorata"}, {A, 1.0, "2020", "1"}});
        for (const QString& v : QDir(Workbook).entryList(QDir::Files))
            QFile::setPermissions(Workbook + u'/' + v, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ReadGroup | QFileDevice::ReadOther);
        ASSERT_NO_FATAL_FAILURE(c.Crea(Voce));
        RisponditoreTest().Azzera();
        bool Riuscito = true;
        {
            std::optional<TDirittiDiNobody> Nobody;
            if (c.ComeAltroUtente)
                Nobody.emplace(QStringList{Cartella.Percorso(), Workbook});
            if (Nobody && !Nobody->Attivo()) {
                Saltati << QString::fromUtf8(c.Caso) + QStringLiteral(": ") + Nobody->Motivo();
                continue;
            }
            Riuscito = ImportazioneDaTelematico(Workbook);
        }
        EXPECT_FALSE(Riuscito);
        EXPECT_EQ(TestiDialoghi().size(), 1) << MessaggiMostrati();
        EXPECT_EQ(
            TestiDialoghi().value(0).split(QStringLiteral("\r\n")),
            (QStringList{"Porting non eseguito: la cartella contiene file che non possono essere letti.",
                         "File: " + Voce, "Il file non può essere aperto: " + c.Causa,
                         "Togliere o sostituire questi file e ripetere il porting."}));
        EXPECT_EQ(Fotografia(), Prima);
        EXPECT_EQ(Copie(), QStringList());
        EXPECT_TRUE(QFileInfo(Voce).isSymLink() || QFileInfo::exists(Voce));
        ASSERT_TRUE(StartLock({}, ltFull, QStringLiteral("prova"), false));
        EndLock({}, ltFull);
    }
    if (!Saltati.isEmpty())
        GTEST_SKIP() << "Casi non eseguiti: " << Saltati.join(QStringLiteral("; ")).toStdString();
}

// The product's take-over failing half way, and a return the workbooks bring or a person with a
// registry card only that another workstation holds, whose lock the user gives up waiting for:
// nothing changes, no copy is left, the workbooks stay and the lock is free.
TEST_P(TestImportaDaTelematico, PortingFallitoNonCambiaNulla) {
    Libro("zov_2024_rn.xls", {{"key1", "n1"}, {A, "4"}, {C, "5"}});
    const QStringList Prima = Fotografia();
    QList<int> Eventi;
    HandleEventApp = [&](quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& p) -> qint32 {
        if (Msg == MSG_IMPORTA_DA_TELEMATICO)
            Eventi << wParam;
        if (Msg == MSG_IMPORTA_DA_TELEMATICO && wParam == 19)
            return -1;
        return OnProgramEvent(Msg, wParam, lParam, p);
    };
    EXPECT_FALSE(ImportazioneDaTelematico(Workbook));
    EXPECT_EQ(Eventi.last(), 19) << "the porting stops at the failed table";
    EXPECT_FALSE(DialogoMostrato("Operazione di porting completata"));
    EXPECT_EQ(Fotografia(), Prima);
    EXPECT_EQ(Copie(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(Workbook + "/zov_2024_rn.xls"));
    for (const char* marca : {"fromfam25", "fromedi25", "fromene25"})
        EXPECT_TRUE(EsisteTraceLog(QLatin1String(marca))) << marca;
    ASSERT_TRUE(StartLock({}, ltFull, QStringLiteral("prova"), false));
    EndLock({}, ltFull);

    // Another workstation has open a return the workbooks bring, or the registry card of a person
    // who has no return: the wait for the full lock names the code and its holder, and given up it
    // writes nothing.
    HandleEventApp = OnProgramEvent;
    const QString P = QStringLiteral("PLLPLA80A01H501U");
    Righe(GetNomeTabellaDaIdRes(0), {"key1"}, {{P}});
    Libro("zov_2024_rn.xls", {{"key1", "n1"}, {A, "4"}, {B, "8"}, {C, "5"}});
    TLockPeer Altra({Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                    QStringLiteral("bianchi"), QStringLiteral("pc-altro"), PrgConf.FileSemaforo.NomeFile);
    ASSERT_EQ(Altra.Comando(QStringLiteral("init")), 1);
    for (const QString& Tenuto : {B, P}) {
        SCOPED_TRACE(Tenuto.toStdString());
        ASSERT_EQ(Altra.Comando("start key " + Tenuto + " Modifica"), lrPreso);
        RisponditoreTest().Azzera();
        bool Atteso = false;
        QStringList Occupanti;
        RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
            Atteso = t.LockType == ltFull;
            Occupanti = t.Righe();
            RisponditoreTest().AccodaRisultato(RispostaSi);
            EXPECT_TRUE(t.Interrompi(TTentativi::RisultatoAbort));
        });
        EXPECT_FALSE(ImportazioneDaTelematico(Workbook));
        EXPECT_TRUE(Atteso);
        EXPECT_EQ(Occupanti.mid(0, 4), (QStringList{"Identificativo=" + Tenuto, "Dettaglio=Modifica",
                                                    "Nome utente=bianchi", "Computer=pc-altro"}));
        EXPECT_EQ(Fotografia(), Prima);
        EXPECT_EQ(Copie(), QStringList());
        ASSERT_EQ(Altra.Comando("end key " + Tenuto), 1);
    }
}

// The server's connection cut while the product takes the tables over: the porting stops saying
// the connection was lost, and every table is as before, no copy is left, the workbooks stay and
// the full lock is free.
TEST_P(TestImportaDaTelematico, ConnessionePersaAMetaNonCambiaNulla) {
    if (!IsPostgreSQL())
        GTEST_SKIP() << "SQLite non ha una connessione che il server possa chiudere";
    Libro("zov_2024_rn.xls", {{"key1", "n1"}, {A, "4"}, {C, "5"}});
    const QStringList Prima = Fotografia();
    const auto Altra = NuovaConnessione();
    bool Tagliata = false;
    HandleEventApp = [&](quint32 Msg, qint32 wParam, qint32 lParam, THandleEventParams& p) -> qint32 {
        if (Msg == MSG_IMPORTA_DA_TELEMATICO && wParam == 19 && !Tagliata) {
            Tagliata = true;
            Esegui(*Altra, QStringLiteral("select pg_terminate_backend(") + QString::number(UniDB->GetSPID()) + u')');
        }
        return OnProgramEvent(Msg, wParam, lParam, p);
    };
    EXPECT_FALSE(ImportazioneDaTelematico(Workbook));
    EXPECT_TRUE(Tagliata);
    EXPECT_TRUE(DialogoMostrato("Connessione al server persa")) << MessaggiMostrati();
    EXPECT_FALSE(DialogoMostrato("Operazione di porting completata"));
    HandleEventApp = OnProgramEvent;
    RisponditoreTest().Azzera();
    EXPECT_EQ(Fotografia(), Prima);
    EXPECT_EQ(Copie(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(Workbook + "/zov_2024_rn.xls"));
    ASSERT_TRUE(StartLock({}, ltFull, QStringLiteral("prova"), false)) << MessaggiMostrati();
    EndLock({}, ltFull);
}

// Without a folder one is asked; a cancelled choice ends quietly, a missing folder is said.
TEST_P(TestImportaDaTelematico, CartellaChiestaOMancante) {
    EXPECT_FALSE(ImportazioneDaTelematico(QString()));
    EXPECT_EQ(RisponditoreTest().ScelteChieste(), QStringList{"Selezione percorso file XLS"});
    EXPECT_TRUE(TestiDialoghi().isEmpty());
    EXPECT_FALSE(ImportazioneDaTelematico(Workbook + "/manca"));
    EXPECT_EQ(TestiDialoghi(), QStringList{"Percorso non trovato: " + Workbook + "/manca/"});
}
