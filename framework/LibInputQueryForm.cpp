/*
 * Builds a small modal prompt in code and hands back the line typed into it. Widths and button
 * heights are in dialog units, turned into pixels from the dialog's own font, and each row is
 * placed below the measured bottom of the one above, so a longer prompt pushes the edit and the
 * buttons down. Valore fills the edit at the start and is written again only after a confirmation.
 */
#include "framework/LibInputQueryForm.h"

#include "platform/Risponditore.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Dialog units: a quarter of the average character width horizontally, an eighth of its height
// vertically, measured on the 52 letters of the dialog's font.
struct TUnitaDialogo {
    explicit TUnitaDialogo(const QFont& Font) {
        const QFontMetrics Metriche(Font);
        const QString Lettere = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        Larghezza = Metriche.horizontalAdvance(Lettere) / 52.0;
        Altezza = Metriche.height();
    }
    // With an average letter width of 6 pixels, X(164) is 164 * 6 / 4 = 246.
    int X(int Unita) const { return qRound(Unita * Larghezza / 4); }
    int Y(int Unita) const { return qRound(Unita * Altezza / 8.0); }
    double Larghezza;
    int Altezza;
};

} // namespace

bool InputQueryForm(const QString& Titolo, const QString& Richiesta, QString& Valore) {
    QDialog Form;
    Form.setObjectName(QStringLiteral("InputQueryForm"));
    Form.setWindowTitle(Titolo);
    Form.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    const TUnitaDialogo Unita(Form.font());

    auto* Etichetta = new QLabel(Richiesta, &Form);
    Etichetta->setObjectName(QStringLiteral("LabelRichiesta"));
    Etichetta->setWordWrap(true);
    // The width is fixed before adjustSize, so a long prompt wraps and the label grows only in
    // height.
    Etichetta->setFixedWidth(Unita.X(164));
    Etichetta->move(Unita.X(8), Unita.Y(8));
    Etichetta->adjustSize();

    auto* Edit = new QLineEdit(&Form);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setMaxLength(255);
    Edit->setText(Valore);
    Edit->selectAll();
    // bottom() of a QRect is its last row, so + 1 gives the first free one; the 5 is a gap in
    // pixels.
    Edit->setGeometry(Unita.X(8), Etichetta->geometry().bottom() + 1 + 5, Unita.X(164),
                      Edit->sizeHint().height());

    const int TopPulsanti = Edit->geometry().bottom() + 1 + 15;
    auto* Ok = new QPushButton(QStringLiteral("OK"), &Form);
    Ok->setObjectName(QStringLiteral("ButtonOK"));
    Ok->setDefault(true);
    // The buttons span units 38 to 142 with 4 between them, leaving 38 on either side of the 180.
    Ok->setGeometry(Unita.X(38), TopPulsanti, Unita.X(50), Unita.Y(14));
    auto* Annulla = new QPushButton(QStringLiteral("Annulla"), &Form);
    Annulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    Annulla->setGeometry(Unita.X(92), TopPulsanti, Unita.X(50), Unita.Y(14));
    QObject::connect(Ok, &QPushButton::clicked, &Form, &QDialog::accept);
    QObject::connect(Annulla, &QPushButton::clicked, &Form, &QDialog::reject);

    Form.setFixedSize(Unita.X(180), Ok->geometry().bottom() + 1 + 13);
    Edit->setFocus();
    if (Risponditore().EseguiFinestra(Form) != QDialog::Accepted)
        return false;
    Valore = Edit->text();
    return true;
}
