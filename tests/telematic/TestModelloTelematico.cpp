// The model print through the real writer, on both engines: a return with RN, two RC elements and
// RV printed from its own supply records beside a further return "…_2" with values of its own;
// the shipped maps checked against the definitions they read, and each one writing its table's
// rows of both returns into the supply; the columns the element writers read present in their
// tables, and their items on the pages. The page layer is a recorder.

#include "computation/ServiziCalcolo.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDBValori.h"
#include "platform/Cp1252.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "program/y317selezionemodelli.h"
#include "telematic/LibMappeTelematico.h"
#include "telematic/LibPdfDaTelematico.h"
#include "telematic/GeneraTelematicoupf.h"
#include "telematic/MakeZOV_2025.h"
#include "telematic/ScrittoriACRR.h"
#include "telematic/ScrittoriImmobili.h"
#include "telematic/ScrittoriRHRS.h"
#include "telematic/ScrittoriRP.h"
#include "telematic/ScrittoriRUDI.h"
#include "telematic/ServiziTelematico.h"
#include "tests/support/AnagraficaTest.h"
#include "tests/support/PercorsiBuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <map>

namespace test_modello_telematico {

const QString Reale = QStringLiteral("RSSMRA45C12F205C");
const QString Esteso = QStringLiteral("RSSMRA45C12F205C_2");

// The shipped maps and the tables each one reads, as the per-return steps apply them.
const std::map<QString, QList<int>>& TabelleDelleMappe() {
    static const std::map<QString, QList<int>> Tabelle = {
        {QStringLiteral("ZOV-2025-fa"), {72}},  {QStringLiteral("ZOV-2025-rp"), {11}},
        {QStringLiteral("ZOV-2025-rN"), {19}},  {QStringLiteral("ZOV-2025-rN-debiti"), {20, 19}},
        {QStringLiteral("ZOV-2025-rN-acconti"), {20, 19}}, {QStringLiteral("ZOV-2025-RV"), {17}},
        {QStringLiteral("ZOV-2025-rc"), {7}},   {QStringLiteral("ZOV-2025-CR"), {42}},
        {QStringLiteral("ZOV-2025-re"), {14}},  {QStringLiteral("ZOV-2025-RH3"), {26}},
        {QStringLiteral("ZOV-2025-rL"), {15}},  {QStringLiteral("ZOV-2025-rT"), {73}},
        {QStringLiteral("ZOV-2025-rf"), {27}},  {QStringLiteral("ZOV-2025-rg"), {32}},
        {QStringLiteral("ZOV-2025-rd"), {30}},  {QStringLiteral("ZOV-2025-rq"), {23}},
        {QStringLiteral("ZOV-2025-rm"), {16}},  {QStringLiteral("ZOV-2025-rs"), {34}},
        {QStringLiteral("ZOV-2025-rX"), {36}},  {QStringLiteral("ZOV-2025-rr2"), {33}},
        {QStringLiteral("ZOV-2025-rr3"), {33}}, {QStringLiteral("ZOV-2025-lm"), {9}},
        {QStringLiteral("ZOV-2025-nr"), {39}},  {QStringLiteral("ZOV-2025-tr"), {38}},
        {QStringLiteral("ZOV-2025-ce"), {10}},  {QStringLiteral("ZOV-2025-fc"), {83}},
        {QStringLiteral("ZOV-2025-RW"), {92}},  {QStringLiteral("ZOV-2025-cp"), {48}},
        {QStringLiteral("ZOV-2025-ru"), {89}},  {QStringLiteral("iva-2025-U-VO"), {79}}};
    return Tabelle;
}

// The places of Posizioni that the table does not keep: "<table>: colonna N <name>, attesa <name>".
QStringList PosizioniNonTenute(const QString& Tabella, std::span<const TColonnaPosizione> Posizioni) {
    TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + Tabella + QStringLiteral(" where 1 = 0")));
    if (!Q)
        return {Tabella + QStringLiteral(": non leggibile")};
    QStringList r;
    for (const TColonnaPosizione& p : Posizioni) {
        const QString Nome = p.Numero <= Q->FieldCount() ? Q->Fields(p.Numero - 1)->FieldName().toLower() : QString();
        if (Nome != QLatin1String(p.Nome))
            r << Tabella + QStringLiteral(": colonna ") + QString::number(p.Numero) + u' ' +
                     (Nome.isEmpty() ? QStringLiteral("assente") : Nome) + QStringLiteral(", attesa ") +
                     QLatin1String(p.Nome);
    }
    return r;
}

