#include "framework/LibCaratteriStampa.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace LocaliCaratteriStampa {
namespace {

const QString CartellaDebian = QStringLiteral("/usr/share/fonts/truetype/dejavu");
const QString Pacchetto = QStringLiteral("fonts-dejavu-core");

QMutex Guardia;
QString Cartella;            // empty: Debian's
QSet<QString> FileCaricati;  // the files already added to the program's fonts

struct TFileCarattere {
    QString File;
    QString Famiglia;
};

TFileCarattere FileDi(TCarattereStampa Tipo, bool Grassetto) {
    if (Tipo == TCarattereStampa::Monospazio)
        return {Grassetto ? QStringLiteral("DejaVuSansMono-Bold.ttf") : QStringLiteral("DejaVuSansMono.ttf"),
                QStringLiteral("DejaVu Sans Mono")};
    return {Grassetto ? QStringLiteral("DejaVuSans-Bold.ttf") : QStringLiteral("DejaVuSans.ttf"),
            QStringLiteral("DejaVu Sans")};
}

QString Installare() {
    return QStringLiteral(" (installare il pacchetto ") + Pacchetto + u')';
}

// Adds the file to the program's fonts once; empty when its family is there. A failure is not
// kept: the package may be installed while the program runs.
QString Carica(const QString& Percorso, const QString& Famiglia) {
    if (FileCaricati.contains(Percorso))
        return {};
    if (!QFileInfo(Percorso).isFile())
        return QStringLiteral("Carattere di stampa \"") + Famiglia + QStringLiteral("\" mancante: ") + Percorso + Installare();
    const int Id = QFontDatabase::addApplicationFont(Percorso);
    if (Id < 0 || !QFontDatabase::applicationFontFamilies(Id).contains(Famiglia)) {
        if (Id >= 0)
            QFontDatabase::removeApplicationFont(Id);
        return QStringLiteral("Carattere di stampa \"") + Famiglia + QStringLiteral("\" illeggibile: ") + Percorso +
               Installare();
    }
    FileCaricati.insert(Percorso);
    return {};
}

} // namespace
} // namespace LocaliCaratteriStampa

QString CartellaCaratteriStampa() {
    using namespace LocaliCaratteriStampa;
    const QMutexLocker Blocco(&Guardia);
    return Cartella.isEmpty() ? CartellaDebian : Cartella;
}

void ImpostaCartellaCaratteriStampa(const QString& NuovaCartella) {
    using namespace LocaliCaratteriStampa;
    const QMutexLocker Blocco(&Guardia);
    Cartella = NuovaCartella;
}

QFont CarattereStampa(TCarattereStampa Tipo, qreal Punti, bool Grassetto, QString& Errore) {
    using namespace LocaliCaratteriStampa;
    const TFileCarattere f = FileDi(Tipo, Grassetto);
    QFont Font(f.Famiglia);
    // The design's measures whatever hinting the machine's configuration asks for; a character the
    // font lacks is not borrowed from another font, which each machine would choose differently.
    Font.setHintingPreference(QFont::PreferNoHinting);
    Font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    Font.setStretch(QFont::Unstretched);
    Font.setWeight(Grassetto ? QFont::Bold : QFont::Normal);
    Font.setPointSizeF(Punti);
    const QMutexLocker Blocco(&Guardia);
    Errore = Carica((Cartella.isEmpty() ? CartellaDebian : Cartella) + u'/' + f.File, f.Famiglia);
    if (!Errore.isEmpty())
        return Font;
    // The family is asked for by its exact name: another font in its place is refused.
    const QFontInfo Info(Font);
    if (Info.family() != f.Famiglia || Info.bold() != Grassetto)
        Errore = QStringLiteral("Carattere di stampa \"") + f.Famiglia + (Grassetto ? QStringLiteral(" Bold") : QString()) +
                 QStringLiteral("\" sostituito da \"") + Info.family() + u' ' + Info.styleName() + u'"' + Installare();
    return Font;
}
