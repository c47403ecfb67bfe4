#include "platform/Risponditore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon IconaQt(TIconaDialogo Icona) {
    switch (Icona) {
    case TIconaDialogo::Avviso:
        return QMessageBox::Warning;
    case TIconaDialogo::Errore:
        return QMessageBox::Critical;
    case TIconaDialogo::Informazione:
        return QMessageBox::Information;
    case TIconaDialogo::Domanda:
        return QMessageBox::Question;
    case TIconaDialogo::Nessuna:
        break;
    }
    return QMessageBox::NoIcon;
}


} // namespace

QString FiltroQt(const QString& Filtro) {
    const QStringList parti = Filtro.split(QLatin1Char('|'));
    QStringList r;
    for (qsizetype i = 0; i + 1 < parti.size(); i += 2) {
        const QString Modelli = QLatin1Char('(') + QString(parti[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                                QLatin1Char(')');
        // A description that already names its patterns is not given them twice.
        r << (parti[i].trimmed().endsWith(Modelli) ? parti[i] : parti[i] + QLatin1Char(' ') + Modelli);
    }
    return r.join(QLatin1String(";;"));
}

QWidget* FinestraPadreDialoghi() {
    if (QWidget* Modale = QApplication::activeModalWidget())
        return Modale;
    return QApplication::activeWindow();
}

namespace {

class TRisponditoreQt : public TRisponditore {
public:
    TRispostaDialogo Dialogo(const TRichiestaDialogo& r) override {
        QMessageBox box(IconaQt(r.Icona), r.Titolo, QString(), QMessageBox::NoButton,
                        r.TaskDialog ? FinestraPadreDialoghi() : nullptr);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        if (r.TaskDialog && !r.Intestazione.isEmpty()) {
            box.setText(QLatin1String("<b>") + r.Intestazione.toHtmlEscaped() + QLatin1String("</b>"));
            box.setInformativeText(r.Testo);
        } else {
            box.setText(r.Testo);
        }
        const QString dettagli = QStringList{r.Dettagli, r.PieDiPagina}.join(QLatin1String("\n\n")).trimmed();
        if (!dettagli.isEmpty())
            box.setDetailedText(dettagli);
        std::vector<QAbstractButton*> pulsanti;
        for (qsizetype i = 0; i < r.Pulsanti.size(); ++i) {
            QString testo = r.Pulsanti[i];
            pulsanti.push_back(box.addButton(testo, QMessageBox::ActionRole));
            if (i == r.PulsantePredefinito)
                box.setDefaultButton(static_cast<QPushButton*>(pulsanti.back()));
        }
        QAbstractButton* ok = r.PulsanteOk ? box.addButton(QMessageBox::Ok) : nullptr;
        if (!r.TestoCasella.isEmpty())
            box.setCheckBox(new QCheckBox(r.TestoCasella));
        box.exec();
        TRispostaDialogo risposta;
        QAbstractButton* premuto = box.clickedButton();
        for (size_t i = 0; i < pulsanti.size(); ++i)
            if (pulsanti[i] == premuto)
                risposta.Risultato = 100 + int(i);
        if (ok && premuto == ok)
            risposta.Risultato = 1;
        risposta.CasellaSpuntata = box.checkBox() && box.checkBox()->isChecked();
        return risposta;
    }

    std::optional<QString> Input(const TRichiestaInput& r) override {
        bool ok = false;
        const QString v = QInputDialog::getText(FinestraPadreDialoghi(), r.Titolo, r.Domanda,
                                                r.Password ? QLineEdit::Password : QLineEdit::Normal, r.Valore, &ok);
        return ok ? std::optional<QString>(v) : std::nullopt;
    }

    QString SceltaFile(const TRichiestaFile& r) override {
        QString iniziale = r.Cartella;
        if (!r.NomeFile.isEmpty())
            iniziale = iniziale.isEmpty() ? r.NomeFile : iniziale + QLatin1Char('/') + r.NomeFile;
        return r.Salva ? QFileDialog::getSaveFileName(FinestraPadreDialoghi(), r.Titolo, iniziale, FiltroQt(r.Filtro))
                       : QFileDialog::getOpenFileName(FinestraPadreDialoghi(), r.Titolo, iniziale, FiltroQt(r.Filtro));
    }

    QString SceltaCartella(const QString& Titolo, const QString& Cartella) override {
        return QFileDialog::getExistingDirectory(FinestraPadreDialoghi(), Titolo, Cartella);
    }

    // A window made without a parent (an exception report, say) is kept in front of the window on
    // top, as every other dialog is.
    int EseguiFinestra(QDialog& Finestra) override {
        QWidget* Padre = FinestraPadreDialoghi();
        if (!Finestra.parentWidget() && Padre && Padre != &Finestra)
            Finestra.setParent(Padre, Finestra.windowFlags() | Qt::Dialog);
        return Finestra.exec();
    }

    bool Interattivo() const override { return true; }
};

} // namespace

std::unique_ptr<TRisponditore> CreaRisponditoreQt() { return std::make_unique<TRisponditoreQt>(); }
