#include "telematic/LibUniscifilesForm.h"

#include "framework/LibGlobals.h"
#include "platform/Risponditore.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TaduniscifilesForm::TaduniscifilesForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("aduniscifilesForm"));
    setWindowTitle(PrgConf.AppInfo.Titolo);
    auto* Griglia = new QGridLayout(this);
    const auto Campo = [&](int Riga, const QString& Nome) {
        auto* e = new QLineEdit(PrgConf.Dirs.Telematici, this);
        e->setObjectName(Nome);
        e->setMinimumWidth(420);
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(Nome + QStringLiteral("Sfoglia"));
        Griglia->addWidget(e, Riga, 0);
        Griglia->addWidget(b, Riga, 1);
        connect(b, &QPushButton::clicked, this, [this, e] { Sfoglia(e); });
        connect(e, &QLineEdit::textChanged, this, &TaduniscifilesForm::AggiornaOk);
        connect(e, &QLineEdit::editingFinished, this, &TaduniscifilesForm::AggiornaOk);
        return e;
    };
    Griglia->addWidget(new QLabel(QStringLiteral("File d'origine:"), this), 0, 0);
    LMDFileOpenEdit1 = Campo(1, QStringLiteral("LMDFileOpenEdit1"));
    LMDFileOpenEdit2 = Campo(2, QStringLiteral("LMDFileOpenEdit2"));
    Griglia->addWidget(new QLabel(QStringLiteral("File finale:"), this), 3, 0);
    LMDFileOpenEdit3 = Campo(4, QStringLiteral("LMDFileOpenEdit3"));
    auto* Bottoni = new QHBoxLayout;
    auto* Versione = new QLabel(QStringLiteral("8.9.15"), this);
    Bottoni->addWidget(Versione);
    Bottoni->addStretch();
    ButtonOk = new QPushButton(QStringLiteral("&Ok"), this);
    ButtonAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    Bottoni->addWidget(ButtonOk);
    Bottoni->addWidget(ButtonAnnulla);
    Griglia->addLayout(Bottoni, 5, 0, 1, 2);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    AggiornaOk();
}

QString TaduniscifilesForm::NomeFile1() const {
    return LMDFileOpenEdit1->text().trimmed();
}
QString TaduniscifilesForm::NomeFile2() const {
    return LMDFileOpenEdit2->text().trimmed();
}
QString TaduniscifilesForm::NomeFinale() const {
    return LMDFileOpenEdit3->text().trimmed();
}

void TaduniscifilesForm::Sfoglia(QLineEdit* Campo) {
    const QFileInfo Attuale(Campo->text());
    const QString Scelto = Risponditore().SceltaFile(
        {QStringLiteral("Selezione file"), Attuale.isDir() ? Attuale.filePath() : Attuale.path(), {}, {},
         Campo == LMDFileOpenEdit3});
    if (!Scelto.isEmpty())
        Campo->setText(Scelto);
}

void TaduniscifilesForm::AggiornaOk() {
    ButtonOk->setEnabled(!NomeFile1().isEmpty() && !NomeFile2().isEmpty() && !NomeFinale().isEmpty());
}