// One page as the page layer received it.
struct TPagina {
    QString Base;
    QStringList Valori; // "field=value"
    bool Esclusa = false;
};

class TestModelloTelematico : public TAnagraficaTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
        QSet<int> Tabelle;
        for (const auto& [Nome, IdRes] : TabelleDelleMappe())
            Tabelle.unite(QSet<int>(IdRes.cbegin(), IdRes.cend()));
        // The element writers' tables too: the debts', RP's sections III and IV, land and buildings,
        // RH's, RR's section I, DI's and AC's.
        Tabelle.unite({28, 71, 74, 22, 25, 37, 84, 95, 96});
        for (const int IdRes : Tabelle)
            ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << IdRes << MessaggiMostrati();
        ASSERT_TRUE(InstallaTabelleImmobili()) << MessaggiMostrati();
        // A supply is written only with the producer's partita IVA.
        PrgConf.Copyright.PartitaIva = QStringLiteral("12345678903");
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
        const struct {
            QString Chiave;
            const char *Rn, *Rv, *Rc1, *Rc2;
        } Dichiarazioni[] = {{Reale, "1000", "500", "1100", "1200"}, {Esteso, "2000", "600", "2100", "2200"}};
        for (const auto& d : Dichiarazioni) {
            ASSERT_NO_FATAL_FAILURE(RendiCorrente(d.Chiave));
            ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(19), {{"key1", d.Chiave}, {"n4", d.Rn}}));
            ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(17), {{"key1", d.Chiave}, {"v1", d.Rv}}));
            int e = 0;
            for (const char* Reddito : {d.Rc1, d.Rc2})
                ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(7), {{"key1", d.Chiave},
                                                                            {"key2", QString::number(++e)},
                                                                            {"rc001001", "2"},
                                                                            {"rc001003", Reddito}}));
        }
        // The shipped pages, layouts and maps as the file tables would hand them over.
        const QDir Modello(QFileInfo(EseguibileProgramma()).path() + QStringLiteral("/model/"));
        for (const QString& f : Modello.entryList({QStringLiteral("*.pdf"), QStringLiteral("*.ini"),
                                                   QStringLiteral("*.DPD"), QStringLiteral("*.DEF")},
                                                  QDir::Files))
            ASSERT_TRUE(QFile::copy(Modello.filePath(f), PrgConf.Dirs.Temp + f)) << f.toStdString();

        RegistraServiziCalcolo();
        RegistraServiziTelematico();
        TServiziProgramma& s = ServiziProgramma();
        s.FastInizializzaPdf = [](const QString&, const QString& Prefisso, const QString&, bool, quint8, QString& Nome) {
            Nome = Prefisso + QStringLiteral(".PDF");
            return true;
        };
        s.fastInitpagepdf = [this](const QString& Base, const QString&, int, bool) {
            Corrente = TPagina{Base, {}, false};
            return true;
        };
        s.FastScrivodatopdf = [this](const QString& Campo, const QString& Valore, bool, quint8, int, bool, quint8) {
            Corrente.Valori << Campo + u'=' + Valore;
            return true;
        };
        s.FastDonePagePdf = [this](const QString& Uscita, int, bool Escludi) {
            Corrente.Esclusa = Escludi;
            if (!Escludi)
                Documenti[Uscita] << Corrente;
            return true;
        };
        s.FastGeneraMostraPdf = [](const QString&, const QString&) { return true; };
        s.InitPdfTotale = [] { return true; };
        s.DonePdfTotale = [](bool) { return true; };
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        PrgConf.Copyright.PartitaIva.clear();
        ModelliSelezionati.clear();
        RipristinaServiziTelematico();
        TAnagraficaTest::Riordina();
    }

    // The current return Chiave printed with the choice Scelta.
    void Stampa(const QString& Chiave, const QString& Scelta) {
        PrgConf.CurrDich.CodFiscEsteso = Chiave;
        PrgConf.CurrDich.CodFiscReale = Reale;
        ModelliSelezionati = Scelta;
        StampaModelliCorrente();
    }
    // The values printed on the pages of base Base of the document, one list per page.
    QList<QStringList> Valori(const QString& Documento, const QString& Base) const {
        QList<QStringList> r;
        for (const TPagina& p : Documenti.value(Documento))
            if (p.Base.compare(Base + QStringLiteral(".pdf"), Qt::CaseInsensitive) == 0)
                r << p.Valori;
        return r;
    }

    TPagina Corrente;
    QMap<QString, QList<TPagina>> Documenti;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestModelloTelematico);

