/*
 * Builds the ribbon tabs for prints, telematic files and archives, and runs the commands behind
 * such buttons. A builder stores its new tab in TabMenuComune and then adds groups to it; a button
 * carries just a command number. EseguiComandoMenuComune resolves a number in three steps: the
 * handlers registered in ServiziEsterni, then the table of ComandiPropri, then the list of
 * commands that merely report they are not available. CreaMenuSendora adds to whatever tab is
 * current, so a builder that sets the tab has to run before it.
 */
#include "shell/LibMenuComune.h"

#include "database/amministrazione/LibEditDbGridForm.h"
#include "database/definizioni/LibResUtils.h"
#include "database/sessione/LibDB.h"
#include "database/sessione/LibDBNomiCampi.h"
#include "database/sessione/LibDBValori.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"
#include "framework/LibVer.h"
#include "platform/Risponditore.h"
#include "shell/LibComandi.h"
#include "shell/LibMainForm.h"
#include "shell/LibServiziEsterni.h"

#include <QDialog>
#include <QHash>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TRibbonTab* TabMenuComune = nullptr;
TRibbonToolbar* BarMenuComune = nullptr;

namespace {

// The answer is null as long as MainForm is, and the tab builders hand it on to AddRibbonTab as it
// is.
TBarManager* Manager() {
    return MainForm ? MainForm->BarManager() : nullptr;
}

// Caption and Hint are read as UTF-8, which the accented captions need: "Dati Società" would come
// out garbled through a Latin-1 conversion.
TBarItem* Grande(QObject* Parent, const char* Caption, qint32 Comando, int Immagine, const char* Hint = "") {
    return AddBarButton(Parent, QString::fromUtf8(Caption), Comando, Immagine, true, false, true, 2,
                        QString::fromUtf8(Hint));
}

// Differs from Grande in the sixth argument of AddBarButton, true here, and in the hint, which
// stays empty.
TBarItem* Piccolo(QObject* Parent, const char* Caption, qint32 Comando, int Immagine) {
    return AddBarButton(Parent, QString::fromUtf8(Caption), Comando, Immagine, true, true, true, 2, {});
}

// Adds to the tab in TabMenuComune, so that must be set first, and leaves the new group in
// BarMenuComune for code that goes on from there.
TRibbonToolbar* Gruppo(const QString& Caption) {
    BarMenuComune = AddRibbonGroup(TabMenuComune, Caption, true);
    return BarMenuComune;
}

void ApriCartella(const QString& Cartella) {
    RunShellExecute(Cartella, true, QStringLiteral("open"), {}, {}, 1);
}

// Commands whose windows belong to parts of the program not present in this build.
const struct {
    // Looked up last by EseguiComandoMenuComune: an entry takes effect only while neither
    // ServiziEsterni nor ComandiPropri serves the same number, so registering a handler is enough
    // to replace it.
    qint32 Comando;
    const char* Nome;
} ComandiNonDisponibili[] = {{9204, "Controllo elementi"},
                             {9205, "Rinomina dichiarante"},
                             {9206, "Selezione database"},
                             {9302, "Dati Società"},
                             {9303, "Elimina dichiarante"},
                             {9304, "Elimina anagrafica centrale"},
                             {9406, "Esportazione"},
                             {9407, "Importazione"},
                             {9600, "Importazione da file esterno"},
                             {9700, "Dati intermediario"},
                             {9701, "Attiva intermediario"},
                             {9702, "Registro telematico"},
                             {9703, "Visualizzatore telematico"},
                             {9709, "Firma dichiarazione"},
                             {9710, "Lettera impegno"},
                             {9711, "Stampa file telematico"},
                             {9712, "Invii"},
                             {9715, "Acquisisci ricevute"},
                             {9728, "Preleva ricevute Sendora"},
                             {9729, "Login Sendora"},
                             {9730, "Avvia Sendora"},
                             {9740, "Aggiorna controlli"},
                             {9878, "Unione files telematici"},
                             {19906, "Stampe personalizzate"}};

} // namespace

