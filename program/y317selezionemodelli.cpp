/*
 * Lets the user choose which models of the return to print, then runs the print. The window turns
 * its ticked boxes into a string of codes such as "FR#RB#", kept in a global that the print code
 * reads after it. Printing goes through the service table: a collection of PDFs is opened, the
 * telematic writer is created, GeneraStampaZOV2025 handles a return, the writer is freed and the
 * collection is closed. For a return the writer runs first, because the pages are filled from the
 * scratch files it leaves. The page table, not the order of the boxes, decides the order of the
 * pages.
 */
#include "program/y317selezionemodelli.h"

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "framework/LibUtils.h"
#include "framework/LibUtilsFile.h"
#include "platform/Ambiente.h"
#include "platform/Risponditore.h"
#include "program/Y317Servizi.h"
#include "program/y317sriepilogo.h"
#include "shell/LibStatoQuadri.h"
#include "taxpayers/LibBatchForm.h"
#include "taxpayers/LibUtilsAnagrafica.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Set only while ApriSelezioneModelli has its window running, and null otherwise.
// GeneraStampaZOV2025 tests it before opening the finished document, so a print started without
// the window opens none.
TFormSelezioneModelli* FormSelezioneModelli = nullptr;
// The chosen codes joined without a separator, each ending in '#'. Button3Click rebuilds it from
// nothing, and it keeps its value after the window closes.
QString ModelliSelezionati;