// Two returns of one person, each printed from its own records: the cover from record B, RN and
// RV on one page, RC on two pages (one per element).
TEST_P(TestModelloTelematico, StampaDaiRecordDellaDichiarazione) {
    Stampa(Reale, QStringLiteral("FR#RN#RC#RV#"));
    Stampa(Esteso, QStringLiteral("FR#RN#RC#RV#"));
    ASSERT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    const QString Primo = Reale + QStringLiteral(".PDF"), Secondo = Esteso + QStringLiteral(".PDF");
    ASSERT_EQ(Documenti.keys(), (QStringList{Primo, Secondo}));

    const QList<QStringList> Copertina = Valori(Secondo, QStringLiteral("ZOV-2025-copertina"));
    ASSERT_EQ(Copertina.size(), 1);
    EXPECT_TRUE(Copertina[0].contains(QStringLiteral("CODICE_FISCALE=") + Reale)) << Copertina[0].join(u' ').toStdString();
    EXPECT_TRUE(Copertina[0].contains(QStringLiteral("COGNOME=ROSSI")));
    EXPECT_TRUE(Copertina[0].contains(QStringLiteral("NOME=MARIO")));
    EXPECT_EQ(FiltroCostruzione(Esteso, QStringLiteral("COGNOMEIVA"), 1), QStringLiteral("ROSSI MARIO"));

    const struct {
        QString Documento;
        const char *Rn, *Rv, *Rc1, *Rc2;
    } Attesi[] = {{Primo, "1000", "500", "1100", "1200"}, {Secondo, "2000", "600", "2100", "2200"}};
    for (const auto& a : Attesi) {
        SCOPED_TRACE(a.Documento.toStdString());
        const QList<QStringList> Rn = Valori(a.Documento, QStringLiteral("ZOV-2025-RN"));
        ASSERT_EQ(Rn.size(), 1);
        EXPECT_TRUE(Rn[0].contains(QStringLiteral("RN004001=") + QLatin1String(a.Rn))) << Rn[0].join(u' ').toStdString();
        const QList<QStringList> Rv = Valori(a.Documento, QStringLiteral("ZOV-2025-RV"));
        ASSERT_EQ(Rv.size(), 1);
        EXPECT_TRUE(Rv[0].contains(QStringLiteral("RV001001=") + QLatin1String(a.Rv)));
        const QList<QStringList> Rc = Valori(a.Documento, QStringLiteral("zov-2025-rc-cr"));
        ASSERT_EQ(Rc.size(), 2) << "one page per element";
        EXPECT_TRUE(Rc[0].contains(QStringLiteral("RC001003=") + QLatin1String(a.Rc1))) << Rc[0].join(u' ').toStdString();
        EXPECT_TRUE(Rc[1].contains(QStringLiteral("RC001003=") + QLatin1String(a.Rc2)));
        EXPECT_TRUE(Rc[1].contains(QStringLiteral("NMOD=02")));
    }

    // RN alone: no record B, the RN page only.
    Documenti.clear();
    Stampa(Esteso, QStringLiteral("RN#"));
    EXPECT_EQ(QFileInfo(PrgConf.Dirs.Temp + Esteso + QStringLiteral(".B")).size(), 0);
    ASSERT_EQ(Documenti.value(Secondo).size(), 1);
    EXPECT_EQ(Documenti.value(Secondo)[0].Base, QStringLiteral("ZOV-2025-RN.pdf"));
    EXPECT_TRUE(Documenti.value(Secondo)[0].Valori.contains(QStringLiteral("RN004001=2000")))
        << Documenti.value(Secondo)[0].Valori.join(u' ').toStdString() << ": the items of this print only";
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
}