// The button's number 19907 is mapped by ComandiPropri to the folder PrgConf.Dirs.Documenti.
void CreaMenuStampe() {
    TabMenuComune = AddRibbonTab(QStringLiteral("Stampe"), true, Manager());
    TRibbonToolbar* g = AddRibbonGroup(TabMenuComune, QStringLiteral("Documenti"), true);
    Grande(g, "Apri cartella", 19907, 4);
}

// Of the numbers used here, ComandiPropri serves 9706, 9707 and 9745; the others end in
// FunzioneNonDisponibile until a subsystem registers a handler for them.
void CreaMenuTelematico() {
    const TPrgConf& p = PrgConf;
    TabMenuComune = AddRibbonTab(QStringLiteral("Telematico"), true, Manager());
    TRibbonToolbar* g = Gruppo(QStringLiteral("File telematici"));
    Piccolo(g, "FILE controllati", 9706, 4);
    Piccolo(g, "file NON controllati", 9707, 4);
    g = Gruppo(QStringLiteral("Intermediario"));
    Grande(g, "Attiva", 9701, 160, "Attiva l'intermediario");
    Grande(g, "Informazioni", 9700, 9, "Inserire i dati dell'intermediario");
    Grande(g, "Registro", 9702, 6);
    g = Gruppo(QStringLiteral("Altre funzionalità"));
    Grande(g, "Lettera Impegno", 9710, 106);
    Grande(g, "Firma dichiarazione", 9709, 85);
    const QString societa = p.Copyright.CompanyName;
    // startsWith respects case, so a company name in lower-case "v" or "o" leaves the whole group
    // out, as does an empty SiglaTel.
    if (!societa.isEmpty() &&
        (societa.startsWith(QLatin1Char('V')) || societa.startsWith(QLatin1Char('O'))) &&
        !p.AppInfo.SiglaTel.isEmpty()) {
        g = Gruppo(QStringLiteral("Ricevute e file telematici"));
        // A ResRicevute of 0 drops just this button; the submenu below is added all the same.
        if (p.AppInfo.ResRicevute != 0)
            Grande(g, "Acquisisci ricevute", 9715, 24);
        // Carries command 0, which no table in this unit lists: the item serves as parent of the
        // three entries below.
        TBarItem* file = AddBarSubItem(g, QStringLiteral("File telematici"), 0, 94, true, true, {});
        Piccolo(file, "Visualizzatore", 9703, -1);
        Piccolo(file, "Stampa file", 9711, 27);
        Piccolo(file, "Unione files telematici", 9878, 111);
    }
    // Relies on TabMenuComune set above, and its place here puts its group between the
    // neighbouring ones. The Gruppo call that follows moves BarMenuComune on to the last group.
    CreaMenuSendora();
    g = Gruppo(QStringLiteral("Telematici"));
    Piccolo(g, "Aggiorna Controlli", 9740, -1);
    Piccolo(g, "Desktop telematico", 9745, -1);
}

void CreaMenuSendora() {
    // The sending product's group shows for the editions that have it, once it is installed.
    bool visibile = false;
    // The version is asked only when there is a path, and it is compared whole and with case: "WJ"
    // shows the group, "wj" leaves it hidden.
    if (!ServiziEsterni().PathSendora().isEmpty()) {
        const QString versione = ServiziEsterni().VersioneSendora();
        visibile = versione == QLatin1String("SD23") || versione == QLatin1String("WJ");
    }
    // The group is created even when it is not to be seen, so the two buttons have a parent in
    // both cases.
    BarMenuComune = AddRibbonGroup(TabMenuComune, QStringLiteral("Sendora"), visibile);
    Piccolo(BarMenuComune, "Avvia Sendora", 9730, 258);
    Piccolo(BarMenuComune, "Preleva Ricevute", 9728, 258);
}

