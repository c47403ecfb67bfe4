/*
 * Builds the table maintenance window and the small helpers its commands share. The constructor
 * turns each ribbon command into an action that AggiungiComando guards and files under its caption
 * path, and SuTabella binds those that need a table to the row focused when they run.
 * BuildModificaTabelle reads the filter controls, has CaricaListaTabelle collect names and
 * optional counts, and refills the tree; AggiornaRiga and RimuoviRiga touch one table's row after
 * a command. The first load waits for showEvent. Progress flows back through ImpostaStato, which
 * lets the window repaint in the middle of long work.
 */
#include "database/amministrazione/LibListEditDBGridForm.h"

#include "database/amministrazione/LibCercaTestoForm.h"
#include "database/amministrazione/LibListEditDBGridFormComandi.h"
#include "database/amministrazione/LibServerInfoForm.h"
#include "database/amministrazione/LibServiziAmministrazione.h"
#include "database/backup/LibBackupXML.h"
#include "database/definizioni/LibResUtils.h"
#include "database/definizioni/LibTabelleSistema.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibInternet.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Risponditore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column indexes of TreeListTabelle, so their order must match the header labels set in the
// constructor. The clTabella text is also the row's key: TabellaSelezionata, AggiornaRiga and
// RimuoviRiga find the table by it.
enum TColonnaLista { clTabella, clDataCreazione, clDataModifica, clNumeroRecord };
// The list says where it has got to once every so many tables.
constexpr int PassoAvanzamentoGriglia = 50;

// An invalid date becomes an empty cell. GetInfoTabella leaves both dates unset, so the rows it
// fills show blank date columns.
QString TestoData(const QDateTime& Data) {
    return Data.isValid() ? FormatoData(Data.date()) : QString();
}