namespace {

// The summary has no row in Pagine: GeneraStampaZOV2025 tests this code by itself and prints the
// summary before the page loop.
const QString CodiceRiepilogo = QStringLiteral("**#");

// A row holds the code, the layout name, the base PDF name and whether the page is repeated for
// every module. Rows are printed in this order. SC# and SC2# share one base and differ only in the
// layout. Layout and base may differ in letter case, and both are handed on exactly as spelled
// here.
constexpr TPaginaModello Pagine[] = {
    {"FR#", "ZOV-2025-copertina", "ZOV-2025-copertina", false},
    {"SC#", "ZOV-2025-scelte", "ZOV-2025-scelte", false},
    {"SC2#", "ZOV-2025-scelte2", "ZOV-2025-scelte", false},
    {"RA#", "ZOV-2025-ra", "zov-2025-ra-fmc", true},
    {"RB#", "ZOV-2025-rb", "zov-2025-rb", true},
    {"RC#", "zov-2025-rc-cr", "zov-2025-rc-cr", true},
    {"RP#", "ZOV-2025-RP-LC", "ZOV-2025-rp-lc", true},
    {"RN#", "ZOV-2025-RN", "ZOV-2025-RN", false},
    {"RV#", "ZOV-2025-RV", "ZOV-2025-RV", false},
    {"RX#", "zov-2025-rx", "zov-2025-rx", false},
    {"RE#", "ZOV-2025-RE", "ZOV-2025-re", false},
    {"RH#", "ZOV-2025-RH", "ZOV-2025-RH", true},
    {"RL#", "ZOV-2025-RL", "ZOV-2025-rL", true},
    {"RM#", "ZOV-2025-RM", "ZOV-2025-rM", true},
    {"RT#", "ZOV-2025-RT", "ZOV-2025-rT", true},
    {"RR#", "ZOV-2025-RR", "ZOV-2025-rR", true},
    {"RF#", "ZOV-2025-RF", "ZOV-2025-rF", true},
    {"RG#", "ZOV-2025-RG", "ZOV-2025-rG", true},
    {"RD#", "ZOV-2025-RD", "ZOV-2025-rD", false},
    {"LM#", "ZOV-2025-LM", "ZOV-2025-LM", false},
    {"RS#", "ZOV-2025-RS", "ZOV-2025-rS", true},
    {"TR#", "ZOV-2025-TR", "ZOV-2025-tr", true},
    {"CE#", "ZOV-2025-CE", "ZOV-2025-CE", true},
    {"RQ#", "ZOV-2025-RQ", "ZOV-2025-rQ", false},
    {"RU#", "ZOV-2025-RU", "ZOV-2025-RU", true},
    {"FC#", "ZOV-2025-FC", "ZOV-2025-FC", true},
    {"AC#", "ZOV-2025-ac", "ZOV-2025-ac", true},
    {"RW#", "ZOV-2025-RW", "ZOV-2025-RW", true},
    {"DI#", "ZOV-2025-DI", "ZOV-2025-DI", true},
    {"NR#", "ZOV-2025-NR", "ZOV-2025-NR", true},
    {"CP#", "ZOV-2025-CP", "ZOV-2025-CP", true},
    {"IV#", "IVA-2025-U-vo", "IVA-2025-vo", false},
};

// The producer's line printed on every page; the VAT model follows a provision of its own.
QString Produttore(const QString& Codice) {
    const TPrgConfCopyright& c = PrgConf.Copyright;
    QStringList Parti{c.Azienda, c.Indirizzo, c.Citta};
    // In Qt an empty string equals a null one, so this drops both kinds and the join leaves no
    // double space: "A", "" and "C" give "A C".
    Parti.removeAll(QString());
    return Parti.join(u' ') +
           (Codice == QStringLiteral("IV#")
                ? QStringLiteral(" - Conforme al provvedimento del 15/01/2025")
                : QStringLiteral(" - Conforme al provvedimento del 17/03/2025 e successive modificazioni"));
}

// The sheets of a page: its own layout and base, then "-2", "-3" ... while the model holds them (a
// page whose fields do not fit one sheet goes on in further ones, each filled and dropped on its
// own).
QString NomeFoglio(const char* Nome, int Foglio) {
    // Sheet 1 keeps the bare name; sheet 2 of "ZOV-2025-RN" becomes "ZOV-2025-RN-2". The same rule
    // serves layouts and bases, so the two stay paired sheet by sheet.
    const QString n = QLatin1String(Nome);
    return Foglio == 1 ? n : n + u'-' + QString::number(Foglio);
}
// The model stored in the file tables says which sheets a page has: a sheet left in the work folder
// by an earlier model is not one of them. Without a stored layout the work folder's files count.
bool EsisteFoglio(const TPaginaModello& p, int Foglio) {
    const QString Layout = NomeFoglio(p.Layout, Foglio) + QStringLiteral(".DPD");
    // The first sheet's layout decides which source counts. Once it is in the file tables, a
    // missing further sheet means the page ends there, and the work folder is not consulted.
    if (EsisteFileTabella(QLatin1String(p.Layout) + QStringLiteral(".DPD")))
        return EsisteFileTabella(Layout);
    return QFileInfo::exists(QDir(PrgConf.Dirs.Temp).filePath(Layout));
}

// One print run: the writer exists only around Corpo; false without it.
bool ConScrittore(const std::function<bool()>& Corpo) {
    // When creation fails the body is not run and nothing is freed, since the guard below does not
    // exist yet.
    if (!EseguiServizio(&TServiziProgramma::CreaTelematicoStampa, ModelliSelezionati))
        return false;
    // A guard object, so that the writer is freed after Corpo has given its result and also when
    // Corpo leaves by an exception.
    struct TLibera {
        ~TLibera() { EseguiServizio(&TServiziProgramma::DeallocaTelematicoStampa); }
    } Libera;
    return Corpo();
}

// Adds a box at the next free cell, four to a row, so the order of the calls is the order on
// screen. The box is made without a parent; adding it to the grid gives it to the group box that
// owns the grid, which deletes it.
QCheckBox* Casella(QGridLayout* Griglia, const QString& Testo, const QString& Nome, bool Spuntata = true) {
    auto* c = new QCheckBox(Testo);
    c->setObjectName(Nome);
    c->setChecked(Spuntata);
    // The count must be taken before the box is added. With 5 boxes already there, n is 5 and the
    // new one goes to row 1, column 1, both counted from 0.
    const int n = Griglia->count();
    Griglia->addWidget(c, n / 4, n % 4);
    return c;
}

} // namespace

// A view of the constant table, valid for the whole run; the caller owns nothing.
std::span<const TPaginaModello> PagineModello() {
    return Pagine;
}