// A character that a supply cannot hold (an emoji in the surname): the model print is no supply,
// so it prints the return with "?" in its place and names it, in its own words.
TEST_P(TestModelloTelematico, CarattereNonStampabile) {
    ASSERT_TRUE(UpdateValoreCampo(TabellaScheda, QStringLiteral("key1"), Reale, {QStringLiteral("cogn_rag_s")},
                                  {QStringLiteral("ROSS\U0001F600")}));
    Stampa(Reale, QStringLiteral("FR#RN#"));
    const QList<QStringList> Copertina = Valori(Reale + QStringLiteral(".PDF"), QStringLiteral("ZOV-2025-copertina"));
    ASSERT_EQ(Copertina.size(), 1) << MessaggiMostrati();
    EXPECT_TRUE(Copertina[0].contains(QStringLiteral("COGNOME=ROSS?"))) << Copertina[0].join(u' ').toStdString();
    EXPECT_EQ(Valori(Reale + QStringLiteral(".PDF"), QStringLiteral("ZOV-2025-RN")).size(), 1);
    EXPECT_EQ(TestiDialoghi(), QStringList{QStringLiteral("Dichiarazione ") + Reale +
                                           QStringLiteral(": caratteri non stampabili nel modello, stampati come "
                                                          "\"?\":\r\ncampo Cognome_denominazione: \"\U0001F600\" (U+1F600)")});
}

// Every shipped map writes its table's rows: a return with a row in each mapped table (the
// frontispiece's RW and VO boxes ticked), and a further return "…_2" with values of its own, both
// whole in the supply.
TEST_P(TestModelloTelematico, OgniMappaScriveLaSuaTabella) {
    // For each map its first number written as it stands: the column it reads and its code.
    struct TVoce {
        QString Mappa, Codice, Colonna;
        int Valore;
        QString Formato; // VP with its cents
    };
    std::vector<TVoce> Voci;
    std::map<QString, TValori> Righe; // table -> its columns
    int Valore = 10; // two digits: some columns hold two characters
    for (const auto& [Nome, IdRes] : TabelleDelleMappe()) {
        QFile f(PrgConf.Dirs.Temp + Nome + QStringLiteral(".DEF"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << Nome.toStdString();
        const TMappa m = LeggiMappa(Nome, DecodificaCp1252(f.readAll()));
        // A whole number, else an amount with cents; a map of one-character codes only (NR's, VO's
        // boxes) is tried by the element writers' tests.
        // An amount first: a code of a list ("N") may stand in a column of one character.
        auto r = std::find_if(m.Righe.cbegin(), m.Righe.cend(), [](const TRigaMappa& r) { return r.Formato == QStringLiteral("NU"); });
        if (r == m.Righe.cend())
            r = std::find_if(m.Righe.cbegin(), m.Righe.cend(), [](const TRigaMappa& r) { return r.Formato == QStringLiteral("N"); });
        if (r == m.Righe.cend())
            r = std::find_if(m.Righe.cbegin(), m.Righe.cend(), [](const TRigaMappa& r) { return r.Formato == QStringLiteral("VP"); });
        if (r == m.Righe.cend() && (Nome == QStringLiteral("ZOV-2025-nr") || Nome == QStringLiteral("iva-2025-U-VO")))
            continue;
        ASSERT_NE(r, m.Righe.cend()) << Nome.toStdString();
        // rN-debiti reads table 20 once it has a row, as rN-acconti's gives it.
        const QString Tabella = GetNomeTabellaDaIdRes(IdRes.front());
        TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + Tabella + QStringLiteral(" where 1 = 0")));
        ASSERT_TRUE(Q);
        const QString Colonna = Q->Fields(r->Colonna - 1)->FieldName().toLower();
        ++Valore;
        Voci.push_back({Nome, r->Codice, Colonna, Valore, r->Formato});
        TValori& Riga = Righe[Tabella];
        if (Riga.isEmpty() && Q->FindField(QStringLiteral("key2")))
            Riga << std::pair{QStringLiteral("key2"), QStringLiteral("1")};
        Riga << std::pair{Colonna, QString::number(Valore)};
    }
    for (const QString& Tabella : {GetNomeTabellaDaIdRes(7), GetNomeTabellaDaIdRes(17), GetNomeTabellaDaIdRes(19)})
        ASSERT_TRUE(EseguiSQL(QStringLiteral("delete from ") + Tabella));
    ASSERT_TRUE(EseguiSQL(QStringLiteral("update ") + GetNomeTabellaDaIdRes(3) + QStringLiteral(" set key11 = \"X\", key12 = \"X\"")));
    for (const QString& Chiave : {Reale, Esteso})
        for (const auto& [Tabella, Valori] : Righe) {
            TValori Riga{{QStringLiteral("key1"), Chiave}};
            for (const auto& [c, v] : Valori)
                Riga << std::pair{c, c == QStringLiteral("key2") || Chiave == Reale ? v : QString::number(v.toInt() + 50)};
            ASSERT_NO_FATAL_FAILURE(Inserisci(Tabella, Riga));
        }

    // The other tables the steps read exist too, empty, as they do in the program.
    QSet<int> Altre;
    for (const TPassoTelematico& p : GeneraTelematicoupfPassi()) {
        // A step reads its map's table, and a step on a section's rows asks that table first.
        const bool righe = p.Condizione == cpTabellaConRighe || p.Condizione == cpTabellaSenzaRighe;
        for (const int IdRes : {p.IdRes, righe ? p.Valore : 0}) {
            const QString tabella = IdRes > 0 ? GetNomeTabellaDaIdRes(IdRes, 0) : QString();
            if (!tabella.isEmpty() && !UniDB->EsisteTabella(tabella, false))
                Altre << IdRes;
        }
    }
    for (const int IdRes : Altre)
        ASSERT_TRUE(UniDB->CreaTabella(IdRes, {}, {}, false, true)) << IdRes << MessaggiMostrati();

    const QString Risultato = PrgConf.Dirs.Temp + QStringLiteral("uscita.tel");
    {
        MakeZOV_2025 w(Risultato, TELEMATICO);
        w.ScrivoBufferA(1, 1, QStringLiteral("A"));
        w.ScrivoRecordHd();
        ImpostaScrittoreCorrente(&w);
        for (const QString& Chiave : {Reale, Esteso}) {
            PrgConf.CurrDich.CodFiscEsteso = Chiave;
            PrgConf.CurrDich.CodFiscReale = Reale;
            EXPECT_EQ(GeneraTelematicoupf(Chiave, false, false), 0) << MessaggiMostrati();
        }
        ImpostaScrittoreCorrente(nullptr);
        ASSERT_TRUE(w.Dealloca(true)) << w.Errore().toStdString();
    }
    EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    QFile f(Risultato);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray Fornitura = f.readAll();
    for (const TVoce& v : Voci)
        for (const int Atteso : {v.Valore, v.Valore + 50}) {
            const QByteArray Numero = QByteArray::number(Atteso) + (v.Formato == QStringLiteral("VP") ? ",00" : "");
            const QByteArray Voce = v.Codice.toLatin1() + Numero.rightJustified(16, ' ');
            EXPECT_EQ(Fornitura.count(Voce), 1) << v.Mappa.toStdString() << ": " << Voce.toStdString() << " ("
                                                << v.Colonna.toStdString() << ")";
        }
}

