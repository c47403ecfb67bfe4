// A return's figures are the same whichever way its data came in, on the shipped model and both
// engines. A table of returns (an employee, a pensioner, RP's expenses with a mortgage list, land
// and buildings, dependants, self-employment, a building renovation) is typed through the windows,
// each section saved as the user saves it; the same input then comes in through every other way:
// the exchange file from its window and from the accounting folder at start, the XML folder, the
// telematic file, last year's take-over, the copy of a return, the property search and the batch
// that writes the renovation's instalments. After "Ricalcolo" RN, RV, RX, Debiti, the frontispiece
// and the rows of the itemized lists hold the same figures to the cent; a way that carries only some
// sections is compared on what it carries.

#include "computation/ServiziCalcolo.h"
#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/lock/LibLockForm.h"
#include "database/lock/LibLockUtils.h"
#include "database/lock/LibPossesso.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "documents/LibElencoImmobili.h"
#include "documents/LibRintraccioImmobili.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibGlobals.h"
#include "framework/LibMsgMemoForm.h"
#include "imports/ImportazioneContabilita.h"
#include "imports/KRipresaAscii.h"
#include "imports/LibImpDaTelematico.h"
#include "imports/LibImportDichForm.h"
#include "imports/RipresaTelematico.h"
#include "imports/ServiziImportazioni.h"
#include "imports/Trasco.h"
#include "imports/TrascoOneri.h"
#include "imu/ServiziImu.h"
#include "masks/LibFinestraSelect.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormCampi.h"
#include "masks/LibSelectForm.h"
#include "platform/Cp1252.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "sections/Addistinta_mutui.h"
#include "sections/QuadroFamiliari.h"
#include "sections/QuadroRC.h"
#include "sections/QuadroRE.h"
#include "sections/QuadroRP.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibSelezione.h"
#include "shell/LibServiziEsterni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibBatchForm.h"
#include "taxpayers/LibBatchFormElaborazione.h"
#include "taxpayers/LibDatiDichiarante.h"
#include "taxpayers/LibEsportaDich.h"
#include "taxpayers/LibManutenzioneCodFisc.h"
#include "tests/support/DipendenteTest.h"
#include "tests/support/FileTelematicoTest.h"
#include "tests/support/LockPeerClient.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VistaMaskFormTest.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <cmath>
#include <xlsxwriter.h>

namespace test_stessi_importi {

constexpr int IdResFrontespizio = 3, IdResPerdite = 4, IdResRC = 7, IdResRP = 11, IdResRE = 14, IdResRV = 17,
              IdResRN = 19, IdResDebiti = 28, IdResRX = 36, IdResRPIIIA = 71, IdResFamiliari = 72;
constexpr int NumeroTerreni = 315, NumeroFabbricati = 316, NumeroFrontespizio = 100;

// A field as the user fills it: typed (left as the user leaves it), or set as the mask's own
// buttons set it (a box of the dependants' lines).
struct TCampo {
    int IdMask;
    QString Testo;
    bool Impostato = false;
};

// One section of a case: its table, the number that opens it from the section tree, its one
// element's fields, and the inputs its window offers filled on a new element and the user leaves
// as offered (a parcel's and a building's IMU box and share; with the box ticked off, also the
// months and the building's kind). Those are the user's answers, not figures of the computation:
// an imported row has only what its source gives, and an empty box there is as much an answer
// as one ticked. The other ways carry them as the window stored them, so that everything the
// computation derives from them (months, rate codes and rates, group, kind, plan, base, tax and
// instalments) is compared.
struct TSezione {
    int IdRes;
    int Numero;
    QList<TCampo> Campi;
    QList<int> Offerti = {};
};

// A return of the table: its sections and, for RP7, the mortgage list's rows as typed (description,
// interest, share).
struct TCaso {
    const char* Nome;
    QList<TSezione> Sezioni;
    QList<QStringList> Mutui;
};

const TSezione Dipendente{IdResRC,
                          406,
                          {{101, "2"},
                           {102, "1"},
                           {103, "30000"},
                           {115, "365"},
                           {2132, "2"},
                           {1121, "6000"},
                           {122, "380"},
                           {123, "150"},
                           {124, "40"}}};

const QString Coniuge = QStringLiteral("BNCLRA50A41F205A");
const QString Figlio = CreaCodiceFiscale(u"ROSSI", u"LUCA", u"M", u"01/01/2010", u"F205", false);

const QList<TCaso>& Casi() {
    static const QList<TCaso> casi = {
        {"dipendente", {Dipendente}, {}},
        {"pensionato", {{IdResRC, 406, {{101, "1"}, {103, "18000"}, {215, "365"}, {1121, "3500"}, {122, "300"}}}}, {}},
        {"spese RP con mutuo",
         {Dipendente, {IdResRP, 109, {{CampiRP::SpeseFranchigia2, "150,40"}}}},
         {{QStringLiteral("Mutuo abitazione principale"), QStringLiteral("800,50"), QStringLiteral("100")}}},
        {"terreni e fabbricati",
         {Dipendente,
          {IdResTerreni, NumeroTerreni,
           {{105, "F205"}, {106, "12"}, {112, "34"}, {109, "X"}, {142, "0"}, {138, "250,60"}, {119, "1"}, {117, "250,60"},
            {120, "180,30"}, {122, "365"}, {123, "100"}},
           {110, 139}},
          {IdResFabbricati, NumeroFabbricati,
           {{104, "F205"}, {111, "12"}, {112, "35"}, {113, "3"}, {116, "A3"}, {132, "800"}, {207, "800"}, {204, "X"},
            {209, "9"}, {210, "365"}, {212, "100"}},
           {206, 133}}},
         {}},
        {"familiari a carico",
         {Dipendente,
          {IdResFamiliari, 108, {{IdMaskConiuge, "X", true}, {IdMaskCodFiscConiuge, Coniuge}, {IdMaskMesiConiuge, "12"},
                                 {IdMaskCampoRigo(2, crRelazione), "F"}, {IdMaskCampoRigo(2, crCodFisc), Figlio},
                                 {IdMaskCampoRigo(2, crMesi), "12"}, {IdMaskCampoRigo(2, crPercentuale), "100"}}}},
         {}},
        {"lavoro autonomo", {{IdResRE, 114, {{reCompensi, "40000"}, {reLocazione, "6000"}, {reConsumi, "2000"}}}}, {}},
        {"ristrutturazione", {Dipendente, {IdResRPIIIA, 1109, {{103, "2020"}, {110, "5"}, {112, "20000"}}}}, {}},
        // Not subject to IMU, said first: ticked off after the category, the window would keep the
        // group and plan its computation offered while the box was ticked. The building's kind for
        // IMU it offers at once, as a new element opens with the box ticked.
        {"terreni e fabbricati senza IMU",
         {Dipendente,
          {IdResTerreni, NumeroTerreni,
           {{110, ""}, {105, "F205"}, {106, "12"}, {112, "34"}, {109, "X"}, {119, "1"}, {117, "250,60"}, {120, "180,30"},
            {122, "365"}, {123, "100"}},
           {139, 140, 141}},
          {IdResFabbricati, NumeroFabbricati,
           {{206, ""}, {104, "F205"}, {111, "12"}, {112, "35"}, {113, "3"}, {116, "A3"}, {132, "800"}, {207, "800"},
            {204, "X"}, {209, "9"}, {210, "365"}, {212, "100"}},
           {133, 145, 146, 502}}},
         {}},
    };
    return casi;
}

const QString LineaAscii = QStringLiteral("\r\n");

// A number as the user types it ("150,40") as the database takes it ("150.40"); any other text
// as it is.
QString TestoPerDatabase(const QString& Testo) {
    static const QRegularExpression numero(QStringLiteral("^-?[0-9.]+,[0-9]+$"));
    return numero.match(Testo).hasMatch() ? QString(Testo).remove(u'.').replace(u',', u'.') : Testo;
}

// A value read from a row as the exchange file writes it: an amount with the decimal comma.
QString TestoPerFile(const QVariant& Valore) {
    const QString t = TestoValore(Valore).trimmed();
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
    return numero.match(t).hasMatch() ? t.section(u'.', 0, 0) + u',' + t.section(u'.', 1).leftJustified(2, u'0')
                                      : t;
}

class TestStessiImporti : public TDipendenteTest {
protected:
    void Prepara() override {
        ASSERT_NO_FATAL_FAILURE(TDipendenteTest::Prepara());
        RegistraServiziImu();
        RegistraServiziImportazioni();
        RegistraServiziRintraccioImmobili();
        ASSERT_TRUE(CreaTabellaElencoImmobili());
        // What the start makes for the imports of its folders.
        ASSERT_NO_FATAL_FAILURE(CreaTabelleMancanti({IdResFileImportati}));
        // The valid combinations of RP III-A, which its window checks.
        ASSERT_NO_FATAL_FAILURE(CaricaTabellaSpedita(QStringLiteral("tbgen_2025_eseziii")));
        // What the program's start installs for the layers below it.
        ServiziEsterni().QuadriNonCalcolati = QuadriCalcolatiMancanti;
        ServiziEsterni().FirmeMancanti = FirmeMancantiDichiarazione;
        ServiziEsterni().CalcolaQuadriScritti = CalcolaQuadriScritti;
        PrgConf.Dirs.Ombrisca = Cartelle.Percorso(QStringLiteral("ombrisca/"));
        PrgConf.Dirs.Morvelant = Cartelle.Percorso(QStringLiteral("morvelant/"));
        PrgConf.Dirs.ImpExpDich = Cartelle.Percorso(QStringLiteral("scambio/"));
        for (const QString& d : {PrgConf.Dirs.Ombrisca, PrgConf.Dirs.Morvelant, PrgConf.Dirs.ImpExpDich})
            ASSERT_TRUE(QDir().mkpath(d));
        RisponditoreTest().Azzera();
    }
    void Riordina() override {
        NomeFileResAnnoPrecedente.clear();
        RipristinaServiziEsterni();
        TDipendenteTest::Riordina();
    }

    // ---- The people ----

    // The n-th person of the test: a code of its own (its surname from the number), born and living
    // in Milan as the fixture's taxpayer, so that every way in computes the same.
    static QString Cognome(int n) {
        static const QString consonanti = QStringLiteral("BCDFGLMNPRSTVZ");
        return QString(consonanti[n / 196 % 14]) + u'A' + consonanti[n / 14 % 14] + u'A' + consonanti[n % 14] + u'I';
    }
    static QString Codice(int n) {
        return CreaCodiceFiscale(Cognome(n), u"MARIO", u"M", u"12/03/1945", u"F205", false);
    }
    // The registry card's data and residence of the n-th person, as a user keeps them.
    static TValori Scheda(int n) {
        return {{"cogn_rag_s", Cognome(n)}, {"nome", "MARIO"}, {"datanascit", "12/03/1945"}, {"sesso", "M"},
                {"luogonasci", "MILANO"}, {"prov_nasci", "MI"}};
    }
    static TValori Residenza() { return {{"cod_region", "10"}, {"codcom3112", "F205"}, {"com0101ac", "F205"}}; }
    // The person's card, residence and an empty frontispiece, as the selector leaves a new return.
    static void Persona(int n) {
        ASSERT_NO_FATAL_FAILURE(InserisciScheda(Codice(n), Scheda(n)));
        ASSERT_NO_FATAL_FAILURE(InserisciAltriDati(Codice(n), Residenza()));
        ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(Codice(n), {{"cognome", Cognome(n)}, {"nome", "MARIO"}}));
    }

    // ---- Through the windows ----

