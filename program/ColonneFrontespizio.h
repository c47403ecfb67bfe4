#pragma once

// The columns of the frontispiece (IdRes 3) in which its mask keeps the intermediary, the
// engagement and the signatures, for the routines that read them outside the mask: the selection
// and record B of a supply, the signature command, the engagement letters and the summary page.
// Each is the column the mask's field writes, so that what the user typed is what they read.

#include <QLatin1String>

// Field 137: the tax code of the intermediary who files the return.
inline constexpr QLatin1String ColonnaIntermediario{"cfintermed"};
// Field 139: the date of the engagement to file it.
inline constexpr QLatin1String ColonnaDataImpegno{"dataimpegno"};
// Field 140: who prepared the return ("1"/"C" the taxpayer, "2"/"A" the intermediary).
inline constexpr QLatin1String ColonnaPredispostaDa{"impegno"};
// Field 193: the taxpayer's signature ("X").
inline constexpr QLatin1String ColonnaFirmaDichiarante{"firmadich"};
// Field 194: the intermediary's signature ("X").
inline constexpr QLatin1String ColonnaFirmaIntermediario{"firmaint"};
