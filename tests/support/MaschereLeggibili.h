#pragma once

// What a user reads on a mask's sections, checked on the layout as the window shows it: each
// caption of a layout line in sight, each field named.

#include <QSize>
#include <QStringList>
#include <vector>

class QAbstractItemView;
class QHeaderView;
class QTreeWidget;
class QWidget;
struct TRichiestaDialogo;
class TMaskForm;

// The screen a run of the windows' tests was started with (ZOV_SCHERMO, "1024x600" or
// "1280x800"); empty when the run names none.
QSize SchermoRichiesto();

// The words of the layout lines that a field, its buttons or its description cover by a pixel or
// more, or that reach past their section's right edge, each with its section and place. The
// digits of a "#" marker lie under their field by design.
QStringList ParoleCoperte(const TMaskForm& Form);

// The fields too narrow for their longest value (a tax code of the widest letters in a code field
// of 16 characters, a date, the largest amount with its sign, separators and decimals): the
// user would see it cut or scrolled.
QStringList CampiTroncati(const TMaskForm& Form);

// The fields that share their line with others and have neither a caption of their own (a word
// between the field before and this one) nor a column heading (a word above the field on the line
// just above, a line without fields).
QStringList CampiSenzaDidascalia(const TMaskForm& Form);

// The header of a table's or a tree's columns; nullptr for another view.
const QHeaderView* IntestazioneColonne(const QAbstractItemView& Vista);

// The columns of a grid or list narrower than the widest of their cells in sight (header text,
// width shown and width needed): a text cut there is not read whole.
QStringList ColonneTagliate(const QAbstractItemView& Vista);

// The entries of a list whose descriptions (or, without them, whose texts) read the same as the
// one above in the width the list shows them, each as "entry: text shown": the user cannot tell
// which to choose.
QStringList VociNonDistinte(const QTreeWidget& Lista);

// The columns of a grid or list whose title is wider than the column (title, width shown and
// width needed); a last column that stretches to the view's edge aside.
QStringList TitoliTagliati(const QAbstractItemView& Vista);

// The columns in sight of a grid or list whose title is empty or repeats another's: the user
// cannot tell what they hold.
QStringList TitoliDoppiOVuoti(const QAbstractItemView& Vista);

// The line edits in sight in a window whose text is wider than the room the edit gives it; a full
// path aside.
QStringList CaselleTagliate(const QWidget& Finestra);

// The tabs in sight in a window whose caption is cut or that lie out of their bar's sight.
QStringList SchedeTagliate(const QWidget& Finestra);

// A window's title as the window manager shows it: the application's display name, where one is
// set apart from its name, follows it after a dash.
QString TitoloMostrato(const QWidget& Finestra);

// What cuts or clutters a window's title as shown: the program named more than once, blanks at
// either end, and a window narrower (within the screen) than the title beside the frame's icon
// and buttons.
QStringList TitoloNonLeggibile(const QWidget& Finestra);

// The messages asked for, each in the window the running program shows it in (its task dialog, or
// the plain message box before the interface is ready), shown and then laid out again as any later
// change of the window does (its detail opened, its default button taking the focus): what cuts or
// clutters their titles (TitoloNonLeggibile).
QStringList TitoliMessaggiNonLeggibili(const std::vector<TRichiestaDialogo>& Richieste);
