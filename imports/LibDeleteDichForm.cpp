/*
 * Deletes tax returns, or cards of the central registry, picked from a list with check boxes, and
 * runs the window that shows it. TCancellazioneDichiaranti does the work: BuildForm() loads the
 * list, Avvia() asks for confirmation, Passo() deletes one entry per call and Termina() reports
 * and reloads. TDeleteDichForm drives those steps from a timer, so the window stays responsive and
 * a stop takes effect between two entries. Both share Elenco, which holds the entries, their
 * selection and the state of the run. The two Create functions open the windows for administrators
 * only.
 */
#include "imports/LibDeleteDichForm.h"

#include "database/definizioni/LibResUtils.h"
#include "database/lock/LibLockUtils.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibDesktop.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibUtilsMessaggi.h"
#include "platform/Risponditore.h"
#include "program/Y317Prg.h"
#include "shell/LibRecenti.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibManutenzioneCodFisc.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Every how many rows the loading of the list shows where it is.
constexpr int PassoStatoCaricamento = 50;

// Radice is the word without its last vowel: "eliminat" gives "1 eliminato", but "0 eliminati" and
// "3 eliminati".
QString Conteggio(int n, const QString& Radice) {
    return QString::number(n) + u' ' + Radice + (n == 1 ? u'o' : u'i');
}

} // namespace

// Collects the tables a return is deleted from. Sections listed among the general definitions are
// skipped by IdRes in the loop over ResInfoList.
QStringList TabelleDichiarazione() {
    QSet<int> Generali;
    for (const TDefinizioneGenerale& d : DefinizioniGenerali())
        Generali << d.IdRes;
    QStringList Tabelle;
    // A table is taken once, whatever the case of its name, and only if it exists and has key1,
    // the column the deletion filters on. Several sections may share a table.
    const auto Aggiungi = [&](const QString& Nome) {
        if (!Nome.isEmpty() && !Tabelle.contains(Nome, Qt::CaseInsensitive) && UniDB->EsisteTabella(Nome, false) &&
            EsisteCampo(Nome, {QStringLiteral("key1")}))
            Tabelle << Nome;
    };
    if (ResInfoList)
        for (const auto& r : *ResInfoList)
            if (r && !Generali.contains(r->IdRes))
                Aggiungi(r->GetNomeTabella());
    // These two are looked up through a separate definition index, so the loop above does not
    // stand in for them.
    for (const int IdRes : {IdResTerreni, IdResFabbricati})
        Aggiungi(GetNomeTabellaDaIdRes(IdRes, 0, QString::fromLatin1(NomeFileResImmobili)));
    return Tabelle;
}

// Returns nothing on success and the cause otherwise. The lock covers the person while the
// deletion matches CodFisc as given: for "ABC_2" the lock is on "ABC" and only the rows keyed
// "ABC_2" go.
std::optional<QString> EliminaDichiarazione(const QString& CodFisc, const QStringList& Tabelle) {
    if (CodFisc.trimmed().isEmpty() || !UniDB)
        return QStringLiteral("codice non valido");
    // The person's lock: nobody may have any of their returns open meanwhile.
    const QString Reale = EstraiCodFiscReale(CodFisc);
    if (!StartLock(Reale, ltKey, QStringLiteral("Cancellazione dichiarante in corso (") + CodFisc + u')', true))
        return QStringLiteral("in uso da un altro utente");
    std::optional<QString> Causa;
    try {
        // One transaction spans all the tables and the first failure ends the loop, so a return is
        // not meant to go from some tables and stay in others.
        const bool Eliminato = UniDB->InTransazione([&] {
            // Only a negative result is a failure; 0 just means that the return had no rows in
            // that table. The table name has to be part of the text, while the code is bound as a
            // value.
            for (const QString& t : Tabelle)
                if (UniDB->EseguiSQLValori(QStringLiteral("delete from ") + t + QStringLiteral(" where key1 = ''"),
                                           {CodFisc}, QStringLiteral("EliminaDichiarazione"), false) < 0) {
                    Causa = QStringLiteral("cancellazione non riuscita nella tabella ") + t;
                    return false;
                }
            return true;
        });
        // Covers a transaction that fails without any single table having been blamed.
        if (!Eliminato && !Causa)
            Causa = QStringLiteral("cancellazione non riuscita");
    } catch (const Exception& e) {
        // The exception becomes the cause, so that control still reaches the release of the lock
        // below.
        Causa = e.Message();
    }
    EndLock(Reale, ltKey);
    return Causa;
}