// Builds the window in code. Boxes start ticked except the X option and FC. The object names match
// the member names, so a box can be found by name.
TFormSelezioneModelli::TFormSelezioneModelli(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormSelezioneModelli"));
    setWindowTitle(QStringLiteral("Selezione modelli"));
    auto* Redditi = new QGroupBox(QStringLiteral("Redditi"));
    auto* g = new QGridLayout(Redditi);
    CheckBoxFrd = Casella(g, QStringLiteral("Frontespizio"), QStringLiteral("CheckBoxFrd"));
    CheckBoxRB = Casella(g, QStringLiteral("RB"), QStringLiteral("CheckBoxRB"));
    CheckBoxRP = Casella(g, QStringLiteral("RP/LC"), QStringLiteral("CheckBoxRP"));
    CheckBoxRN = Casella(g, QStringLiteral("RN"), QStringLiteral("CheckBoxRN"));
    CheckBoxRCCR = Casella(g, QStringLiteral("RC/CR"), QStringLiteral("CheckBoxRCCR"));
    CheckBoxRX = Casella(g, QStringLiteral("RX"), QStringLiteral("CheckBoxRX"));
    CheckBoxRE = Casella(g, QStringLiteral("RE"), QStringLiteral("CheckBoxRE"));
    CheckBoxRH = Casella(g, QStringLiteral("RH"), QStringLiteral("CheckBoxRH"));
    CheckBoxRL = Casella(g, QStringLiteral("RL"), QStringLiteral("CheckBoxRL"));
    CheckBoxRM = Casella(g, QStringLiteral("RM"), QStringLiteral("CheckBoxRM"));
    CheckBoxRT = Casella(g, QStringLiteral("RT"), QStringLiteral("CheckBoxRT"));
    CheckBoxRR = Casella(g, QStringLiteral("RR"), QStringLiteral("CheckBoxRR"));
    CheckBoxRF = Casella(g, QStringLiteral("RF"), QStringLiteral("CheckBoxRF"));
    CheckBoxRG = Casella(g, QStringLiteral("RG"), QStringLiteral("CheckBoxRG"));
    CheckBoxRD = Casella(g, QStringLiteral("RD"), QStringLiteral("CheckBoxRD"));
    CheckBoxRS = Casella(g, QStringLiteral("RS"), QStringLiteral("CheckBoxRS"));
    CheckBoxRQ = Casella(g, QStringLiteral("RQ"), QStringLiteral("CheckBoxRQ"));
    CheckBoxRU = Casella(g, QStringLiteral("RU"), QStringLiteral("CheckBoxRU"));
    CheckBoxLM = Casella(g, QStringLiteral("LM"), QStringLiteral("CheckBoxLM"));
    CheckBoxTR = Casella(g, QStringLiteral("TR"), QStringLiteral("CheckBoxTR"));
    CheckBoxCE = Casella(g, QStringLiteral("CE"), QStringLiteral("CheckBoxCE"));
    cxCheckBoxRiepilogo = Casella(g, QStringLiteral("Riepilogo"), QStringLiteral("cxCheckBoxRiepilogo"));
    CheckBoxFamiliari = Casella(g, QStringLiteral("Familiari/RA"), QStringLiteral("CheckBoxFamiliari"));
    CheckBoxScelte = Casella(g, QStringLiteral("Scelte"), QStringLiteral("CheckBoxScelte"));
    // Starts unticked, so a print with the initial choices uses the SC2# layout for the Scelte
    // page.
    CheckBoxXSuScelte = Casella(g, QStringLiteral("Stampa X su Scelte"), QStringLiteral("CheckBoxXSuScelte"), false);
    CheckBoxDI = Casella(g, QStringLiteral("DI"), QStringLiteral("CheckBoxDI"));
    CheckBoxNR = Casella(g, QStringLiteral("NR"), QStringLiteral("CheckBoxNR"));
    CheckBoxRV = Casella(g, QStringLiteral("RV"), QStringLiteral("CheckBoxRV"));
    CheckBoxCP = Casella(g, QStringLiteral("CP"), QStringLiteral("CheckBoxCP"));
    auto* Altri = new QGroupBox(QStringLiteral("Altri"));
    auto* a = new QGridLayout(Altri);
    CheckBoxFC = Casella(a, QStringLiteral("FC"), QStringLiteral("CheckBoxFC"), false);
    CheckBoxAC = Casella(a, QStringLiteral("AC"), QStringLiteral("CheckBoxAC"));
    CheckBoxRW = Casella(a, QStringLiteral("RW"), QStringLiteral("CheckBoxRW"));
    auto* Iva = new QGroupBox(QStringLiteral("IVA VO"));
    auto* i = new QGridLayout(Iva);
    CheckBoxIVA_VO = Casella(i, QStringLiteral("IVA VO"), QStringLiteral("CheckBoxIVA_VO"));

    Button1 = new QPushButton(QStringLiteral("&Seleziona Tutti"));
    Button2 = new QPushButton(QStringLiteral("&Deseleziona Tutti"));
    Button3 = new QPushButton(QStringLiteral("S&tampa"));
    Button4 = new QPushButton(QStringLiteral("&Esci"));
    Label1 = new QLabel(QStringLiteral("Ver. 17.3.27"));
    auto* Pulsanti = new QHBoxLayout;
    Pulsanti->addWidget(Button1);
    Pulsanti->addWidget(Button2);
    Pulsanti->addStretch();
    Pulsanti->addWidget(Label1);
    Pulsanti->addWidget(Button3);
    Pulsanti->addWidget(Button4);
    auto* Sotto = new QHBoxLayout;
    Sotto->addWidget(Altri);
    Sotto->addWidget(Iva);
    // Installing this layout on the window makes the window the parent of the groups and buttons
    // placed in it, so Qt deletes them with it.
    auto* l = new QVBoxLayout(this);
    l->addWidget(Redditi);
    l->addLayout(Sotto);
    l->addLayout(Pulsanti);

    connect(Button1, &QPushButton::clicked, this, &TFormSelezioneModelli::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormSelezioneModelli::Button2Click);
    // The print runs before accept(), while the window is still open and FormSelezioneModelli
    // still points to it. The window closes afterwards even when nothing was ticked and
    // Button3Click returned early.
    connect(Button3, &QPushButton::clicked, this, [this] {
        Button3Click();
        accept();
    });
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBoxScelte, &QCheckBox::toggled, this, &TFormSelezioneModelli::CheckBoxSceltePropertiesChange);
    // The boxes got their first state before the signal was connected, so the rule between the two
    // Scelte boxes is applied once by hand.
    CheckBoxSceltePropertiesChange();
}

