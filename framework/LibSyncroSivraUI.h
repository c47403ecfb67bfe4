#pragma once

// One way for the whole program to read XML: a document loaded from a file or from text, nodes
// picked by a path below a context node, a node's text or attribute read as a string. A path is
// a list of element names or "*" (any element) joined by "/", walked down from the context node;
// any other syntax ("//", "..", "@", "[") is refused. The routines never raise: a failure is
// reported under the routine's own name and gives an empty result, so that callers test for the
// empty result and stop.

#include "framework/LibLimitiXml.h"

#include <QDomDocument>
#include <QDomNode>
#include <QList>
#include <QString>

#include <optional>

using TListaNodiXML = std::optional<QList<QDomNode>>;

// The parsed document, or a null one (reported) when the file cannot be read or parsed or is
// nested deeper than ProfonditaMassimaXml (checked before the DOM parses it).
bool XMLLoadDocument(const QString& NomeFile, QDomDocument& Documento);
bool XMLLoadData(const QString& Testo, QDomDocument& Documento);

// The first element the path reaches, or a null node.
bool XMLSelectNode(const QDomNode& Contesto, const QString& Percorso, QDomNode& Nodo);
// Every element the path reaches, in document order (an empty list when none); no list at all for
// an empty context or a path that cannot be read.
void XMLSelectNodes(const QDomNode& Contesto, const QString& Percorso, TListaNodiXML& Nodi);

// The text of the first element the path reaches, when it holds only text or begins with a CDATA
// section; empty otherwise. The defaults of these readers stand in for a null value, which a DOM
// never gives: an empty or missing value reads empty.
QString XMLGetNodeValue(const QDomNode& Contesto, const QString& Percorso, const QString& Default);
// The attribute's value; empty when the node or the attribute is missing.
QString XMLGetNodeAttributeValue(const QDomNode& Nodo, const QString& Attributo, const QString& Default);
QString XMLGetNodeAttributeValue2(const QDomNode& Contesto, const QString& Percorso, const QString& Attributo,
                                  const QString& Default);