    // Each section opened from the section tree, its fields filled, its mortgage list typed in the
    // list, and saved as the user saves it.
    void Finestre(const TCaso& Caso, int n) {
        ASSERT_NO_FATAL_FAILURE(Persona(n));
        Dichiarazione(Codice(n));
        for (const TSezione& s : Caso.Sezioni) {
            SCOPED_TRACE(s.Numero);
            bool salvato = false;
            TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
                for (const TCampo& c : s.Campi) {
                    if (c.Impostato) {
                        SetMaskString(c.IdMask, c.Testo);
                        continue;
                    }
                    ASSERT_TRUE(V.Digita(c.IdMask, c.Testo)) << c.IdMask;
                    V.Esci();
                }
                if (s.IdRes == IdResRP && !Caso.Mutui.isEmpty()) {
                    ASSERT_NO_FATAL_FAILURE(DigitaMutui(Caso.Mutui));
                }
                V.Esci();
                salvato = F.SalvaMaschera(false, true);
            });
            OpenMaskByNumber(s.Numero);
            ASSERT_TRUE(salvato) << MessaggiMostrati();
        }
        // The frontispiece last, saved as it opens: its save signs the return (the question's
        // default answer) and ticks the boxes of the sections filled.
        bool salvato = false;
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest&) { salvato = F.SalvaMaschera(false, true); });
        OpenMaskByNumber(NumeroFrontespizio);
        ASSERT_TRUE(salvato) << MessaggiMostrati();
    }
    // The list behind RP7 as its button opens it on the element, rows typed and saved: the total
    // goes into the field.
    static void DigitaMutui(const QList<QStringList>& Righe) {
        const QString chiave = GetMaskString(CampiRP::ChiaveDistinte).trimmed();
        ASSERT_FALSE(chiave.isEmpty()) << "the element's list key";
        TDistinteMutuiForm lista(CampiRP::InteressiDistinta, QStringLiteral("E7"), CampiRP::ChiaveDistinte, chiave, 4000, true);
        ASSERT_TRUE(lista.BuildDistinteForm());
        for (int r = 0; r < Righe.size(); ++r) {
            lista.Nuova();
            ASSERT_TRUE(lista.ImpostaCella(r, cmDescrizione, Righe[r][0]));
            ASSERT_TRUE(lista.ImpostaCella(r, cmInteressi, Righe[r][1]));
            ASSERT_TRUE(lista.ImpostaCella(r, cmPossesso, Righe[r][2]));
        }
        ASSERT_TRUE(lista.SalvaDistinteMutui()) << MessaggiMostrati();
    }

    // ---- What the other ways carry: the rows of the sections, with only what the user gave ----

    // A row of a return as the other ways carry it: its table, its element (none for a single-row
    // section), its columns and values.
    struct TValore {
        QString Colonna;
        // As the user typed it, or as a file writes what a window stored.
        QString Testo;
        // As the window stored it on the reference return (nothing without one).
        QVariant Memorizzato;
    };
    struct TRiga {
        int IdRes;
        QString Key2;
        QList<TValore> Valori;
    };
    // The case's rows: each section's element with the columns of the fields typed, as typed; RP
    // with the list's total and key as the window left them on the reference return Riferimento,
    // and the list's rows with what the user typed in them (the list computes the rest).
    static QList<TRiga> Righe(const TCaso& Caso, const QString& Riferimento) {
        QList<TRiga> righe;
        for (const TSezione& s : Caso.Sezioni) {
            TRiga r{s.IdRes, IsQuadroAdElementi(s.IdRes) ? QStringLiteral("1") : QString(), {}};
            for (const TCampo& c : s.Campi)
                r.Valori.append({Colonna(s.IdRes, c.IdMask), c.Testo, Memorizzato(s.IdRes, Riferimento, Colonna(s.IdRes, c.IdMask))});
            for (const int id : s.Offerti)
                if (const QVariant v = Memorizzato(s.IdRes, Riferimento, Colonna(s.IdRes, id)); v.isValid())
                    r.Valori.append({Colonna(s.IdRes, id), TestoPerFile(v), v});
            if (s.IdRes == IdResRP && !Caso.Mutui.isEmpty())
                for (const int id : {CampiRP::InteressiDistinta, CampiRP::ChiaveDistinte}) {
                    const QVariant v = Memorizzato(IdResRP, Riferimento, Colonna(IdResRP, id));
                    r.Valori.append({Colonna(IdResRP, id), TestoPerFile(v), v});
                }
            righe << r;
        }
        if (!Caso.Mutui.isEmpty()) {
            const TQueryAperta q(EseguiQuery("select * from " + Tabella(IdResDistinteMutui) + " where key1 = " +
                                             Letterale(Riferimento) + " order by key42"));
            // The deductible interest is the list's own computation: a way in brings what the user
            // typed, and the list computes the rest as its window does.
            const QStringList chiaviECalcolate = {"key1", "key2", "importo"};
            for (q->First(); !q->Eof(); q->Next()) {
                TRiga r{IdResDistinteMutui, TestoValore(q->FieldByName(QStringLiteral("key2"))->Value()), {}};
                for (int i = 0; i < q->FieldCount(); ++i)
                    if (const QString nome = q->Fields(i)->FieldName().toLower();
                        !chiaviECalcolate.contains(nome) && !q->Fields(i)->IsNull())
                        r.Valori.append({nome, TestoPerFile(q->Fields(i)->Value()), q->Fields(i)->Value()});
                righe << r;
            }
        }
        return righe;
    }
    // The row's keys and values as the database takes them: as the reference return stored them,
    // else as typed.
    static TValori ValoriPerDatabase(const TRiga& Riga, const QString& Key1) {
        TValori v{{"key1", Key1}};
        if (!Riga.Key2.isEmpty())
            v.append({"key2", Riga.Key2});
        for (const TValore& c : Riga.Valori)
            v.append({c.Colonna, c.Memorizzato.isValid() ? TestoValore(c.Memorizzato) : TestoPerDatabase(c.Testo)});
        return v;
    }
    // A column of the return's first row of IdRes; nothing without a return or a row.
    static QVariant Memorizzato(int IdRes, const QString& Key1, const QString& Colonna) {
        if (Key1.isEmpty())
            return {};
        const QVariant v = SQLGetValoreCampo(Tabella(IdRes), {QStringLiteral("key1")}, {Key1}, Colonna, QVariant());
        return v.isNull() ? QVariant() : v;
    }

    // The rows written straight into the tables, the card and the frontispiece with them, as a way
    // that computes nothing leaves a return: the source of the copy and of the XML folder.
    static void Grezza(const TCaso& Caso, int n, const QString& Riferimento) {
        ASSERT_NO_FATAL_FAILURE(Persona(n));
        for (const TRiga& r : Righe(Caso, Riferimento)) {
            ASSERT_NO_FATAL_FAILURE(Inserisci(Tabella(r.IdRes), ValoriPerDatabase(r, Codice(n))));
        }
        ASSERT_TRUE(UpdateStatusSQ(0, Codice(n))) << MessaggiMostrati();
    }

    // ---- The exchange file ----

    // The exchange file of the case for the n-th person and its two companions, in Cartella.
    QString FileAscii(const TCaso& Caso, int n, const QString& Riferimento, const QString& Cartella) const {
        const QString codice = Codice(n);
        QStringList righe{QStringLiteral("[3]"), QStringLiteral("key1=") + codice, QStringLiteral("cognome=") + Cognome(n),
                          QStringLiteral("nome=MARIO")};
        for (const TRiga& r : Righe(Caso, Riferimento)) {
            righe << QStringLiteral("[%1]").arg(r.IdRes) << QStringLiteral("key1=") + codice;
            if (!r.Key2.isEmpty())
                righe << QStringLiteral("key2=") + r.Key2;
            for (const TValore& c : r.Valori)
                righe << c.Colonna + u'=' + c.Testo;
        }
        // Inside the folder, whether its name ends with a separator or not.
        const QString nome = QDir(Cartella).filePath(codice);
        ScriviFileTest(nome + QStringLiteral(".ZOV"), CodificaCp1252(righe.join(LineaAscii) + LineaAscii));
        const auto sezione = [&](int IdRes, const TValori& Valori) {
            QStringList s{QStringLiteral("[%1]").arg(IdRes), QStringLiteral("key1=") + codice};
            for (const auto& [c, t] : Valori)
                s << c + u'=' + t;
            return CodificaCp1252(s.join(LineaAscii) + LineaAscii);
        };
        ScriviFileTest(nome + QStringLiteral(".aun"), sezione(0, Scheda(n)));
        ScriviFileTest(nome + QStringLiteral(".au2"), sezione(500, Residenza()));
        return nome + QStringLiteral(".ZOV");
    }

    // ---- The comparison ----

    // The figures of the return: every data column of its rows of the sections the computation
    // makes (RN, RV, RX and Debiti), of its frontispiece and of every section and itemized list the
    // cases fill (land and buildings with their IMU, the mortgage list), amounts to the cent, texts
    // and boxes as they stand; the person's code and names, the return's number, its status texts,
    // the key that ties a row to its itemized lists (made from the clock when a window first shows
    // the row) and the identifiers of a return's parcels and buildings stand for themselves.
    static QStringList Figure(int n) {
        return FigureDi(n, {IdResRN, IdResRV, IdResRX, IdResDebiti, IdResFrontespizio, IdResRC, IdResRP, IdResRE,
                            IdResRPIIIA, IdResFamiliari, IdResPerdite, IdResTerreni, IdResFabbricati,
                            IdResDistinteMutui});
    }
    // A value as the comparisons read it: a number to the cent, else the text trimmed.
    static QString Confrontabile(const QString& Testo) {
        static const QRegularExpression numero(QStringLiteral("^-?[0-9]+([.,][0-9]+)?$"));
        const QString t = Testo.trimmed();
        return numero.match(t).hasMatch() ? QString::number(std::round(ValoreImporto(t) * 100) / 100, 'f', 2) : t;
    }
    static QStringList FigureDi(int n, const QList<int>& Quadri) {
        static const QStringList personali = {"key3",  "cognome", "nome",  "statosq",   "relazsq",
                                              "key20", "key21",   "key22", "iddistinta", "idterreno", "idfabbrica"};
        QStringList figure;
        for (const int idRes : Quadri) {
            const TQueryAperta q(EseguiQuery("select * from " + Tabella(idRes) + " where key1 = " + Letterale(Codice(n))));
            if (!q)
                return {QStringLiteral("(non letta) ") + Tabella(idRes)};
            for (q->First(); !q->Eof(); q->Next())
                for (int i = 0; i < q->FieldCount(); ++i) {
                    const QString nome = q->Fields(i)->FieldName().toLower();
                    if (!ColonnaDiDati(nome) || personali.contains(nome))
                        continue;
                    QString t = Confrontabile(TestoValore(q->Fields(i)->Value()));
                    figure << QStringLiteral("%1.%2=%3").arg(Tabella(idRes), nome,
                                                              t.replace(Codice(n), QStringLiteral("<CF>"))
                                                                  .replace(Cognome(n), QStringLiteral("<COGNOME>")));
                }
        }
        return figure;
    }
    // What two lists of figures do not share, each side named: a failed comparison says which
    // figures differ, however long the lists.
    static std::string Differenze(const QStringList& Ottenute, const QStringList& Attese) {
        QStringList righe;
        for (const QString& f : Ottenute)
            if (!Attese.contains(f))
                righe << QStringLiteral("+ ") + f;
        for (const QString& f : Attese)
            if (!Ottenute.contains(f))
                righe << QStringLiteral("- ") + f;
        return righe.join(u'\n').toStdString();
    }
    // "Ricalcolo" on the return of the n-th person has the figures Attese; what differs is named.
    // The exchange file's layout keeps every value upper case (its producers write it so, and its
    // import stores what it reads upper case): a text typed in a window in small letters, as a
    // mortgage's description, comes back from it in capitals. Texts from it are compared
    // without regard to case (SenzaMaiuscole), everything else as it stands.
    ::testing::AssertionResult StesseFigure(int n, const QStringList& Attese, bool SenzaMaiuscole = false) {
        QStringList ottenute = Ricalcolata(n);
        QStringList attese = Attese;
        if (SenzaMaiuscole) {
            for (QStringList* l : {&ottenute, &attese})
                for (QString& f : *l)
                    f = f.toUpper();
        }
        if (ottenute == attese)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << Differenze(ottenute, attese);
    }
    // "Ricalcolo" on the return of the n-th person, nothing left to recalculate: its figures.
    QStringList Ricalcolata(int n) {
        Dichiarazione(Codice(n));
        const QString detto = Ricalcolo();
        EXPECT_FALSE(detto.contains(QStringLiteral("Non è stato possibile"))) << detto.toStdString();
        EXPECT_FALSE(detto.contains(QStringLiteral("ancora da ricalcolare"))) << detto.toStdString();
        return Figure(n);
    }

    // ---- The XML folder and the copy ----

    // The return of the n-th person exported to the exchange folder and imported back under the
    // code of the m-th, as "Modifica codice fiscale" asks it; whether the import answers that all
    // was imported is Atteso.
    static void Xml(int Sorgente, int Destinazione, bool Atteso = true) {
        TEsportazioneDichiaranti esportazione;
        ASSERT_EQ(esportazione.ButtonEsportaClick({Codice(Sorgente)}, {}), TEsportazioneDichiaranti::edCompletata)
            << MessaggiMostrati();
        RisponditoreTest().Azzera();
        TImportazioneDichiaranti importazione;
        importazione.ImpostaCartella(PrgConf.Dirs.ImpExpDich);
        ASSERT_TRUE(importazione.LoadDichiaranti()) << MessaggiMostrati();
        for (int i = 0; i < importazione.Elenco.Totale(); ++i)
            importazione.Elenco.Seleziona(i, importazione.Elenco.Voci()[i].CodFisc == Codice(Sorgente));
        importazione.ModificaCodiceFiscale = true;
        RisponditoreTest().AccodaInput(Codice(Destinazione));
        EXPECT_EQ(importazione.ImportaDichiaranti(), Atteso) << MessaggiMostrati();
    }
    // "Duplica dichiarante" of the n-th person's return under the m-th person's code, no return
    // selected.
    static void Duplica(int Sorgente, int Destinazione) {
        Dichiarazione({});
        RisponditoreTest().Azzera();
        RisponditoreTest().AccodaRisultato(RispostaSi);
        TManutenzioneCodFisc manutenzione{{[](const QString&) {}, {}}};
        EXPECT_TRUE(manutenzione.Duplica(Codice(Sorgente), Codice(Destinazione))) << MessaggiMostrati();
    }

    // ---- The telematic file ----

    // The telematic file another program leaves for the n-th person: its frontispiece and one detail
    // record with the codes the model's map of RE gives the columns typed.
    void FileTelematico(const TCaso& Caso, int n) const {
        QList<QPair<QString, QString>> caselle;
        for (const TSezione& s : Caso.Sezioni) {
            const TMappaDef mappa = CaricaMappaDef(QStringLiteral("zov-2025-re.def"), s.IdRes);
            const TListaCampiDef colonne = UniDB->GetListaCampiTabella(Tabella(s.IdRes));
            for (const TCampo& c : s.Campi) {
                const QString colonna = Colonna(s.IdRes, c.IdMask);
                int posizione = 0;
                while (posizione < colonne.size() && colonne[posizione].Nome.compare(colonna, Qt::CaseInsensitive) != 0)
                    ++posizione;
                const auto voce = std::find_if(mappa.Voci.cbegin(), mappa.Voci.cend(),
                                               [&](const TVoceMappa& v) { return v.Colonna == posizione + 1; });
                ASSERT_NE(voce, mappa.Voci.cend()) << colonna.toStdString();
                caselle.append({voce->Codice, c.Testo});
            }
        }
        const TFrontespizioProva frontespizio{Codice(n), Cognome(n), QStringLiteral("MARIO"), QStringLiteral("12031945"),
                                              QStringLiteral("MILANO"), QStringLiteral("MI")};
        ScriviFileTest(PrgConf.Dirs.Morvelant + QStringLiteral("RPF_") + Codice(n) + QStringLiteral(".ZOV"),
                       FileTelematicoProva(frontespizio, {RecordC(Codice(n), caselle)}));
    }

    // ---- Last year's take-over ----

    // Last year's table of IdRes (self-employment or dependants) made from last year's definitions, with the rows of the case's
    // section of IdRes for the n-th person, each value in the column last year's layout has where
    // the transfer map takes it from.
    void AnnoPrecedente(const TCaso& Caso, int IdRes, int n) {
        // Last year's index with these two sections, their definitions and the transfer map as the
        // model ships them.
        NomeFileResAnnoPrecedente = QStringLiteral("ZOV-2024.INF");
        const QString definizione = IdRes == IdResRE ? QStringLiteral("zov-2024-re.res")
                                                     : QStringLiteral("zov-2024-familiari.res");
        Memorizza(NomeFileResAnnoPrecedente, QStringLiteral("[14]\r\nFileRes=zov-2024-re.res\r\n\r\n"
                                                            "[72]\r\nFileRes=zov-2024-familiari.res\r\n"));
        for (const QString& f : QStringList{QStringLiteral("/model/") + definizione, QStringLiteral("/model/trasco/ZOV-2025-RE.TRC")})
            Memorizza(f.section(u'/', -1), DecodificaCp1252(LeggiFileTest(PercorsoSorgenti(f.toUtf8().constData()))));
        const auto res = CreaResInfo(definizione, IdRes, NomeFileResAnnoPrecedente);
        ASSERT_TRUE(res) << MessaggiMostrati();
        const QString vecchia = res->GetNomeTabella();
        ASSERT_TRUE(UniDB->CreaTabella(vecchia, UniDB->GetListaCampiTabella(*res->MemIniFile))) << MessaggiMostrati();
        for (const TRiga& r : Righe(Caso, {}))
            if (r.IdRes == IdRes) {
                ASSERT_NO_FATAL_FAILURE(Inserisci(vecchia, ValoriPerDatabase(r, Codice(n))));
            }
    }

    TCartellaTest Cartelle;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestStessiImporti);