// The boxes that the select and deselect buttons act on. CheckBoxXSuScelte is left out because it
// is an option of Scelte, not a section. A new section box must be added here as well as to the
// codes in Button3Click.
QList<QCheckBox*> TFormSelezioneModelli::Sezioni() const {
    return {CheckBoxFrd, CheckBoxRB, CheckBoxRP, CheckBoxRN, CheckBoxRCCR, CheckBoxRX, CheckBoxRE, CheckBoxRH,
            CheckBoxRL, CheckBoxRM, CheckBoxRT, CheckBoxRR, CheckBoxRF, CheckBoxRG, CheckBoxRD, CheckBoxRS,
            CheckBoxRQ, CheckBoxRU, CheckBoxLM, CheckBoxTR, CheckBoxCE, cxCheckBoxRiepilogo, CheckBoxFamiliari,
            CheckBoxScelte, CheckBoxDI, CheckBoxNR, CheckBoxRV, CheckBoxCP, CheckBoxFC, CheckBoxAC, CheckBoxRW,
            CheckBoxIVA_VO};
}

// Ticks FC too, which starts unticked. The X option keeps its state, but ticking Scelte enables it
// through the toggled signal.
void TFormSelezioneModelli::Button1Click() {
    for (QCheckBox* c : Sezioni())
        c->setChecked(true);
}

void TFormSelezioneModelli::Button2Click() {
    for (QCheckBox* c : Sezioni())
        c->setChecked(false);
    // Sezioni() does not include this box, so it is cleared by name.
    CheckBoxXSuScelte->setChecked(false);
}

// Keeps the X option tied to Scelte: without Scelte it is both unticked and disabled, so no stale
// tick comes back when Scelte is ticked again.
void TFormSelezioneModelli::CheckBoxSceltePropertiesChange() {
    if (!CheckBoxScelte->isChecked())
        CheckBoxXSuScelte->setChecked(false);
    CheckBoxXSuScelte->setEnabled(CheckBoxScelte->isChecked());
}

void TFormSelezioneModelli::Label1Click() {}

