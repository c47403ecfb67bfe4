#include "imports/LibImportDichForm.h"


#include "database/backup/LibXMLTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibStruttura.h"
#include "database/lock/LibPossesso.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBValori.h"
#include "computation/EF24Nomi.h"
#include "framework/LibCodiceFiscale.h"
#include "framework/LibControlli.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "imports/ImportazioneContabilita.h"
#include "imports/KRipresaAsciiScrittura.h"
#include "imports/LibDeleteDichForm.h"
#include "imports/Trasco.h"
#include "platform/Risponditore.h"
#include "program/Y317Prg.h"
#include "program/Y317Servizi.h"
#include "shell/LibDichiarazioniVerificate.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibInfoPC.h"
#include "shell/LibOperazioni.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibEsportaDich.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace {

constexpr int MessaggioCaricaElenco = 1130;
const QString PrefissoTemporaneo = QStringLiteral("#imp_");

QString PrefissoFile() {
    return QStringLiteral("2025") + PrgConf.AppInfo.Sigla;
}

QString TabellaAnagrafica() {
    return GetNomeTabellaDaIdRes(0);
}
QString TabellaAnagraficaAltro() {
    return GetNomeTabellaDaIdRes(500);
}

// The tables a folder may bring: a return's tables, the general tables of each return's own rows,
// the F24 archive's taxpayers and credits (an export writes them with the return's rows) and the
// two registry tables.
QStringList TabelleAmmesse() {
    QStringList t = TabelleDichiarazione();
    for (const QString& r : TabelleGeneraliDellaDichiarazione() +
                                QStringList{NomeTabellaF24(IdResF24Contribuenti), NomeTabellaF24(IdResF24Crediti),
                                            TabellaAnagrafica(), TabellaAnagraficaAltro()})
        if (!r.isEmpty() && !t.contains(r, Qt::CaseInsensitive))
            t << r;
    for (QString& n : t)
        n = n.toLower();
    return t;
}

// Why a table file is refused before its rows are read, as the lines of its message after the
// file's name: it cannot be opened, or it declares a document type or entities (which are never
// expanded), said with the line that does. Empty when it may be read: a file that is not well
// formed is the reader's to say, with its own line.
QStringList RifiutoPreliminare(const QString& NomeFile) {
    if (const QString Causa = CausaFileNonLeggibile(NomeFile); !Causa.isEmpty())
        return {QStringLiteral("Il file non può essere aperto: ") + Causa};
    QFile f(NomeFile);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("Il file non può essere aperto: ") + f.errorString()};
    QXmlStreamReader x(&f);
    while (!x.atEnd()) {
        const auto k = x.readNext();
        if (k == QXmlStreamReader::DTD || k == QXmlStreamReader::EntityReference)
            return {QStringLiteral("Riga del file: ") + QString::number(x.lineNumber()),
                    QStringLiteral("Il file dichiara un tipo di documento o delle entità: non viene letto")};
        if (k == QXmlStreamReader::StartElement)
            break;
    }
    return {};
}

// The file's rows, or nullptr once the one message that says why the file cannot be read is
// shown.
TVirtualTable* CaricaFileXml(const QString& NomeFile) {
    if (const QStringList Rifiuto = RifiutoPreliminare(NomeFile); !Rifiuto.isEmpty()) {
        ViewMessaggio(QStringList{QStringLiteral("File: ") + NomeFile} + Rifiuto, {}, mtError);
        return nullptr;
    }
    return UniDB->XMLToTabellaVirtuale(NomeFile, {});
}

// Runs a statement of the import with its values. A refusal is raised with its cause in the
// user's words (the engine's own under it), for the run's one closing message: it shows no box of
// its own.
void Esegui(TTestoSQL& Testo, QVariantList Valori, const QString& Errore) {
    Testo.Parametri = std::move(Valori);
    TUniSQL Comando(UniDB->Connessione());
    Comando.Analizzato = &Testo;
    try {
        ReExecuteDataSetOnError(&Comando);
    } catch (const EDatabaseError& e) {
        const QStringList Causa = e.RigheCausa();
        throw ECausaNota(Causa.isEmpty() ? QStringList{Errore} : Causa, e.Message());
    }
}

// The cause of the failure being handled, as the lines of the run's closing message (the engine's
// or the system's own words in Dettagli); the whole report goes to the exception log only, so that
// the failure is said once.
QStringList CausaDelFallimento(const QString& Funzione, const QStringList& Parametri, QString& Dettagli) {
    DettaglioEccezione(false, Funzione, Parametri, {}, 0);
    QStringList Causa = CausaFallimento([] { throw; }, Dettagli).value_or(QStringList{});
    // A stop the user asked for (a lock's wait given up) has no words of its own.
    if (Causa == QStringList{QString()})
        Causa.clear();
    return Causa;
}

// A table as the user knows it: the section's title, or its name where the definitions give none.
QString NomeTabellaPerUtente(const QString& Tabella) {
    const int IdRes = GetIdResDaNomeTabella(Tabella);
    return IdRes >= 0 ? TitoloQuadro(IdRes) : Tabella;
}

TTestoSQL Istruzione(const QString& SQL) {
    return AnalizzaTestoSQL(SQL).front();
}

} // namespace

QString TImportazioneDichiaranti::Cartella() const {
    return FCartella;
}