// Every case typed through the windows and imported from its exchange file, from the file's window
// and from the accounting folder read at start: the same figures after "Ricalcolo".
TEST_P(TestStessiImporti, IlFileDiScambioDaGliStessiImportiDelleFinestre) {
    int n = 0;
    for (const TCaso& caso : Casi()) {
        SCOPED_TRACE(caso.Nome);
        const int finestre = n++, finestra = n++, cartella = n++;
        ASSERT_NO_FATAL_FAILURE(Finestre(caso, finestre));
        const QStringList attese = Ricalcolata(finestre);
        ASSERT_FALSE(attese.isEmpty());

        RisponditoreTest().Azzera();
        TRipresaAscii ripresa;
        EXPECT_TRUE(ripresa.Importa(FileAscii(caso, finestra, Codice(finestre), Cartelle.Percorso())))
            << MessaggiMostrati();
        EXPECT_TRUE(StesseFigure(finestra, attese, true)) << "dalla finestra \"Importazione da file esterno\"";

        RisponditoreTest().Azzera();
        FileAscii(caso, cartella, Codice(finestre), PrgConf.Dirs.Ombrisca);
        EXPECT_TRUE(ImportazioneFromContabilita()) << MessaggiMostrati();
        EXPECT_TRUE(StesseFigure(cartella, attese, true)) << "dalla cartella della contabilità";
    }
}

// The same returns written without a computation (as an old import left them), then brought in
// from their XML folder and copied under a code of their own: the same figures as through the
// windows. The source itself, left as written, shows what the ways in must compute.
TEST_P(TestStessiImporti, LaCartellaXmlELaCopiaDannoGliStessiImportiDelleFinestre) {
    int n = 0;
    for (const TCaso& caso : Casi()) {
        SCOPED_TRACE(caso.Nome);
        const int finestre = n++, grezza = n++, xml = n++, copia = n++;
        ASSERT_NO_FATAL_FAILURE(Finestre(caso, finestre));
        const QStringList attese = Ricalcolata(finestre);
        ASSERT_NO_FATAL_FAILURE(Grezza(caso, grezza, Codice(finestre)));

        ASSERT_NO_FATAL_FAILURE(Xml(grezza, xml));
        EXPECT_TRUE(StesseFigure(xml, attese)) << "dalla cartella XML";
        ASSERT_NO_FATAL_FAILURE(Duplica(grezza, copia));
        EXPECT_TRUE(StesseFigure(copia, attese)) << "dalla copia del dichiarante";
    }
}

// Self-employment from the telematic file another program left in the exchange folder, read at
// start: the figures of the return typed through the windows, once the user has completed the
// residence the file does not carry.
TEST_P(TestStessiImporti, IlFileTelematicoDaGliStessiImportiDelleFinestre) {
    const TCaso& caso = Casi()[5];
    ASSERT_NO_FATAL_FAILURE(Finestre(caso, 0));
    const QStringList attese = Ricalcolata(0);
    ASSERT_NO_FATAL_FAILURE(FileTelematico(caso, 1));
    RisponditoreTest().Azzera();
    EXPECT_TRUE(KRipresaAscii::ImportazioneFromContabilita()) << MessaggiMostrati();
    ASSERT_TRUE(UpdateValoreCampo(GetNomeTabellaDaIdRes(500), QStringLiteral("key1"), Codice(1),
                                  {QStringLiteral("cod_region"), QStringLiteral("codcom3112"), QStringLiteral("com0101ac")},
                                  {QStringLiteral("10"), QStringLiteral("F205"), QStringLiteral("F205")}));
    EXPECT_TRUE(StesseFigure(1, attese));
}

// Last year's self-employment and dependants taken over when the new year's tables are made: the
// figures of the same sections typed through the windows (the employment typed in its window
// beside the dependants, as the take-over does not carry it).
TEST_P(TestStessiImporti, IlRiportoDellAnnoPrecedenteDaGliStessiImportiDelleFinestre) {
    const TCaso& autonomo = Casi()[5];
    const TCaso& familiari = Casi()[4];
    // The take-over writes only into a table the new year finds empty: it comes first.
    ASSERT_NO_FATAL_FAILURE(Persona(1));
    ASSERT_NO_FATAL_FAILURE(AnnoPrecedente(autonomo, IdResRE, 1));
    THandleEventParams parametri{};
    OnProgramEvent(MSG_AFTER_CREATE_FILE_DBF, IdResRE, 0, parametri);
    ASSERT_NO_FATAL_FAILURE(AnnoPrecedente(familiari, IdResFamiliari, 3));
    ASSERT_NO_FATAL_FAILURE(Finestre({"solo il lavoro dipendente", {Dipendente}, {}}, 3));
    RisponditoreTest().Azzera();
    EXPECT_TRUE(TrascoOneriAnnoPrecedente()) << MessaggiMostrati();

    ASSERT_NO_FATAL_FAILURE(Finestre(autonomo, 0));
    EXPECT_TRUE(StesseFigure(1, Ricalcolata(0))) << "lavoro autonomo";
    ASSERT_NO_FATAL_FAILURE(Finestre(familiari, 2));
    EXPECT_TRUE(StesseFigure(3, Ricalcolata(2))) << "familiari a carico";
}

// Last year's self-employment taken over into a return whose frontispiece the taxpayer box left
// unsigned: the take-over computes the frontispiece as every other way in does, so the return is
// signed and its box of RE ticked.
TEST_P(TestStessiImporti, IlRiportoDellAnnoPrecedenteFirmaLaDichiarazione) {
    ASSERT_NO_FATAL_FAILURE(Persona(1));
    ASSERT_NO_FATAL_FAILURE(AnnoPrecedente(Casi()[5], IdResRE, 1));
    RisponditoreTest().Azzera();
    THandleEventParams parametri{};
    OnProgramEvent(MSG_AFTER_CREATE_FILE_DBF, IdResRE, 0, parametri);
    ASSERT_EQ(RigheDichiarante(Codice(1), IdResRE).value_or(0), 1) << MessaggiMostrati();
    for (const char* colonna : {"firmadich", "qc_re"})
        EXPECT_EQ(Memorizzato(IdResFrontespizio, Codice(1), QLatin1String(colonna)).toString(), QStringLiteral("X"))
            << colonna << MessaggiMostrati();
    EXPECT_FALSE(ReadRelazioniQuadri(Codice(1)).contains(u'R')) << ReadRelazioniQuadri(Codice(1)).toStdString();
}

// The buildings of the stored cadastral list added to a return that is not the one selected: each
// is stored computed as its window's save computes it, so that the buildings' window, opened on
// every one of them, shows what the search stored.
TEST_P(TestStessiImporti, LaRicercaImmobiliCalcolaIFabbricatiComeLaLoroFinestra) {
    ASSERT_NO_FATAL_FAILURE(Finestre({"solo il lavoro dipendente", {Dipendente}, {}}, 0));
    ASSERT_NO_FATAL_FAILURE(Persona(1));
    Dichiarazione(Codice(1));
    ASSERT_TRUE(AggiornaTabellaElencoImmobili(
        Codice(0), QString::fromUtf8(LeggiFileTest(PercorsoDatiTest(QStringLiteral("documents/elenco-immobili.xml")))),
        QStringLiteral("20250715103000")));
    RisponditoreTest().Azzera();
    RisponditoreTest().AccodaFinestra([](QDialog& D) {
        auto& f = dynamic_cast<TFinestraSelect&>(D);
        QAbstractItemModel* m = f.Grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole);
        f.ButtonConferma->click();
        return f.result();
    });
    RisponditoreTest().AccodaRisultato(RispostaSi);
    bool aggiornato = false;
    ASSERT_TRUE(AggiungiFabbricatiDaElencoImmobili(Codice(0), 0, 51, aggiornato)) << MessaggiMostrati();
    const int fabbricati = RigheDichiarante(Codice(0), 51).value_or(0);
    ASSERT_GE(fabbricati, 2);

    // Each element as the window shows it once loaded and computed, and as the search stored it.
    Dichiarazione(Codice(0));
    TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
        for (int e = 1; e <= fabbricati; ++e) {
            V.DigitaSelezione(QString::number(e));
            ASSERT_EQ(F.CurrKey2, e);
            const TQueryAperta q(EseguiQuery("select * from " + Tabella(51) + " where key1 = " + Letterale(Codice(0)) +
                                             " and key2 = " + QString::number(e)));
            ASSERT_TRUE(q && !q->IsEmpty());
            for (const auto& c : F.MaskObjList()) {
                const QString nome = c->NomeCampo().toLower();
                if (nome.isEmpty() || c->TipoInput == 0 || !ColonnaDiDati(nome) || !q->FindField(nome))
                    continue;
                const bool importo = QStringLiteral("N$S").contains(c->ResInfoData().TipoCampo);
                EXPECT_EQ(Confrontabile(TestoValore(q->FindField(nome)->Value())),
                          Confrontabile(importo ? QString::number(c->AsFloat(), 'f', 2) : c->AsString()))
                    << "elemento " << e << ", " << nome.toStdString();
            }
        }
    });
    OpenMaskByNumber(NumeroFabbricati);
}

// The renovation's instalments the batch of hidden command 19 finds from the years: RP III-A is
// computed as its window's save computes it, and the return's figures are those of the same
// instalment typed in the window.
TEST_P(TestStessiImporti, IlBatchDelleRateDaGliStessiImportiDelleFinestre) {
    const TCaso& caso = Casi()[6];
    ASSERT_NO_FATAL_FAILURE(Finestre(caso, 0));
    const QStringList attese = Ricalcolata(0);
    ASSERT_NO_FATAL_FAILURE(Finestre({"solo il lavoro dipendente", {Dipendente}, {}}, 1));
    for (TRiga r : Righe(caso, Codice(0)))
        if (r.IdRes == IdResRPIIIA) {
            r.Valori.removeIf([](const TValore& v) { return v.Colonna == Colonna(IdResRPIIIA, 110); });
            ASSERT_NO_FATAL_FAILURE(Inserisci(Tabella(IdResRPIIIA), ValoriPerDatabase(r, Codice(1))));
        }
    ASSERT_TRUE(UpdateStatusSQ(IdResRPIIIA, Codice(1)));
    RisponditoreTest().Azzera();
    PrgConf.CommandLine.ExpoDV = true;
    const bool eseguito = RideterminaRataRPIIIA();
    PrgConf.CommandLine.ExpoDV = false;
    ASSERT_TRUE(eseguito) << MessaggiMostrati();
    EXPECT_TRUE(StesseFigure(1, attese));
}

// A section that cannot be computed after its import (its table lacks a column the section
// computes): the closing message names it under the taxpayer, never "Elaborazione terminata"
// alone, and the return is left "Da ricalcolare", which keeps it from being verified.
TEST_P(TestStessiImporti, UnQuadroCheNonSiPuoCalcolareRestaDaRicalcolare) {
    ASSERT_TRUE(EseguiSQL("alter table " + Tabella(IdResRC) + " drop column rc005002"));
    RisponditoreTest().Azzera();
    TRipresaAscii ripresa;
    EXPECT_FALSE(ripresa.Importa(FileAscii(Casi()[0], 0, {}, Cartelle.Percorso())));
    const QString chiusura = TestiDialoghi().last();
    EXPECT_TRUE(chiusura.startsWith(QStringLiteral("Elaborazione terminata, con quadri da ricalcolare"))) << MessaggiMostrati();
    EXPECT_TRUE(chiusura.contains(QStringLiteral("Dichiarante: ") + Codice(0))) << chiusura.toStdString();
    EXPECT_TRUE(chiusura.contains(QStringLiteral("Quadri non calcolati, restano da ricalcolare: Quadro RC - Redditi di "
                                                 "lavoro dipendente e assimilati")))
        << chiusura.toStdString();
    EXPECT_EQ(ReadRelazioniQuadri(Codice(0)).mid(IdResRC - 1, 1), QStringLiteral("R"));
    EXPECT_TRUE(EsistonoQuadriDaRicalcolare(Codice(0)));
}

// Self-employment and the losses of previous years set against it, brought in together: RE is
// computed before the losses, which read its income, as the user saves RE before them; the losses'
// save then computes RE again with the quota it takes. Losses within the income: the figures of the
// windows, nothing marked, nothing said beyond the counts. Losses over the income: the losses'
// warning, said as a warning under the return and not as a section to recalculate, nothing marked.
// From the file's window and from the accounting folder.
TEST_P(TestStessiImporti, IQuadriSiCalcolanoDopoQuelliCheLeggono) {
    const TSezione perdite{IdResPerdite, 129, {{1102, "5000"}, {107, "3000"}}};
    const QString avviso = QStringLiteral("Quota delle perdite indicate da utilizzare, superiore al reddito del quadro RE");
    const struct {
        const char* Nome;
        QString Compensi;
        // RE's losses set against the income and its net income; nothing for the warning's case.
        QStringList Reddito;
        bool Avviso;
    } casi[] = {
        {"perdite entro il reddito", "40000", {"3000.00", "29000.00"}, false},
        {"perdite oltre il reddito", "1000", {}, true},
    };
    const struct {
        const char* Nome;
        std::function<void(const TCaso&, int)> Importa;
    } vie[] = {
        {"dalla finestra",
         [&](const TCaso& Caso, int n) {
             TRipresaAscii ripresa;
             EXPECT_TRUE(ripresa.Importa(FileAscii(Caso, n, {}, Cartelle.Percorso()))) << MessaggiMostrati();
         }},
        {"dalla cartella della contabilità",
         [&](const TCaso& Caso, int n) {
             FileAscii(Caso, n, {}, PrgConf.Dirs.Ombrisca);
             EXPECT_TRUE(ImportazioneFromContabilita()) << MessaggiMostrati();
         }},
    };
    int n = 0;
    for (const auto& c : casi)
        for (const auto& via : vie) {
            SCOPED_TRACE(std::string(c.Nome) + ", " + via.Nome);
            TSezione autonomo = Casi()[5].Sezioni[0];
            autonomo.Campi[0].Testo = c.Compensi;
            if (c.Avviso)
                autonomo.Campi = {autonomo.Campi[0]};
            RisponditoreTest().Azzera();
            via.Importa({c.Nome, {autonomo, perdite}, {}}, n);
            const QString detto = TestiDialoghi().join(u'\n');
            EXPECT_FALSE(detto.contains(QStringLiteral("ricalcolare"))) << detto.toStdString();
            EXPECT_FALSE(detto.contains(QStringLiteral("non calcolati"))) << detto.toStdString();
            EXPECT_EQ(detto.contains(avviso), c.Avviso) << detto.toStdString();
            // The warning under its heading, the return named first.
            const qsizetype titolo = detto.indexOf(QStringLiteral("Avvisi del calcolo dei quadri importati:"));
            EXPECT_EQ(titolo >= 0, c.Avviso) << detto.toStdString();
            if (c.Avviso) {
                const qsizetype dichiarante = detto.indexOf(QStringLiteral("Dichiarante: ") + Codice(n), titolo);
                EXPECT_TRUE(dichiarante > titolo && dichiarante < detto.indexOf(avviso, titolo)) << detto.toStdString();
            }
            EXPECT_FALSE(ReadRelazioniQuadri(Codice(n)).contains(u'R')) << ReadRelazioniQuadri(Codice(n)).toStdString();
            if (!c.Reddito.isEmpty()) {
                EXPECT_EQ((QStringList{Confrontabile(TestoValore(Memorizzato(IdResRE, Codice(n), "re024001"))),
                                       Confrontabile(TestoValore(Memorizzato(IdResRE, Codice(n), "e26_07")))}),
                          c.Reddito);
            }
            ++n;
        }
}

// ---- The computation of many returns ----

