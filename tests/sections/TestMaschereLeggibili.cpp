// Every mask the model ships, opened in its window on the screen the run names (ZOV_SCHERMO,
// "1280x800"): the window fits the screen's free area, no caption of its layout is covered by a
// field or its buttons, cut by its section or drawn in its section's own colour, and a field that
// shares its line with others has a caption or a column heading of its own. A mask whose handler
// adds to its layout is opened through it as well.

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "imu/icifabbricati.h"
#include "masks/LibMaskCtrlsQt.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormVista.h"
#include "platform/IniFile.h"
#include "taxpayers/LibMaskAnagrafica.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/TerreniTest.h"

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The layouts of model/ (the section tree's file is no layout: it has no "Pagina" section), by
// their names in lower case.
QStringList LayoutDelModello() {
    QStringList nomi;
    const QDir modello(PercorsoSorgenti("/model"));
    for (const QString& f : modello.entryList({QStringLiteral("*.msk"), QStringLiteral("*.MSK")}, QDir::Files)) {
        TIniFile ini;
        if (ini.CaricaDaFile(modello.filePath(f)) && ini.SectionExists(QStringLiteral("Pagina 1")))
            nomi << f.toLower();
    }
    nomi.removeDuplicates();
    return nomi;
}

qint32 SezioneSenzaCalcoli(quint32, qint32, qint32, THandleEventParams&) {
    return 0;
}

QString Descrivi(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The captions a window's sections draw in a colour too close to the section's background to be
// read (markers and blanks aside).
QStringList DidascalieNelColoreDelFondo(const QWidget& Finestra) {
    static const QRegularExpression Marcatore(QStringLiteral("#\\d+"));
    QStringList r;
    for (const TPannelloSezioneVista* v : Finestra.findChildren<TPannelloSezioneVista*>()) {
        const QColor fondo = v->palette().color(v->backgroundRole());
        for (const auto& l : v->Pannello().Etichette) {
            if (!TPannelloSezioneVista::Disegnata(*l) || QString(l->Caption).remove(Marcatore).trimmed().isEmpty())
                continue;
            const QColor testo = v->ColoreEtichetta(*l);
            if (std::abs(testo.lightness() - fondo.lightness()) < 60)
                r << QStringLiteral("sezione %1: \"%2\" in %3 su %4")
                         .arg(v->Pannello().Sezione)
                         .arg(l->Caption.simplified(), testo.name(), fondo.name());
        }
    }
    return r;
}

// What the user cannot read in the next mask window Apri opens: the window out of the screen's
// free area, a caption covered or cut, a field without a caption; "nessuna maschera" when no mask
// window opened.
QStringList DifettiDellaMaschera(const std::function<void()>& Apri) {
    QStringList difetti{QStringLiteral("nessuna maschera")};
    RisponditoreTest().AccodaFinestra([&](QDialog& d) {
        d.show();
        QCoreApplication::processEvents();
        const auto* f = d.findChild<TFinestraMaskForm*>();
        if (!f)
            return int(QDialog::Rejected);
        difetti.clear();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        if (!area.contains(d.frameGeometry()))
            difetti << QStringLiteral("finestra ") + Descrivi(d.frameGeometry()) + QStringLiteral(" fuori da ") +
                           Descrivi(area);
        // Offscreen a window has no frame: a window manager's title bar must still fit above it.
        const int barra = d.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &d);
        if (d.height() + barra > area.height())
            difetti << QStringLiteral("finestra alta %1: la barra del titolo (%2) esce da ").arg(d.height()).arg(barra) +
                           Descrivi(area);
        difetti << ParoleCoperte(f->Form()) << CampiTroncati(f->Form()) << CampiSenzaDidascalia(f->Form())
                << DidascalieNelColoreDelFondo(d);
        return int(QDialog::Rejected);
    });
    Apri();
    return difetti;
}

} // namespace

class TestMaschereLeggibili : public TTerreniTest {
protected:
    void Prepara() override {
        if (SchermoRichiesto().isEmpty())
            GTEST_SKIP() << "runs only on a screen named by ZOV_SCHERMO";
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), SchermoRichiesto());
        ASSERT_NO_FATAL_FAILURE(TTerreniTest::Prepara());
    }
};

// The masks of the index (the registry's two and the intermediaries' with them), each opened in its
// window: what the user reads on every section.
TEST_P(TestMaschereLeggibili, OgniMascheraDelModello) {
    InstallaFinestraMaskForm();
    const QStringList attese = LayoutDelModello();
    ASSERT_FALSE(attese.isEmpty());
    const std::unique_ptr<TIniFile> indice = FileTabellaToMemIni(IndiceQuadri);
    ASSERT_TRUE(indice);
    QList<int> idRes{0, 500, 201};
    for (const QString& s : indice->ReadSections())
        idRes << s.toInt();
    QStringList aperte;
    for (const int id : idRes) {
        const TResInfo* res = GetResInfo(id, 0);
        const QString layout = res ? res->GetFileMSK().toLower() : QString();
        if (!attese.contains(layout) || aperte.contains(layout))
            continue;
        SCOPED_TRACE(layout.toStdString());
        EXPECT_EQ(DifettiDellaMaschera([id] {
                      CreateMaskForm(id, {}, QStringLiteral("25.4.15"), SezioneSenzaCalcoli, {}, 0, 0, true, false);
                  }),
                  QStringList())
            << MessaggiMostrati();
        aperte << layout;
    }
    QStringList mancanti = attese;
    for (const QString& a : aperte)
        mancanti.removeAll(a);
    EXPECT_EQ(mancanti, QStringList()) << "layouts of model/ that no definition of the index opens";
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestMaschereLeggibili);

// The masks whose own handlers add buttons and captions to the layout, opened as the program opens
// them: the registry's other data, the land parcels and the buildings.
TEST_P(TestMaschereLeggibili, MaschereConIPropriGestori) {
    InstallaFinestraMaskForm();
    const std::pair<const char*, bool (*)()> Maschere[] = {
        {"altri dati", ApriMaskAnagraficaAltro},
        {"terreni", ApriMascheraTerreni},
        {"fabbricati", ApriMascheraFabbricati},
    };
    for (const auto& [Nome, Apri] : Maschere) {
        SCOPED_TRACE(Nome);
        RisponditoreTest().Azzera();
        EXPECT_EQ(DifettiDellaMaschera([Apri] { Apri(); }), QStringList()) << MessaggiMostrati();
    }
}