void TImportazioneDichiaranti::ImpostaCartella(const QString& Cartella) {
    FCartella = Cartella.isEmpty() || Cartella.endsWith(u'/') ? Cartella : Cartella + u'/';
}

bool TImportazioneDichiaranti::LoadDichiaranti() {
    QCoreApplication::processEvents();
    Elenco.Imposta({});
    GiaPresente.clear();
    if (FCartella.isEmpty())
        return false;
    const QString File = FCartella + PrefissoFile() + u'@' + GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes) + QStringLiteral(".xml");
    if (!QFileInfo::exists(File)) {
        ViewMessaggio({QStringLiteral("File non trovato: ") + File}, {}, mtInformation);
        return false;
    }
    try {
        const TTabellaVirtualeAperta Righe(CaricaFileXml(File));
        if (!Righe) {
            Elenco.Imposta({});
            GiaPresente.clear();
            return false;
        }
        QSet<QString> Registro;
        {
            const TQueryAperta Q(EseguiQuery(QStringLiteral("select key1 from ") + TabellaAnagrafica() + u' '));
            if (!Q)
                RaiseEccezione(QStringLiteral("Anagrafica centrale non leggibile"));
            for (Q->First(); !Q->Eof(); Q->Next())
                Registro << Q->Fields(0)->AsString().toUpper();
        }
        TCampo* Cognome = Righe->FindField(PrgConf.CurrDich.NomeCampoCognome);
        TCampo* Nome = PrgConf.CurrDich.NomeCampoNome.isEmpty() ? nullptr : Righe->FindField(PrgConf.CurrDich.NomeCampoNome);
        QList<TVoceElenco> Voci;
        for (Righe->First(); !Righe->Eof(); Righe->Next()) {
            TVoceElenco v;
            v.CodFisc = Righe->FieldByName(QStringLiteral("key1"))->AsString();
            v.Cognome = Cognome ? Cognome->AsString() : QString();
            v.Nome = Nome ? Nome->AsString() : QString();
            // A further return of a person ("…_2") is present when the person's card is.
            GiaPresente << (Registro.contains(EstraiCodFiscReale(v.CodFisc).toUpper()) ? QStringLiteral("Si")
                                                                                     : QStringLiteral("No"));
            Voci << v;
        }
        Elenco.Imposta(Voci);
        return true;
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("LoadDichiaranti"), {QStringLiteral("Nome file xml: ") + File});
        Elenco.Imposta({});
        GiaPresente.clear();
        return false;
    }
}

std::optional<QStringList> TImportazioneDichiaranti::CaricaTabelleXml(const QString& Cartella) {
    static const QRegularExpression NomeTabella(QStringLiteral("^[a-z0-9_]+$"));
    if (Avanzamento)
        Avanzamento(0, 0);
    if (Pannello)
        Pannello(2, QStringLiteral("Caricamento file xml in corso..."));
    const QStringList Ammesse = TabelleAmmesse();
    QStringList Caricate;
    QString File, Tabella;
    FScartate.clear();
    const auto Fine = [&] {
        if (Pannello) {
            Pannello(2, {});
            Pannello(3, {});
        }
        if (Avanzamento)
            Avanzamento(0, 0);
    };
    try {
        for (const QString& f : VociCartella(Cartella, {QStringLiteral("*.xml")})) {
            File = f;
            const QString Base = QFileInfo(File).completeBaseName();
            const qsizetype At = Base.indexOf(u'@');
            if (At < 0 || Base.left(At).compare(PrefissoFile(), Qt::CaseInsensitive) != 0)
                continue;
            Tabella = Base.mid(At + 1).toLower();
            if (!NomeTabella.match(Tabella).hasMatch() || !Ammesse.contains(Tabella)) {
                FScartate << QStringLiteral("Tabella non prevista dal modello: ") + QFileInfo(File).fileName();
                continue;
            }
            if (Pannello)
                Pannello(3, QStringLiteral("File: ") + QFileInfo(File).fileName());
            // A file refused for what it holds is said once, in the user's words, as the ASCII
            // import says it: no report of the routine, no English of the reader.
            const auto Rifiuta = [&](const QStringList& Causa, const QString& Dettagli) {
                Fine();
                EliminaTabelleImportate(Caricate);
                FErroreFile = QStringList{QStringLiteral("File: ") + File} + Causa;
                FDettagliErroreFile = Dettagli;
                return std::nullopt;
            };
            if (const QStringList Rifiuto = RifiutoPreliminare(File); !Rifiuto.isEmpty())
                return Rifiuta(Rifiuto, {});
            const QString Temporanea = PrefissoTemporaneo + Tabella;
            // Dropped first, so that a failed load leaves nothing to drop.
            if (!UniDB->EliminaTabella(Temporanea))
                RaiseEccezione(QStringLiteral("Tabella temporanea non eliminata: ") + Temporanea);
            TValoreRifiutatoXML rifiuto;
            if (!UniDB->XMLToTabella(File, Temporanea, [this](const QString&, int Posizione, int Massimo) {
                    if (Avanzamento)
                        Avanzamento(Posizione, Massimo);
                    return 0;
                })) {
                const int IdRes = GetIdResDaNomeTabella(Tabella);
                if (rifiuto.Riga > 0)
                    return Rifiuta({IdRes >= 0 ? TitoloQuadro(IdRes) : Tabella,
                                    QStringLiteral("Riga: ") + QString::number(rifiuto.Riga),
                                    QStringLiteral("Valore non valido per il campo ") +
                                        (IdRes >= 0 ? NomeCampoQuadro(IdRes, rifiuto.Campo) : rifiuto.Campo) +
                                        QStringLiteral(": \"") + rifiuto.Valore + u'"'},
                                   {});
                if (!rifiuto.Motivo.isEmpty())
                    return Rifiuta((rifiuto.RigaFile > 0 ? QStringList{QStringLiteral("Riga del file: ") +
                                                                       QString::number(rifiuto.RigaFile)}
                                                         : QStringList()) +
                                       QStringList{rifiuto.Motivo},
                                   rifiuto.Dettagli);
                RaiseEccezione(QStringLiteral("File xml non caricato nella tabella temporanea: ") + Temporanea);
            }
            // Every taxpayer's rows are looked up by code: without an index each look-up reads the
            // whole file's rows.
            if (EsisteCampo(Temporanea, {QStringLiteral("key1")}) &&
                !UniDB->EseguiSQL(QStringLiteral("create index ") + Temporanea + QStringLiteral("_key1 on ") + Temporanea +
                                      QStringLiteral(" (key1)"),
                                  QStringLiteral("CaricaTabelleXml"), false))
                RaiseEccezione(QStringLiteral("Indice non creato sulla tabella temporanea: ") + Temporanea);
            Caricate << Tabella;
        }
        Fine();
        return Caricate;
    } catch (...) {
        Fine();
        FErroreFile = QStringList{QStringLiteral("File: ") + File} +
                      CausaDelFallimento(QStringLiteral("CaricaTabelleXml"),
                                         {QStringLiteral("Nome file xml: ") + File, QStringLiteral("Nome tabella: ") + Tabella},
                                         FDettagliErroreFile);
        EliminaTabelleImportate(Caricate);
        return std::nullopt;
    }
}