// The shipped maps: every line's code well formed and once per map, its column one of the table
// it reads with the same column at that place, its format known (the generator itself refuses
// whole-euro formats on other columns).
TEST_P(TestModelloTelematico, MappeSpedite) {
    const QRegularExpression Codice(QStringLiteral("^[A-Z]{2}[0-9]{3}[0-9A-Z]{3}$"));
    for (const auto& [Nome, IdRes] : TabelleDelleMappe()) {
        SCOPED_TRACE(Nome.toStdString());
        QFile f(PercorsoSorgenti("/model/") + Nome + QStringLiteral(".DEF"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const TMappa m = LeggiMappa(Nome, DecodificaCp1252(f.readAll()));
        EXPECT_TRUE(m.Errori.isEmpty()) << m.Errori.join(u'\n').toStdString();
        EXPECT_FALSE(m.Righe.empty());
        QSet<QString> Visti;
        for (const TRigaMappa& r : m.Righe) {
            EXPECT_TRUE(Codice.match(r.Codice).hasMatch()) << r.Codice.toStdString();
            EXPECT_FALSE(Visti.contains(r.Codice)) << r.Codice.toStdString() << " twice";
            Visti << r.Codice;
            EXPECT_TRUE(FormatoConosciuto(r.Formato)) << r.Formato.toStdString();
            QString Colonna;
            for (const int Id : IdRes) {
                TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + GetNomeTabellaDaIdRes(Id) +
                                           QStringLiteral(" where 1 = 0")));
                ASSERT_TRUE(Q);
                ASSERT_TRUE(r.Colonna >= 1 && r.Colonna <= Q->FieldCount()) << r.Codice.toStdString();
                const TCampo* c = Q->Fields(r.Colonna - 1);
                if (Colonna.isEmpty())
                    Colonna = c->FieldName();
                EXPECT_EQ(c->FieldName(), Colonna) << "the same column in every table the map reads";
            }
        }
    }
}

