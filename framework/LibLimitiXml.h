#pragma once

// XML read from outside (service answers, provider documents, files) nested deeper than this is
// refused: no document the program reads comes near it, and a hostile one must not exhaust the
// stack of whoever walks it nor hold the DOM, whose time grows with the square of the nesting.
inline constexpr int ProfonditaMassimaXml = 64;