struct TImportazioneDichiaranti::TCopia {
    // The destination's columns, those of them the source brings (by their positions in the
    // destination and in the source's "select *"), the one that takes the destination code, and
    // the statements that write them.
    TListaCampiDef Campi;
    QList<int> Colonne;
    QList<int> Sorgenti;
    qsizetype Codice = -1;
    // When every column the source brings has its destination's kind (a text no longer than the
    // destination's), the rows need no conversion: one statement copies a taxpayer's rows, and
    // one deletes the old ones only when the source has any. Otherwise each row is read,
    // converted and inserted.
    bool Diretta = false;
    TTestoSQL CopiaDiretta;       // values: the destination code (when key1 is copied), the source code
    TTestoSQL EliminaSePresenti;  // values: the destination code, the source code
    TTestoSQL Inserimento;        // one row's values
};

struct TImportazioneDichiaranti::TCorsa {
    // The return tables whose rows "Elimina quadri" deletes.
    QStringList Quadri;
    QHash<QString, TCopia> Copie;
    QHash<QString, TTestoSQL> Eliminazioni;
};

TImportazioneDichiaranti::TImportazioneDichiaranti() = default;
TImportazioneDichiaranti::~TImportazioneDichiaranti() = default;

namespace {

int IndiceCampo(const TListaCampiDef& Campi, const QString& Nome) {
    for (int i = 0; i < Campi.size(); ++i)
        if (Campi[i].Nome.compare(Nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Whether every value of the source column fits the destination column as it is.
bool StessoTipo(const TCampoDef& Sorgente, const TCampoDef& Destinazione) {
    if (Destinazione.Tipo == tcMemo)
        return Sorgente.Tipo == tcMemo || Sorgente.Tipo == tcText;
    if (Sorgente.Tipo != Destinazione.Tipo)
        return false;
    return Destinazione.Tipo != tcText || Destinazione.Size <= 0 ||
           (Sorgente.Size > 0 && Sorgente.Size <= Destinazione.Size);
}

} // namespace

TImportazioneDichiaranti::TCopia TImportazioneDichiaranti::Copia(const QString& TabellaSrc, const QString& TabellaDest) {
    const QString Chiave = TabellaSrc.toLower() + u'\n' + TabellaDest.toLower();
    if (FCorsa)
        if (const auto it = FCorsa->Copie.constFind(Chiave); it != FCorsa->Copie.constEnd())
            return *it;
    // The destination's columns that the file brings, each value made fit for its column.
    TCopia c;
    c.Campi = UniDB->GetListaCampiTabella(TabellaDest);
    const TListaCampiDef Sorgente = UniDB->GetListaCampiTabella(TabellaSrc);
    QStringList Nomi, Valori, Segnaposti;
    c.Diretta = true;
    for (int i = 0; i < c.Campi.size(); ++i) {
        const int j = IndiceCampo(Sorgente, c.Campi[i].Nome);
        if (j < 0)
            continue;
        const bool Codice = c.Campi[i].Nome.compare(QLatin1String("key1"), Qt::CaseInsensitive) == 0;
        if (Codice)
            c.Codice = c.Colonne.size();
        else
            c.Diretta = c.Diretta && StessoTipo(Sorgente[j], c.Campi[i]);
        c.Colonne << i;
        c.Sorgenti << j;
        Nomi << c.Campi[i].Nome;
        Valori << (Codice ? QStringLiteral("''") : Sorgente[j].Nome);
        Segnaposti << QStringLiteral("''");
    }
    // Without a column in common (or a destination to read) nothing is copied unless the source
    // has rows, which the row by row copy finds out first.
    c.Diretta = c.Diretta && !c.Colonne.isEmpty();
    const QString Insert = QStringLiteral("insert into ") + TabellaDest + QStringLiteral(" (") + Nomi.join(QStringLiteral(", ")) + u')';
    c.Inserimento = Istruzione(Insert + QStringLiteral(" values (") + Segnaposti.join(QStringLiteral(", ")) + u')');
    c.CopiaDiretta = Istruzione(Insert + QStringLiteral(" select ") + Valori.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                                TabellaSrc + QStringLiteral(" where key1 = ''"));
    c.EliminaSePresenti = Istruzione(QStringLiteral("delete from ") + TabellaDest +
                                     QStringLiteral(" where key1 = '' and exists (select 1 from ") + TabellaSrc +
                                     QStringLiteral(" where key1 = '')"));
    // A catalog that could not be read is asked again next time rather than remembered.
    if (FCorsa && !c.Campi.isEmpty())
        FCorsa->Copie.insert(Chiave, c);
    return c;
}

void TImportazioneDichiaranti::EliminaRighe(const QString& Tabella, const QString& CodFisc) {
    const QString Chiave = Tabella.toLower();
    TTestoSQL Testo = FCorsa && FCorsa->Eliminazioni.contains(Chiave)
                          ? FCorsa->Eliminazioni.value(Chiave)
                          : Istruzione(QStringLiteral("delete from ") + Tabella + QStringLiteral(" where key1 = ''"));
    if (FCorsa)
        FCorsa->Eliminazioni.insert(Chiave, Testo);
    Esegui(Testo, {CodFisc}, QStringLiteral("Cancellazione non riuscita in \"") + NomeTabellaPerUtente(Tabella) + u'"');
}

bool TImportazioneDichiaranti::ImportaDati(const QString& CodFiscSrc, const QString& TabellaSrc,
                                           const QString& TabellaDest, const QString& CodFiscDest) {
    return CopiaDati(CodFiscSrc, TabellaSrc, TabellaDest, CodFiscDest, false);
}

bool TImportazioneDichiaranti::CopiaDati(const QString& CodFiscSrc, const QString& TabellaSrc,
                                         const QString& TabellaDest, const QString& CodFiscDest, bool Eliminate) {
    TCopia c = Copia(TabellaSrc, TabellaDest);
    if (c.Diretta) {
        if (Pannello)
            Pannello(3, QStringLiteral("Tabella: ") + TabellaDest);
        if (!Eliminate)
            Esegui(c.EliminaSePresenti, {CodFiscDest, CodFiscSrc},
                   QStringLiteral("Cancellazione non riuscita in \"") + NomeTabellaPerUtente(TabellaDest) + u'"');
        Esegui(c.CopiaDiretta, c.Codice >= 0 ? QVariantList{CodFiscDest, CodFiscSrc} : QVariantList{CodFiscSrc},
               QStringLiteral("Scrittura non riuscita in \"") + NomeTabellaPerUtente(TabellaDest) + u'"');
        return true;
    }
    const TQueryAperta Q(EseguiQuery(SQLSelect({QStringLiteral("*")}) + SQLFrom(TabellaSrc) +
                                     SQLWhere(SQLConfrontoStr(QStringLiteral("key1"), 0, CodFiscSrc))));
    if (!Q)
        RaiseEccezione(QStringLiteral("Lettura non riuscita della tabella ") + TabellaSrc);
    if (Q->IsEmpty())
        return true;
    if (Pannello)
        Pannello(3, QStringLiteral("Tabella: ") + TabellaDest);
    if (!Eliminate)
        EliminaRighe(TabellaDest, CodFiscDest);
    for (Q->First(); !Q->Eof(); Q->Next()) {
        QVariantList Valori;
        Valori.reserve(c.Colonne.size());
        for (int k = 0; k < c.Colonne.size(); ++k) {
            if (k == c.Codice) {
                Valori << CodFiscDest;
                continue;
            }
            const TCampoDef& Campo = c.Campi[c.Colonne[k]];
            const auto* Sorgente = Q->Fields(c.Sorgenti[k]);
            QVariant v;
            QString Causa;
            if (!ValorePerColonna(Sorgente->Value(), Campo, v, Causa))
                RaiseEccezione(NomeTabellaPerUtente(TabellaDest) + QStringLiteral(", colonna ") + Campo.Nome +
                               QStringLiteral(": ") + Causa);
            // An empty text the file holds stays an empty text, as it was exported: only a value
            // the file leaves out is null.
            if (v.isNull() && (Campo.Tipo == tcText || Campo.Tipo == tcMemo) && !Sorgente->IsNull())
                v = QStringLiteral("");
            Valori << v;
        }
        Esegui(c.Inserimento, Valori, QStringLiteral("Scrittura non riuscita in \"") + NomeTabellaPerUtente(TabellaDest) + u'"');
    }
    return true;
}

void TImportazioneDichiaranti::ImportaTabellaAnagrafica(const QString& Tabella, const QString& CodFisc,
                                                        const QString& Nuovo) {
    // The registry card belongs to the person: it is found by the real code, and kept as it is
    // unless the taxpayer's data are being replaced.
    const QString Reale = EstraiCodFiscReale(Nuovo);
    if (!EliminaQuadri &&
        EseguiSQLCount(Tabella, QStringLiteral("key1"), SQLConfrontoStr(QStringLiteral("key1"), 0, Reale), 0).toInt() > 0)
        return;
    ImportaDati(EstraiCodFiscReale(CodFisc), PrefissoTemporaneo + Tabella, Tabella, Reale);
}

bool TImportazioneDichiaranti::ImportaDichiarante(const QString& CodFisc, const QString& Nuovo,
                                                  const QStringList& Tabelle) {
    QString Tabella;
    try {
        if (!InizioTransazione())
            RaiseEccezione(QStringLiteral("Transazione non avviata"));
        // The tables emptied here need no second delete before their copy.
        QSet<QString> Eliminate;
        if (EliminaQuadri)
            for (const QString& t : std::as_const(FCorsa->Quadri)) {
                if (Pannello)
                    Pannello(3, QStringLiteral("Cancella records dalla tabella: ") + t);
                Tabella = t;
                EliminaRighe(t, Nuovo);
                Eliminate << t.toLower();
            }
        const QString Anagrafica = TabellaAnagrafica().toLower();
        const QString Altro = TabellaAnagraficaAltro().toLower();
        for (const QString& t : Tabelle) {
            Tabella = t;
            if (t == Anagrafica || t == Altro)
                ImportaTabellaAnagrafica(t, CodFisc, Nuovo);
            else
                // Only the first copy into a table finds it emptied: another file naming the same
                // table replaces what the first one wrote.
                CopiaDati(CodFisc, PrefissoTemporaneo + t, t, Nuovo, Eliminate.remove(t));
        }
        if (!ConsolidaTransazione())
            RaiseEccezione(QStringLiteral("Transazione non confermata"));
        FineTransazione();
        return true;
    } catch (...) {
        FineTransazione();
        const QStringList Causa = CausaDelFallimento(
            QStringLiteral("Importazione dichiarante"),
            {QStringLiteral("Key1 src: ") + CodFisc, QStringLiteral("Key dest: ") + Nuovo,
             QStringLiteral("Nome tabella dest: ") + Tabella},
            FDettagliErroreFile);
        FErroreDichiarante = Causa;
        return false;
    }
}

void TImportazioneDichiaranti::VerificaTerreni(const QString& Nuovo, const QStringList& Tabelle) {
    if (!Tabelle.contains(GetNomeTabellaDaIdRes(IdResTerreni), Qt::CaseInsensitive))
        return;
    QStringList Terreni;
    // A parcel a folder brings without its kind has no IMU until the user gives one: said at the
    // end, not found later as a tax of 0. A failed read was reported by the routine.
    if (!EseguiServizio(&TServiziProgramma::TerreniSenzaTipoImu, Nuovo, Terreni) || Terreni.isEmpty())
        return;
    FTerreniSenzaTipo << QString() << Terreni;
}

std::optional<QString> TImportazioneDichiaranti::NuovoCodice(const QString& CodFisc) {
    if (!ModificaCodiceFiscale)
        return CodFisc;
    // A further return keeps its number under the new code.
    const qsizetype Trattino = CodFisc.indexOf(u'_');
    const QString Suffisso = Trattino < 0 ? QString() : CodFisc.mid(Trattino);
    QString Valore = EstraiCodFiscReale(CodFisc);
    for (;;) {
        const std::optional<QString> r = Risponditore().Input(
            {QStringLiteral("Rinomina codice fiscale"), QStringLiteral("Nuovo codice fiscale"), Valore, false});
        if (!r) {
            ViewMessaggio({QStringLiteral("Attenzione questo dichiarante non verrà elaborato")}, {}, mtInformation);
            return std::nullopt;
        }
        Valore = r->trimmed().toUpper();
        if (Valore.isEmpty()) {
            ViewMessaggio({QStringLiteral("Attenzione codice fiscale non assegnato")}, {}, mtInformation);
            continue;
        }
        if (Valore.contains(u'_'))
            Valore = EstraiCodFiscReale(Valore);
        if (ControllaCodiceFiscale(Valore, {}, {}, false))
            return Valore + Suffisso;
    }
}

bool TImportazioneDichiaranti::ImportaDichiaranti() {
    if (TabellaAnagrafica().isEmpty() || TabellaAnagraficaAltro().isEmpty())
        return false;
    FInterrompi = false;
    FErroreFile.clear();
    FDettagliErroreFile.clear();
    FTerreniSenzaTipo.clear();
    FCalcolo = {};
    std::optional<QStringList> Tabelle = CaricaTabelleXml(FCartella);
    bool Fallita = !Tabelle;
    // Which tables exist and how each is made is read once for the whole run.
    FCorsa = std::make_unique<TCorsa>();
    struct TFineCorsa {
        std::unique_ptr<TCorsa>& Corsa;
        ~TFineCorsa() { Corsa.reset(); }
    } FineCorsa{FCorsa};
    if (Tabelle && EliminaQuadri)
        FCorsa->Quadri = TabelleDichiarazione();
    bool SostituisciTutti = false;
    TDichiarazioniEscluse Escluse;
    TDichiarazioniInUso InUso;
    // The checked taxpayers whose turn is over (imported, skipped or left out), and those imported.
    int Elaborati = 0;
    int Importati = 0;
    // The taxpayer whose rows could not be written: the run stops there.
    QString NonImportato;
    FErroreDichiarante.clear();
    // A look that could not be made (verified returns, returns held elsewhere) stops the run with
    // its cause, never taken for a free or unverified return.
    const auto Ferma = [this](const ECausaNota& e) {
        FErroreFile = e.Righe();
        FDettagliErroreFile = e.Dettagli();
        return true;
    };
    Elenco.Avvia();
    const int Totale = Elenco.Totale();
    const int Selezionati = Elenco.Selezionati();
    for (int i = Tabelle ? Elenco.Prossima() : -1; i >= 0 && !FInterrompi; i = Elenco.Prossima()) {
        QCoreApplication::processEvents();
        if (FInterrompi || Elenco.InterrompiOperazione())
            break;
        if (Avanzamento)
            Avanzamento(i, Totale - 1);
        const QString CodFisc = Elenco.Voci()[i].CodFisc;
        const std::optional<QString> Nuovo = NuovoCodice(CodFisc);
        if (!Nuovo) {
            ++Elaborati;
            continue;
        }
        if (Pannello)
            Pannello(2, QStringLiteral("Codice fiscale: ") + *Nuovo);
        // A verified return is left out whole, before any question about it.
        try {
            if (Escluse.Esclusa(*Nuovo)) {
                ++Elaborati;
                continue;
            }
        } catch (const ECausaNota& e) {
            Fallita = Ferma(e);
            break;
        }
        // One held by another workstation is left out before any question about it, named with its
        // holder; the look is made again as its write begins, once the question is answered.
        try {
            std::optional<TScritturaDichiarazioni> Prima;
            if (InUso.Esclusa(Prima, {*Nuovo})) {
                ++Elaborati;
                continue;
            }
        } catch (const ECausaNota& e) {
            Fallita = Ferma(e);
            break;
        }
        const QString Reale = EstraiCodFiscReale(*Nuovo);
        if (!SostituisciTutti &&
            EseguiSQLCount(TabellaAnagrafica(), QStringLiteral("key1"), SQLConfrontoStr(QStringLiteral("key1"), 0, Reale), 0)
                    .toInt() > 0) {
            const int r = ViewQueryMessaggioRigheEtichette(
                {QStringLiteral("Il codice ") + Reale + QStringLiteral(" è già presente all'interno dell'anagrafica centrale"),
                 QStringLiteral("Sostituirlo prima di procedere?")},
                {}, mtConfirmation, {mbYes, mbYesToAll, mbNo, mbAbort}, mbYes,
                {QStringLiteral("&Sostituisci"), QStringLiteral("Sostituisci &tutti"), QStringLiteral("&No"),
                 QStringLiteral("&Interrompi")});
            if (r == mrNo) {
                ++Elaborati;
                continue;
            }
            if (r != mrYes && r != mrYesToAll) {
                FInterrompi = true;
                break;
            }
            SostituisciTutti = r == mrYesToAll;
        }
        // The taxpayer's rows are copied from the folder's tables only while no other workstation
        // holds its return: one held elsewhere is left out whole, named with its holder.
        std::optional<TScritturaDichiarazioni> Scrittura;
        try {
            if (InUso.Esclusa(Scrittura, {*Nuovo})) {
                ++Elaborati;
                continue;
            }
        } catch (const ECausaNota& e) {
            Fallita = Ferma(e);
            break;
        }
        const bool Importato = ImportaDichiarante(CodFisc, *Nuovo, *Tabelle);
        Scrittura.reset();
        ++Elaborati;
        if (!Importato) {
            Fallita = true;
            NonImportato = *Nuovo;
            break;
        }
        ++Importati;
        VerificaTerreni(*Nuovo, *Tabelle);
        FCalcolo.Aggiungi(CalcolaQuadriScritti(*Nuovo, IdResDaNomiTabelle(*Tabelle)));
    }
    const bool Interrotto = FInterrompi || Elenco.InterrompiOperazione();
    Elenco.Termina();
    if (Tabelle)
        EliminaTabelleImportate(*Tabelle);
    ScriviTraceLog(QStringLiteral("ImportaDich_") + FormattaDataOraCompatta(false, QDateTime::currentDateTime()),
                   PrgConf.AppInfo.Sigla + u'_' + PrgConf.AppInfo.UserName + u'_' + PrgConf.AppInfo.NomeComputer);
    // The cards brought in are named under the taxpayer box as a typed card is.
    AggiornaTabellaLookupAnagraficaUnica();
    const QStringList NonCalcolati =
        FCalcolo.NonCalcolati.isEmpty() ? QStringList{} : QStringList{QString()} + FCalcolo.NonCalcolati;
    // A warning leaves nothing to recalculate: said as one, apart.
    const QStringList Avvisi = FCalcolo.Avvisi.isEmpty() ? QStringList{} : QStringList{QString()} + ParteAvvisi(FCalcolo.Avvisi);
    // What was done, once the run reached the taxpayers and did not simply bring them all: those
    // imported, the one the run stopped on with where and why, those not reached, and those left
    // out as verified or as held elsewhere.
    const int NonElaborati = Tabelle && (Fallita || Interrotto) ? Selezionati - Elaborati : 0;
    QStringList Esclusi;
    if (!Escluse.Vuota() || !InUso.Vuota() || !NonImportato.isEmpty() || NonElaborati > 0)
        Esclusi << QString() << QStringLiteral("Dichiaranti importati: ") + QString::number(Importati);
    if (!NonImportato.isEmpty())
        Esclusi << QStringLiteral("Dichiarante non importato: ") + NonImportato << FErroreDichiarante;
    if (NonElaborati > 0)
        Esclusi << QStringLiteral("Dichiaranti non elaborati: ") + QString::number(NonElaborati);
    if (!Escluse.Vuota())
        Esclusi << ConteggioDichiarazioniEscluse(Escluse.Numero()) << Escluse.Righe();
    if (!InUso.Vuota())
        Esclusi << ConteggioDichiarazioniInUso(InUso.Numero()) << InUso.Righe();
    const QStringList Resoconto = FScartate + Esclusi + FTerreniSenzaTipo + NonCalcolati + Avvisi;
    // "Interrotta" only when the user stopped it; a failure is said as one, with its cause.
    if (Fallita)
        MostraChiusura(QStringList{QStringLiteral("Importazione non completata")} + FErroreFile + Resoconto, mtError,
                       FDettagliErroreFile);
    else
        MostraChiusura(QStringList{Interrotto ? QStringLiteral("Operazione interrotta")
                                              : TitoloChiusura(QStringLiteral("Operazione completata"), !Escluse.Vuota(),
                                                               !NonCalcolati.isEmpty(), !InUso.Vuota())} +
                           Resoconto,
                       NonCalcolati.isEmpty() && Escluse.Vuota() && InUso.Vuota() ? mtInformation : mtWarning);
    FInterrompi = false;
    return !Interrotto && !Fallita && NonCalcolati.isEmpty() && Escluse.Vuota() && InUso.Vuota();
}

void TImportazioneDichiaranti::EliminaTabelleImportate(QStringList& Tabelle) {
    for (const QString& t : std::as_const(Tabelle))
        UniDB->EliminaTabella(PrefissoTemporaneo + t);
    Tabelle.clear();
}

// ---------------------------------------------------------------------------------------------
// The window

TImportDichForm::TImportDichForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("ImportDichForm"));
    setWindowTitle(QStringLiteral("Importazione"));
    FImportazione.ImpostaCartella(PrgConf.Dirs.ImpExpDich);

    auto* LabelHeaderSelezione = new QLabel(QStringLiteral("Elenco dichiaranti"), this);
    LabelPercorso = new QLabel(this);
    ButtonSelTutti = new QPushButton(QStringLiteral("Seleziona tutti"), this);
    ButtonDeselTutti = new QPushButton(QStringLiteral("Deseleziona tutti"), this);
    CheckBoxModCF = new QCheckBox(QStringLiteral("Modifica codice fiscale"), this);
    CheckBoxEraseDich = new QCheckBox(QStringLiteral("Elimina quadri prima dell'importazione"), this);
    CheckBoxEraseDich->setChecked(true);
    ButtonSelPath = new QPushButton(QStringLiteral("Seleziona percorso"), this);
    ButtonImporta = new QPushButton(QStringLiteral("Importa"), this);
    ButtonImporta->setEnabled(false);
    ButtonEsportaElenco = new QPushButton(QStringLiteral("Excel"), this);
    auto* Pulsanti = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonSelTutti, ButtonDeselTutti, CheckBoxModCF, CheckBoxEraseDich,
                                                      ButtonSelPath, ButtonImporta, ButtonEsportaElenco})
        Pulsanti->addWidget(w);

    cxTreeList1 = new QTreeWidget(this);
    cxTreeList1->setObjectName(QStringLiteral("cxTreeList1"));
    cxTreeList1->setRootIsDecorated(false);
    cxTreeList1->setUniformRowHeights(true);
    cxTreeList1->setHeaderLabels({QStringLiteral("Seleziona"), QStringLiteral("Codice fiscale"),
                                  QStringLiteral("Cognome / Denominazione"), QStringLiteral("Nome"),
                                  QStringLiteral("Già presente")});
    // No column narrower than its title.
    for (int c = 0; c < cxTreeList1->columnCount(); ++c)
        cxTreeList1->header()->resizeSection(c, qMax(cxTreeList1->header()->sectionSize(c), cxTreeList1->header()->sectionSizeHint(c)));

    auto* Stato = new QHBoxLayout;
    for (QLabel*& p : Pannello) {
        p = new QLabel(this);
        Stato->addWidget(p);
    }
    cxProgressBar1 = new QProgressBar(this);
    Stato->addWidget(cxProgressBar1, 1);
    for (int i : {2, 3})
        Pannello[i]->hide();
    cxProgressBar1->hide();

    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelHeaderSelezione);
    l->addWidget(LabelPercorso);
    l->addLayout(Pulsanti);
    l->addWidget(cxTreeList1, 1);
    l->addLayout(Stato);
    AdattaFormAMainForm(this, true, true);
    LabelPercorso->setText(QStringLiteral("Percorso: ") + FImportazione.Cartella());

    connect(ButtonSelTutti, &QPushButton::clicked, this, &TImportDichForm::ButtonSelTuttiClick);
    connect(ButtonDeselTutti, &QPushButton::clicked, this, &TImportDichForm::ButtonDeselTuttiClick);
    connect(ButtonSelPath, &QPushButton::clicked, this, &TImportDichForm::ButtonSelPathClick);
    connect(ButtonImporta, &QPushButton::clicked, this, &TImportDichForm::ButtonImportaClick);
    connect(ButtonEsportaElenco, &QPushButton::clicked, this, &TImportDichForm::ButtonEsportaElencoClick);
    connect(cxTreeList1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Item, int Colonna) {
        if (Colonna == 0 && !FInEsecuzione) {
            FImportazione.Elenco.Seleziona(cxTreeList1->indexOfTopLevelItem(Item), Item->checkState(0) == Qt::Checked);
            Contatori();
        }
    });
    FImportazione.Pannello = [this](int Numero, const QString& Testo) { Pannello[Numero]->setText(Testo); };
    FImportazione.Avanzamento = [this](int Posizione, int Massimo) {
        cxProgressBar1->setMaximum(std::max(Massimo, 0));
        cxProgressBar1->setValue(Posizione);
        cxProgressBar1->repaint();
    };
}

void TImportDichForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    LabelPercorso->setText(QStringLiteral("Percorso: ") + FImportazione.Cartella());
    // The list is read once the window is on screen.
    QTimer::singleShot(0, this, [this] { LoadDichiaranti(); });
}

void TImportDichForm::LoadDichiaranti() {
    const QSignalBlocker Blocco(cxTreeList1);
    cxTreeList1->clear();
    FImportazione.LoadDichiaranti();
    const QList<TVoceElenco>& Voci = FImportazione.Elenco.Voci();
    for (int i = 0; i < Voci.size(); ++i) {
        auto* r = new QTreeWidgetItem(cxTreeList1, {QString(), Voci[i].CodFisc, Voci[i].Cognome, Voci[i].Nome,
                                                    FImportazione.GiaPresente.value(i)});
        r->setCheckState(0, Qt::Unchecked);
    }
    // A tax code and a name read whole.
    AllargaColonneAlContenuto(cxTreeList1);
    Pannello[0]->setText(FImportazione.Elenco.TestoTotale());
    Contatori();
}

void TImportDichForm::Contatori() {
    ButtonImporta->setEnabled(FInEsecuzione || FImportazione.Elenco.Selezionati() > 0);
    Pannello[1]->setText(FImportazione.Elenco.TestoSelezionati());
}