// Only 9300 among these numbers is served by ComandiPropri; the rest are in ComandiNonDisponibili
// and wait for a registered handler.
void CreaMenuArchivi() {
    const TPrgConf& p = PrgConf;
    TabMenuComune = AddRibbonTab(QStringLiteral("Archivi"), true, Manager());
    TRibbonToolbar* g = Gruppo(QStringLiteral("Anagrafica centrale"));
    Grande(g, "Inserimento Modifica", 9300, 28);
    Grande(g, "Elimina", 9304, 80);
    // The title comes from the configuration, so the group is headed by the product's own word for
    // its taxpayers.
    g = Gruppo(p.SelDich.LabelCaption);
    Grande(g, "Rinomina", 9205, 39);
    Grande(g, "Elimina ", 9303, 80);
    g = Gruppo(QStringLiteral("Operazioni su archivi"));
    Piccolo(g, "Esportazione ", 9406, 48);
    Piccolo(g, "Importazione ", 9407, 49);
    // Codes starting with a capital "G" do not get this button; an empty Azienda does. The direct
    // call is needed because the sixth and seventh arguments are both false, a pair neither helper
    // passes.
    if (!p.Copyright.Azienda.startsWith(QLatin1Char('G')))
        AddBarButton(g, QStringLiteral("Importazione da file esterno "), 9600, 79, true, false, false, 2, {});
    g = Gruppo(QStringLiteral("Manutenzione"));
    TBarItem* archivi = AddBarSubItem(g, QStringLiteral("Archivi"), 0, 125, true, true, {});
    Piccolo(archivi, "Controllo elementi", 9204, 52);
    // The other databases of the office and the companies' data have no other way in.
    Piccolo(archivi, "Selezione database", 9206, 125);
    g = Gruppo(QStringLiteral("Società"));
    Grande(g, "Dati Società", 9302, 9);
    g = Gruppo(QStringLiteral("Stampe personalizzate"));
    Grande(g, "Generazione", 19906, 114);
}

// The given-name column is selected only when CurrDich defines one. ElencoAnagraficheInserite
// reads just the key and the surname from the result.
QString SQLAnagraficheInserite(qint32 Ordine) {
    const TPrgConfCurrDich& c = PrgConf.CurrDich;
    QStringList campi{CampoKey1, c.NomeCampoCognome};
    if (!c.NomeCampoNome.isEmpty())
        campi << c.NomeCampoNome;
    QString sql = SQLSelect(campi) + SQLFrom(GetNomeTabellaDaIdRes(PrgConf.SelDich.IdRes));
    // The blank before "order by" keeps the clause apart from the table name. Ordine 2, for
    // example, matches neither case and leaves the text without a sort.
    if (Ordine == 1)
        sql += QStringLiteral(" order by ") + c.NomeCampoCognome + QStringLiteral(" ASC ");
    else if (Ordine == 3)
        sql += QStringLiteral(" order by ") + CampoKey1 + QStringLiteral(" ASC ");
    return sql;
}

// Opens no window when the query fails or has no rows, and gives no message in either case.
void ElencoAnagraficheInserite(qint32 Ordine) {
    const TQueryAperta q(EseguiQuery(SQLAnagraficheInserite(Ordine)));
    if (!q || q->IsEmpty())
        return;
    // A view only: the choice is not used.
    QDialog finestra(MainForm);
    finestra.setWindowTitle(QStringLiteral("Anagrafiche inserite"));
    // The row count is fixed here from RecordCount, before the loop: setItem shows nothing on a
    // row beyond it. The dialog, on the stack, owns the grid and the layout and deletes them on
    // return.
    auto* griglia = new QTableWidget(q->RecordCount(), 2, &finestra);
    griglia->setHorizontalHeaderLabels(
        {QStringLiteral("Cod.Fiscale"), QStringLiteral("Cognome/Denominazione")});
    griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griglia->horizontalHeader()->setStretchLastSection(true);
    int riga = 0;
    // The record cursor and riga advance together, so record n lands on grid row n, counted from
    // 0.
    for (q->First(); !q->Eof(); q->Next(), ++riga) {
        griglia->setItem(riga, 0, new QTableWidgetItem(GetValoreCampo(q, CampoKey1, {}).toString()));
        griglia->setItem(
            riga, 1,
            new QTableWidgetItem(GetValoreCampo(q, PrgConf.CurrDich.NomeCampoCognome, {}).toString()));
    }
    auto* l = new QVBoxLayout(&finestra);
    l->addWidget(griglia);
    finestra.resize(600, 400);
    Risponditore().EseguiFinestra(finestra);
}