// Turns the ticks into ModelliSelezionati and runs the print inside one PDF collection.
void TFormSelezioneModelli::Button3Click() {
    const bool Scelte = CheckBoxScelte->isChecked();
    // Scelte yields one code at most: "SC#" with the X option, "SC2#" without it. The row that
    // does not apply gets a null box, which the loop below skips. The order here only shapes the
    // string, not the printed sequence.
    const std::pair<QCheckBox*, const char*> Codici[] = {
        {CheckBoxFrd, "FR#"}, {Scelte && CheckBoxXSuScelte->isChecked() ? CheckBoxScelte : nullptr, "SC#"},
        {Scelte && !CheckBoxXSuScelte->isChecked() ? CheckBoxScelte : nullptr, "SC2#"},
        {CheckBoxFamiliari, "RA#"}, {CheckBoxRB, "RB#"}, {CheckBoxRP, "RP#"}, {CheckBoxRN, "RN#"},
        {CheckBoxRV, "RV#"}, {CheckBoxRCCR, "RC#"}, {CheckBoxRX, "RX#"}, {CheckBoxRL, "RL#"}, {CheckBoxCE, "CE#"},
        {CheckBoxRE, "RE#"}, {CheckBoxRH, "RH#"}, {CheckBoxRS, "RS#"}, {CheckBoxTR, "TR#"}, {CheckBoxRU, "RU#"},
        {CheckBoxRM, "RM#"}, {CheckBoxRT, "RT#"}, {CheckBoxRR, "RR#"}, {CheckBoxRQ, "RQ#"}, {CheckBoxRF, "RF#"},
        {CheckBoxRG, "RG#"}, {CheckBoxRD, "RD#"}, {CheckBoxLM, "LM#"}, {CheckBoxFC, "FC#"}, {CheckBoxRW, "RW#"},
        {CheckBoxDI, "DI#"}, {CheckBoxNR, "NR#"}, {CheckBoxAC, "AC#"}, {CheckBoxCP, "CP#"}, {CheckBoxIVA_VO, "IV#"},
        {cxCheckBoxRiepilogo, "**#"}};
    ModelliSelezionati.clear();
    for (const auto& [Casella, Codice] : Codici)
        if (Casella && Casella->isChecked())
            ModelliSelezionati += QLatin1String(Codice);
    // Leaves before the collection is opened, so there is nothing to close.
    if (ModelliSelezionati.isEmpty())
        return;
    EseguiServizio(&TServiziProgramma::InitPdfTotale);
    // From the menu the user picks returns from the frontispiece table; otherwise only the current
    // return is printed. The answer tells DonePdfTotale whether to show the collection.
    const bool Mostra = E_stata_richiamata_da_menu ? StampaModelliElenco(GetNomeTabellaDaIdRes(IdResFrontespizio))
                                                   : StampaModelliCorrente();
    EseguiServizio(&TServiziProgramma::DonePdfTotale, Mostra);
}

// Runs the selection window and answers true however it was closed, so the result does not tell
// whether anything was printed. The menu flag is set before the window runs because Button3Click
// reads it.
bool ApriSelezioneModelli(bool DaMenu) {
    TFormSelezioneModelli Form;
    FormSelezioneModelli = &Form;
    Form.E_stata_richiamata_da_menu = DaMenu;
    Risponditore().EseguiFinestra(Form);
    // Form is a local object that dies on return, so the global pointer must not outlive it.
    FormSelezioneModelli = nullptr;
    return true;
}

// A plain substring search, which works because the codes end in '#': "SC#" is not found in
// "SC2#", while a bare "SC" would match both.
bool ContieneModello(const QString& Codice) {
    return ModelliSelezionati.contains(Codice);
}

// One writer serves the whole batch: it is created before the list window and freed after it, and
// GeneraStampaZOV2025 is handed over as the routine to run on a return. Without a writer the list
// does not open.
bool StampaModelliElenco(const QString& NomeTabella) {
    return ConScrittore([&] {
        return ViewBatchForm(GeneraStampaZOV2025, true, {}, NomeTabella, QStringLiteral("key1"), false,
                             QStringLiteral("Selezione"), QStringLiteral("&Archivia"),
                             PrgConf.AppInfo.ResRicevute > 0, true, true);
    });
}

bool StampaModelliCorrente() {
    // The return's own key: a further return "…_2" prints its own records and stamps its own row.
    // The document is kept in the documents folder, as the batch keeps it, not in the work folder
    // that the next print clears.
    ConScrittore([] { return GeneraStampaZOV2025(PrgConf.CurrDich.CodFiscEsteso, true, true) == 0; });
    // The outcome of the run is not passed on. False keeps DonePdfTotale from showing the
    // collection, as GeneraStampaZOV2025 opens the single document itself.
    return false;
}

