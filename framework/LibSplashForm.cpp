/*
 * Shows start-up progress in one shared window and builds a second window for file processing.
 * MostraSplash creates the window behind the SplashForm pointer, the setters change its labels and
 * bar through that pointer, and ChiudiSplash frees it. While the pointer is null the setters
 * return at once, so start-up code can call them with or without a splash. They repaint the
 * changed widgets themselves, so a step shows even while the caller keeps the event loop from
 * running. Both constructors read the title from PrgConf, which must be filled before either
 * window is made.
 */
#include "framework/LibSplashForm.h"

#include "framework/LibControlli.h"
#include "framework/LibGlobals.h"
#include "framework/LibWaitForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TSplashForm* SplashForm = nullptr;

namespace {

QProgressBar* NuovaBarra(QWidget* Padre, QLayout* Layout, const QString& Nome) {
    auto* Barra = new QProgressBar(Padre);
    Barra->setObjectName(Nome);
    Barra->setTextVisible(false);
    Layout->addWidget(Barra);
    return Barra;
}

} // namespace

TSplashForm::TSplashForm(QWidget* Parent) : QWidget(Parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("SplashForm"));
    auto* Layout = new QVBoxLayout(this);
    LabelPrg = NuovaEtichetta(this, Layout, QStringLiteral("LabelPrg"));
    QFont Grande = LabelPrg->font();
    Grande.setPointSize(Grande.pointSize() + 6);
    Grande.setBold(true);
    LabelPrg->setFont(Grande);
    LabelBuild = NuovaEtichetta(this, Layout, QStringLiteral("LabelBuild"));
    Layout->addStretch();
    LabelCaption = NuovaEtichetta(this, Layout, QStringLiteral("LabelCaption"));
    LabelDescr = NuovaEtichetta(this, Layout, QStringLiteral("LabelDescr"));
    ProgressBar = NuovaBarra(this, Layout, QStringLiteral("ProgressBar"));
    LabelFooter = NuovaEtichetta(this, Layout, QStringLiteral("LabelFooter"), QStringLiteral("Connesso a:"));
    setFixedSize(480, 260);

    LabelPrg->setText(u' ' + PrgConf.AppInfo.Titolo);
    LabelBuild->setText(QStringLiteral("    Versione: ") + PrgConf.AppInfo.Build + QStringLiteral(" del ") +
                        PrgConf.AppInfo.UltimaModifica);
    LabelCaption->clear();
    LabelDescr->clear();
    // The footer was built with a starting text; it is emptied so that no connection line shows
    // until SetSplashFormFooter supplies one.
    LabelFooter->clear();
    // A maximum of 0 would turn the bar into a busy indicator: it stays empty until the first step.
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
}

void MostraSplash() {
    if (!SplashForm) {
        SplashForm = new TSplashForm;
        PosizionaFinestra(*SplashForm);
        MostraFinestraNonModale(*SplashForm);
    }
    // A second call does not rebuild the window, it just draws it again without waiting for the
    // event loop.
    SplashForm->repaint();
}

void ChiudiSplash() {
    // Deleting a null pointer does nothing, so a repeated call is harmless; the reset below lets
    // MostraSplash build a new window later.
    delete SplashForm;
    SplashForm = nullptr;
}

bool IsSplashFormActive() {
    return SplashForm != nullptr;
}

void SetSplashProgress(const QString& Caption, int Position, int Max) {
    if (!SplashForm)
        return;
    SplashForm->LabelCaption->setText(Caption);
    SplashForm->LabelCaption->repaint();
    // The maximum first, so that a position beyond the old maximum is not lost.
    SplashForm->ProgressBar->setRange(0, qMax(Max, 1));
    // QProgressBar ignores a value outside its range, so the position is clamped first: 7 of 5
    // shows as 5 of 5, and a Max of 0 gives the range 0 to 1.
    SplashForm->ProgressBar->setValue(qBound(0, Position, qMax(Max, 1)));
    SplashForm->ProgressBar->repaint();
}

void SetSplashFormDescr(const QString& Testo) {
    if (!SplashForm)
        return;
    SplashForm->LabelDescr->setText(Testo);
    SplashForm->LabelDescr->repaint();
}

void SetSplashFormFooter(const QString& Testo) {
    if (!SplashForm)
        return;
    SplashForm->LabelFooter->setText(Testo);
    SplashForm->LabelFooter->repaint();
}

TSplashTrasco::TSplashTrasco(QWidget* Parent) : QWidget(Parent, Qt::Window | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("SplashTrasco"));
    auto* Layout = new QVBoxLayout(this);
    LabelCaption =
        NuovaEtichetta(this, Layout, QStringLiteral("LabelCaption"), QStringLiteral("Elaborazione dei file"));
    LMDLabel1 = NuovaEtichetta(this, Layout, QStringLiteral("LMDLabel1"));
    LMDLabel2 = NuovaEtichetta(this, Layout, QStringLiteral("LMDLabel2"));
    LMDLabel3 = NuovaEtichetta(this, Layout, QStringLiteral("LMDLabel3"));
    LMDLabel4 = NuovaEtichetta(this, Layout, QStringLiteral("LMDLabel4"));
    ProgressBar1 = NuovaBarra(this, Layout, QStringLiteral("ProgressBar1"));
    Label1 = NuovaEtichetta(this, Layout, QStringLiteral("Label1"),
                            QStringLiteral("Versione ") + QString::fromLatin1(AnnoApplicazione));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    setMinimumWidth(420);
}
