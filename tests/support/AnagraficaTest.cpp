#include "tests/support/AnagraficaTest.h"
#include "tests/support/CaricamentoCartelle.h"
#include "tests/support/IndiceCompletato.h"
#include "tests/support/PercorsiBuild.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleGenerali.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "masks/LibMaskForm.h"
#include "platform/IniFile.h"
#include "taxpayers/LibAnagraficaUnica.h"
#include "taxpayers/LibBatchForm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QSet>
#include <optional>

namespace {

// A start kept for the rest of the process (DatabaseTest::ChiavePartenza), beside its database:
// the files the loads left in the import folder, the stored definitions the model's load read,
// the fixture loads it holds (see TAnagraficaTest::FCaricamenti).
struct TPartenzaConservata {
    QList<TFileCartella> File;
    std::optional<QString> Definizioni;
    QSet<QString> Caricamenti;
};

// By engine and key.
QHash<QString, TPartenzaConservata>& PartenzeConservate() {
    static QHash<QString, TPartenzaConservata> p;
    return p;
}

} // namespace

void TAnagraficaTest::Prepara() {
    if (DatabaseDallaPartenza()) {
        ASSERT_NO_FATAL_FAILURE(PreparaSessione());
        ASSERT_NO_FATAL_FAILURE(RiprendiPartenza());
    } else {
        FCaricamenti.clear();
        FCaricamentiDaRileggere.clear();
        ASSERT_NO_FATAL_FAILURE(TModelloTest::Prepara());
        ASSERT_TRUE(CaricaModello()) << MessaggiMostrati();
        // The trace table keeps the date of the copy each general table was loaded from.
        for (const int idRes : {0, 500, 3, 495})
            ASSERT_TRUE(UniDB->CreaTabella(idRes, {}, {}, false, true)) << MessaggiMostrati();
        ASSERT_NO_FATAL_FAILURE(FinePartenza(PartenzaAnagrafica));
    }
    TabellaScheda = GetNomeTabellaDaIdRes(0);
    TabellaAltriDati = GetNomeTabellaDaIdRes(500);
    TabellaFrontespizio = GetNomeTabellaDaIdRes(3);
    RisponditoreTest().Azzera();
}

QString TAnagraficaTest::ChiavePartenzaDelMotore() const {
    return QString::number(Motore()) + u'|' + ChiavePartenza();
}

void TAnagraficaTest::FinePartenza(const QString& Chiave) {
    if (ChiavePartenza() != Chiave || !CopieCondivise() || PartenzeConservate().contains(ChiavePartenzaDelMotore()))
        return;
    const std::optional<QList<TFileCartella>> lasciati = LeggiFileCartella(CartellaImporta);
    ASSERT_TRUE(lasciati) << "cartella di importazione illeggibile";
    ASSERT_NO_FATAL_FAILURE(ConservaPartenza());
    PartenzeConservate().insert(ChiavePartenzaDelMotore(), {*lasciati, DefinizioniLette(), FCaricamenti});
}

void TAnagraficaTest::RiprendiPartenza() {
    const auto partenza = PartenzeConservate().constFind(ChiavePartenzaDelMotore());
    ASSERT_NE(partenza, PartenzeConservate().constEnd()) << "partenza conservata senza i suoi file";
    ASSERT_TRUE(RimettiFileCartella(partenza->File, CartellaImporta));
    ASSERT_TRUE(RicaricaIndiceDelModello(partenza->Definizioni)) << MessaggiMostrati();
    FCaricamentiDaRileggere = partenza->Caricamenti;
}

void TAnagraficaTest::Riordina() {
    TVistaMaskFormTest::Disinstalla();
    AUdati = TAUdati();
    TModelloTest::Riordina();
    AzzeraPrgConf();
}

void TAnagraficaTest::Inserisci(const QString& Tabella, const TValori& Valori) {
    QStringList nomi;
    QVariantList valori;
    for (const auto& [nome, valore] : Valori) {
        nomi << nome;
        valori << valore;
    }
    ASSERT_TRUE(InsertValoreCampo(Tabella, nomi, valori)) << Tabella.toStdString();
}

void TAnagraficaTest::InserisciScheda(const QString& Key1, const TValori& Valori) {
    Inserisci(GetNomeTabellaDaIdRes(0), TValori{{QStringLiteral("key1"), Key1}} + Valori);
}

void TAnagraficaTest::InserisciAltriDati(const QString& Key1, const TValori& Valori) {
    Inserisci(GetNomeTabellaDaIdRes(500), TValori{{QStringLiteral("key1"), Key1}} + Valori);
}

