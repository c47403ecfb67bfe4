#include "shell/LibSemInUseForm.h"

#include "framework/LibEccezioni.h"
#include "shell/LibSemaforo.h"
#include "platform/Risponditore.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormSemInUse::TFormSemInUse(QWidget* Parent)
    : TTentativiForm(1000, Parent),
      FLabelHeader(new QLabel(QStringLiteral("Attendere completamento operazioni"), this)),
      FMemoInfo(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("FormSemInUse"));
    // Only "Interrompi operazione" ends the wait: the title bar offers no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedWidth(566);
    FMemoInfo->setReadOnly(true);
    LabelInfo()->hide();
    Corpo()->addWidget(FLabelHeader);
    Corpo()->addWidget(FMemoInfo);
}

void TFormSemInUse::ImpostaTesto(const QString& Testo) {
    FTesto = Testo;
    FMemoInfo->setPlainText(QStringLiteral("\n") + Testo + QStringLiteral("\n"));
}

bool TFormSemInUse::Riprova() {
    return CreaFileSemaforo();
}

bool SemInUseWF(const QString& Testo, int Secondi) {
    try {
        TFormSemInUse form;
        if (Secondi > 0)
            form.ImpostaIntervallo(Secondi * 1000);
        form.ImpostaTesto(Testo);
        return Risponditore().EseguiFinestra(form) == QDialog::Accepted;
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SemInUseWF"), QString());
        return false;
    }
}