class TestCalcoloImportazione : public TestStessiImporti {
protected:
    // The exchange file of the case for each person of Persone, one file (and one of each
    // companion) named Nome in the test's folder, the values as typed.
    QString FileDiPiuDichiaranti(const TCaso& Caso, const QList<int>& Persone, const QString& Nome) {
        QStringList file;
        for (const int n : Persone)
            file << FileAscii(Caso, n, {}, Cartelle.Percorso());
        return Unisci(file, Nome);
    }
    // A row of an exchange file: its section, its element (for a section of repeated rows) and
    // its fields as typed.
    struct TRigaScambio {
        int IdRes;
        int Elemento;
        QList<TCampo> Campi;
    };
    // The exchange file of the returns of Dichiarazioni (a person, the rows of its return), one
    // file named Nome.
    QString FileDiRighe(const QList<std::pair<int, QList<TRigaScambio>>>& Dichiarazioni, const QString& Nome) {
        QStringList file;
        for (const auto& [n, righe] : Dichiarazioni) {
            file << FileAscii(TCaso{"", {}, {}}, n, {}, Cartelle.Percorso());
            QStringList testo;
            for (const TRigaScambio& r : righe) {
                testo << QStringLiteral("[%1]").arg(r.IdRes) << QStringLiteral("key1=") + Codice(n);
                if (IsQuadroAdElementi(r.IdRes))
                    testo << QStringLiteral("key2=%1").arg(r.Elemento);
                for (const TCampo& c : r.Campi)
                    testo << Colonna(r.IdRes, c.IdMask) + u'=' + c.Testo;
            }
            ScriviFileTest(file.last(), LeggiFileTest(file.last()) + CodificaCp1252(testo.join(LineaAscii) + LineaAscii));
        }
        return Unisci(file, Nome);
    }
    // "Porting da XLS" of the workbooks Libri (each a table of last year's layout: its name, its rows
    // of texts with the header first; Danneggiato's cut short) from a folder of their own, the
    // question about the returns already there answered Risposta; whether it completed.
    bool Porting(const QList<std::pair<QString, QList<QStringList>>>& Libri, int Risposta = RispostaSi,
                 const QString& Danneggiato = {}) {
        const QString cartella = Cartelle.Percorso(QStringLiteral("porting%1/").arg(++FPorting));
        EXPECT_TRUE(QDir().mkpath(cartella));
        for (const auto& [tabella, righe] : Libri) {
            lxw_workbook* w = workbook_new(QFile::encodeName(cartella + tabella + QStringLiteral(".xls")).constData());
            lxw_worksheet* s = workbook_add_worksheet(w, "Dati");
            for (int r = 0; r < righe.size(); ++r)
                for (int c = 0; c < righe[r].size(); ++c)
                    if (!righe[r][c].isEmpty())
                        worksheet_write_string(s, lxw_row_t(r), lxw_col_t(c), righe[r][c].toUtf8().constData(), nullptr);
            EXPECT_EQ(workbook_close(w), LXW_NO_ERROR);
        }
        // A workbook that cannot be read: the start of one, the rest lost.
        if (!Danneggiato.isEmpty())
            ScriviFileTest(cartella + Danneggiato + QStringLiteral(".xls"), "PK\x03\x04 rovinato");
        // As the program runs it: last year's layout beside this year's with the transfer maps, its
        // events to the product.
        const QDir mappe(PercorsoSorgenti("/model/trasco"));
        for (const QString& f : mappe.entryList({QStringLiteral("*.TRC")}, QDir::Files))
            Memorizza(f, DecodificaCp1252(LeggiFileTest(mappe.filePath(f))));
        const QScopedValueRollback indice(PrgConf.NomeFileRes, QStringLiteral("ZOV-2025.INF"));
        const QScopedValueRollback anno(NomeFileResAnnoPrecedente, QStringLiteral("ZOV-2024.INF"));
        const QScopedValueRollback eventi(HandleEventApp, THandleEventCallBack(OnProgramEvent));
        RisponditoreTest().AccodaRisultato(Risposta);
        return ImportazioneDaTelematico(cartella);
    }
    // The exchange files given (and their companions) as one, named Nome in the test's folder.
    QString Unisci(const QStringList& File, const QString& Nome) {
        QMap<QString, QByteArray> parti;
        for (const QString& file : File)
            for (const QString& estensione : {QStringLiteral("ZOV"), QStringLiteral("aun"), QStringLiteral("au2")})
                parti[estensione] += LeggiFileTest(file.chopped(3) + estensione);
        for (auto p = parti.cbegin(); p != parti.cend(); ++p)
            ScriviFileTest(Cartelle.Percorso(Nome + u'.' + p.key()), p.value());
        return Cartelle.Percorso(Nome + QStringLiteral(".ZOV"));
    }
    int FPorting = 0;
};

ZOV_SU_ENTRAMBI_I_MOTORI(TestCalcoloImportazione);

// A return with land and buildings imported: RN, RV, RX and Debiti come from the import together,
// as "Ricalcolo" leaves them, never RN and Debiti without RV and RX.
TEST_P(TestCalcoloImportazione, IFabbricatiImportatiPortanoRNRVRXEDebitiInsieme) {
    const TCaso& caso = Casi()[3];
    ASSERT_STREQ(caso.Nome, "terreni e fabbricati");
    ASSERT_NO_FATAL_FAILURE(Finestre(caso, 0));
    Ricalcolata(0);
    RisponditoreTest().Azzera();
    TRipresaAscii ripresa;
    EXPECT_TRUE(ripresa.Importa(FileAscii(caso, 1, Codice(0), Cartelle.Percorso()))) << MessaggiMostrati();
    const QList<int> catena = {IdResRN, IdResRV, IdResRX, IdResDebiti};
    for (const int idRes : catena)
        EXPECT_GT(RigheDichiarante(Codice(1), idRes).value_or(0), 0) << Tabella(idRes).toStdString();
    const QStringList importate = FigureDi(1, catena);
    Ricalcolata(1);
    EXPECT_EQ(importate, FigureDi(1, catena));
}

// "Interrompi" during the computation of an import: the returns computed stay so, those not yet
// computed are left "Da ricalcolare" and named in the closing message; the bar moved return by
// return and ends full.
TEST_P(TestCalcoloImportazione, UnCalcoloInterrottoLasciaDaRicalcolareLeDichiarazioniNonCalcolate) {
    const QString file = FileDiPiuDichiaranti(Casi()[0], {0, 1, 2}, QStringLiteral("tre"));
    RisponditoreTest().Azzera();
    TRipresaAscii ripresa;
    bool calcolo = false;
    QList<int> barra;
    int domande = 0;
    ripresa.Fase = [&](const QString& Fase) { calcolo = Fase.contains(QStringLiteral("calcolo dei quadri")); };
    ripresa.Avanzamento = [&](int Percentuale) {
        if (calcolo)
            barra << Percentuale;
    };
    // "Interrompi" pressed once the first return is computed.
    ripresa.Interruzione = [&] { return calcolo && ++domande > 1; };
    EXPECT_FALSE(ripresa.Importa(file));
    const QString chiusura = TestiDialoghi().last();
    const QString interrotto = QStringLiteral("Calcolo dei quadri interrotto");
    ASSERT_TRUE(chiusura.contains(interrotto)) << chiusura.toStdString();
    const QString elenco = chiusura.mid(chiusura.indexOf(interrotto));
    EXPECT_FALSE(elenco.contains(Codice(0))) << chiusura.toStdString();
    for (const int n : {1, 2}) {
        EXPECT_TRUE(elenco.contains(Codice(n))) << chiusura.toStdString();
        EXPECT_EQ(ReadRelazioniQuadri(Codice(n)).mid(IdResRC - 1, 1), QStringLiteral("R")) << n;
    }
    EXPECT_NE(ReadRelazioniQuadri(Codice(0)).mid(IdResRC - 1, 1), QStringLiteral("R"));
    EXPECT_EQ(barra, (QList<int>{0, 33, 100}));
}

// Every window that shows while it lives, as the user would see it: its title and size.
class TFinestreMostrate : public QObject {
public:
    TFinestreMostrate() { qApp->installEventFilter(this); }
    ~TFinestreMostrate() override { qApp->removeEventFilter(this); }
    TFinestreMostrate(const TFinestreMostrate&) = delete;
    TFinestreMostrate& operator=(const TFinestreMostrate&) = delete;
    QStringList Mostrate;

protected:
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override {
        if (Evento->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(Oggetto); w && w->isWindow())
                Mostrate << QStringLiteral("%1 (%2x%3)").arg(w->windowTitle()).arg(w->width()).arg(w->height());
        return false;
    }
};

// An answerer that claims a screen, as the program's own: the windows that would show are shown.
class TRisponditoreConSchermo : public TRisponditoreScritto {
public:
    bool Interattivo() const override { return true; }
};

// The computation of an import runs behind the window that shows the import's own progress: no
// other window opens over it, neither for one return nor for a series, as the program runs it
// (each hidden mask would otherwise bring its own progress window).
TEST_P(TestCalcoloImportazione, IlCalcoloDellImportazioneNonApreAltreFinestre) {
    const QScopedValueRollback avanzamento(PrgConf.ShowProgressMaskForm, true);
    const QScopedValueRollback titolo(PrgConf.AppInfo.Titolo, QStringLiteral("Persone Fisiche - 2025"));
    std::unique_ptr<TRisponditore> precedente = ImpostaRisponditore(std::make_unique<TRisponditoreConSchermo>());
    const auto ripristina = qScopeGuard([&] { ImpostaRisponditore(std::move(precedente)); });
    int n = 0;
    for (const QList<int>& persone : {QList<int>{0}, QList<int>{1, 2, 3}}) {
        SCOPED_TRACE(persone.size());
        const QString file = FileDiPiuDichiaranti(Casi()[2], persone, QStringLiteral("file") + QString::number(n++));
        RisponditoreTest().Azzera();
        TRipresaAscii ripresa;
        bool calcolo = false;
        ripresa.Fase = [&](const QString& Fase) { calcolo = calcolo || Fase.contains(QStringLiteral("calcolo dei quadri")); };
        {
            const TFinestreMostrate finestre;
            EXPECT_TRUE(ripresa.Importa(file)) << MessaggiMostrati();
            EXPECT_TRUE(calcolo);
            EXPECT_EQ(finestre.Mostrate, QStringList());
        }
        for (const int p : persone)
            EXPECT_EQ(Memorizzato(IdResFrontespizio, Codice(p), "firmadich").toString().trimmed(), QStringLiteral("X"));
    }
}

// A return brought in unsigned, by every way in: it carries what the frontispiece's save sets, its
// signature and the box of each section filled, with no "Ricalcolo" after it; in a file of many
// returns, every one of them.
TEST_P(TestCalcoloImportazione, UnaDichiarazioneImportataEFirmata) {
    const TCaso& caso = Casi()[0];
    const TCaso& autonomo = Casi()[5];
    const TCaso& ristrutturazione = Casi()[6];
    const struct {
        const char* Nome;
        // The box of the section the way brings.
        const char* Casella;
        // The way in, bringing the return of the n-th person: the persons it brought.
        std::function<QList<int>(int n)> Importa;
    } vie[] = {
        {"il file di scambio dalla sua finestra", "qc_rc",
         [&](int n) {
             TRipresaAscii ripresa;
             EXPECT_TRUE(ripresa.Importa(FileAscii(caso, n, {}, Cartelle.Percorso()))) << MessaggiMostrati();
             return QList<int>{n};
         }},
        {"il file di scambio della contabilità, all'avvio", "qc_rc",
         [&](int n) {
             FileAscii(caso, n, {}, PrgConf.Dirs.Ombrisca);
             EXPECT_TRUE(ImportazioneFromContabilita()) << MessaggiMostrati();
             return QList<int>{n};
         }},
        {"un file di più dichiarazioni", "qc_rc",
         [&](int n) {
             TRipresaAscii ripresa;
             EXPECT_TRUE(ripresa.Importa(FileDiPiuDichiaranti(caso, {n + 100, n, n + 101}, QStringLiteral("piu"))))
                 << MessaggiMostrati();
             return QList<int>{n + 100, n, n + 101};
         }},
        {"un file di 200 dichiarazioni", "qc_rc",
         [&](int) {
             QList<int> persone;
             for (int i = 0; i < 200; ++i)
                 persone << 1000 + i;
             TRipresaAscii ripresa;
             EXPECT_TRUE(ripresa.Importa(FileDiPiuDichiaranti(caso, persone, QStringLiteral("duecento"))))
                 << MessaggiMostrati();
             return persone;
         }},
        {"il file telematico, all'avvio", "qc_re",
         [&](int n) {
             FileTelematico(autonomo, n);
             EXPECT_TRUE(KRipresaAscii::ImportazioneFromContabilita()) << MessaggiMostrati();
             return QList<int>{n};
         }},
        {"la cartella XML di una dichiarazione non firmata", "qc_rc",
         [&](int n) {
             Grezza(caso, n + 200, {});
             Xml(n + 200, n);
             return QList<int>{n};
         }},
        {"la duplica di una dichiarazione non firmata", "qc_rc",
         [&](int n) {
             Grezza(caso, n + 300, {});
             Duplica(n + 300, n);
             return QList<int>{n};
         }},
        // The renovation's row as an older import left it, without its instalment number.
        {"il batch delle rate su una dichiarazione non firmata", "qc_rp",
         [&](int n) {
             Grezza(ristrutturazione, n, {});
             EXPECT_TRUE(UpdateValoreCampo(Tabella(IdResRPIIIA), QStringLiteral("key1"), Codice(n),
                                           {Colonna(IdResRPIIIA, 110)}, {QString()}));
             const QScopedValueRollback senzaFinestra(PrgConf.CommandLine.ExpoDV, true);
             EXPECT_TRUE(RideterminaRataRPIIIA()) << MessaggiMostrati();
             EXPECT_EQ(Memorizzato(IdResRPIIIA, Codice(n), Colonna(IdResRPIIIA, 110)).toString().trimmed(),
                       QStringLiteral("5"));
             return QList<int>{n};
         }},
        {"il porting dei fogli di calcolo", "qc_re",
         [&](int n) {
             InserisciScheda(Codice(n), Scheda(n));
             InserisciAltriDati(Codice(n), Residenza());
             EXPECT_TRUE(Porting({{"zov_2024_fr", {{"key1", "cognome", "nome"}, {Codice(n), Cognome(n), "MARIO"}}},
                                  {"zov_2024_re",
                                   {{"key1", Colonna(IdResRE, reCompensi)}, {Codice(n), autonomo.Sezioni[0].Campi[0].Testo}}}}))
                 << MessaggiMostrati();
             return QList<int>{n};
         }},
    };
    int n = 0;
    for (const auto& via : vie) {
        SCOPED_TRACE(via.Nome);
        RisponditoreTest().Azzera();
        const QList<int> persone = via.Importa(n);
        if (HasFatalFailure())
            return;
        for (const int p : persone) {
            SCOPED_TRACE(p);
            EXPECT_EQ((QStringList{Memorizzato(IdResFrontespizio, Codice(p), "firmadich").toString().trimmed(),
                                   Memorizzato(IdResFrontespizio, Codice(p), via.Casella).toString().trimmed()}),
                      (QStringList{"X", "X"}));
            EXPECT_NE(ReadRelazioniQuadri(Codice(p)).mid(IdResFrontespizio - 1, 1), QStringLiteral("R"));
        }
        ++n;
    }
}