// Writes a whole row from Info, for a new item as well as for one already in the tree. A negative
// NumeroRecord means "not counted" and leaves the cell blank, while an empty table shows 0.
void MostraInfo(QTreeWidgetItem* Riga, const TInfoTabella& Info) {
    Riga->setText(clTabella, Info.Nome);
    Riga->setText(clDataCreazione, TestoData(Info.DataCreazione));
    Riga->setText(clDataModifica, TestoData(Info.DataModifica));
    Riga->setText(clNumeroRecord, Info.NumeroRecord < 0 ? QString() : QString::number(Info.NumeroRecord));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// What the commands share

void MessaggioCompletato(const QString& Comando, const QStringList& Parametri) {
    // The fixed lines come first and Parametri is appended after them, so a caller passes only its
    // own lines, already in the form "Nome tabella: x".
    ViewMessaggio(QStringList{QStringLiteral("Operazione completata"), QString(),
                              QStringLiteral("Comando: ") + Comando} +
                      Parametri,
                  {}, mtInformation);
}

// Hands back its own argument by reference so that a call can stand inside a larger expression.
// With a temporary as argument the result is good only until that expression ends, so don't keep
// the reference.
const QString& NomeTabellaValido(const QString& NomeTabella) {
    if (!NomeIdentificatoreValido(NomeTabella))
        throw EUniError(QStringLiteral("Nome tabella non valido: ") + NomeTabella);
    return NomeTabella;
}

QString SceltaFileEsportazione(const QString& NomeTabella, const QString& Estensione) {
    const QString Cartella =
        Risponditore()
            .SceltaCartella(QStringLiteral("Selezione percorso di esportazione"), PrgConf.Dirs.Documenti)
            .trimmed();
    // A cancelled picker and a folder name made only of blanks look the same here, since the text
    // is already trimmed: both end quietly with an empty path.
    if (Cartella.isEmpty())
        return {};
    if (!QFileInfo(Cartella).isDir()) {
        ViewMessaggio({QStringLiteral("Percorso non trovato"), Cartella}, {}, mtError);
        return {};
    }
    // Estensione must bring its own dot: folder C:/Export, table clienti and ".xml" give
    // C:/Export/clienti.xml. Whether that file already exists is not looked at here; that is left
    // to the caller.
    return QDir(Cartella).absolutePath() + u'/' + NomeTabella + Estensione;
}

QString SceltaFileXML() {
    return GetSelFileFilter(QStringLiteral("XML files (*.XML)|*.XML"), QStringLiteral("Selezione file XML"),
                            PrgConf.OldDirs.Dati);
}

QString SceltaFileDBF() {
    return GetSelFileFilter(QStringLiteral("DBF files (*.DBF)|*.DBF"), QStringLiteral("Selezione file DBF"),
                            PrgConf.OldDirs.Dati);
}

// The caller receives a raw pointer and has to hold it; ImportaDBF puts it in a
// TTabellaVirtualeAperta at once and tests that for null.
TVirtualTable* SelezionaRecord(const QString& Caption, TDataSet* DataSet) {
    return ServiziAmministrazione().ViewSelectForm(Caption, DataSet);
}

// Reads the row the cursor of Selezione is on, so the caller moves the cursor and asks again for
// the next one. A dataset without the column counts as not ticked.
bool RecordSelezionato(TDataSet* Selezione) {
    const TCampo* Campo = Selezione->FindField(QStringLiteral("camposelezione"));
    return Campo && Campo->AsBoolean();
}

QString TestoElemento(int Posizione, int Totale) {
    return QStringLiteral("Elemento: ") + QString::number(Posizione) + QStringLiteral(" di ") +
           QString::number(Totale);
}

// ---------------------------------------------------------------------------------------------
// The list of tables

TInfoTabella GetInfoTabella(const QString& NomeTabella, bool Conta) {
    // Without Conta no query is run and NumeroRecord keeps its initial -1. A count costs one query
    // per table, which is why the list asks for it only when the check box is on.
    TInfoTabella Info;
    Info.Nome = NomeTabella;
    if (Conta)
        Info.NumeroRecord = EseguiSQLCount(NomeTabella, QStringLiteral("*"), {}, -1).toInt();
    return Info;
}

// Walks the database's table names once, drops those the filter or the text rejects and describes
// the rest. A failure is reported here and not passed on: the caller gets the tables gathered up
// to that point.
QList<TInfoTabella> CaricaListaTabelle(TFiltroTabelle Filtro, const QString& Testo, bool Conta,
                                       const TStatoCallBack& Stato) {
    QList<TInfoTabella> Lista;
    // Declared outside the try so that the handler can name the table being worked on. It is still
    // empty when the failure comes before the first table.
    QString Nome;
    try {
        const std::unique_ptr<QStringList> Tabelle = GetListaTabelle(GetNomeDatabase(), true);
        if (!Tabelle)
            return {};
        // Filled only for ftProgrammaCorrente. Names go in as lower case and are looked up as
        // lower case, so "Clienti" in a definition matches "CLIENTI" in the database. If no
        // definition list comes back the set stays empty and this filter keeps nothing.
        QSet<QString> DelProgramma;
        if (Filtro == ftProgrammaCorrente)
            if (const std::unique_ptr<QStringList> Res = GetListaTabelleRes(false))
                for (const QString& t : *Res)
                    DelProgramma.insert(t.toLower());
        const int Totale = int(Tabelle->size());
        for (int i = 0; i < Totale; ++i) {
            Nome = Tabelle->at(i);
            // An empty name ends the whole list; it is not skipped like a filtered one.
            if (Nome.isEmpty())
                break;
            // The radio choice and the text add up: a table must pass both. The filtering comes
            // before GetInfoTabella, so no rows are counted for a table that will not be shown.
            if ((Filtro == ftProgrammaCorrente && !DelProgramma.contains(Nome.toLower())) ||
                (Filtro == ftAnnoApplicazione && !Nome.contains(QLatin1String(AnnoApplicazione))) ||
                (!Testo.isEmpty() && !Nome.contains(Testo, Qt::CaseSensitive)))
                continue;
            // Position and total refer to the database's full list, not to the tables kept. With
            // 113 tables the reports fall at 50 and 100, and one of them is passed over when the
            // table at that position was filtered out above. Stato may be empty, hence the test.
            if ((i + 1) % PassoAvanzamentoGriglia == 0 && Stato) {
                Stato(2, QStringLiteral("Tabella: ") + Nome);
                Stato(3, QString::number(i + 1) + QStringLiteral(" di ") + QString::number(Totale));
            }
            Lista << GetInfoTabella(Nome, Conta);
        }
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("BuildModificaTabelle"),
                                  {QStringLiteral("Nome tabella: ") + Nome});
    }
    return Lista;
}

// ---------------------------------------------------------------------------------------------
// The window