// The registry is one table shared by everybody, so its table lock is taken rather than a
// person's. It is held for one card at a time, which lets other workstations in between two
// deletions.
std::optional<QString> EliminaAnagraficaUnica(const QString& CodFisc) {
    const QString Tabella = GetNomeTabellaDaIdRes(0);
    if (Tabella.isEmpty() || CodFisc.trimmed().isEmpty())
        return QStringLiteral("anagrafica centrale non disponibile");
    if (!StartLockNomeTabella(Tabella, QStringLiteral("Cancellazione anagrafica centrale"), true))
        return QStringLiteral("anagrafica in uso da un altro utente");
    const bool Eliminato = EliminaRecordsDaIdRes(0, QStringLiteral("key1"), CodFisc);
    EndLockNomeTabella(Tabella);
    return Eliminato ? std::nullopt : std::optional<QString>(QStringLiteral("cancellazione non riuscita"));
}

bool TCancellazioneDichiaranti::BuildForm() {
    // Emptied before anything can fail: after an unsuccessful read the list is empty rather than
    // out of date.
    Elenco.Imposta({});
    const bool Dichiarazioni = FTipo == TTipoCancellazione::Dichiarazioni;
    const QString Tabella = GetNomeTabellaDaIdRes(Dichiarazioni ? PrgConf.SelDich.IdRes : 0);
    if (Tabella.isEmpty())
        return false;
    // The configuration may leave either column of the returns empty; such a column is kept out of
    // the select and, further down, is not read.
    const QString Cognome = Dichiarazioni ? PrgConf.CurrDich.NomeCampoCognome : QStringLiteral("cogn_rag_s");
    const QString Nome = Dichiarazioni ? PrgConf.CurrDich.NomeCampoNome : QStringLiteral("nome");
    QString SQL = QStringLiteral("select key1");
    for (const QString& c : {Cognome, Nome})
        if (!c.isEmpty())
            SQL += QStringLiteral(", ") + c;
    SQL += QStringLiteral(" from ") + Tabella + QStringLiteral(" order by key1");
    const TQueryAperta Q(EseguiQuery(SQL));
    if (!Q)
        return false;
    const int Totale = Q->RecordCount();
    QList<TVoceElenco> Voci;
    Voci.reserve(Totale);
    for (Q->First(); !Q->Eof(); Q->Next()) {
        TVoceElenco v;
        v.CodFisc = GetValoreCampo(Q, QStringLiteral("key1"), QString()).toString().trimmed();
        if (!Cognome.isEmpty())
            v.Cognome = GetValoreCampo(Q, Cognome, QString()).toString().trimmed();
        if (!Nome.isEmpty())
            v.Nome = GetValoreCampo(Q, Nome, QString()).toString().trimmed();
        Voci << v;
        // With 120 rows the progress is shown at 50 and 100. Avanzamento is optional, hence the
        // test before each call.
        if (Voci.size() % PassoStatoCaricamento == 0 && Avanzamento)
            Avanzamento(QStringLiteral("Codice fiscale: ") + v.CodFisc, PercentualeSuTotale(Totale, Voci.size()));
    }
    Elenco.Imposta(std::move(Voci));
    // An empty text with 0 clears the display; the window hides its label on an empty text.
    if (Avanzamento)
        Avanzamento({}, 0);
    return true;
}

namespace {

// The checked registry cards whose person still has a return (the return's own code or a further
// one, "<code>_<n>"); nothing when the returns cannot be read.
std::optional<QStringList> SchedeConDichiarazione(const QList<TVoceElenco>& Voci) {
    const QString Tabella = GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes);
    // No table of returns means that no card can have one, an empty list; a failed query gives no
    // list at all, and Avvia() then refuses to go on.
    if (Tabella.isEmpty())
        return QStringList();
    const TQueryAperta Q(EseguiQuery(QStringLiteral("select key1 from ") + Tabella));
    if (!Q)
        return std::nullopt;
    // The keys are read once and reduced to persons, so "ABC" and "ABC_2" become one entry and
    // each card costs a lookup instead of a query. Both sides are put in upper case to compare.
    QSet<QString> Persone;
    for (Q->First(); !Q->Eof(); Q->Next())
        Persone.insert(EstraiCodFiscReale(GetValoreCampo(Q, QStringLiteral("key1"), QString()).toString()).toUpper());
    QStringList Codici;
    for (const TVoceElenco& v : Voci)
        if (v.Selezionato && Persone.contains(v.CodFisc.toUpper()))
            Codici << v.CodFisc;
    return Codici;
}

} // namespace