// Prints one return into one PDF. Key goes to the writer and to the stamp, while file names and
// pages use the current return in PrgConf, so both must mean the same return. It answers 0 on
// every path, failures included, so a caller cannot read success from it.
qint32 GeneraStampaZOV2025(const QString& Key, bool Checked, bool DocuWare) {
    // Scratch files, pages and the PDF's name all go by the return's key, so that a person's
    // further return neither reads nor replaces the first one's.
    const QString CodFisc = PrgConf.CurrDich.CodFiscEsteso;
    // Declared outside the try because the handler needs it: it is empty until FastInizializzaPdf
    // fills it, and so tells whether a document was started.
    QString NomeFile;
    try {
        const auto& Scrittore = ServiziProgramma().GeneraTelematicoupf;
        if (!Scrittore)
            throw Exception(QStringLiteral("Generazione dei record della dichiarazione non riuscita"));
        // A return the writer cannot print has been named with its cause: no document for it.
        if (!Scrittore(Key, false, false))
            return 0;
        if (!EseguiServizio(&TServiziProgramma::FastInizializzaPdf, PrgConf.AppInfo.Sigla, CodFisc,
                            QStringLiteral("2025"), Checked, quint8(DocuWare ? 1 : 0), NomeFile))
            return 0;
        // Page numbering restarts for this document; the value set is the number of the last page
        // already used.
        EseguiServizio(&TServiziProgramma::ImpostaContatorePagine, 0);
        if (ContieneModello(CodiceRiepilogo)) {
            // The summary takes page 1, so the counter is moved on and the model pages are
            // numbered after it.
            EseguiServizio(&TServiziProgramma::ImpostaContatorePagine, 1);
            StampaRiepilogo(CodFisc, 1);
        }
        // If the count cannot be obtained and this stays 0, pages repeated for every module print
        // nothing, while those printed once still appear.
        int Moduli = 0;
        EseguiServizio(&TServiziProgramma::MaxModello, CodFisc, QStringLiteral("C"), Moduli);
        for (const TPaginaModello& p : Pagine) {
            const QString Codice = QLatin1String(p.Codice);
            if (!ContieneModello(Codice))
                continue;
            // Sheet 1 is taken for granted and the count stops at the first gap: with "-2" and
            // "-4" present but no "-3", Fogli is 2.
            int Fogli = 1;
            while (EsisteFoglio(p, Fogli + 1))
                ++Fogli;
            // Pages not repeated by module are filled for module 1 only.
            const int Ultimo = p.TuttiIModuli ? Moduli : 1;
            // Modules are the outer loop, so the sheets of one module stay together: 3 modules of
            // 2 sheets give 1/1, 1/2, 2/1, 2/2, 3/1, 3/2. A sheet that answers false does not stop
            // the next.
            for (int m = 1; m <= Ultimo; ++m)
                for (int f = 1; f <= Fogli; ++f)
                    EseguiServizio(&TServiziProgramma::GeneraPdfDaTelematico, CodFisc, NomeFoglio(p.Layout, f),
                                   NomeFoglio(p.Base, f), NomeFile, Produttore(Codice), m);
        }
        // Reached only after the writer and the start of the document have succeeded, so a return
        // given up earlier does not get today's date.
        MemorizzaTarga(Key, false, FormatoData(Oggi()));
        QString Dati;
        GetDatiAnagraficiPdf(PrgConf.CurrDich.CodFiscEsteso, Dati);
        // Merges the filled pages into the final document, so it has to come before the check that
        // the file exists and its opening.
        EseguiServizio(&TServiziProgramma::FastGeneraMostraPdf, NomeFile, Dati);
        // Without a viewer the message says where the document is.
        if (FormSelezioneModelli && !FormSelezioneModelli->E_stata_richiamata_da_menu && QFileInfo::exists(NomeFile))
            ApriDocumentoSalvato(NomeFile);
    } catch (...) {
        // The key is passed along so the report says which return failed.
        SegnalaEccezione(QStringLiteral("GeneraStampaZOV2025"), Key);
        // The document is given up: no file, no line in the collection.
        if (!NomeFile.isEmpty())
            EseguiServizio(&TServiziProgramma::FastGeneraMostraPdf, QString(), QString());
    }
    return 0;
}