TListEditDBGridForm::TListEditDBGridForm(QWidget* Parent)
    : TFormAmministrazione(QStringLiteral("Manutenzione tabelle"), 3, Parent),
      EditTestoFiltro(new QLineEdit(this)),
      CheckBoxNumeroRecord(new QCheckBox(QStringLiteral("Numero record"), this)),
      CheckBoxSQLDebug(new QCheckBox(QStringLiteral("SQL Debug"), this)),
      TreeListTabelle(new QTreeWidget(this)) {
    QGroupBox* Filtro = AggiungiGruppo(QStringLiteral("Filtro tabelle"));
    // The buttons are numbered from 0 in this order and BuildModificaTabelle casts the number to
    // TFiltroTabelle, so the captions must stay in the order of that enum.
    RadioGroupFiltro = AggiungiRadioGroup(Filtro,
                                          {QStringLiteral("Tutte"), QStringLiteral("Programma corrente"),
                                           QStringLiteral("Anno applicazione")},
                                          ftTutte, QStringLiteral("Testo"), EditTestoFiltro);
    Filtro->layout()->addWidget(CheckBoxNumeroRecord);

    // Makes a ribbon button around an action. The action belongs to the window and gives the
    // button its caption and its click, so triggering the action by its path does the same as
    // pressing the button.
    auto Pulsante = [this](QGroupBox* Gruppo, const QString& Percorso, const QString& Caption,
                           std::function<void()> Azione) {
        auto* b = new QToolButton(Gruppo);
        b->setDefaultAction(AggiungiComando(nullptr, Percorso, Caption, std::move(Azione)));
        Gruppo->layout()->addWidget(b);
    };
    // Makes a button that only opens a menu: InstantPopup shows it on the press, with no action of
    // the button's own. The menu is a child of the button and is freed with it.
    auto Menu = [this](QGroupBox* Gruppo, const QString& Caption) {
        auto* b = new QToolButton(Gruppo);
        b->setText(Caption);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(new QMenu(b));
        Gruppo->layout()->addWidget(b);
        return b->menu();
    };
    const auto Ricarica = [this] { BuildModificaTabelle(); };

    QGroupBox* Tabella = AggiungiGruppo(QStringLiteral("Tabella"));
    Pulsante(Tabella, QStringLiteral("Tabella"), QStringLiteral("Aggiorna"), Ricarica);
    Pulsante(Tabella, QStringLiteral("Tabella"), QStringLiteral("Visualizza"), SuTabella(VisualizzaTabella));
    // ModificaTabella gives no result, so the row is read again after each edit, whether or not
    // something changed.
    Pulsante(Tabella, QStringLiteral("Tabella"), QStringLiteral("Modifica"),
             SuTabella([this](const QString& t) {
                 ModificaTabella(t);
                 AggiornaRiga(t);
             }));
    {
        QMenu* m = Menu(Tabella, QStringLiteral("Altro"));
        const QString p = QStringLiteral("Tabella/Altro");
        AggiungiComando(m, p, QStringLiteral("Esporta in XML"), SuTabella(EsportaTabellaInXML));
        // The row is refreshed only when the import says the table changed. The last argument
        // makes the message for a missing row speak of a destination table.
        AggiungiComando(m, p, QStringLiteral("Importa da XML"),
                        SuTabella(
                            [this](const QString& t) {
                                if (ImportaTabellaDaXML(t))
                                    AggiornaRiga(t);
                            },
                            true));
        // Needs no focused row, so it goes without SuTabella. The new table has no row to refresh:
        // reloading puts it in its place in name order, and only if the filter keeps it.
        AggiungiComando(m, p, QStringLiteral("Crea nuova tabella da XML"), [this] {
            if (CreaTabellaDaXML())
                BuildModificaTabelle();
        });
        AggiungiComando(m, p, QStringLiteral("Visualizza struttura tabella"),
                        SuTabella(VisualizzaStrutturaTabella));
        AggiungiComando(m, p, QStringLiteral("Esporta struttura tabella in excel"),
                        SuTabella([](const QString& t) { EsportaStrutturaTabellaInExcel(t, false); }));
        AggiungiComando(m, p, QStringLiteral("Esporta struttura tabella in xml"),
                        SuTabella(EsportaStrutturaTabellaInXML));
        AggiungiComando(m, p, QStringLiteral("Esporta struttura tabella in excel con dati"),
                        SuTabella([](const QString& t) { EsportaStrutturaTabellaInExcel(t, true); }));
        AggiungiComando(m, p, QStringLiteral("Svuota"), SuTabella([this](const QString& t) {
                            if (SvuotaTabellaSelezionata(t))
                                AggiornaRiga(t);
                        }));
        // Only the row is removed, without a reload, so the rest of the list stays as it was.
        AggiungiComando(m, p, QStringLiteral("Elimina"), SuTabella([this](const QString& t) {
                            if (EliminaTabellaSelezionata(t))
                                RimuoviRiga(t);
                        }));
    }

    Pulsante(AggiungiGruppo(QStringLiteral("Backup")), QStringLiteral("Backup"), QStringLiteral("Esegui"),
             EseguiBackupDatabase);

    QGroupBox* Varie = AggiungiGruppo(QStringLiteral("Varie"));
    Varie->layout()->addWidget(CheckBoxSQLDebug);
    {
        QMenu* m = Menu(Varie, QStringLiteral("Tabella DBF"));
        const QString p = QStringLiteral("Varie/Tabella DBF");
        AggiungiComando(m, p, QStringLiteral("Visualizza"), VisualizzaDBF);
        // The rows come from a file picked by the user and go into the focused table. The import's
        // progress is passed to ImpostaStato, so it appears in panels 2 and 3 of this window.
        AggiungiComando(m, p, QStringLiteral("Importa"),
                        SuTabella(
                            [this](const QString& t) {
                                if (ImportaDBF(t, [this](int n, const QString& s) { ImpostaStato(n, s); }))
                                    AggiornaRiga(t);
                            },
                            true));
    }
    {
        QMenu* m = Menu(Varie, QStringLiteral("Elementi"));
        const QString p = QStringLiteral("Varie/Elementi");
        AggiungiComando(m, p, QStringLiteral("Controllo"),
                        [] { ServiziAmministrazione().ControlloElementi(false); });
        AggiungiComando(m, p, QStringLiteral("Elimina"), [] { ServiziAmministrazione().CancellaElementi(); });
    }
    {
        QMenu* m = Menu(Varie, QStringLiteral("Codice fiscale"));
        const QString p = QStringLiteral("Varie/Codice fiscale");
        AggiungiComando(m, p, QStringLiteral("Elimina"),
                        [] { ServiziAmministrazione().DeleteCodFiscForm(); });
        AggiungiComando(m, p, QStringLiteral("Rinomina"), [] { ServiziAmministrazione().RenameDichForm(); });
        AggiungiComando(m, p, QStringLiteral("Duplica"), [] { ServiziAmministrazione().CloneDichForm(); });
    }
    {
        QMenu* m = Menu(Varie, QStringLiteral("Altro"));
        const QString p = QStringLiteral("Varie/Altro");
        // Wraps a command that can change many tables, so that the list is loaded again after it
        // returns; if it throws, the reload is skipped. It takes a plain function pointer, which a
        // lambda without captures converts to; one that captures would not compile here.
        const auto Ricaricando = [this](void (*Comando)()) {
            return [this, Comando] {
                Comando();
                BuildModificaTabelle();
            };
        };
        AggiungiComando(m, p, QStringLiteral("Cerca testo"), ApriCercaTestoForm);
        AggiungiComando(m, p, QStringLiteral("History Backup"), VisualizzaHistoryBackup);
        AggiungiComando(m, p, QStringLiteral("History Restore"), VisualizzaHistoryRestore);
        AggiungiComando(m, p, QStringLiteral("Verifica vincoli"), VerificaVincoliDatabase);
        AggiungiComando(m, p, QStringLiteral("Verifica indici"), VerificaIndiciDatabase);
        AggiungiComando(m, p, QStringLiteral("Ricrea indice"), SuTabella(RicreaIndiceTabella));
        AggiungiComando(m, p, QStringLiteral("Rebuild indice"), SuTabella(RebuildIndiceTabella));
        AggiungiComando(m, p, QStringLiteral("Rebuild indici"), Ricaricando(RebuildIndiciDatabase));
        AggiungiComando(m, p, QStringLiteral("Log errori"), ApriLogErrori);
        AggiungiComando(m, p, QStringLiteral("Porting da XLS"), PortingDaXLS);
        AggiungiComando(m, p, QStringLiteral("Crea tabella da file res"), [this] {
            if (CreaTabellaDaFileRes())
                BuildModificaTabelle();
        });
        AggiungiComando(m, p, QStringLiteral("Backup database In XML"), [] { BackupDatabaseInXML(); });
        AggiungiComando(m, p, QStringLiteral("Restore database da XML"),
                        Ricaricando([] { RestoreDatabaseInXML(); }));
        AggiungiComando(m, p, QStringLiteral("Importa database da XML"),
                        Ricaricando([] { ImportaDatabaseInXML(); }));
        AggiungiComando(m, p, QStringLiteral("Compatta database"), CompattaDatabaseCorrente);
        AggiungiComando(m, p, QStringLiteral("Esegui query"), EseguiQueryUtente);
        AggiungiComando(m, p, QStringLiteral("SQL Server Info"), ApriServerInfoForm);
        AggiungiComando(m, p, QStringLiteral("Aggiorna da Importa Dati"), AggiornaDaImportaDati);
        AggiungiComando(m, p, QStringLiteral("Elenco res utilizzate dall'applicazione"), ElencoResUtilizzate);
    }

    auto* Disponibili = new QGroupBox(QStringLiteral("Tabelle disponibili"), this);
    auto* Lista = new QVBoxLayout(Disponibili);
    Lista->addWidget(TreeListTabelle);
    Corpo()->addWidget(Disponibili);
    TreeListTabelle->setRootIsDecorated(false);
    TreeListTabelle->setHeaderLabels({QStringLiteral("Tabella"), QStringLiteral("Data creazione"),
                                      QStringLiteral("Data modifica"), QStringLiteral("Numero record")});
    // The name column takes the spare width. Qt would otherwise stretch the last section as well,
    // so that is switched off.
    TreeListTabelle->header()->setSectionResizeMode(clTabella, QHeaderView::Stretch);
    TreeListTabelle->header()->setStretchLastSection(false);

    // These three controls decide what the list holds, so a change in one of them reloads it. The
    // text field reports on Enter or when it loses the focus, which avoids a reload, and perhaps a
    // count of every table, at each key.
    connect(RadioGroupFiltro, &QButtonGroup::idClicked, this, Ricarica);
    connect(EditTestoFiltro, &QLineEdit::editingFinished, this, Ricarica);
    connect(CheckBoxNumeroRecord, &QCheckBox::toggled, this, Ricarica);
    // Carries the user's choice to the session. The opposite direction, from session to check box,
    // is in BuildModificaTabelle, which blocks this signal while it sets the box.
    connect(CheckBoxSQLDebug, &QCheckBox::toggled, this, [](bool Attivo) {
        if (UniDB)
            UniDB->SetSQLDebug(Attivo);
    });
    // The first click of the double click has already made the row current, so SuTabella finds the
    // right table without using the signal's arguments.
    connect(TreeListTabelle, &QTreeWidget::itemDoubleClicked, this, SuTabella(VisualizzaTabella));
    resize(1000, 650);
    AdattaFormAMainForm(this, true, true);
}