// Returns true only when the run has started; on false the counters and the table list of the
// previous run are untouched.
bool TCancellazioneDichiaranti::Avvia() {
    if (Elenco.Selezionati() == 0) {
        ViewMessaggio({QStringLiteral("Nessun dichiarante selezionato!")}, {}, mtInformation);
        return false;
    }
    const bool Dichiarazioni = FTipo == TTipoCancellazione::Dichiarazioni;
    QStringList Domanda{QStringLiteral("ATTENZIONE: Si vuole procedere con la cancellazione dei"),
                        Dichiarazioni ? QStringLiteral("dichiaranti selezionati?")
                                      : QStringLiteral("codici fiscali selezionati?")};
    if (!Dichiarazioni) {
        // A card goes, its returns stay: they are named before, not found without a card later.
        const std::optional<QStringList> ConDichiarazione = SchedeConDichiarazione(Elenco.Voci());
        // Without the returns the user could not be warned which of them lose their card, so
        // nothing is deleted.
        if (!ConDichiarazione) {
            ViewMessaggio({QStringLiteral("Impossibile leggere le dichiarazioni: nessuna scheda eliminata")}, {},
                          mtError);
            return false;
        }
        if (!ConDichiarazione->isEmpty())
            Domanda << QString()
                    << QStringLiteral("Hanno una dichiarazione, che resterà senza scheda anagrafica (%1):")
                           .arg(ConDichiarazione->size())
                    << ConDichiarazione->join(QStringLiteral(", "));
    }
    // No is the default button, so a hasty Enter deletes nothing.
    if (ViewQueryMessaggioRighe(Domanda, {}, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return false;
    FEliminati = 0;
    FFalliti.clear();
    // Worked out once per run, since looking through all the definitions for each taxpayer would
    // repeat the same checks.
    if (Dichiarazioni)
        FTabelle = TabelleDichiarazione();
    Elenco.Avvia();
    return true;
}

// Handles one entry and returns true if it had one, even when its deletion failed: a failure is
// noted and the run goes on. False means that there is no next entry and Termina() is due.
bool TCancellazioneDichiaranti::Passo() {
    const int i = Elenco.Prossima();
    if (i < 0)
        return false;
    const QString CodFisc = Elenco.Voci()[i].CodFisc;
    if (Avanzamento)
        Avanzamento(QStringLiteral("Codice fiscale: ") + CodFisc, Elenco.Percentuale());
    const std::optional<QString> Causa = FTipo == TTipoCancellazione::Dichiarazioni ? EliminaDichiarazione(CodFisc, FTabelle)
                                                                                   : EliminaAnagraficaUnica(CodFisc);
    if (Causa) {
        // Kept as "code: cause", the form in which Termina() lists it.
        FFalliti << CodFisc + QStringLiteral(": ") + *Causa;
        Elenco.Seleziona(i, false);
    } else {
        ++FEliminati;
        // Only that return went ("<code>_<n>" is another one); a registry card leaves its returns.
        if (FTipo == TTipoCancellazione::Dichiarazioni)
            RimuoviDichiaranteRecente(CodFisc, false);
    }
    return true;
}

bool TCancellazioneDichiaranti::Termina() {
    // Read before Elenco.Termina() closes the run and BuildForm() replaces the entries.
    const bool Interrotta = Elenco.InterrompiOperazione();
    Elenco.Termina();
    BuildForm();
    // For three deletions and one failure the first line reads "Operazione completata: 3
    // eliminati, 1 non eliminato".
    QStringList Righe{(Interrotta ? QStringLiteral("Operazione interrotta: ") : QStringLiteral("Operazione completata: ")) +
                      Conteggio(FEliminati, QStringLiteral("eliminat")) + QStringLiteral(", ") +
                      Conteggio(NonEliminati(), QStringLiteral("non eliminat"))};
    if (!FFalliti.isEmpty())
        Righe << QString() << QStringLiteral("Non eliminati:") << FFalliti;
    ViewMessaggio(Righe, {}, FFalliti.isEmpty() ? mtInformation : mtWarning);
    return Interrotta;
}

// ---------------------------------------------------------------------------------------------
// Window

TDeleteDichForm::TDeleteDichForm(TTipoCancellazione Tipo, QWidget* Parent) : QDialog(Parent), FCancellazione(Tipo) {
    const bool Dichiarazioni = Tipo == TTipoCancellazione::Dichiarazioni;
    setObjectName(Dichiarazioni ? QStringLiteral("DeleteDichForm") : QStringLiteral("DeleteAnagUnicaForm"));
    setWindowTitle(Dichiarazioni ? QStringLiteral("Cancellazione ") + PrgConf.SelDich.LabelCaption
                                 : QStringLiteral("Cancellazione anagrafica centrale"));
    auto* LabelCaption =
        new QLabel(Dichiarazioni ? QStringLiteral(" Elenco dichiaranti") : QStringLiteral(" Elenco anagrafica centrale"), this);

    ButtonSelTutti = new QPushButton(QStringLiteral("Seleziona tutti"), this);
    ButtonDeselTutti = new QPushButton(QStringLiteral("Deseleziona tutti"), this);
    ButtonElimina = new QPushButton(QStringLiteral("Elimina"), this);
    // Stays off until Contatori() finds something selected.
    ButtonElimina->setEnabled(false);
    auto* Pulsanti = new QHBoxLayout;
    Pulsanti->addWidget(ButtonSelTutti);
    Pulsanti->addWidget(ButtonDeselTutti);
    Pulsanti->addStretch();
    Pulsanti->addWidget(ButtonElimina);

    cxTreeList1 = new QTreeWidget(this);
    cxTreeList1->setObjectName(QStringLiteral("cxTreeList1"));
    cxTreeList1->setRootIsDecorated(false);
    cxTreeList1->setUniformRowHeights(true);
    // The registry query always asks for a name column; for returns it depends on the
    // configuration, and without one the surname column holds the whole denomination.
    const bool ConNome = !Dichiarazioni || !PrgConf.CurrDich.NomeCampoNome.isEmpty();
    QStringList Colonne{QStringLiteral("Elimina"),
                        Dichiarazioni ? PrgConf.SelDich.LabelCaption : QStringLiteral("Codice fiscale"),
                        ConNome ? QStringLiteral("Cognome/Denominazione") : QStringLiteral("Denominazione")};
    if (ConNome)
        Colonne << QStringLiteral("Nome");
    cxTreeList1->setHeaderLabels(Colonne);

    auto* Stato = new QHBoxLayout;
    // By position: 0 shows the total, 1 the number selected, 2 the code being handled.
    for (QLabel*& p : Pannello) {
        p = new QLabel(this);
        Stato->addWidget(p);
    }
    cxProgressBar1 = new QProgressBar(this);
    cxProgressBar1->setRange(0, 100);
    Stato->addWidget(cxProgressBar1, 1);

    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelCaption);
    l->addLayout(Pulsanti);
    l->addWidget(cxTreeList1, 1);
    l->addLayout(Stato);
    AdattaFormAMainForm(this, true, true);

    // A single shot with no delay: each step returns to the event loop, where a click on the stop
    // button is handled, before Passo() arms the timer again.
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(0);
    connect(FTimer, &QTimer::timeout, this, &TDeleteDichForm::Passo);
    connect(ButtonSelTutti, &QPushButton::clicked, this, &TDeleteDichForm::ButtonSelTuttiClick);
    connect(ButtonDeselTutti, &QPushButton::clicked, this, &TDeleteDichForm::ButtonDeselTuttiClick);
    connect(ButtonElimina, &QPushButton::clicked, this, &TDeleteDichForm::ButtonEliminaClick);
    // Only ticks in the first column count, and none during a run, when the selection must not
    // change under Passo().
    connect(cxTreeList1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Item, int Colonna) {
        if (Colonna == 0 && !FCancellazione.Elenco.InEsecuzione()) {
            // The row's position is used as the index in Elenco, which holds as long as the rows
            // stay in the order MostraElenco() gives them; sorting the tree would break it.
            FCancellazione.Elenco.Seleziona(cxTreeList1->indexOfTopLevelItem(Item),
                                            Item->checkState(0) == Qt::Checked);
            Contatori();
        }
    });
    FCancellazione.Avanzamento = [this](const QString& Testo, int Percentuale) {
        Pannello[2]->setText(Testo);
        Pannello[2]->setVisible(!Testo.isEmpty());
        cxProgressBar1->setValue(Percentuale);
        // Lets the window repaint in the middle of a load or a step. User input is left waiting,
        // so no click can start another operation inside this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void TDeleteDichForm::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    if (!FCaricato) {
        FCaricato = true;
        // Put off to the event loop so that the window can appear before the load, which may be
        // long; FCaricato keeps a later show from loading again.
        QTimer::singleShot(0, this, &TDeleteDichForm::BuildForm);
    }
}