// The section letters of a map's items: "ZOV-2025-rN-debiti" writes RN, "iva-2025-U-VO" VO.
QString SezioneDellaMappa(const QString& Mappa) {
    static const QRegularExpression Sezione(QStringLiteral("-2025-(?:U-)?([A-Za-z]{2})"));
    return Sezione.match(Mappa).captured(1).toUpper();
}

// Whether the format writes a column of the definition's type as the form carries it: an amount
// (in whole units, or kept in cents for the computations and written rounded) and an integer as a
// whole number, a rate or a percentage with its decimals right-aligned, a box as a box, a date as
// a date, a text or a code as it is.
bool FormatoDelTipo(const QString& Formato, const QString& TipoCampo, const QString& TipoInput) {
    const QStringList Interi{"NU", "NP", "O", "FZ"}, Aliquote{"$", "PC", "VP", "VN", "NV", "QU"};
    if (TipoCampo == u"$" || (TipoCampo == u"N" && (TipoInput == u"6" || TipoInput == u"16")))
        return Aliquote.contains(Formato);
    if (TipoCampo == u"N")
        return QStringList{"2", "3", "4", "5", "24", "25", ""}.contains(TipoInput) && Interi.contains(Formato);
    if (TipoCampo == u"S")
        return Interi.contains(Formato) || QRegularExpression(QStringLiteral("^N[0-9]*$")).match(Formato).hasMatch();
    if (TipoCampo == u"D")
        return QStringList{"D", "DT", "D4", "D6"}.contains(Formato);
    if (TipoInput == u"12")
        return Formato == u"CB" || Formato == u"UG";
    return !Interi.contains(Formato) && !Aliquote.contains(Formato);
}

