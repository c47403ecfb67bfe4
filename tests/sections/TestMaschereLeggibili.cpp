// Every mask the model ships, opened in its window on the screen the run names (ZOV_SCHERMO,
// "1280x800"): the window fits the screen's free area, no caption of its layout is covered by a
// field or cut by its section, and a field that shares its line with others has a caption or a
// column heading of its own.

#include "database/definizioni/LibFileTabelle.h"
#include "database/definizioni/LibResUtils.h"
#include "masks/LibMaskForm.h"
#include "masks/LibMaskFormVista.h"
#include "platform/IniFile.h"
#include "tests/support/MaschereLeggibili.h"
#include "tests/support/PercorsiBuild.h"
#include "tests/support/QuadriTest.h"

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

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

} // namespace

class TestMaschereLeggibili : public TQuadriTest {
protected:
    void Prepara() override {
        if (SchermoRichiesto().isEmpty())
            GTEST_SKIP() << "runs only on a screen named by ZOV_SCHERMO";
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), SchermoRichiesto());
        ASSERT_NO_FATAL_FAILURE(TQuadriTest::Prepara());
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
        QStringList difetti;
        bool mostrata = false;
        RisponditoreTest().AccodaFinestra([&](QDialog& d) {
            d.show();
            QCoreApplication::processEvents();
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            if (!area.contains(d.frameGeometry()))
                difetti << QStringLiteral("finestra ") + Descrivi(d.frameGeometry()) + QStringLiteral(" fuori da ") +
                               Descrivi(area);
            if (const auto* f = d.findChild<TFinestraMaskForm*>()) {
                mostrata = true;
                difetti << ParoleCoperte(f->Form()) << CampiSenzaDidascalia(f->Form());
            }
            return int(QDialog::Rejected);
        });
        CreateMaskForm(id, {}, QStringLiteral("25.4.15"), SezioneSenzaCalcoli, {}, 0, 0, true, false);
        EXPECT_TRUE(mostrata) << MessaggiMostrati();
        EXPECT_EQ(difetti, QStringList());
        aperte << layout;
    }
    QStringList mancanti = attese;
    for (const QString& a : aperte)
        mancanti.removeAll(a);
    EXPECT_EQ(mancanti, QStringList()) << "layouts of model/ that no definition of the index opens";
}

ZOV_SU_ENTRAMBI_I_MOTORI(TestMaschereLeggibili);