// The porting replaces two returns numbered 7 and 8 and brings a third new one, the workbook of the
// frontispiece carrying last year's numbers: each return replaced keeps its number, the new one
// gets the next, as the frontispiece's save gives one.
TEST_P(TestCalcoloImportazione, IlPortingLasciaAllaDichiarazioneSostituitaIlSuoNumero) {
    const QString fr = Tabella(IdResFrontespizio);
    for (const int n : {0, 1}) {
        ASSERT_NO_FATAL_FAILURE(Persona(n));
        ASSERT_TRUE(UpdateValoreCampo(fr, QStringLiteral("key1"), Codice(n), {QStringLiteral("key3")},
                                      {QString::number(7 + n)}));
    }
    QList<QStringList> frontespizi{{"key1", "key3", "cognome", "nome"}}, re{{"key1", Colonna(IdResRE, reCompensi)}};
    for (const int n : {0, 1, 2}) {
        frontespizi << QStringList{Codice(n), QString::number(n + 1), Cognome(n), "MARIO"};
        re << QStringList{Codice(n), "40000"};
    }
    ASSERT_TRUE(Porting({{"zov_2024_fr", frontespizi}, {"zov_2024_re", re}})) << MessaggiMostrati();
    ASSERT_TRUE(DialogoMostrato("Dichiaranti importati: 3")) << MessaggiMostrati();
    QStringList numeri;
    for (const int n : {0, 1, 2})
        numeri << Memorizzato(IdResFrontespizio, Codice(n), QStringLiteral("key3")).toString();
    EXPECT_EQ(numeri, (QStringList{"7", "8", "9"}));
}

// The computation of an import locks each table once for its whole run: the lock store, which
// every workstation waits on, is written no more for six returns than for two.
TEST_P(TestCalcoloImportazione, IlCalcoloDellImportazioneNonScriveILockPerOgniDichiarazione) {
    ASSERT_NE(Locks, nullptr);
    const auto scritture = [&](const QList<int>& Persone, const QString& Nome) {
        const QString file = FileDiPiuDichiaranti(Casi()[0], Persone, Nome);
        RisponditoreTest().Azzera();
        const quint64 prima = Locks->ScrittureLista();
        TRipresaAscii ripresa;
        EXPECT_TRUE(ripresa.Importa(file)) << MessaggiMostrati();
        return Locks->ScrittureLista() - prima;
    };
    const quint64 due = scritture({0, 1}, QStringLiteral("due"));
    const quint64 sei = scritture({2, 3, 4, 5, 6, 7}, QStringLiteral("sei"));
    EXPECT_GT(due, 0u);
    EXPECT_LE(sei, due);
}

// Two returns computed in one run, each section's mask built once for both, the second with fewer
// rows and values than the first (one employment element instead of two, no second income line,
// one expenses element instead of two, fewer self-employment figures): each has exactly the figures
// it has when imported alone, so nothing the first left on a mask or in its section reaches the
// second (the expenses section reads the return's other elements once per mask: the first's
// premiums of code 36 would cut the limit of the second's code 38).
TEST_P(TestCalcoloImportazione, DueDichiarazioniCalcolateInUnaSerieDannoLeFigureDiCiascunaDaSola) {
    const QList<TRigaScambio> prima = {
        {IdResRC, 1, {{101, "2"}, {103, "30000"}, {104, "2"}, {106, "4000"}, {115, "300"}, {1121, "6000"}, {122, "380"}}},
        {IdResRC, 2, {{101, "2"}, {103, "8000"}, {1121, "1500"}}},
        {IdResRP, 1, {{CampiRP::SpeseFranchigia2, "500"}}},
        {IdResRP, 2, {{CampiRP::CodiceRigo8, "36"}, {CampiRP::SpesaRigo8, "600"}}},
        {IdResRE, 1, {{reCompensi, "40000"}, {reLocazione, "6000"}, {reConsumi, "2000"}}}};
    const QList<TRigaScambio> seconda = {{IdResRC, 1, {{101, "2"}, {103, "20000"}, {115, "365"}, {1121, "3000"}}},
                                         {IdResRP, 1, {{CampiRP::CodiceRigo8, "38"}, {CampiRP::SpesaRigo8, "700"}}},
                                         {IdResRE, 1, {{reCompensi, "9000"}}}};
    const QList<int> quadri = {IdResRN, IdResRV, IdResRX, IdResDebiti, IdResFrontespizio, IdResRC, IdResRP, IdResRE};
    const auto importa = [&](const QList<std::pair<int, QList<TRigaScambio>>>& Dichiarazioni, const QString& Nome) {
        const QString file = FileDiRighe(Dichiarazioni, Nome);
        RisponditoreTest().Azzera();
        // A series made here keeps the masks the import's computation builds, to count them.
        const TSerieMaschereRicalcolo serie;
        TRipresaAscii ripresa;
        EXPECT_TRUE(ripresa.Importa(file)) << MessaggiMostrati();
        return serie.Costruite();
    };
    const int sola = importa({{0, prima}}, QStringLiteral("prima"));
    importa({{1, seconda}}, QStringLiteral("seconda"));
    EXPECT_GT(sola, 0);
    EXPECT_EQ(importa({{2, prima}, {3, seconda}}, QStringLiteral("entrambe")), sola);
    const QStringList primaSola = FigureDi(0, quadri), secondaSola = FigureDi(1, quadri);
    ASSERT_NE(primaSola, secondaSola);
    EXPECT_EQ(FigureDi(2, quadri), primaSola) << Differenze(FigureDi(2, quadri), primaSola);
    EXPECT_EQ(FigureDi(3, quadri), secondaSola) << Differenze(FigureDi(3, quadri), secondaSola);
    // The state of compilation too: each section filled and computed, none left to recalculate.
    for (const auto& [serie, daSola] : {std::pair{2, 0}, {3, 1}}) {
        EXPECT_EQ(ReadStatusSQ(Codice(serie)), ReadStatusSQ(Codice(daSola))) << serie;
        EXPECT_EQ(ReadRelazioniQuadri(Codice(serie)), ReadRelazioniQuadri(Codice(daSola))) << serie;
    }
}

// A return whose computation fails before a sound one in the same run: the closing message names
// the failed one alone, and the sound one is computed, not left to recalculate.
TEST_P(TestCalcoloImportazione, UnaDichiarazioneNonCalcolataNonLasciaDaRicalcolareLaSeguente) {
    const QList<TRigaScambio> rc = {{IdResRC, 1, {{101, "2"}, {103, "20000"}, {115, "365"}, {1121, "3000"}}}};
    const QString file = FileDiRighe({{0, rc}, {1, rc}}, QStringLiteral("due"));
    RisponditoreTest().Azzera();
    TRipresaAscii ripresa;
    bool rifiutata = false;
    // Once the first is written, the database refuses every write of its RC: its computation fails,
    // the second's is left alone.
    ripresa.Interruzione = [&] {
        if (!std::exchange(rifiutata, true))
            RifiutaScritture(GetParam(), Tabella(IdResRC), QStringLiteral("key1"), true, Codice(0));
        return false;
    };
    EXPECT_FALSE(ripresa.Importa(file));
    const QString chiusura = TestiDialoghi().isEmpty() ? QString() : TestiDialoghi().last();
    EXPECT_TRUE(chiusura.contains(QStringLiteral("Dichiarante: ") + Codice(0))) << chiusura.toStdString();
    EXPECT_FALSE(chiusura.contains(Codice(1))) << chiusura.toStdString();
    EXPECT_NE(ReadRelazioniQuadri(Codice(1)).mid(IdResRC - 1, 1), QStringLiteral("R"));
    EXPECT_NE(FigureDi(1, {IdResRC}), FigureDi(0, {IdResRC})) << "the second computed, the first not";
}

// ---- A verified return ----

// The instalments' batch run from its window, every row ticked, as a user runs it.
void RideterminaRateDallaFinestra() {
    RisponditoreTest().AccodaFinestra([](QDialog& D) {
        auto& f = dynamic_cast<TBatchForm&>(D);
        QCoreApplication::processEvents();
        f.Elaborazione->SelDeselTutti(true);
        f.BtnElabora->click();
        return f.result();
    });
    EXPECT_TRUE(RideterminaRataRPIIIA());
}

// Every row of the return and cards of Codice, in every table that holds a return's or a person's
// rows: what no way in may change once the return is verified.
QStringList Impronta(const QString& Codice) {
    QStringList righe;
    const std::unique_ptr<QStringList> tabelle = UniDB->GetListaTabelle({}, true);
    for (const QString& t : *tabelle)
        if (const QString colonna = ColonnaDichiarazione(t); !colonna.isEmpty())
            for (const QString& r :
                 RigheQuery("select * from " + t + " where " + colonna + " = " + Letterale(Codice), true))
                righe << t + u'|' + r;
    righe.sort();
    return righe;
}

// The files a folder holds.
QStringList FileNellaCartella(const QString& Cartella) {
    return QDir(Cartella).entryList(QDir::Files, QDir::Name);
}

// A way in tried on a verified return: what it finds there (nothing to prepare when empty), what it
// does, and what its messages say of it.
struct TViaDiIngresso {
    const char* Nome;
    std::function<void()> Prepara;
    std::function<void()> Esegui;
    QStringList Detto;
};

// Every way in tried on a return verified in the taxpayer panel, each bringing other figures (RC
// 35.000) or other sections: the exchange file from its window, from the accounting folder and as
// a VAT file, the telematic file, the XML folder under its code, last year's self-employment and
// dependants, a copy of RC into it, the buildings of the property search and the instalment
// numbers of batch 19. Each leaves every row of the return and of its cards as it was and the
// return verified, and says so, naming it with what to do and counting what it brought in and
// left out; the files of the folders read at start stay there for a later start.
TEST_P(TestStessiImporti, UnaDichiarazioneVerificataNonEScrittaDaNessunaViaDiIngresso) {
    // An employee with a renovation, computed and verified as the user does it.
    ASSERT_NO_FATAL_FAILURE(Finestre(Casi()[6], 0));
    Ricalcolata(0);
    const QString verificata = Codice(0);
    Dichiarazione(verificata);
    // As the product's start sets it: the panel shows the box.
    PrgConf.GestioneVerificata = true;
    {
        TSelezioneSQ selezione({});
        RisponditoreTest().Azzera();
        selezione.CambiaStatoVerificata(true);
    }
    ASSERT_TRUE(IsDichiarazioneVerificata(verificata)) << MessaggiMostrati();
    // Other figures for the same person, and another person's return holding them.
    TCaso altro{"dipendente con 35.000", {Dipendente}, {}};
    altro.Sezioni[0].Campi[2].Testo = QStringLiteral("35000");
    ASSERT_NO_FATAL_FAILURE(Grezza(altro, 1, {}));
    Dichiarazione({});

    const QString detto = RigaDichiarazioneVerificata(verificata);
    const QString dettoUnaVolta = RigaDichiarazioneVerificata(verificata, TViaVerificata::UnaVolta);
    const QList<TViaDiIngresso> vie = {
        {"il file di scambio dalla sua finestra", {},
         [&] {
             TRipresaAscii ripresa;
             EXPECT_FALSE(ripresa.Importa(FileAscii(altro, 0, {}, Cartelle.Percorso())));
         },
         {"Elaborazione terminata, con dichiarazioni verificate escluse", "Dichiaranti importati: 0",
          "Dichiaranti esclusi: 1", detto, "Anagrafiche centrali escluse: 1", "Altri dati anagrafici esclusi: 1"}},
        {"il file di scambio della contabilità, all'avvio", {},
         [&] {
             FileAscii(altro, 0, {}, PrgConf.Dirs.Ombrisca);
             EXPECT_FALSE(ImportazioneFromContabilita());
             EXPECT_EQ(FileNellaCartella(PrgConf.Dirs.Ombrisca).size(), 3);
         },
         {"Dichiaranti esclusi: 1", "    " + detto, "File lasciati nella cartella: 3"}},
        {"il file IVA della contabilità, all'avvio", {},
         [&] {
             ASSERT_TRUE(QDir().mkpath(Cartelle.Percorso(QStringLiteral("iva/"))));
             ASSERT_TRUE(QFile::rename(FileAscii(altro, 0, {}, Cartelle.Percorso(QStringLiteral("iva/"))),
                                       PrgConf.Dirs.Ombrisca + verificata + QStringLiteral(".IVA")));
             EXPECT_FALSE(ImportazioneFromContabilita());
             EXPECT_TRUE(FileNellaCartella(PrgConf.Dirs.Ombrisca).contains(verificata + QStringLiteral(".IVA")));
         },
         {"Dichiaranti esclusi: 1", "    " + detto}},
        {"il file telematico, all'avvio", {},
         [&] {
             FileTelematico(Casi()[5], 0);
             EXPECT_FALSE(KRipresaAscii::ImportazioneFromContabilita());
             EXPECT_EQ(FileNellaCartella(PrgConf.Dirs.Morvelant).size(), 1);
         },
         {"    " + detto}},
        {"la cartella XML", {}, [&] { Xml(1, 0, false); },
         {"Operazione completata, con dichiarazioni verificate escluse", "Dichiaranti importati: 0",
          "Dichiaranti esclusi: 1", detto}},
        {"il riporto dell'anno precedente", {},
         [&] {
             AnnoPrecedente(Casi()[5], IdResRE, 0);
             THandleEventParams parametri{};
             OnProgramEvent(MSG_AFTER_CREATE_FILE_DBF, IdResRE, 0, parametri);
         },
         {"Dati dell'anno precedente non riportati nella tabella " + Tabella(IdResRE), dettoUnaVolta}},
        {"i familiari dell'anno precedente", {},
         [&] {
             AnnoPrecedente(Casi()[4], IdResFamiliari, 0);
             EXPECT_TRUE(TrascoOneriAnnoPrecedente());
         },
         {"Dati dell'anno precedente non riportati nella tabella " + Tabella(IdResFamiliari), dettoUnaVolta}},
        {"la duplica del quadro RC", {},
         [&] {
             Dichiarazione(Codice(1));
             ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione&, QString& Scelta) {
                 Scelta = verificata;
                 return true;
             };
             if (IsQuadroAdElementi(IdResRC))
                 RisponditoreTest().AccodaRisultato(RispostaNo);
             TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest&) { F.Duplica(); });
             OpenMaskByNumber(Dipendente.Numero);
             Dichiarazione({});
         },
         {"Duplica non effettuata", "Dichiarante " + verificata + ": verificata: togliere la spunta per copiarvi i dati"}},
        {"la ricerca immobili",
         [&] {
             ASSERT_TRUE(AggiornaTabellaElencoImmobili(
                 verificata,
                 QString::fromUtf8(LeggiFileTest(PercorsoDatiTest(QStringLiteral("documents/elenco-immobili.xml")))),
                 QStringLiteral("20250715103000")));
         },
         [&] {
             bool aggiornato = false;
             EXPECT_FALSE(AggiungiFabbricatiDaElencoImmobili(verificata, 0, 51, aggiornato));
         },
         {"Fabbricati non aggiunti dall'elenco della visura catastale", detto}},
        // The renovation's row as an older import left it, without its instalment number: the
        // batch offers the return.
        {"il batch delle rate (comando 19)",
         [&] {
             ASSERT_TRUE(UpdateValoreCampo(Tabella(IdResRPIIIA), QStringLiteral("key1"), verificata,
                                           {Colonna(IdResRPIIIA, 110)}, {QString()}));
         },
         RideterminaRateDallaFinestra,
         {"Rideterminazione delle rate del quadro RP III-A terminata", "Dichiaranti aggiornati: 0",
          "Dichiaranti esclusi: 1", "Dichiarante " + verificata + ": verificata: togliere la spunta per aggiornarla"}},
    };
    for (const TViaDiIngresso& via : vie) {
        SCOPED_TRACE(via.Nome);
        if (via.Prepara) {
            ASSERT_NO_FATAL_FAILURE(via.Prepara());
        }
        const QStringList prima = Impronta(verificata);
        ASSERT_FALSE(prima.isEmpty());
        RisponditoreTest().Azzera();
        via.Esegui();
        const QString messaggi = TestiDialoghi().join(QStringLiteral("\n---\n"));
        for (const QString& parte : via.Detto)
            EXPECT_TRUE(messaggi.contains(parte)) << parte.toStdString() << "\n" << messaggi.toStdString();
        EXPECT_EQ(Impronta(verificata), prima);
        EXPECT_TRUE(IsDichiarazioneVerificata(verificata));
    }
}