// Every ribbon command passes through here. The action is a child of the window, so it lives as
// long as the window, with or without a menu that shows it.
QAction* TListEditDBGridForm::AggiungiComando(QMenu* Menu, const QString& Percorso, const QString& Caption,
                                              std::function<void()> Azione) {
    auto* a = new QAction(Caption, this);
    // The catch is needed because Qt does not support exceptions that leave a slot and cross its
    // event loop. Caption and Azione are captured by value, since they are used long after this
    // method has returned.
    connect(a, &QAction::triggered, this, [Caption, Azione = std::move(Azione)] {
        // Every command reports its own failures; what escapes it is reported under its caption.
        try {
            Azione();
        } catch (...) {
            SegnalaEccezione(Caption);
        }
    });
    if (Menu)
        Menu->addAction(a);
    // Percorso "Tabella/Altro" with Caption "Svuota" gives the key "Tabella/Altro/Svuota". Keys
    // must be unique: a second insert under the same key would replace the first action in the
    // table.
    FComandi.insert(Percorso + u'/' + Caption, a);
    return a;
}

// The path must match exactly, including upper and lower case.
QAction* TListEditDBGridForm::Comando(const QString& Percorso) const {
    return FComandi.value(Percorso);
}

// Gives back a command without arguments that looks up the focused row each time it runs, not when
// the ribbon is built. This is how one action serves whichever table is selected.
std::function<void()> TListEditDBGridForm::SuTabella(std::function<void(const QString&)> Azione,
                                                     bool DiDestinazione) {
    return [this, Azione = std::move(Azione), DiDestinazione] {
        // A copy of the name, so it stays valid while the command rebuilds the list or deletes the
        // row it came from.
        const QString Tabella = TabellaSelezionata();
        if (Tabella.isEmpty()) {
            ViewMessaggioStr(DiDestinazione ? QStringLiteral("Nessuna tabella di destinazione selezionata")
                                            : QStringLiteral("Nessuna tabella selezionata"));
            return;
        }
        Azione(Tabella);
    };
}

