/*
 * Turns a skin number into a name and the name into a palette, and applies it to the application
 * and its windows. SetSkinGlb makes the whole change: it records the choice in
 * PrgConf.Impostazioni.Utente, applies it, saves the settings and marks the menu. SetSkinForm and
 * SegnaTemaCorrente read the choice back from those settings, so they must run after the update.
 * Number and name are kept apart: a number without a skin replaces only the number, so the
 * previous name still decides the colours while the menu shows no mark.
 */
#include "shell/LibSkin.h"

#include "framework/LibEccezioni.h"
#include "framework/LibGlobals.h"
#include "shell/LibComandi.h"
#include "shell/LibImpostazioni.h"
#include "shell/LibMainForm.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace {

struct TSkin {
    int Numero;
    const char* Nome;
};

// The numbers are stored in the user's settings and added to CMD_PRIMO_TEMA to find the menu item,
// so existing ones must not change. Position and number part after 17: number 25 sits at index 18,
// which is why NomeSkin searches by Numero.
const TSkin Skins[] = {{0, "Blue"},
                       {1, "Black"},
                       {2, "Silver"},
                       {3, "Caramel"},
                       {4, "IMaginary"},
                       {5, "Lilian"},
                       {6, "MoneyTwins"},
                       {7, "Office2007Black"},
                       {8, "Office2007Blue"},
                       {9, "Office2007Silver"},
                       {10, "Office2007Green"},
                       {11, "Office2007Pink"},
                       {12, "Coffee"},
                       {13, "GlassOceans"},
                       {14, "LiquidSky"},
                       {15, "LondonLiquidSky"},
                       {16, "McSkin"},
                       {17, "Stardust"},
                       {25, "Office2010Black"},
                       {26, "Office2010Blue"},
                       {27, "Office2010Silver"},
                       {28, "DevExpressStyle"},
                       {29, "VS2010"},
                       {30, "Office2013DarkGray"},
                       {31, "Office2013LightGray"},
                       {32, "Office2013White"}};

// Our themes: each skin name falls into one family of window colours.
QPalette PaletteSkin(const QString& Nome) {
    // Starting from the style's own palette keeps one skin's colours from lingering in the next,
    // and roles not set below keep the style's values.
    QPalette p = QApplication::style()->standardPalette();
    QColor finestra(242, 242, 242);
    bool scuro = false;
    // The first matching family wins and the comparison is case-sensitive. "LondonLiquidSky"
    // contains "Sky" and turns light blue; names that match nothing, such as "Silver" or
    // "Office2013LightGray", keep the light grey set above.
    if (Nome.contains(QLatin1String("Black")) || Nome == QLatin1String("VS2010") ||
        Nome.contains(QLatin1String("DarkGray")))
        scuro = true;
    else if (Nome.contains(QLatin1String("Blue")) || Nome.contains(QLatin1String("Sky")) ||
             Nome == QLatin1String("GlassOceans"))
        finestra = QColor(222, 232, 245);
    else if (Nome.contains(QLatin1String("White")))
        finestra = Qt::white;
    else if (Nome == QLatin1String("Caramel") || Nome == QLatin1String("Coffee"))
        finestra = QColor(240, 230, 214);
    else if (Nome.contains(QLatin1String("Green")) || Nome == QLatin1String("MoneyTwins"))
        finestra = QColor(226, 240, 226);
    else if (Nome.contains(QLatin1String("Pink")) || Nome == QLatin1String("Lilian"))
        finestra = QColor(245, 230, 240);
    // Dark skins set the text roles along with the backgrounds, since the standard text colour may
    // be too dark to read on them. Light skins change only window and button.
    if (scuro) {
        p.setColor(QPalette::Window, QColor(58, 58, 58));
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::Base, QColor(40, 40, 40));
        p.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
        p.setColor(QPalette::Text, Qt::white);
        p.setColor(QPalette::Button, QColor(70, 70, 70));
        p.setColor(QPalette::ButtonText, Qt::white);
    } else {
        p.setColor(QPalette::Window, finestra);
        // A factor of 104 raises the brightness by 4%, so the grey 242 becomes about 252; white
        // stays white.
        p.setColor(QPalette::Button, finestra.lighter(104));
    }
    return p;
}

} // namespace

QString NomeSkin(int Tema) {
    for (const TSkin& s : Skins)
        if (s.Numero == Tema)
            return QString::fromLatin1(s.Nome);
    return {};
}

// The numbers do not form ranges: 11 and 13 give green, but 12 falls to the default blue.
QString AccentoApplicazione(int IdApplicazione) {
    switch (IdApplicazione) {
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 18:
    case 22:
    case 25:
        return QStringLiteral("green");
    case 5:
    case 19:
    case 23:
        return QStringLiteral("orange");
    default:
        return QStringLiteral("blue");
    }
}

void SetSkinGlb(int Tema) {
    try {
        TPrgConfImpostazioniUtente& u = PrgConf.Impostazioni.Utente;
        u.CurrentSkin = Tema;
        if (MainForm) {
            MainForm->setUpdatesEnabled(false);
            MainForm->Ribbon()->SetAccento(AccentoApplicazione(PrgConf.AppInfo.IdApplicazione));
        }
        // Turns repainting back on when the try block is left, by an exception too, and before the
        // handler below runs. MainForm is tested again because there may be no main window.
        struct TSblocca {
            ~TSblocca() {
                if (MainForm)
                    MainForm->setUpdatesEnabled(true);
            }
        } sblocca;
        const QString nome = NomeSkin(Tema);
        // A number without a skin leaves both the stored name and the application palette as they
        // were.
        if (!nome.isEmpty()) {
            u.CurrentSkinName = nome;
            QApplication::setPalette(PaletteSkin(nome));
        }
        // False because repainting is already suspended here; with true, SetSkinForm would turn it
        // on again before the settings are saved and the menu marked.
        SetSkinForm(MainForm, false);
        SalvaImpostazioni();
        SegnaTemaCorrente();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SetSkinGlb"));
    }
}

void SetSkinForm(QWidget* Control, bool BloccaDisegno) {
    if (!Control)
        return;
    try {
        if (BloccaDisegno)
            Control->setUpdatesEnabled(false);
        // An empty name, when no skin has been stored yet, leaves the window's palette untouched.
        const QString nome = PrgConf.Impostazioni.Utente.CurrentSkinName;
        if (!nome.isEmpty())
            Control->setPalette(PaletteSkin(nome));
        if (BloccaDisegno)
            Control->setUpdatesEnabled(true);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("SetSkinForm"));
    }
}

void SegnaTemaCorrente() {
    TBarItem* tema = MainForm ? TrovaBarItem(MainForm->BarManager(), CMD_TEMA) : nullptr;
    if (!tema || tema->Tipo() != tbiSottoMenu)
        return;
    const int corrente = PrgConf.Impostazioni.Utente.CurrentSkin;
    const bool conSkin = !NomeSkin(corrente).isEmpty();
    for (TBarItem* i : tema->Links()) {
        // With CurrentSkin 25 the item whose command is CMD_PRIMO_TEMA + 25 is marked. The loop
        // goes through all the links, so the same pass clears the former theme's mark.
        const bool segnato = conSkin && i->Comando() == CMD_PRIMO_TEMA + corrente;
        i->SetImageIndex(segnato ? ImmagineSegnoSpunta : -1);
        i->setCheckable(segnato);
        i->setChecked(segnato);
    }
}