void TDeleteDichForm::BuildForm() {
    cxProgressBar1->setVisible(true);
    // The result is not needed: a failed load leaves the list empty, and it is shown that way.
    FCancellazione.BuildForm();
    MostraElenco();
    cxProgressBar1->setVisible(false);
}

void TDeleteDichForm::MostraElenco() {
    // Rebuilding the rows must not come back through itemChanged as if the user had ticked them.
    const QSignalBlocker Blocco(cxTreeList1);
    cxTreeList1->clear();
    QList<QTreeWidgetItem*> Righe;
    for (const TVoceElenco& v : FCancellazione.Elenco.Voci()) {
        auto* r = new QTreeWidgetItem({QString(), v.CodFisc, v.Cognome, v.Nome});
        r->setFlags(r->flags() | Qt::ItemIsUserCheckable);
        r->setCheckState(0, v.Selezionato ? Qt::Checked : Qt::Unchecked);
        Righe << r;
    }
    cxTreeList1->addTopLevelItems(Righe);
    // Each column as wide as its title and its texts: a tax code is read whole.
    for (int c = 0; c + 1 < cxTreeList1->columnCount(); ++c)
        cxTreeList1->resizeColumnToContents(c);
    Pannello[0]->setText(FCancellazione.Elenco.TestoTotale());
    Contatori();
}

