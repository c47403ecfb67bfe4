#pragma once

// The tree of the return's sections in the taxpayer panel: groups of sections read from the
// section file (PrgConf.NomeFileSQ, kept in the database's file tables) and one line per section
// with its compilation state, the number of its rows and the list of those rows.
//
// Each line carries one 32-bit number: the section's IdRes in the high 16 bits (its table and its
// place in the status texts), the number the product opens it by in the low 16 bits.

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TUniQuery;

// Image numbers of the states (entries of the program's 16-pixel image list).
enum : int {
    imgQuadroVuoto = 86,
    imgQuadroCompilato = 88,
    imgQuadroDaRicalcolare = 89,
    imgQuadroDaRivedere = 90,
    imgQuadroAnnoPrecedente = 222,
    imgVerificata = 149,
    imgNonVerificata = 150
};

// Item data roles of the tree: the line's number and its image number.
inline constexpr int RuoloNumeroNodo = 0x0100;   // Qt::UserRole
inline constexpr int RuoloImmagineNodo = 0x0101; // Qt::UserRole + 1

// Tree columns.
enum : int { colDescrizione = 0, colElementi = 1, colTabella = 2 };

// The parts of a line's number (0 for a group or no node) and the node's image number.
int IdResNodo(const QTreeWidgetItem* Nodo);
int ValoreNodo(const QTreeWidgetItem* Nodo);
int ImmagineNodo(const QTreeWidgetItem* Nodo);
// The colour in which the tree's dots and the legend draw a state.
QColor ColoreStatoQuadro(int Immagine);

// The five legend labels, in the order "Non compilati", "Compilati", "Da rivedere",
// "Da ricalcolare", "Anno precedente"; any of them may be null.
struct TLegendaQuadri {
    QLabel* Vuoti = nullptr;
    QLabel* Compilati = nullptr;
    QLabel* DaRivedere = nullptr;
    QLabel* DaRicalcolare = nullptr;
    QLabel* AnnoPrecedente = nullptr;
};

// One line of the section file: a section with the table it edits and the number the product
// opens it by.
struct TVoceQuadro {
    QString Nome;        // "Name": the section's letters
    QString Descrizione; // "Descr"
    int IdRes = 0;
    int Valore = 0;
    // As the tree shows it: "RC - Redditi di lavoro dipendente e assimilati".
    QString Caption() const { return Nome + QStringLiteral(" - ") + Descrizione; }
};
struct TGruppoQuadri {
    QString Titolo;
    QList<TVoceQuadro> Voci;
};
// The groups of the section file in their order; nothing when the file cannot be read.
std::optional<QList<TGruppoQuadri>> LeggiFileQuadri();
// The caption of the section the product opens by Valore; empty when no line has that number.
QString CaptionQuadro(int Valore);

// Rebuilds the tree from the section file; a missing file is an error naming it and where it was looked for
// and leaves the tree as it was (false).
bool CaricaAlberoQuadri(QTreeWidget* Albero);
// One row with a column "ID" + IdRes per line with a table: the taxpayer's rows of that table;
// null for an empty tax code or when no line has a table. The caller closes it (ChiudiQuery).
TUniQuery* ApriQueryConteggioElementi(QTreeWidget* Albero, const QString& CodFisc);
// Paints the states, row counts and legend of the taxpayer (an empty code: every line empty).
void AggiornaInfoSQ(QTreeWidget* Albero, const TLegendaQuadri& Legenda, const QString& CodFisc);
// Puts the five captions back and shows them.
void AzzeraLegendaQuadri(const TLegendaQuadri& Legenda);

// The SQL text that lists the taxpayer's rows of a line's section (field list, order and
// grouping from the section's definition), with the key the list returns ("key2" for a section
// of repeated rows, else "key1") and its grouping field. Empty without a table.
struct TElencoElementi {
    QString SQL;
    QString CampoChiave;
    QString CampoRaggruppamento;
    QString Caption;
};
TElencoElementi ElencoElementiNodo(int IdRes, const QString& CodFisc);
