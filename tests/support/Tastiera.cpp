#include "tests/support/Tastiera.h"

#include <functional>

namespace {

// The characters of the Italian layout each on a key of its own, with Shift, with AltGr; the
// letters a to z and the digits besides, a capital letter with Shift.
const QString SuTastoProprio = QStringLiteral(" \\'ìè+òàù<,.-");
const QString ConMaiuscolo = QStringLiteral("!\"£$%&/()=?^é*ç°§;:_>|");
const QString ConAltGr = QStringLiteral("@#[]{}~`€–");

// The layout's dead keys (both with AltGr) and the accent each puts on the letter typed next.
struct TTastoMorto {
    char16_t Accento; // the combining mark of the accented letter's decomposition
    Qt::Key Tasto;
};
constexpr TTastoMorto TastiMorti[] = {{u'\u0300', Qt::Key_Dead_Grave}, {u'\u0301', Qt::Key_Dead_Acute}};

bool LetteraSemplice(QChar Carattere) {
    return Carattere.isLetter() && Carattere.unicode() < 0x80;
}

// Qt names the key that gives a character by its capital's code point.
int CodiceTasto(QChar Carattere) {
    return Carattere.toUpper().unicode();
}

// One press or release as X11 delivers it: to the widget that has the focus now, after the
// window's shortcuts had their chance.
void Invia(bool Premuto, int Tasto, Qt::KeyboardModifiers Modificatori, const QString& Testo) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        ADD_FAILURE() << "no widget has the focus for key " << Tasto;
        return;
    }
    QTest::simulateEvent(focus, Premuto, Tasto, Modificatori, Testo, false);
}

void Batti(int Tasto, Qt::KeyboardModifiers Modificatori, const QString& Testo) {
    Invia(true, Tasto, Modificatori, Testo);
    Invia(false, Tasto, Modificatori, Testo);
}

// Modificatore pressed as a key of its own around the keys of Battuta: its press carries no
// modifier yet, its release still carries Stato, and the keys between carry it.
void Tenendo(Qt::Key Modificatore, Qt::KeyboardModifier Stato, const std::function<void()>& Battuta) {
    Invia(true, Modificatore, Qt::NoModifier, {});
    Battuta();
    Invia(false, Modificatore, Stato, {});
}

void BattiLettera(QChar Lettera, QChar Base) {
    const QString testo(Lettera);
    if (Base.isUpper())
        Tenendo(Qt::Key_Shift, Qt::ShiftModifier, [&] { Batti(CodiceTasto(Lettera), Qt::ShiftModifier, testo); });
    else
        Batti(CodiceTasto(Lettera), Qt::NoModifier, testo);
}

void DigitaCarattere(QChar Carattere) {
    const QString testo(Carattere);
    if (LetteraSemplice(Carattere) || Carattere.isDigit() || SuTastoProprio.contains(Carattere)) {
        BattiLettera(Carattere, Carattere);
        return;
    }
    if (ConMaiuscolo.contains(Carattere)) {
        Tenendo(Qt::Key_Shift, Qt::ShiftModifier, [&] { Batti(CodiceTasto(Carattere), Qt::ShiftModifier, testo); });
        return;
    }
    if (ConAltGr.contains(Carattere)) {
        Tenendo(Qt::Key_AltGr, Qt::GroupSwitchModifier,
                [&] { Batti(CodiceTasto(Carattere), Qt::GroupSwitchModifier, testo); });
        return;
    }
    const QString parti = Carattere.decomposition();
    if (parti.size() == 2 && LetteraSemplice(parti[0]))
        for (const TTastoMorto& m : TastiMorti)
            if (parti[1] == QChar(m.Accento)) {
                Tenendo(Qt::Key_AltGr, Qt::GroupSwitchModifier, [&] { Batti(m.Tasto, Qt::GroupSwitchModifier, {}); });
                BattiLettera(Carattere, parti[0]);
                return;
            }
    ADD_FAILURE() << "\"" << testo.toStdString() << "\" is not typed on an Italian keyboard";
}

} // namespace

void DigitaDaTastiera(const QString& Testo) {
    for (const QChar c : Testo)
        DigitaCarattere(c);
}

void PremiDaSolo(Qt::Key Tasto) {
    Batti(Tasto, Qt::NoModifier, {});
}

void PremiConMaiuscolo(Qt::Key Tasto) {
    Tenendo(Qt::Key_Shift, Qt::ShiftModifier, [&] { Batti(Tasto, Qt::ShiftModifier, {}); });
}