// Every line of model/telematico/mappe.tsv: its code is the section's letters, a line of three
// digits and a column of three characters; its format is known and fits the column's type; and
// every column of a mapped table that the form prints (its description names a line of the
// section) is mapped once, or left to an element writer (a column it reads, a line its items
// show). LM's, RU's and CE's own columns wait for their layouts to give them codes.
TEST_P(TestModelloTelematico, RigheDelFileDelleMappe) {
    QFile f(PercorsoSorgenti("/model/telematico/mappe.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QRegularExpression Codice(QStringLiteral("^([A-Z]{2})[0-9]{3}(?:[0-9]{3}|[0-9]{2}[A-Z]|[A-Z][0-9]{2})$"));
    std::map<std::pair<int, QString>, int> Mappate; // (IdRes, column) -> lines
    std::map<int, QString> Sezioni;                 // IdRes -> its section's letters
    QSet<QString> RighiDegliScrittori; // "RP080": the lines the element writers' pages show
    static const QRegularExpression RigoDiPagina(QStringLiteral("^([A-Z]{2})(?:\\[([0-9]{3})-([0-9]{3})\\]|([0-9]{3}))"));
    int Righe = 0;
    for (const QString& Riga : DecodificaCp1252(f.readAll()).split(u'\n')) {
        if (Riga.startsWith(u'@')) {
            const QRegularExpressionMatch m = RigoDiPagina.match(Riga.section(u'\t', 1, 1));
            const int Da = (m.captured(2).isEmpty() ? m.captured(4) : m.captured(2)).toInt();
            const int A = m.captured(3).isEmpty() ? Da : m.captured(3).toInt();
            for (int n = Da; m.hasMatch() && n <= A; ++n)
                RighiDegliScrittori << m.captured(1) + QString::number(n);
            continue;
        }
        if (Riga.isEmpty() || Riga.startsWith(u'#'))
            continue;
        const QStringList c = Riga.split(u'\t');
        ASSERT_GE(c.size(), 5) << Riga.toStdString();
        SCOPED_TRACE(Riga.toStdString());
        ++Righe;
        const QString Sezione = SezioneDellaMappa(c[0]);
        const QRegularExpressionMatch m = Codice.match(c[1]);
        EXPECT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1), Sezione);
        const int IdRes = c[2].toInt();
        const TResInfo* Res = GetResInfo(IdRes, 0);
        ASSERT_NE(Res, nullptr);
        const QString Colonna = c[3].toLower();
        EXPECT_TRUE(Res->MemIniFile->SectionExists(Colonna));
        const QString Tipo = Res->MemIniFile->ReadString(Colonna, QStringLiteral("TipoCampo"), QString()).toUpper();
        const QString Input = Res->MemIniFile->ReadString(Colonna, QStringLiteral("TipoInput"), QString());
        EXPECT_TRUE(FormatoConosciuto(c[4]));
        EXPECT_TRUE(FormatoDelTipo(c[4], Tipo, Input)) << "TipoCampo " << Tipo.toStdString() << ", TipoInput "
                                                       << Input.toStdString();
        // The advance-payment record (20) and RN (19) have the same columns: RN's debts and
        // advances come from either.
        ++Mappate[{IdRes == 20 ? 19 : IdRes, Colonna}];
        Sezioni.try_emplace(IdRes, Sezione);
    }
    EXPECT_GT(Righe, 2000);

    std::map<int, QSet<QString>> LetteDagliScrittori;
    for (const TColonneLette& t : ColonneLetteImmobili() + ColonneLetteRP() + ColonneLetteACRR() + ColonneLetteRHRS() +
                                      ColonneLetteRUDI())
        for (const QString& c : t.Colonne)
            LetteDagliScrittori[t.IdRes] << c.toLower();
    // Table 20 repeats RN's columns for the advance-payment record: its debts and advances only.
    const QSet<int> InAttesa{9, 89, 10, 20};
    const QRegularExpression Rigo(QStringLiteral("^([A-Z]{2})([0-9]{1,3})\\b"));
    for (const auto& [IdRes, Sezione] : Sezioni) {
        if (InAttesa.contains(IdRes))
            continue;
        const TResInfo* Res = GetResInfo(IdRes, 0);
        for (int i = 1; i < Res->SectionCount(); ++i) {
            const QString Colonna = Res->GetSection(i).toLower();
            const QString Descrizione = Res->MemIniFile->ReadString(Colonna, QStringLiteral("Descrizione"), QString());
            const QRegularExpressionMatch m = Rigo.match(Descrizione);
            if (m.captured(1) != Sezione ||
                Res->MemIniFile->ReadString(Colonna, QStringLiteral("TipoInput"), QString()).isEmpty())
                continue;
            const auto n = Mappate.find({IdRes, Colonna});
            const int Volte = n == Mappate.end() ? 0 : n->second;
            const bool DaUnoScrittore = LetteDagliScrittori[IdRes].contains(Colonna) ||
                                        RighiDegliScrittori.contains(Sezione + m.captured(2));
            EXPECT_TRUE(Volte == 1 || (Volte == 0 && DaUnoScrittore))
                << IdRes << ' ' << Colonna.toStdString() << " (" << Descrizione.toStdString() << ") mapped " << Volte
                << " times";
        }
    }
}

// The names the element writers read are columns of the tables they read, and the columns RP51
// to RP53 read by number stand at those places.
TEST_P(TestModelloTelematico, ColonneDegliScrittori) {
    for (const TColonneLette& t : ColonneLetteImmobili() + ColonneLetteRP() + ColonneLetteACRR() + ColonneLetteRHRS() +
                                      ColonneLetteRUDI()) {
        const QString Tabella = GetNomeTabellaDaIdRes(t.IdRes, 0, QLatin1String(t.Indice));
        SCOPED_TRACE(Tabella.toStdString());
        TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + Tabella + QStringLiteral(" where 1 = 0")));
        ASSERT_TRUE(Q) << MessaggiMostrati();
        for (const QString& c : t.Colonne)
            EXPECT_TRUE(Q->FindField(c)) << c.toStdString();
    }
    TQueryAperta Q(EseguiQuery(QStringLiteral("select * from ") + GetNomeTabellaDaIdRes(71) + QStringLiteral(" where 1 = 0")));
    ASSERT_TRUE(Q);
    for (const auto& [Numero, Nome] : ColonneRP51RP53())
        EXPECT_EQ(Q->Fields(Numero - 1)->FieldName().toLower(), Nome) << Numero;
    for (const TPosizioniLette& p : PosizioniLetteACRR() + PosizioniLetteRHRS()) {
        const QString Tabella = GetNomeTabellaDaIdRes(p.IdRes);
        EXPECT_EQ(PosizioniNonTenute(Tabella, p.Colonne), QStringList()) << p.IdRes;
    }
}