void TImportDichForm::ButtonSelTuttiClick() {
    FImportazione.Elenco.SelezionaTutti(true);
    const QSignalBlocker Blocco(cxTreeList1);
    for (int i = 0; i < cxTreeList1->topLevelItemCount(); ++i)
        cxTreeList1->topLevelItem(i)->setCheckState(0, Qt::Checked);
    Contatori();
}

void TImportDichForm::ButtonDeselTuttiClick() {
    FImportazione.Elenco.SelezionaTutti(false);
    const QSignalBlocker Blocco(cxTreeList1);
    for (int i = 0; i < cxTreeList1->topLevelItemCount(); ++i)
        cxTreeList1->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    Contatori();
}

void TImportDichForm::ButtonSelPathClick() {
    const QString Scelta =
        GetSelDirectory(FImportazione.Cartella(), QStringLiteral("Selezione percorso di importazione dichiarante"));
    if (Scelta.isEmpty())
        return;
    const QString Cartella = Scelta.endsWith(u'/') ? Scelta : Scelta + u'/';
    if (!QDir(Cartella).exists()) {
        ViewMessaggio({QStringLiteral("Percorso non trovato"), Cartella}, {}, mtError);
        return;
    }
    FImportazione.ImpostaCartella(Cartella);
    PrgConf.Dirs.ImpExpDich = Cartella;
    LabelPercorso->setText(QStringLiteral("Percorso: ") + Cartella);
    LoadDichiaranti();
}

