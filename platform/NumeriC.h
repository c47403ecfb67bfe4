#pragma once

// Numbers that C libraries print into files (the XML of a workbook, a PDF's operators) must not
// take the decimal comma of the user's locale: the guard puts the thread that builds such a file
// on the C notation for numbers while it lives, and leaves everything else of the locale alone.

#include <clocale>
#include <locale.h>

class TNumeriC {
public:
    TNumeriC() {
        const locale_t Corrente = ::uselocale(locale_t(0));
        const locale_t Copia = ::duplocale(Corrente);
        FNumeriC = Copia ? ::newlocale(LC_NUMERIC_MASK, "C", Copia) : locale_t(0);
        if (FNumeriC)
            FPrecedente = ::uselocale(FNumeriC);
        else if (Copia)
            ::freelocale(Copia);
    }
    ~TNumeriC() {
        if (!FNumeriC)
            return;
        ::uselocale(FPrecedente);
        ::freelocale(FNumeriC);
    }
    TNumeriC(const TNumeriC&) = delete;
    TNumeriC& operator=(const TNumeriC&) = delete;

private:
    locale_t FNumeriC = locale_t(0);
    locale_t FPrecedente = locale_t(0);
};
