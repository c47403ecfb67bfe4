#pragma once

// The columns whose names the program fixes itself (not read from a definition file), named once
// for every unit that reads or writes them. The compilation-status columns statosq and relazsq
// and the keys key20, key97, key98 and key99 are among the program's global constants, in
// framework/LibGlobals.h.

#include <QString>

// The keys of a return's rows: the return's key, and the element number of a repeated row.
inline constexpr QLatin1String CampoKey1{"key1"};
inline constexpr QLatin1String CampoKey2{"key2"};
// When and by whom a return was marked verified (the mark itself is key20).
inline constexpr QLatin1String CampoKey21{"key21"};
inline constexpr QLatin1String CampoKey22{"key22"};

// Columns every return table carries: the row's review flags, and when and by whom it was last
// changed.
inline constexpr QLatin1String CampoNewStatus{"newstatus"};
inline constexpr QLatin1String CampoUltModDate{"ultmoddate"};
inline constexpr QLatin1String CampoUserName{"username"};

// The description of a row of the program's own small tables (notes, operations, import traces).
inline constexpr QLatin1String CampoDescriz{"descriz"};

// The tables of definition files and the property list: the stored content and the time of its
// last change.
inline constexpr QLatin1String CampoTestoFile{"testofile"};
inline constexpr QLatin1String CampoFileXML{"filexml"};
inline constexpr QLatin1String CampoUltMod{"ultmod"};

// The table of installed application versions.
inline constexpr QLatin1String CampoAnno{"anno"};
inline constexpr QLatin1String CampoBuild{"build"};
inline constexpr QLatin1String CampoFirstRun{"firstrun"};
inline constexpr QLatin1String CampoComputer{"computer"};