QString TListEditDBGridForm::TabellaSelezionata() const {
    const QTreeWidgetItem* Riga = TreeListTabelle->currentItem();
    return Riga ? Riga->text(clTabella) : QString();
}

// Commands number the panels from 1 and SetTestoStato from 0, hence the subtraction. Events are
// processed so that the text is painted while a long loop keeps the thread busy; user input is
// held back, or a click could start another command in the middle of this one.
void TListEditDBGridForm::ImpostaStato(int Pannello, const QString& Testo) {
    SetTestoStato(Pannello - 1, Testo);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TListEditDBGridForm::showEvent(QShowEvent* Evento) {
    TFormAmministrazione::showEvent(Evento);
    // Hidden until the load decides: BuildModificaTabelle shows the column again if the counts are
    // wanted.
    TreeListTabelle->setColumnHidden(clNumeroRecord, true);
    // The list loads once the window is on screen.
    QTimer::singleShot(0, this, &TListEditDBGridForm::BuildModificaTabelle);
}

// Loads the list from scratch with the present state of the controls. The tree is emptied before
// the names are read, so during a long load the user sees an empty list and the progress panels,
// not old rows.
void TListEditDBGridForm::BuildModificaTabelle() {
    ImpostaStato(1, QStringLiteral("Caricamento tabelle in corso..."));
    {
        // The box only mirrors the session's state here. Without the blocker setChecked would emit
        // toggled and send the same value back to the session. The inner braces end the blocking
        // right after it.
        const QSignalBlocker Blocco(CheckBoxSQLDebug);
        CheckBoxSQLDebug->setChecked(UniDB && UniDB->SQLDebug());
    }
    TreeListTabelle->setColumnHidden(clNumeroRecord, !CheckBoxNumeroRecord->isChecked());
    TreeListTabelle->clear();
    // checkedId gives -1 when no button is chosen; qMax turns that into 0, which is ftTutte.
    const QList<TInfoTabella> Tabelle =
        CaricaListaTabelle(TFiltroTabelle(qMax(0, RadioGroupFiltro->checkedId())), EditTestoFiltro->text(),
                           CheckBoxNumeroRecord->isChecked(),
                           [this](int Pannello, const QString& Testo) { ImpostaStato(Pannello, Testo); });
    for (const TInfoTabella& Info : Tabelle)
        MostraInfo(new QTreeWidgetItem(TreeListTabelle), Info);
    // The loading's progress goes with it: a table "100 di 113" left there would say it still runs.
    ImpostaStato(2, {});
    ImpostaStato(3, {});
    // Written last, as it replaces the "in corso" text. The number is that of the rows shown,
    // after filtering.
    ImpostaStato(1, QStringLiteral("Totale tabelle: ") + QString::number(Tabelle.size()));
    // Focusing the first row gives the table commands something to work on straight away. With an
    // empty list no row is current, and SuTabella answers with its message.
    if (TreeListTabelle->topLevelItemCount() > 0)
        TreeListTabelle->setCurrentItem(TreeListTabelle->topLevelItem(0));
}

// MatchFixedString compares the whole text without regard to case, so a name spelled in another
// case still finds its row. When no row matches, nothing happens and no count is run.
void TListEditDBGridForm::AggiornaRiga(const QString& NomeTabella) {
    for (QTreeWidgetItem* Riga : TreeListTabelle->findItems(NomeTabella, Qt::MatchFixedString, clTabella))
        MostraInfo(Riga, GetInfoTabella(NomeTabella, CheckBoxNumeroRecord->isChecked()));
}

// Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
void TListEditDBGridForm::RimuoviRiga(const QString& NomeTabella) {
    qDeleteAll(TreeListTabelle->findItems(NomeTabella, Qt::MatchFixedString, clTabella));
}

// On a developer's workstation the test stops at its first half and no code is asked for. The form
// lives on the stack and is destroyed when the modal run ends; the try also covers its
// constructor.
void ViewModificaTabelle() {
    try {
        // A developer's workstation needs no unlock; any other one the service staff unlock now.
        if (!PrgConf.Impostazioni.SuDisco.Sviluppatore && !VerificaCodiceSblocco())
            return;
        TListEditDBGridForm Form;
        Risponditore().EseguiFinestra(Form);
    } catch (...) {
        SegnalaEccezioneParametri(QStringLiteral("ViewModificaTabelle"), {});
    }
}