// A table that does not keep a column where a writer reads it is named with the place and the
// name the writer expects there.
TEST_P(TestModelloTelematico, PosizioneNonTenuta) {
    ASSERT_TRUE(EseguiSQL(QStringLiteral("create table tel_prova_ac (key1 varchar(16), key2 integer, ac001001 varchar(16), "
                                         "ac002001 varchar(4))")));
    const TColonnaPosizione Posizioni[] = {{3, "ac001001"}, {4, "ac002002"}, {5, "ac002004"}};
    EXPECT_EQ(PosizioniNonTenute(QStringLiteral("tel_prova_ac"), Posizioni),
              (QStringList{"tel_prova_ac: colonna 4 ac002001, attesa ac002002",
                           "tel_prova_ac: colonna 5 assente, attesa ac002004"}));
}

// The element writers' items printed on their pages: land, buildings, RP's sections and LC, RH,
// RL's totals and DI.
TEST_P(TestModelloTelematico, StampaDegliScrittori) {
    const QString Immobili = QString::fromLatin1(NomeFileResImmobili);
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(IdResTerreni, 0, Immobili),
                                      {{"key1", Reale}, {"key2", "1"}, {"idterreno", "T1"}, {"soggirpef", "X"}, {"valoredom", "100,50"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(IdResFabbricati, 0, Immobili),
                                      {{"key1", Reale}, {"key2", "1"}, {"idfabbrica", "F1"}, {"soggirpef", "X"}, {"renditair", "300"},
                                       {"nordine_cin", "1"}, {"codice_cin", "IT015146C2ABCDEFGH"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(71), {{"key1", Reale}, {"key2", "1"}, {"spetta50", "400"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(28), {{"key1", Reale}, {"acc1cedola", "200,50"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(25), {{"key1", Reale}, {"key2", "1"}, {"cod_fisc_", "SOCIETA"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(15), {{"key1", Reale}, {"l1_2", "100"}, {"l2_2", "50"}}));
    ASSERT_NO_FATAL_FAILURE(Inserisci(GetNomeTabellaDaIdRes(84), {{"key1", Reale}, {"key2", "1"}, {"di001001", "1668"}}));
    Stampa(Reale, QStringLiteral("RA#RB#RP#RH#RL#DI#"));
    ASSERT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
    const QString Documento = Reale + QStringLiteral(".PDF");
    const struct {
        const char* Pagina;
        const char* Valore;
    } Attesi[] = {{"zov-2025-ra-fmc", "RA001001=101"}, {"zov-2025-rb", "RB001001=300"},
                  {"zov-2025-rb", "RB024003=IT015146C2ABCDEFGH"}, {"ZOV-2025-rp-lc", "RP041010=400"},
                  {"ZOV-2025-rp-lc", "RP049002=200"}, {"ZOV-2025-rp-lc", "LC002001=201"},
                  {"ZOV-2025-RH", "RH001001=SOCIETA"}, {"ZOV-2025-rL", "RL003002=150"}, {"ZOV-2025-DI", "DI001001=1668"}};
    // Each value on one of the page's sheets.
    for (const auto& a : Attesi) {
        QStringList Fogli;
        for (int f = 1; f <= 9; ++f)
            for (const QStringList& p : Valori(Documento, QLatin1String(a.Pagina) + (f == 1 ? QString() : QStringLiteral("-%1").arg(f))))
                Fogli << p.join(u' ');
        ASSERT_FALSE(Fogli.isEmpty()) << a.Pagina;
        EXPECT_EQ(Fogli.filter(QRegularExpression(QStringLiteral("(^| )") + QRegularExpression::escape(QLatin1String(a.Valore)) +
                                                  QStringLiteral("( |$)")))
                      .size(),
                  1)
            << a.Valore << ": " << Fogli.join(QStringLiteral(" / ")).toStdString();
    }
}

} // namespace test_modello_telematico
