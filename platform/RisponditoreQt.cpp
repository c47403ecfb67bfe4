#include "platform/Risponditore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeView>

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

// The result number a button of a message box answers (TRispostaDialogo::Risultato).
constexpr const char* ProprietaRisultato = "zov_risultato";

// The chooser's list in the program's words: Qt's Italian catalogue lacks the word for a folder,
// and its file model writes dates, and titles its columns, in the system's language and format,
// whatever the program's.
class TModelloFileItaliano : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int Sezione, Qt::Orientation Orientamento, int Ruolo) const override {
        static const char* const Titoli[] = {"Nome", "Dimensione", "Tipo", "Data di modifica"};
        if (Orientamento == Qt::Horizontal && Ruolo == Qt::DisplayRole && Sezione >= 0 && Sezione < 4)
            return QString::fromLatin1(Titoli[Sezione]);
        return QIdentityProxyModel::headerData(Sezione, Orientamento, Ruolo);
    }
    QVariant data(const QModelIndex& Indice, int Ruolo) const override {
        const auto* file = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (Ruolo != Qt::DisplayRole || !file)
            return QIdentityProxyModel::data(Indice, Ruolo);
        const QModelIndex origine = mapToSource(Indice);
        if (Indice.column() == ColonnaTipo && file->isDir(origine))
            return QStringLiteral("Cartella");
        if (Indice.column() == ColonnaData)
            return file->lastModified(origine).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        return QIdentityProxyModel::data(Indice, Ruolo);
    }

private:
    // The columns of Qt's file model.
    static constexpr int ColonnaTipo = 2;
    static constexpr int ColonnaData = 3;
};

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

// A chooser of the program: modal over the window on top, its list in the program's words.
QString ScegliNelFileSystem(const QString& Titolo, const QString& Iniziale, const QString& Filtro,
                            QFileDialog::FileMode Modo, QFileDialog::AcceptMode Accettazione) {
    QFileDialog d(FinestraPadreDialoghi(), Titolo, Iniziale, Filtro);
    d.setFileMode(Modo);
    d.setAcceptMode(Accettazione);
    if (Modo == QFileDialog::Directory)
        d.setOption(QFileDialog::ShowDirsOnly);
    d.setProxyModel(new TModelloFileItaliano(&d));
    // The columns after the name as wide as their titles and values: Qt's widths fit its English
    // titles and cut "Dimensione" to "Dimensior".
    for (QTreeView* v : d.findChildren<QTreeView*>())
        for (int c = 1; c < v->header()->count(); ++c)
            v->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().front();
}

class TRisponditoreQt : public TRisponditore {
public:
    TRispostaDialogo Dialogo(const TRichiestaDialogo& r) override {
        const std::unique_ptr<QMessageBox> box = CreaMessageBox(r, r.TaskDialog ? FinestraPadreDialoghi() : nullptr);
        box->exec();
        TRispostaDialogo risposta;
        if (QAbstractButton* premuto = box->clickedButton())
            risposta.Risultato = premuto->property(ProprietaRisultato).toInt();
        risposta.CasellaSpuntata = box->checkBox() && box->checkBox()->isChecked();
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
        return r.Salva ? ScegliNelFileSystem(r.Titolo, iniziale, FiltroQt(r.Filtro), QFileDialog::AnyFile,
                                             QFileDialog::AcceptSave)
                       : ScegliNelFileSystem(r.Titolo, iniziale, FiltroQt(r.Filtro), QFileDialog::ExistingFile,
                                             QFileDialog::AcceptOpen);
    }

    QString SceltaCartella(const QString& Titolo, const QString& Cartella) override {
        return ScegliNelFileSystem(Titolo, Cartella, {}, QFileDialog::Directory, QFileDialog::AcceptOpen);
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

namespace {

// The widest word a message's line may show: the box wraps its lines between words, never inside
// one, so a longer word (a file's name, a path) would make it wider than the screen.
int LarghezzaMassimaParola(const QWidget& Box) {
    const QScreen* Schermo = Box.screen() ? Box.screen() : QGuiApplication::primaryScreen();
    const int Disponibile = Schermo ? Schermo->availableGeometry().width() : 1024;
    return std::max(200, Disponibile / 2);
}

// The text with each word wider than Larghezza cut in its middle ("inizio…fine"): its start and
// its end, which tell one name from another, stay readable.
QString TestoEntroLarghezza(const QString& Testo, const QFontMetrics& Metriche, int Larghezza) {
    static const QRegularExpression Parola(QStringLiteral("[^\\s]+"));
    QString Risultato;
    qsizetype Da = 0;
    for (auto m = Parola.globalMatch(Testo); m.hasNext();) {
        const QRegularExpressionMatch p = m.next();
        Risultato += Testo.mid(Da, p.capturedStart() - Da);
        const QString w = p.captured();
        Risultato += Metriche.horizontalAdvance(w) > Larghezza ? Metriche.elidedText(w, Qt::ElideMiddle, Larghezza) : w;
        Da = p.capturedEnd();
    }
    return Risultato + Testo.mid(Da);
}

} // namespace

std::unique_ptr<QMessageBox> CreaMessageBox(const TRichiestaDialogo& r, QWidget* Parent) {
    auto box = std::make_unique<QMessageBox>(IconaQt(r.Icona), r.Titolo, QString(), QMessageBox::NoButton, Parent);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    const int Larghezza = LarghezzaMassimaParola(*box);
    const QFontMetrics Metriche(box->font());
    const QString Testo = TestoEntroLarghezza(r.Testo, Metriche, Larghezza);
    if (r.TaskDialog && !r.Intestazione.isEmpty()) {
        box->setText(QLatin1String("<b>") + TestoEntroLarghezza(r.Intestazione, Metriche, Larghezza).toHtmlEscaped() +
                     QLatin1String("</b>"));
        box->setInformativeText(Testo);
    } else {
        box->setText(Testo);
    }
    const QString dettagli = QStringList{r.Dettagli, r.PieDiPagina}.join(QLatin1String("\n\n")).trimmed();
    if (!dettagli.isEmpty())
        box->setDetailedText(dettagli);
    for (qsizetype i = 0; i < r.Pulsanti.size(); ++i) {
        QPushButton* p = box->addButton(r.Pulsanti[i], QMessageBox::ActionRole);
        p->setProperty(ProprietaRisultato, 100 + int(i));
        if (i == r.PulsantePredefinito)
            box->setDefaultButton(p);
    }
    if (r.PulsanteOk)
        box->addButton(QMessageBox::Ok)->setProperty(ProprietaRisultato, 1);
    if (!r.TestoCasella.isEmpty())
        box->setCheckBox(new QCheckBox(r.TestoCasella));
    return box;
}