void TDeleteDichForm::Contatori() {
    Pannello[1]->setText(FCancellazione.Elenco.TestoSelezionati());
    // During a run this button stops it and has to stay enabled, whatever the selection.
    if (!FCancellazione.Elenco.InEsecuzione())
        ButtonElimina->setEnabled(FCancellazione.Elenco.Selezionati() > 0);
}

void TDeleteDichForm::ButtonSelTuttiClick() {
    // The selection changes in Elenco first and the rows are then redrawn from it, so the two
    // cannot disagree.
    FCancellazione.Elenco.SelezionaTutti(true);
    MostraElenco();
}

void TDeleteDichForm::ButtonDeselTuttiClick() {
    FCancellazione.Elenco.SelezionaTutti(false);
    MostraElenco();
}

void TDeleteDichForm::Esecuzione(bool Attiva) {
    ButtonElimina->setText(Attiva ? QStringLiteral("Interrompi") : QStringLiteral("Elimina"));
    ButtonSelTutti->setEnabled(!Attiva);
    ButtonDeselTutti->setEnabled(!Attiva);
    cxProgressBar1->setVisible(Attiva);
    cxProgressBar1->setValue(0);
    // At the end of a run the button is left alone here; MostraElenco(), called next, sets it from
    // the new selection through Contatori().
    if (Attiva)
        ButtonElimina->setEnabled(true);
}

void TDeleteDichForm::ButtonEliminaClick() {
    if (FCancellazione.Elenco.InEsecuzione()) {
        // Only a request: the entry being deleted is finished, since Passo() works on whole
        // entries.
        FCancellazione.Elenco.ChiediInterruzione();
        return;
    }
    if (!FCancellazione.Avvia())
        return;
    Esecuzione(true);
    // Starts the first step; from then on Passo() restarts the timer itself.
    FTimer->start();
}

void TDeleteDichForm::Passo() {
    if (FCancellazione.Passo()) {
        FTimer->start();
        return;
    }
    // Termina() comes first because Contatori(), reached through MostraElenco(), enables the
    // button by the selection only once the run is closed.
    const bool Interrotta = FCancellazione.Termina();
    Esecuzione(false);
    MostraElenco();
    // A stopped run also closes the window, whether the request came from the button or from
    // closing it; this is the closing that reject() put off.
    if (Interrotta)
        QDialog::reject();
}

void TDeleteDichForm::reject() {
    // Closing the window while it deletes is a stop request, never an abandoned run.
    if (FCancellazione.Elenco.InEsecuzione()) {
        FCancellazione.Elenco.ChiediInterruzione();
        return;
    }
    QDialog::reject();
}

void CreateDeleteDichForm() {
    if (!AccessoAmministratore())
        return;
    // The window is a local object, so EseguiFinestra() has to return only after it has been
    // closed.
    TDeleteDichForm Form;
    Risponditore().EseguiFinestra(Form);
}

void CreateDeleteAnagUnicaForm() {
    if (!AccessoAmministratore())
        return;
    TDeleteAnagUnicaForm Form;
    Risponditore().EseguiFinestra(Form);
}