void TAnagraficaTest::InserisciFrontespizio(const QString& Key1, const TValori& Valori) {
    Inserisci(GetNomeTabellaDaIdRes(3), TValori{{QStringLiteral("key1"), Key1}} + Valori);
}

void TAnagraficaTest::CaricaTabella(const QString& Tabella, const QByteArray& ColonneERighe) {
    const QString file = Cartella.Percorso(Tabella + QStringLiteral(".csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# UTF-8\n" + ColonneERighe);
    f.close();
    // Each copy later than the one loaded before, so that it replaces it.
    static int copie = 0;
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2090, 1, 1), QTime()).addSecs(++copie),
                              QFileDevice::FileModificationTime));
    f.close();
    ASSERT_TRUE(CaricaTabellaGenerale(file)) << MessaggiMostrati();
}

void TAnagraficaTest::CaricaTabellaSpedita(const QString& Tabella) {
    ASSERT_TRUE(CaricaTabellaGenerale(PercorsoSorgenti("/model/tables/") + Tabella +
                                      QStringLiteral(".csv")))
        << MessaggiMostrati();
}

namespace {

// What the fixture's load left beside the database kept under a key: the files in the import
// folder, and whether the index it loaded reads the same definitions as the model's index.
struct TCaricamentoConservato {
    QList<TFileCartella> FileLasciati;
    bool DefinizioniDelModello = false;
};

QHash<QString, TCaricamentoConservato>& CaricamentiConservati() {
    static QHash<QString, TCaricamentoConservato> c;
    return c;
}

// What the fixture's load starts from: the database's tables with their rows counted, the file
// tables' entries with their times and sizes, the files waiting in the import folder. Nothing when
// a part cannot be read: the load then goes the real way and meets it.
std::optional<QString> StatoDiPartenza(const QString& NomeDatabase, const QString& CartellaImporta) {
    const std::unique_ptr<QStringList> tabelle = UniDB->GetListaTabelle(NomeDatabase, true);
    if (!tabelle)
        return std::nullopt;
    QString stato;
    for (const QString& t : *tabelle) {
        const QStringList righe = RigheQuery(
            t.startsWith(QLatin1String("tbl_file_"))
                ? QString(QStringLiteral("select key1, ultmod, length(testofile) from ") + t + QStringLiteral(" order by key1"))
                : QString(QStringLiteral("select count(*) from ") + t));
        if (righe == QStringList{QStringLiteral("(illeggibile)")})
            return std::nullopt;
        stato += u'|' + t + u':' + righe.join(u',');
    }
    const std::optional<QString> inAttesa = ImprontaFileCartella(CartellaImporta);
    if (!inAttesa)
        return std::nullopt;
    return stato + *inAttesa;
}

} // namespace

void TAnagraficaTest::CaricaIndiceConFixture(const QString& Fixture, const QString& Indice) {
    const QString caricamento = Fixture + u'|' + Indice;
    // A database made from a kept start that holds this load: only the definitions are left to
    // read into memory, as the start's own load read them.
    if (FCaricamentiDaRileggere.remove(caricamento)) {
        FreeResInfoList();
        ASSERT_TRUE(CreaResInfoList(Indice)) << MessaggiMostrati();
        return;
    }
    // From the same start the load and its fifty-odd tables come out the same every time: the
    // first test of a process builds them and keeps its database, later tests get a copy of it.
    const std::optional<QString> partenza = StatoDiPartenza(NomeDatabase(), CartellaImporta);
    const QString chiave =
        QString::number(Motore()) + u'|' + Fixture + u'|' + Indice + partenza.value_or(QString());
    if (partenza && CopiaConservata(chiave)) {
        const TCaricamentoConservato conservato = CaricamentiConservati().value(chiave);
        // An index that adds no section to the model's, on definitions the load left as they were,
        // reads again what the fixture's set-up read from the model's index: that list, still in
        // memory on the same stored definitions, stays.
        const bool rileggi = !conservato.DefinizioniDelModello || !DefinizioniDelModelloInMemoria();
        ASSERT_NO_FATAL_FAILURE(RipristinaCopia(chiave));
        ASSERT_TRUE(RimettiFileCartella(conservato.FileLasciati, CartellaImporta));
        if (rileggi) {
            FreeResInfoList();
            ASSERT_TRUE(CreaResInfoList(Indice)) << MessaggiMostrati();
        }
        FCaricamenti.insert(caricamento);
        return;
    }
    const std::optional<QString> definizioni = ImprontaDefinizioni();
    ASSERT_TRUE(CopiaFileModello(PercorsoDatiTest(Fixture), CartellaImporta));
    ASSERT_TRUE(CreaTabelleDiSistema()) << MessaggiMostrati();
    const std::unique_ptr<TIniFile> indice = IndiceCompletato(Indice);
    ASSERT_TRUE(indice) << MessaggiMostrati();
    ASSERT_NO_FATAL_FAILURE(Memorizza(Indice, indice->Testo()));
    FreeResInfoList();
    ASSERT_TRUE(CreaResInfoList(Indice)) << MessaggiMostrati();
    for (const QString& idRes : indice->ReadSections())
        ASSERT_NO_FATAL_FAILURE(CreaTabelleMancanti({idRes.toInt()}));
    FCaricamenti.insert(caricamento);
    if (!partenza)
        return;
    const std::optional<QList<TFileCartella>> lasciati = LeggiFileCartella(CartellaImporta);
    ASSERT_TRUE(lasciati) << "cartella di importazione illeggibile";
    const std::unique_ptr<TIniFile> modello = FileTabellaToMemIni(QStringLiteral("ZOV-2025.INF"));
    ASSERT_TRUE(modello) << "indice del modello illeggibile";
    const bool delModello = definizioni && ImprontaDefinizioni() == definizioni &&
                            indice->ReadSections().size() == modello->ReadSections().size();
    ASSERT_NO_FATAL_FAILURE(ConservaCopia(chiave));
    CaricamentiConservati().insert(chiave, {*lasciati, delModello});
}