namespace {

// The commands the common menu serves itself.
const QHash<qint32, std::function<void()>>& ComandiPropri() {
    static const QHash<qint32, std::function<void()>> Comandi = [] {
        // Keeps which field to open, not its text: cartella(&TPrgConfDirs::Telematici) looks up
        // PrgConf.Dirs.Telematici at each run.
        const auto cartella = [](QString TPrgConfDirs::*Cartella) {
            return [Cartella] { ApriCartella(PrgConf.Dirs.*Cartella); };
        };
        // Holds a bare pointer, which is valid because the names passed are string literals. The
        // name is appended directly, so Dirs.Help has to end with a separator.
        const auto guida = [](const char* Nome) {
            return [Nome] { ApriFile(PrgConf.Dirs.Help + QString::fromUtf8(Nome)); };
        };
        return QHash<qint32, std::function<void()>>{
            {9009, [] { ViewEditDBGridForm(QStringLiteral("tbgen_2014_addizionali2013"), {QStringLiteral("Codice")}); }},
            {9350, [] { ViewEditDBGridForm(QStringLiteral("tbgen_2014_addizionali2014"), {QStringLiteral("Codice")}); }},
            {9100, [] { ElencoAnagraficheInserite(1); }},
            {9102, [] { ElencoAnagraficheInserite(3); }},
            {9503, guida("Note sul funzionamento in rete.pdf")},
            {9504, guida("Supporto Clienti.pdf")},
            {9505, guida("Note sul Sistema Operativo.pdf")},
            {9706, cartella(&TPrgConfDirs::Telematici)},
            {9707, cartella(&TPrgConfDirs::TelematiciTemp)},
            {9745, AvviaDesktopTelematico},
            {9300, [] { ServiziEsterni().ApriMaskAnagraficaUnica(); }},
            {9301, [] { ServiziEsterni().ApriMaskAnagraficaAltro500(); }},
            {9307, [] { ServiziEsterni().RicostuisciStatusCompleto(); }},
            {19907, cartella(&TPrgConfDirs::Documenti)},
        };
    }();
    return Comandi;
}

} // namespace

void EseguiComandoMenuComune(qint32 Comando) {
    // value() gives an empty function for an unknown number, which tests false and falls through
    // to the next step. Because this lookup comes first, a handler registered for 9300 would
    // replace the menu's own.
    if (const auto Servito = ServiziEsterni().ComandiMenuComune.value(Comando)) {
        Servito();
        return;
    }
    if (const auto Proprio = ComandiPropri().value(Comando)) {
        Proprio();
        return;
    }
    for (const auto& c : ComandiNonDisponibili)
        if (c.Comando == Comando) {
            FunzioneNonDisponibile(QString::fromUtf8(c.Nome));
            return;
        }
}

// A number in both tables, say 9300, appears twice after the concatenation. The sort must come
// first, since std::unique drops only adjacent equals. Numbers that are just in
// ComandiNonDisponibili do not appear.
QList<qint32> ComandiMenuComuneServiti() {
    QList<qint32> c = ComandiPropri().keys() + ServiziEsterni().ComandiMenuComune.keys();
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
    return c;
}