void TImportDichForm::Esecuzione(bool Attiva) {
    FInEsecuzione = Attiva;
    ButtonImporta->setText(Attiva ? QStringLiteral("Interrompi") : QStringLiteral("Importa"));
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonSelTutti, ButtonDeselTutti, ButtonSelPath, CheckBoxModCF,
                                                      CheckBoxEraseDich})
        w->setEnabled(!Attiva);
    for (int i : {2, 3})
        Pannello[i]->setVisible(Attiva);
    cxProgressBar1->setVisible(Attiva);
    Contatori();
}

void TImportDichForm::ButtonImportaClick() {
    if (FInEsecuzione) {
        FImportazione.Elenco.ChiediInterruzione();
        return;
    }
    if (FImportazione.Cartella().isEmpty()) {
        ViewMessaggio({QStringLiteral("Percorso non assegnato")}, {}, mtInformation);
        return;
    }
    if (!QDir(FImportazione.Cartella()).exists()) {
        ViewMessaggio({QStringLiteral("Percorso non trovato")}, {}, mtInformation);
        return;
    }
    PrgConf.Dirs.ImpExpDich = FImportazione.Cartella();
    FImportazione.ModificaCodiceFiscale = CheckBoxModCF->isChecked();
    FImportazione.EliminaQuadri = CheckBoxEraseDich->isChecked();
    Esecuzione(true);
    FImportazione.ImportaDichiaranti();
    Esecuzione(false);
    SalvaImpostazioni();
}

void TImportDichForm::ButtonEsportaElencoClick() {
    EsprtaInXLS(cxTreeList1, QStringLiteral("esporta.xls"));
}

bool CreateImportDichForm() {
    try {
        TImportDichForm Form;
        Risponditore().EseguiFinestra(Form);
        return true;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("Importazione"));
        return false;
    }
}
