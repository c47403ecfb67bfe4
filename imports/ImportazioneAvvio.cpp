#include "imports/ImportazioneAvvio.h"

#include "framework/LibProgressForm.h"
#include "shell/LibMainForm.h"

#include <QFileInfo>

namespace {

const QString TestoAttesa = QStringLiteral("...Ripresa da Contabilità in corso...");

} // namespace

TAvanzamentoAvvio::TAvanzamentoAvvio(qsizetype Totale) : FTotale(Totale) {
    // The main window's close must reach the program while the import runs: this window keeps
    // the main window from its commands by disabling it, never by a modality that would refuse
    // its close too.
    FMainFormAbilitata = MainForm && MainForm->isEnabled();
    if (FMainFormAbilitata)
        MainForm->setEnabled(false);
    FForm = CreateProgressForm(TestoAttesa, true, Qt::NonModal);
}

TAvanzamentoAvvio::~TAvanzamentoAvvio() {
    FreeProgressForm(FForm);
    if (FMainFormAbilitata && MainForm)
        MainForm->setEnabled(true);
}

void TAvanzamentoAvvio::File(qsizetype Indice, const QString& NomeFile) {
    SetProgressFormTitolo(FForm, QStringLiteral("File ") + QString::number(Indice + 1) +
                                     QStringLiteral(" di ") + QString::number(FTotale) +
                                     QStringLiteral(": ") + QFileInfo(NomeFile).fileName());
    Fase({});
}

void TAvanzamentoAvvio::Fase(const QString& Testo) {
    FFase = Testo;
    SetProgressFormDescr(FForm, FFase, 0);
}

void TAvanzamentoAvvio::Percentuale(int Valore) {
    SetProgressFormDescr(FForm, FFase, Valore);
}

bool TAvanzamentoAvvio::Interrotta() {
    const bool Fine = ProgressFormInterrotta(FForm);
    return Fine || ChiusuraAllAvvio();
}

bool ChiusuraAllAvvio() {
    return MainForm && MainForm->FinestraChiusa();
}