// A computed return whose signature is gone (as an earlier version's import left returns) is not
// verified by the taxpayer panel's box: the message says why and what to do, the mark stays off,
// nothing of the return changes. Once "Ricalcolo" has signed it, the box verifies it.
TEST_P(TestStessiImporti, LaVerificaRifiutaUnaDichiarazioneNonFirmata) {
    ASSERT_NO_FATAL_FAILURE(Finestre(Casi()[0], 0));
    Ricalcolata(0);
    ASSERT_TRUE(UpdateValoreCampo(Tabella(IdResFrontespizio), QStringLiteral("key1"), Codice(0),
                                  {QStringLiteral("firmadich")}, {QString()}));
    const QStringList prima = Impronta(Codice(0));
    Dichiarazione(Codice(0));
    PrgConf.GestioneVerificata = true;
    TSelezioneSQ selezione({});
    RisponditoreTest().Azzera();
    selezione.CambiaStatoVerificata(true);
    EXPECT_FALSE(IsDichiarazioneVerificata(Codice(0)));
    EXPECT_FALSE(selezione.Verificata().Verificata);
    EXPECT_EQ(TestiDialoghi(),
              QStringList{"Impossibile eseguire l'operazione richiesta:\r\n"
                          "In quanto la dichiarazione non è firmata: manca la firma del dichiarante\r\n"
                          "Eseguire il \"Ricalcolo\" della dichiarazione, che compila le firme, oppure indicarle nel "
                          "frontespizio."});
    EXPECT_EQ(Impronta(Codice(0)), prima);

    Ricalcolata(0);
    Dichiarazione(Codice(0));
    RisponditoreTest().Azzera();
    selezione.CambiaStatoVerificata(true);
    EXPECT_TRUE(IsDichiarazioneVerificata(Codice(0))) << MessaggiMostrati();
    EXPECT_EQ(Memorizzato(IdResFrontespizio, Codice(0), QStringLiteral("firmadich")).toString(), QStringLiteral("X"));
}

// ---- What completes a return, what a window refuses ----

// What completes a return already typed: the VAT file of the accounting folder, read at start, and
// the losses of previous years brought in by the exchange file, whose computation goes on to the
// sections that read them (RE's losses). The figures are those of the same data typed through the
// windows.
TEST_P(TestStessiImporti, UnaDichiarazioneCompletataDaUnFileDaGliStessiImportiDelleFinestre) {
    const TCaso& autonomo = Casi()[5];
    // Losses of self-employment of other years, 3.000 of them set against RE's income.
    const TSezione perdite{IdResPerdite, 129, {{1102, "5000"}, {107, "3000"}}};
    const struct {
        const char* Nome;
        // The return typed through the windows, and what the way in finds typed before it.
        TCaso Finestre, Prima;
        std::function<void(int n)> Completa;
    } vie[] = {
        {"il file IVA della contabilità", autonomo, {"nulla", {}, {}},
         [&](int n) {
             ASSERT_TRUE(QDir().mkpath(Cartelle.Percorso(QStringLiteral("iva/"))));
             ASSERT_TRUE(QFile::rename(FileAscii(autonomo, n, {}, Cartelle.Percorso(QStringLiteral("iva/"))),
                                       PrgConf.Dirs.Ombrisca + Codice(n) + QStringLiteral(".IVA")));
             EXPECT_TRUE(ImportazioneFromContabilita()) << MessaggiMostrati();
             EXPECT_TRUE(FileNellaCartella(PrgConf.Dirs.Ombrisca).isEmpty());
         }},
        {"le perdite pregresse dal file di scambio", {"lavoro autonomo con perdite", {autonomo.Sezioni[0], perdite}, {}},
         autonomo,
         [&](int n) {
             TRipresaAscii ripresa;
             EXPECT_TRUE(ripresa.Importa(FileAscii({"solo le perdite", {perdite}, {}}, n, {}, Cartelle.Percorso())))
                 << MessaggiMostrati();
         }},
    };
    int n = 0;
    for (const auto& via : vie) {
        SCOPED_TRACE(via.Nome);
        const int finestre = n++, completata = n++;
        ASSERT_NO_FATAL_FAILURE(Finestre(via.Finestre, finestre));
        const QStringList attese = Ricalcolata(finestre);
        if (via.Prima.Sezioni.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(Persona(completata));
        } else {
            ASSERT_NO_FATAL_FAILURE(Finestre(via.Prima, completata));
        }
        Dichiarazione({});
        RisponditoreTest().Azzera();
        ASSERT_NO_FATAL_FAILURE(via.Completa(completata));
        EXPECT_TRUE(StesseFigure(completata, attese));
    }
}

// A value a section's window refuses (what leaving a field refuses, the section's own checks),
// typed in the window and brought in by the exchange file: the window says why; the import stores
// the section as the file has it, changes none of its values, leaves it "Da ricalcolare", and its
// closing message names the taxpayer, the section and the refusal in the window's own words.
TEST_P(TestStessiImporti, UnValoreCheLaFinestraRifiutaLasciaIlQuadroDaRicalcolare) {
    const struct {
        const char* Nome;
        TSezione Sezione;
        QString Detto;
    } rifiuti[] = {
        {"giorni di lavoro e di pensione oltre l'anno",
         {IdResRC, 406, {{101, "2"}, {102, "1"}, {103, "30000"}, {115, "200"}, {215, "200"}}},
         "La somma dei giorni di lavoro e pensione è superiore a 365"},
        {"giorni oltre i limiti del campo", {IdResRC, 406, {{101, "2"}, {102, "1"}, {103, "30000"}, {115, "999"}}},
         "Valore fuori dai limiti nel campo RC6 - Giorni lavoro dipendente: \"999\"."},
        // The year's list of instalment numbers holds 5 only.
        {"numero rata che l'elenco dell'anno non ha", {IdResRPIIIA, 1109, {{103, "2020"}, {110, "7"}, {112, "20000"}}},
         "Valore non presente nella lista nel campo Numero rata: \"7\"."},
        // The list its window fills as the field is entered.
        {"regime che l'elenco non ha", {IdResRE, 114, {{reCompensi, "40000"}, {1106, "3"}}},
         "Valore non presente nella lista nel campo Regime di tassazione parziale: \"3\"."},
    };
    int n = 0;
    for (const auto& r : rifiuti) {
        SCOPED_TRACE(r.Nome);
        // Typed in the window, field by field, then saved: the window's words.
        const int finestra = 100 + n;
        ASSERT_NO_FATAL_FAILURE(Persona(finestra));
        Dichiarazione(Codice(finestra));
        RisponditoreTest().Azzera();
        TVistaMaskFormTest::Accoda([&](TMaskForm& F, TVistaMaskFormTest& V) {
            for (const TCampo& c : r.Sezione.Campi) {
                V.Digita(c.IdMask, c.Testo);
                V.Esci();
            }
            F.SalvaMaschera(false, true);
        });
        OpenMaskByNumber(r.Sezione.Numero);
        Dichiarazione({});
        EXPECT_TRUE(TestiDialoghi().join(u'\n').contains(r.Detto)) << MessaggiMostrati();

        RisponditoreTest().Azzera();
        TRipresaAscii ripresa;
        EXPECT_FALSE(ripresa.Importa(FileAscii({r.Nome, {r.Sezione}, {}}, n, {}, Cartelle.Percorso())));
        const QString chiusura = TestiDialoghi().isEmpty() ? QString() : TestiDialoghi().last();
        const QString titolo = ReadStringRes(r.Sezione.IdRes, QStringLiteral("globale"), QStringLiteral("Titolo"), {});
        EXPECT_TRUE(chiusura.startsWith(QStringLiteral("Elaborazione terminata, con quadri da ricalcolare")))
            << MessaggiMostrati();
        for (const QString& parte : QStringList{QStringLiteral("Dichiarante: ") + Codice(n),
                                                QStringLiteral("Quadri non calcolati, restano da ricalcolare: ") + titolo,
                                                titolo + QStringLiteral(": ") + r.Detto})
            EXPECT_TRUE(chiusura.contains(parte)) << parte.toStdString() << "\n" << chiusura.toStdString();
        EXPECT_EQ(ReadRelazioniQuadri(Codice(n)).mid(r.Sezione.IdRes - 1, 1), QStringLiteral("R"));
        EXPECT_EQ(RigheDichiarante(Codice(n), r.Sezione.IdRes).value_or(-1), 1);
        for (const TCampo& c : r.Sezione.Campi)
            EXPECT_EQ(Confrontabile(TestoValore(Memorizzato(r.Sezione.IdRes, Codice(n), Colonna(r.Sezione.IdRes, c.IdMask)))),
                      Confrontabile(TestoPerDatabase(c.Testo)))
                << c.IdMask;
        // Nothing the refused computation worked out reaches the row: its figures are the file's.
        QStringList date, calcolate;
        for (const TCampo& c : r.Sezione.Campi)
            date << Colonna(r.Sezione.IdRes, c.IdMask).toLower();
        for (const QString& f : FigureDi(n, {r.Sezione.IdRes})) {
            const QString valore = f.section(u'=', 1);
            if (!date.contains(f.section(u'=', 0, 0).section(u'.', -1)) && !valore.isEmpty() && valore != "0.00")
                calcolate << f;
        }
        EXPECT_EQ(calcolate, QStringList());
        ++n;
    }
}

// ---- Every way in, whatever it meets in one taxpayer ----

// What a way in meets in the first of the two taxpayers it brings; a value its file's layout does
// not take (Malformato) is met by the ways that read a layout of their own.
enum class TOstacolo { InUso, Verificata, Illeggibile, Rifiutato, Malformato };

// The renovation of 2020, whose year's list of instalment numbers holds 5 only, at instalment 7.
const TSezione RataFuoriElenco{IdResRPIIIA, 1109, {{103, "2020"}, {110, "7"}, {112, "20000"}}};
// Self-employment whose regime of partial taxation is a code its list does not have.
const TCaso RegimeRifiutato{"regime fuori elenco", {{IdResRE, 114, {{reCompensi, "40000"}, {1106, "3"}}}}, {}};
const QString RegimeNonInElenco =
    QStringLiteral("Valore non presente nella lista nel campo Regime di tassazione parziale: \"3\".");
const QString RataRifiutata = QStringLiteral("Valore non presente nella lista nel campo Numero rata: \"7\".");