void TAnagraficaTest::CreaTabelleMancanti(std::initializer_list<int> IdRes) {
    for (const int id : IdRes)
        if (!UniDB->EsisteTabella(GetNomeTabellaDaIdRes(id), false)) {
            ASSERT_TRUE(UniDB->CreaTabella(id, {}, {}, false, true)) << id << MessaggiMostrati();
        }
}

void TAnagraficaTest::RendiCorrente(const QString& CodFisc) {
    PrgConf.AppInfo.UserName = QStringLiteral("rossi");
    PrgConf.AppInfo.NomeComputer = QStringLiteral("pc-prova");
    PrgConf.AppInfo.Sigla = QStringLiteral("ZOV");
    PrgConf.FileSemaforo.NomeFile = Cartella.Percorso(QStringLiteral("semaforo.txt"));
    PrgConf.SelDich.IdRes = 3;
    PrgConf.CurrDich.CodFiscReale = CodFisc;
    PrgConf.CurrDich.CodFiscEsteso = CodFisc;
    ASSERT_NO_FATAL_FAILURE(InserisciFrontespizio(CodFisc, {{"cognome", "ROSSI"}, {"nome", "MARIO"}}));
    TVistaMaskFormTest::Installa();
}

void TMascheraAnagraficaTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
    ASSERT_TRUE(CopiaFileModello(PercorsoDatiTest(QStringLiteral("taxpayers/")), CartellaImporta));
    ASSERT_TRUE(CreaTabelleDiSistema());
    FreeResInfoList();
    ASSERT_TRUE(CreaResInfoList(QStringLiteral("ANAGRAFICA-TEST.INF"))) << MessaggiMostrati();
    ASSERT_TRUE(UniDB->CreaTabella(IdResRicerche, {}, {}, false, true)) << MessaggiMostrati();
    ASSERT_NO_FATAL_FAILURE(RendiCorrente(Reale));
    RisponditoreTest().Azzera();
}

bool TMascheraAnagraficaTest::Apri(TVistaMaskFormTest::TCopione Copione) {
    TVistaMaskFormTest::Accoda(std::move(Copione));
    return CreateMaskForm(IdResRicerche, {}, QStringLiteral("1.0"),
                          [](quint32, qint32, qint32, THandleEventParams&) { return 0; }, {});
}

void TMaschereAnagraficaTest::Prepara() {
    ASSERT_NO_FATAL_FAILURE(TAnagraficaTest::Prepara());
    ASSERT_NO_FATAL_FAILURE(CaricaTabella(QStringLiteral("tbgen_cfdati15"), ComuniDiProva));
    ASSERT_NO_FATAL_FAILURE(RendiCorrente(Reale));
    ASSERT_NO_FATAL_FAILURE(InserisciScheda(Reale, {{"cogn_rag_s", "ROSSI"}, {"nome", "MARIO"}}));
    RisponditoreTest().Azzera();
}

bool TMaschereAnagraficaTest::Apri(const std::function<bool()>& Apertura, TVistaMaskFormTest::TCopione Copione) {
    TVistaMaskFormTest::Accoda(std::move(Copione));
    return Apertura();
}

void AccodaElaborazioneDiTutti() {
    RisponditoreTest().AccodaFinestra([](QDialog& d) {
        auto& f = dynamic_cast<TBatchForm&>(d);
        QCoreApplication::processEvents();
        f.ButtonSelezionaTutti->click();
        f.BtnElabora->click();
        return f.result();
    });
}
