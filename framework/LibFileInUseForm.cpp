/*
 * Keeps a dialog open until a file is free. Showing the window queues the start of a repeating
 * timer; each tick tests the file, then accepts the dialog once it is free, while the button
 * rejects it. FileName and Intervallo have to be set before the window is shown.
 */
#include "framework/LibFileInUseForm.h"

#include "framework/LibGlobals.h"
#include "framework/LibUtilsFile.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFormFileInUse::TFormFileInUse(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("FormFileInUse"));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    // The dialog is the parent of these widgets and of the timer, so Qt deletes them with it.
    LabelHeader = new QLabel(QStringLiteral("Attendere completamento operazioni"), this);
    MemoInfo = new QPlainTextEdit(this);
    MemoInfo->setReadOnly(true);
    LabelCount = new QLabel(this);
    ButtonAbort = new QPushButton(QStringLiteral("Interrompi operazione"), this);
    Timer = new QTimer(this);
    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelHeader);
    l->addWidget(MemoInfo);
    l->addWidget(LabelCount);
    l->addWidget(ButtonAbort);
    connect(ButtonAbort, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer, &QTimer::timeout, this, &TFormFileInUse::Riprova);
}

void TFormFileInUse::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    // Start retrying once the window is on screen.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QCoreApplication::processEvents();
            // The first test comes one full Intervallo from here, 1000 ms by default; changing the
            // field later does not alter the running timer.
            Timer->start(Intervallo);
        },
        Qt::QueuedConnection);
}

void TFormFileInUse::Riprova() {
    // Drops a call that arrives while an earlier one is still running, as a nested event loop
    // could deliver, so attempts never overlap.
    if (FInTick)
        return;
    FInTick = true;
    if (!IsFileInUse(FileName)) {
        Timer->stop();
        accept();
    }
    ++Tentativo;
    LabelCount->setText(QStringLiteral("Tentativo numero: ") + QString::number(Tentativo));
    FInTick = false;
}