// Every way in, meeting in the first of the two taxpayers it brings a return another workstation
// holds, a verified return, a file or table it cannot read, a value a list does not offer carried by
// the way's own input (the renovation of 2020 at instalment 7; a regime of partial taxation the list
// lacks, where the way carries no renovation), or in a file a value its layout does not take: the
// closing message says it in these lines, and the other taxpayer is brought in unless the way stops
// whole (the XML folder reads every file before it writes; the porting writes all its workbooks or
// nothing, and starts only once no return is held). Nothing of the taxpayer met is written, save a
// refused value's section: the way writes it as given and leaves it "Da ricalcolare", the refusal
// in the window's words. "Duplica" of a section copies it into a return already there, "Duplica" of
// a taxpayer copies a return only under a code that holds nothing, and the instalments' batch
// writes returns already there: they bring no second taxpayer, and a row says where an obstacle
// cannot be met.
TEST_P(TestCalcoloImportazione, OgniViaDiIngressoLasciaIntattoIlDichiaranteCheNonPuoPrendere) {
    PrgConf.GestioneVerificata = true;
    const QString rc = Tabella(IdResRC), rpIIIA = Tabella(IdResRPIIIA);
    const QString redditoRC = Colonna(IdResRC, 103), rata = Colonna(IdResRPIIIA, 110);
    // Each case's two persons: a (the one met) and b, numbered apart from the other cases'.
    int prossimo = 0;
    int a = 0, b = 0;
    std::unique_ptr<TLockPeer> altra;
    const auto ostacolo = [&](TOstacolo o) {
        if (o == TOstacolo::InUso) {
            altra = std::make_unique<TLockPeer>(
                QStringList{Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
                QStringLiteral("bianchi"), QStringLiteral("pc-altro"), PrgConf.FileSemaforo.NomeFile);
            ASSERT_EQ(altra->Comando(QStringLiteral("init")), 1);
            ASSERT_EQ(altra->Comando(QStringLiteral("seleziona ") + Codice(a)), lrPreso);
        } else if (o == TOstacolo::Verificata) {
            // Signed as the computation of its frontispiece signs it, then verified.
            ASSERT_TRUE(CalcolaQuadriScritti(Codice(a), {IdResFrontespizio}).Vuoto()) << MessaggiMostrati();
            ASSERT_TRUE(SetDichiarazioneVerificata(Codice(a), true, false)) << MessaggiMostrati();
        }
    };
    // The exchange file of a and b, as a holds it for the obstacle: a line without "=", the
    // renovation of 2020 at instalment 7, or an amount with a decimal point.
    const auto scambio = [&](TOstacolo o, const QString& Cartella) {
        const TCaso rataRifiutata{"rata fuori elenco", {Dipendente, RataFuoriElenco}, {}};
        const QString file = Unisci({FileAscii(o == TOstacolo::Rifiutato ? rataRifiutata : Casi()[0], a, {}, Cartelle.Percorso()),
                                     FileAscii(Casi()[0], b, {}, Cartelle.Percorso())},
                                    QStringLiteral("scambio") + QString::number(a));
        if (o == TOstacolo::Illeggibile || o == TOstacolo::Malformato) {
            QString testo = DecodificaCp1252(LeggiFileTest(file));
            const QString riga = QStringLiteral("key1=") + Codice(a) + LineaAscii;
            testo.insert(testo.indexOf(riga, testo.indexOf(QStringLiteral("[7]"))) + riga.size(),
                         (o == TOstacolo::Illeggibile ? QStringLiteral("rc001003 21000")
                                                      : redditoRC + QStringLiteral("=21.00")) +
                             LineaAscii);
            ScriviFileTest(file, CodificaCp1252(testo));
        }
        if (Cartella.isEmpty())
            return file;
        for (const QString& e : {QStringLiteral("ZOV"), QStringLiteral("aun"), QStringLiteral("au2")})
            EXPECT_TRUE(
                QFile::rename(file.chopped(3) + e, Cartella + QFileInfo(file).completeBaseName() + u'.' + e));
        return QString();
    };
    const QString inUso = QStringLiteral(" è ora in uso da bianchi sul computer pc-altro (");
    // What a wait for a lock showed.
    QStringList attesa;
    struct TVia {
        const char* Nome;
        // The returns the persons hold before, from the case of Casi() given.
        int Caso;
        // What the way finds ready before the obstacle is set.
        std::function<void()> Prepara;
        std::function<void(TOstacolo)> Esegui;
        // Whether b is brought in when a cannot be.
        std::function<bool()> AltroImportato = {};
        // Whether a holds nothing before: the way writes only a code that holds nothing.
        bool Nuovo = false;
    };
    const auto rcDi = [&](int n) { return Memorizzato(IdResRC, Codice(n), redditoRC).toString(); };
    const QList<TVia> vie = {
        {"file di scambio dalla finestra",
         6,
         {},
         [&](TOstacolo o) {
             TRipresaAscii ripresa;
             EXPECT_FALSE(ripresa.Importa(scambio(o, {})));
         },
         [&] { return Confrontabile(rcDi(b)) == QStringLiteral("30000.00"); }},
        {"file di scambio della contabilità, all'avvio",
         6,
         {},
         [&](TOstacolo o) {
             scambio(o, PrgConf.Dirs.Ombrisca);
             EXPECT_FALSE(ImportazioneFromContabilita());
             const QStringList restano = FileNellaCartella(PrgConf.Dirs.Ombrisca);
             EXPECT_EQ(restano.size(), o == TOstacolo::InUso || o == TOstacolo::Verificata ? 3 : 0)
                 << restano.join(u' ').toStdString();
             for (const QString& f : restano)
                 QFile::remove(PrgConf.Dirs.Ombrisca + f);
         },
         [&] { return Confrontabile(rcDi(b)) == QStringLiteral("30000.00"); }},
        {"file telematico, all'avvio",
         5,
         {},
         [&](TOstacolo o) {
             FileTelematico(Casi()[5], a);
             FileTelematico(Casi()[5], b);
             const QString file =
                 PrgConf.Dirs.Morvelant + QStringLiteral("RPF_") + Codice(a) + QStringLiteral(".ZOV");
             if (o == TOstacolo::Illeggibile)
                 ScriviFileTest(file, LeggiFileTest(file) + "X");
             else if (o == TOstacolo::Rifiutato)
                 FileTelematico(RegimeRifiutato, a);
             else if (o == TOstacolo::Malformato)
                 ScriviFileTest(file, FileTelematicoProva({Codice(a), Cognome(a), QStringLiteral("MARIO")},
                                                          {RecordC(Codice(a), {{"RS065002", "31022024"}})}));
             EXPECT_FALSE(KRipresaAscii::ImportazioneFromContabilita());
             EXPECT_EQ(FileNellaCartella(PrgConf.Dirs.Morvelant).size(),
                       o == TOstacolo::InUso || o == TOstacolo::Verificata ? 1 : 0);
             for (const QString& f : FileNellaCartella(PrgConf.Dirs.Morvelant))
                 QFile::remove(PrgConf.Dirs.Morvelant + f);
         },
         [&] { return Memorizzato(IdResRE, Codice(b), Colonna(IdResRE, reCompensi)).isValid(); }},
        {"cartella XML", 6,
         [&] {
             TEsportazioneDichiaranti esportazione;
             ASSERT_EQ(esportazione.ButtonEsportaClick({Codice(a), Codice(b)}, {}),
                       TEsportazioneDichiaranti::edCompletata)
                 << MessaggiMostrati();
             // What the folder would bring back of a, changed meanwhile.
             ASSERT_TRUE(EseguiSQL("update " + rc + " set " + redditoRC +
                                   " = 1 where key1 = " + Letterale(Codice(a))));
         },
         [&](TOstacolo o) {
             const QString tabellaRC =
                 PrgConf.Dirs.ImpExpDich + QStringLiteral("2025ZOV@") + rc + QStringLiteral(".xml");
             if (o == TOstacolo::Illeggibile) {
                 ASSERT_TRUE(QFile::remove(tabellaRC));
                 ASSERT_TRUE(QDir().mkpath(tabellaRC));
             } else if (o == TOstacolo::Malformato) {
                 QString testo = QString::fromUtf8(LeggiFileTest(tabellaRC));
                 testo.replace(QRegularExpression(QStringLiteral("=\"30000(\\.0+)?\"")),
                               QStringLiteral("=\"trentamila\""));
                 ScriviFileTest(tabellaRC, testo.toUtf8());
             } else if (o == TOstacolo::Rifiutato) {
                 // a's renovation at instalment 7.
                 const QString tabellaRPIIIA =
                     PrgConf.Dirs.ImpExpDich + QStringLiteral("2025ZOV@") + rpIIIA + QStringLiteral(".xml");
                 QString testo = QString::fromUtf8(LeggiFileTest(tabellaRPIIIA));
                 const qsizetype riga = testo.lastIndexOf(u'<', testo.indexOf(Codice(a)));
                 const qsizetype numero = testo.indexOf(rata + QStringLiteral("=\"5\""), riga);
                 ASSERT_TRUE(riga >= 0 && numero > riga && numero < testo.indexOf(u'>', riga)) << testo.toStdString();
                 testo.replace(numero, rata.size() + 4, rata + QStringLiteral("=\"7\""));
                 ScriviFileTest(tabellaRPIIIA, testo.toUtf8());
             }
             RisponditoreTest().Azzera();
             TImportazioneDichiaranti importazione;
             importazione.ImpostaCartella(PrgConf.Dirs.ImpExpDich);
             ASSERT_TRUE(importazione.LoadDichiaranti()) << MessaggiMostrati();
             importazione.Elenco.SelezionaTutti(true);
             RisponditoreTest().AccodaRisultato(RispostaSi); // the cards already there replaced
             RisponditoreTest().AccodaRisultato(RispostaSi);
             EXPECT_FALSE(importazione.ImportaDichiaranti());
             QDir(PrgConf.Dirs.ImpExpDich).removeRecursively();
             QDir().mkpath(PrgConf.Dirs.ImpExpDich);
         },
         [&] { return Confrontabile(rcDi(b)) == QStringLiteral("30000.00"); }},
        // A section of b copied into a: RC, or the renovation an older import left at instalment 7
        // (typed, the window refuses it as it is left).
        {"duplica di un quadro",
         6,
         {},
         [&](TOstacolo o) {
             if (o == TOstacolo::Rifiutato) {
                 ASSERT_TRUE(UpdateValoreCampo(rpIIIA, QStringLiteral("key1"), Codice(b), {rata}, {QStringLiteral("7")}));
             }
             Dichiarazione(Codice(b));
             ServiziEsterni().ViewDBGridFormBySQLDefWidth = [&](const TGrigliaSelezione&, QString& Scelta) {
                 Scelta = Codice(a);
                 return true;
             };
             const TSezione& quadro = o == TOstacolo::Rifiutato ? RataFuoriElenco : Dipendente;
             if (IsQuadroAdElementi(quadro.IdRes))
                 RisponditoreTest().AccodaRisultato(RispostaNo);
             TVistaMaskFormTest::Accoda([](TMaskForm& F, TVistaMaskFormTest&) { F.Duplica(); });
             OpenMaskByNumber(quadro.Numero);
             Dichiarazione({});
         },
         {}},
        // b's return copied under a's code, which holds nothing; b's renovation as an older import
        // left it, at instalment 7, where the value is refused.
        {"duplica del dichiarante",
         6,
         {},
         [&](TOstacolo o) {
             if (o == TOstacolo::Rifiutato) {
                 ASSERT_TRUE(UpdateValoreCampo(rpIIIA, QStringLiteral("key1"), Codice(b), {rata}, {QStringLiteral("7")}));
             }
             RisponditoreTest().AccodaRisultato(RispostaSi);
             TManutenzioneCodFisc manutenzione{{[](const QString&) {}, {}}};
             EXPECT_FALSE(manutenzione.Duplica(Codice(b), Codice(a)));
         },
         {},
         true},
        // The renovation's rows as an older import left them, without their instalment number.
        {"batch delle rate (comando 19)", 6,
         [&] {
             // Those of the cases before have theirs: the batch offers these two only.
             ASSERT_TRUE(EseguiSQL("update " + rpIIIA + " set " + rata + " = \"5\""));
             for (const int n : {a, b})
                 ASSERT_TRUE(
                     UpdateValoreCampo(rpIIIA, QStringLiteral("key1"), Codice(n), {rata}, {QString()}));
         },
         [](TOstacolo) { RideterminaRateDallaFinestra(); },
         [&] {
             return Memorizzato(IdResRPIIIA, Codice(b), rata).toString().trimmed() == QStringLiteral("5");
         }},
        // The workbooks of the frontispiece and of RE, a's and b's rows in each, b's income
        // another; the returns already there replaced. A workbook cannot be a's alone: one that
        // cannot be read stops the porting whole, as does the full lock it waits for.
        {"porting dei fogli di calcolo",
         5,
         {},
         [&](TOstacolo o) {
             const QString compensi = Colonna(IdResRE, reCompensi), regime = Colonna(IdResRE, 1106);
             QList<std::pair<QString, QList<QStringList>>> libri = {
                 {"zov_2024_fr", {{"key1", "cognome", "nome"}, {Codice(a), Cognome(a), "MARIO"}, {Codice(b), Cognome(b), "MARIO"}}},
                 {"zov_2024_re",
                  {{"key1", compensi, regime},
                   {Codice(a), "40000", o == TOstacolo::Rifiutato ? RegimeRifiutato.Sezioni[0].Campi.last().Testo : QString()},
                   {Codice(b), "41000", {}}}}};
             const QString danneggiato = o == TOstacolo::Illeggibile ? QStringLiteral("zov_2024_re") : QString();
             // The wait for the full lock, which names the holder, given up.
             if (o == TOstacolo::InUso)
                 RisponditoreTest().AccodaAttesa<TTentativiLock>([&](TTentativiLock& t) {
                 attesa = t.Righe();
                 RisponditoreTest().AccodaRisultato(RispostaSi);
                 t.Interrompi(TTentativi::RisultatoAbort);
             });
             EXPECT_EQ(Porting(libri, RispostaSi, danneggiato), o == TOstacolo::Verificata || o == TOstacolo::Rifiutato)
                 << MessaggiMostrati();
         },
         [&] {
             return Confrontabile(Memorizzato(IdResRE, Codice(b), Colonna(IdResRE, reCompensi)).toString()) ==
                    QStringLiteral("41000.00");
         }},
    };
    const auto verificata = [&] { return RigaDichiarazioneVerificata(Codice(a)); };
    const auto tenuta = [&] {
        return QStringList{QStringLiteral("Dichiarante ") + Codice(a),
                           QStringLiteral("La dichiarazione ") + Codice(a) + inUso};
    };
    const auto tutto = [] { return QStringList{}; };
    const struct {
        const char* Via;
        TOstacolo Ostacolo;
        std::function<QStringList()> Detto;
        // Where the obstacle cannot be met by the way: why.
        const char* NonSiApplica = nullptr;
        // A value refused by the computation of a section: the section, written as given and
        // left "Da ricalcolare".
        int Lasciato = 0;
    } casi[] = {
        {"file di scambio dalla finestra", TOstacolo::InUso,
         [&] {
             return QStringList{"Elaborazione terminata, con dichiarazioni in uso da altri programmi escluse",
                                "Dichiaranti importati: 1", "Dichiaranti in uso da altri programmi: 1",
                                "Anagrafiche centrali in uso da altri programmi: 1"} +
                    tenuta();
         }},
        {"file di scambio dalla finestra", TOstacolo::Verificata,
         [&] {
             return QStringList{"Dichiaranti importati: 1", "Dichiaranti esclusi: 1", verificata()};
         }},
        {"file di scambio dalla finestra", TOstacolo::Illeggibile,
         [&] {
             return QStringList{"Importazione non completata", "Dichiaranti importati: 1",
                                "Dichiaranti rifiutati: 1", "Dichiarante: " + Codice(a),
                                "Manca il segno \"=\""};
         }},
        {"file di scambio dalla finestra", TOstacolo::Rifiutato,
         [&] {
             return QStringList{"Elaborazione terminata, con quadri da ricalcolare", "Dichiaranti importati: 2",
                                "Dichiarante: " + Codice(a), RataRifiutata};
         },
         nullptr, IdResRPIIIA},
        {"file di scambio dalla finestra", TOstacolo::Malformato,
         [&] {
             return QStringList{
                 "Importazione non completata", "Dichiaranti rifiutati: 1", "Dichiarante: " + Codice(a),
                 "Valore non valido per il campo RC1 - Reddito (" + redditoRC + "): \"21.00\""};
         }},
        {"file di scambio della contabilità, all'avvio", TOstacolo::InUso,
         [&] {
             return QStringList{"Le dichiarazioni in uso da altri programmi non sono state importate",
                                "File lasciati nella cartella: 3",
                                "Dichiaranti in uso da altri programmi: 1"} +
                    tenuta();
         }},
        {"file di scambio della contabilità, all'avvio", TOstacolo::Verificata,
         [&] {
             return QStringList{"Dichiaranti esclusi: 1", "    " + verificata()};
         }},
        {"file di scambio della contabilità, all'avvio", TOstacolo::Illeggibile,
         [&] {
             return QStringList{"Non importati", "Dichiaranti rifiutati: 1", "Manca il segno \"=\""};
         }},
        {"file di scambio della contabilità, all'avvio", TOstacolo::Rifiutato,
         [&] {
             return QStringList{"Dichiarazioni importate con quadri non calcolati, segnati \"Da ricalcolare\"",
                                "Dichiarante: " + Codice(a), RataRifiutata};
         },
         nullptr, IdResRPIIIA},
        {"file di scambio della contabilità, all'avvio", TOstacolo::Malformato,
         [&] {
             return QStringList{"Non importati", "Dichiaranti rifiutati: 1", "\"21.00\""};
         }},
        {"file telematico, all'avvio", TOstacolo::InUso,
         [&] { return QStringList{"Le dichiarazioni in uso da altri programmi non sono state importate"} + tenuta(); }},
        {"file telematico, all'avvio", TOstacolo::Verificata,
         [&] { return QStringList{"    " + verificata()}; }},
        {"file telematico, all'avvio", TOstacolo::Illeggibile,
         [&] {
             return QStringList{"Non importati", "Lunghezza record errata"};
         }},
        {"file telematico, all'avvio", TOstacolo::Rifiutato,
         [&] {
             return QStringList{"Dichiarazioni importate con quadri non calcolati, segnati \"Da ricalcolare\"",
                                "Dichiarante: " + Codice(a), RegimeNonInElenco};
         },
         nullptr, IdResRE},
        {"file telematico, all'avvio", TOstacolo::Malformato,
         [&] {
             return QStringList{"Non importati", "RS065002", "31022024"};
         }},
        {"cartella XML", TOstacolo::InUso,
         [&] {
             return QStringList{"Operazione completata, con dichiarazioni in uso da altri programmi escluse",
                                "Dichiaranti importati: 1", "Dichiaranti in uso da altri programmi: 1"} +
                    tenuta();
         }},
        {"cartella XML", TOstacolo::Verificata,
         [&] {
             return QStringList{"Dichiaranti importati: 1", "Dichiaranti esclusi: 1", verificata()};
         }},
        {"cartella XML", TOstacolo::Illeggibile,
         [&] {
             return QStringList{"Importazione non completata",
                                "File: " + PrgConf.Dirs.ImpExpDich + "2025ZOV@" + rc + ".xml",
                                "Il file non può essere aperto"};
         }},
        {"cartella XML", TOstacolo::Rifiutato,
         [&] {
             return QStringList{"Operazione completata, con quadri da ricalcolare", "Dichiarante: " + Codice(a),
                                RataRifiutata};
         },
         nullptr, IdResRPIIIA},
        {"cartella XML", TOstacolo::Malformato,
         [&] {
             return QStringList{"Importazione non completata", "\"trentamila\""};
         }},
        {"duplica di un quadro", TOstacolo::InUso,
         [&] {
             return QStringList{"Duplica non effettuata", "La dichiarazione " + Codice(a) + inUso};
         }},
        {"duplica di un quadro", TOstacolo::Verificata,
         [&] {
             return QStringList{"Duplica non effettuata",
                                RigaDichiarazioneVerificata(Codice(a), TViaVerificata::Copia)};
         }},
        {"duplica di un quadro", TOstacolo::Illeggibile, tutto,
         "it reads no file: it copies the section open in its window"},
        // The window's own save check refuses the section before anything is copied.
        {"duplica di un quadro", TOstacolo::Rifiutato,
         [&] {
             return QStringList{"La combinazione dei dati inseriti non è corretta",
                                "Indicare il numero rata"};
         }},
        // The code copied into, held elsewhere: named with its holder, as the copy of a section does.
        {"duplica del dichiarante", TOstacolo::InUso,
         [&] {
             return QStringList{"Duplica non effettuata", "La dichiarazione " + Codice(a) + inUso};
         }},
        {"duplica del dichiarante", TOstacolo::Verificata, tutto,
         "it copies a return only under a code that holds nothing, which no one can have verified"},
        {"duplica del dichiarante", TOstacolo::Illeggibile, tutto,
         "it reads no file: its source is a return the database holds"},
        {"duplica del dichiarante", TOstacolo::Rifiutato,
         [&] {
             return QStringList{"Dichiarante duplicato, ma con quadri da ricalcolare:", "Dichiarante: " + Codice(a),
                                RataRifiutata};
         },
         nullptr, IdResRPIIIA},
        {"batch delle rate (comando 19)", TOstacolo::InUso,
         [&] {
             return QStringList{"Identificativi non elaborati perché in uso:", Codice(a),
                                "Dichiaranti aggiornati: 1"};
         }},
        {"batch delle rate (comando 19)", TOstacolo::Verificata,
         [&] {
             return QStringList{"Dichiaranti aggiornati: 1", "Dichiaranti esclusi: 1",
                                RigaDichiarazioneVerificata(Codice(a), TViaVerificata::Aggiornamento)};
         }},
        {"batch delle rate (comando 19)", TOstacolo::Illeggibile, tutto,
         "it reads no file: its rows are the renovations the database holds"},
        {"batch delle rate (comando 19)", TOstacolo::Rifiutato, tutto,
         "it takes no value from outside: it writes the instalment its own list gives for the year"},
        // Waits for the full lock: every return it would write is free before it starts.
        {"porting dei fogli di calcolo", TOstacolo::InUso,
         [&] {
             return QStringList{"Identificativo=" + Codice(a), "Nome utente=bianchi", "Computer=pc-altro"};
         }},
        {"porting dei fogli di calcolo", TOstacolo::Verificata,
         [&] {
             return QStringList{"Operazione di porting completata", "Dichiaranti importati: 1",
                                "Dichiaranti esclusi: 1", "Dichiarante " + Codice(b) + ": dichiarazione sostituita",
                                RigaDichiarazioneVerificata(Codice(a))};
         }},
        {"porting dei fogli di calcolo", TOstacolo::Illeggibile,
         [&] {
             return QStringList{"Il file non è una cartella di lavoro leggibile", "zov_2024_re.xls"};
         }},
        {"porting dei fogli di calcolo", TOstacolo::Rifiutato,
         [&] {
             return QStringList{"Dati riportati con quadri non calcolati, segnati \"Da ricalcolare\"",
                                "Dichiarante: " + Codice(a), RegimeNonInElenco, "Operazione di porting completata",
                                "Dichiaranti importati: 2"};
         },
         nullptr, IdResRE},
    };
    for (const auto& c : casi) {
        const auto via = std::find_if(vie.cbegin(), vie.cend(),
                                      [&](const TVia& v) { return qstrcmp(v.Nome, c.Via) == 0; });
        ASSERT_NE(via, vie.cend());
        SCOPED_TRACE(std::string(c.Via) + " / " + std::to_string(int(c.Ostacolo)));
        if (c.NonSiApplica)
            continue;
        a = prossimo++;
        b = prossimo++;
        for (const int n : {a, b})
            if (n == b || !via->Nuovo) {
                ASSERT_NO_FATAL_FAILURE(Grezza(Casi()[via->Caso], n, {}));
            }
        if (via->Prepara) {
            ASSERT_NO_FATAL_FAILURE(via->Prepara());
        }
        // What b's return holds before, where the way brings it again.
        ASSERT_TRUE(
            EseguiSQL("update " + rc + " set " + redditoRC + " = 1 where key1 = " + Letterale(Codice(b))));
        Dichiarazione({});
        ASSERT_NO_FATAL_FAILURE(ostacolo(c.Ostacolo));
        const QStringList prima = Impronta(Codice(a));
        RisponditoreTest().Azzera();
        via->Esegui(c.Ostacolo);
        const QString messaggi = (TestiDialoghi() + attesa).join(QStringLiteral("\n---\n"));
        attesa.clear();
        for (const QString& parte : c.Detto())
            EXPECT_TRUE(messaggi.contains(parte)) << parte.toStdString() << "\n" << messaggi.toStdString();
        if (c.Lasciato) {
            EXPECT_EQ(ReadRelazioniQuadri(Codice(a)).mid(c.Lasciato - 1, 1), QStringLiteral("R"));
            // The refused value as given, not one put in its place.
            const auto [colonna, valore] = c.Lasciato == IdResRPIIIA
                                               ? std::pair{rata, QStringLiteral("7")}
                                               : std::pair{Colonna(IdResRE, 1106), QStringLiteral("3")};
            EXPECT_EQ(Memorizzato(c.Lasciato, Codice(a), colonna).toString().trimmed(), valore);
        } else {
            EXPECT_EQ(Impronta(Codice(a)), prima) << "nothing of the taxpayer written";
        }
        // What reads every file before it writes, and what writes all or nothing, stops.
        const bool fermo = (qstrcmp(c.Via, "cartella XML") == 0 &&
                            (c.Ostacolo == TOstacolo::Illeggibile || c.Ostacolo == TOstacolo::Malformato)) ||
                           (qstrcmp(c.Via, "porting dei fogli di calcolo") == 0 &&
                            (c.Ostacolo == TOstacolo::InUso || c.Ostacolo == TOstacolo::Illeggibile));
        if (via->AltroImportato) {
            EXPECT_EQ(via->AltroImportato(), !fermo) << "the other taxpayer";
        }
        altra.reset();
    }
}

// The same user on the same computer runs the program twice, on two data folders pointed at one
// server: one has the taxpayer selected when the other starts and imports the accounting folder.
// The start that comes second leaves the first one's lock standing, so its import leaves that
// taxpayer whole, brings in the other, keeps the file and names who holds the taxpayer, and so does
// the exchange window after it.
TEST_P(TestCalcoloImportazione, UnAvvioDelloStessoUtenteSuAltriDatiLasciaIlDichiaranteCheLAltroProgrammaTiene) {
    PrgConf.AppInfo.UserName = QStringLiteral("mario");
    PrgConf.AppInfo.NomeComputer = QStringLiteral("pc-ufficio");
    const QString rc = Tabella(IdResRC), redditoRC = Colonna(IdResRC, 103);
    for (const int n : {0, 1}) {
        ASSERT_NO_FATAL_FAILURE(Grezza(Casi()[6], n, {}));
    }
    ASSERT_TRUE(EseguiSQL("update " + rc + " set " + redditoRC + " = 1 where key1 = " + Letterale(Codice(1))));
    Dichiarazione({});
    TLockPeer altroProgramma(
        QStringList{Parametri().Server, Parametri().Username, Parametri().Password, NomeDatabase()},
        PrgConf.AppInfo.UserName, PrgConf.AppInfo.NomeComputer, PrgConf.FileSemaforo.NomeFile);
    ASSERT_EQ(altroProgramma.Comando(QStringLiteral("init")), 1);
    ASSERT_EQ(altroProgramma.Comando(QStringLiteral("seleziona ") + Codice(0)), lrPreso);
    const QStringList prima = Impronta(Codice(0));

    // This program's start, as it comes before the folder's import.
    DoneLocks();
    ASSERT_TRUE(InitLocks(NomeDatabase()));
    const QString file = FileDiPiuDichiaranti(Casi()[0], {0, 1}, QStringLiteral("contabilita"));
    for (const QString& e : {QStringLiteral("ZOV"), QStringLiteral("aun"), QStringLiteral("au2")})
        ASSERT_TRUE(QFile::rename(file.chopped(3) + e, PrgConf.Dirs.Ombrisca + QStringLiteral("contabilita.") + e));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(ImportazioneFromContabilita());
    EXPECT_EQ(FileNellaCartella(PrgConf.Dirs.Ombrisca).size(), 3);
    EXPECT_EQ(Confrontabile(Memorizzato(IdResRC, Codice(1), redditoRC).toString()), QStringLiteral("30000.00"));
    // Then the same file through the exchange window.
    const QString finestra = FileDiPiuDichiaranti(Casi()[0], {0, 1}, QStringLiteral("finestra"));
    TRipresaAscii ripresa;
    EXPECT_FALSE(ripresa.Importa(finestra));

    EXPECT_EQ(Impronta(Codice(0)), prima) << "nothing of the taxpayer held written";
    const QStringList messaggi = TestiDialoghi();
    ASSERT_EQ(messaggi.size(), 2) << messaggi.join(u'\n').toStdString();
    // The holder is this very workstation's other program, named as the lock wait names it.
    for (const QString& m : messaggi) {
        for (const QString& parte :
             QStringList{QStringLiteral("Dichiaranti in uso da altri programmi: 1"),
                         QStringLiteral("La dichiarazione ") + Codice(0) +
                             QStringLiteral(" è ora in uso da un altro programma aperto su questa postazione "
                                            "(Persone Fisiche - 2025)."),
                         QStringLiteral("Finché resta in uso, questo programma non può scriverla.")})
            EXPECT_TRUE(m.contains(parte)) << parte.toStdString() << "\n" << m.toStdString();
        for (const QString& altrove : {QStringLiteral("altra postazione"), QStringLiteral("altre postazioni"),
                                       QStringLiteral("sul computer pc-ufficio")})
            EXPECT_FALSE(m.contains(altrove)) << altrove.toStdString() << "\n" << m.toStdString();
    }
}

// ---- The closing message ----

// "Interrompi" pressed while the returns are being written stops the run once the taxpayer being
// written is whole: the others are not written, the message's title says the run was interrupted
// and names the last taxpayer written, and the returns written are left to recalculate.
TEST_P(TestCalcoloImportazione, InterrompiDuranteLaScritturaFermaDopoIlDichiaranteInCorso) {
    const QString file = FileDiPiuDichiaranti(Casi()[0], {0, 1, 2}, QStringLiteral("tre"));
    RisponditoreTest().Azzera();
    TRipresaAscii ripresa;
    int domande = 0;
    // Pressed while the first taxpayer is written: asked before the second.
    ripresa.Interruzione = [&] { return ++domande >= 1; };
    EXPECT_FALSE(ripresa.Importa(file));
    ASSERT_FALSE(TestiDialoghi().isEmpty());
    const QString chiusura = TestiDialoghi().last();
    EXPECT_TRUE(chiusura.startsWith(QStringLiteral("Elaborazione interrotta\r\n"))) << chiusura.toStdString();
    for (const QString& parte : QStringList{
             QStringLiteral("Dichiaranti importati: 1"), QStringLiteral("Dichiaranti non elaborati: 2"),
             QStringLiteral("Importazione interrotta dall'utente dopo il dichiarante ") + Codice(0)})
        EXPECT_TRUE(chiusura.contains(parte)) << parte.toStdString() << "\n" << chiusura.toStdString();
    EXPECT_FALSE(chiusura.contains(QStringLiteral("Elaborazione terminata")));
    EXPECT_EQ(RigheDichiarante(Codice(0), IdResRC).value_or(-1), 1);
    for (const int n : {1, 2})
        EXPECT_EQ(RigheDichiarante(Codice(n), IdResRC).value_or(-1), 0) << n;
}

// A long closing report goes in the scrollable memo window, titled as the message would be; a short
// one stays a message box.
TEST_P(TestCalcoloImportazione, UnResocontoLungoVaNellaFinestraScorrevole) {
    const bool pronta = std::exchange(InterfacciaPronta, true);
    const auto ripristina = qScopeGuard([pronta] { InterfacciaPronta = pronta; });
    for (const int righe : {3, 400}) {
        SCOPED_TRACE(righe);
        RisponditoreTest().Azzera();
        QStringList resoconto{QStringLiteral("Elaborazione interrotta")};
        for (int i = 1; i < righe; ++i)
            resoconto << QStringLiteral("Dichiarante ") + Codice(i);
        QStringList memo;
        RisponditoreTest().AccodaFinestra([&](QDialog& D) {
            auto& f = dynamic_cast<TMsgMemoForm&>(D);
            memo = f.Righe();
            EXPECT_EQ(f.LabelHeader->text(), QStringLiteral("Elaborazione interrotta"));
            return int(QDialog::Accepted);
        });
        MostraChiusura(resoconto, mtWarning);
        if (righe > 25) {
            EXPECT_EQ(memo, resoconto);
            EXPECT_TRUE(RisponditoreTest().Dialoghi().empty()) << MessaggiMostrati();
        } else {
            EXPECT_TRUE(memo.isEmpty());
            ASSERT_EQ(RisponditoreTest().Dialoghi().size(), 1u);
            EXPECT_EQ(RisponditoreTest().Dialoghi().front().Testo, resoconto.join(QStringLiteral("\r\n")));
        }
    }
}

} // namespace test_stessi_importi
