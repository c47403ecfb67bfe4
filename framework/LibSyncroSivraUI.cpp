/*
 * Loads XML into a DOM tree and reads nodes, text and attributes from it by a simple
 * slash-separated path. Both loaders go through Carica, which checks the nesting depth before it
 * parses. The lookups split the path with PassiPercorso and walk the tree with Cerca; the value
 * readers build on XMLSelectNode. Helpers throw, while the public functions catch, report through
 * SegnalaEccezione and answer with false, an empty string or a reset list.
 */
#include "framework/LibSyncroSivraUI.h"

#include "framework/LibEccezioni.h"

#include <QDomElement>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// The steps of a path; throws for a syntax the routines do not read.
QStringList PassiPercorso(const QString& Percorso) {
    // Empty steps are refused, so "", "/a" and "a//b" all throw. The list returned therefore has
    // at least one step, which Cerca relies on when it indexes it.
    const QStringList passi = Percorso.split(u'/');
    for (const QString& p : passi) {
        // A dot is allowed inside a name but not as a whole step: "a.b" passes, "." and ".." do
        // not.
        bool valido = !p.isEmpty() && p != QLatin1String(".") && p != QLatin1String("..");
        if (valido && p != QLatin1String("*"))
            for (const QChar c : p)
                valido = valido && (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u':');
        if (!valido)
            RaiseEccezione(QStringLiteral("Percorso non valido: ") + Percorso);
    }
    return passi;
}

// The documents are parsed without namespace processing, so tagName keeps its prefix and a step
// must spell it too, as in "ns:voce".
bool Corrisponde(const QDomElement& E, const QString& Passo) {
    return Passo == QLatin1String("*") || E.tagName() == Passo;
}

// Every element the steps reach below Contesto, in document order; stops at the first when Primo.
void Cerca(const QDomNode& Contesto, const QStringList& Passi, int Da, bool Primo, QList<QDomNode>& Trovati) {
    // Da is the index of the step matched against the children of Contesto. For "a/b", index 0
    // finds each "a" child and the recursion looks for "b" at index 1, the last step, where
    // matches are collected. From a document the first step is the root element; from an element
    // it is one of its children.
    for (QDomElement e = Contesto.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!Corrisponde(e, Passi[Da]))
            continue;
        if (Da == Passi.size() - 1)
            Trovati << e;
        else
            Cerca(e, Passi, Da + 1, Primo, Trovati);
        // Also ends the outer loops once a deeper call has found a match. A branch without one
        // does not stop the search, so a later "a" can still supply the "b".
        if (Primo && !Trovati.isEmpty())
            return;
    }
}

// Throws when an element lies deeper than the cap; a stream reader walks the text in one pass and
// stops there. Malformed text is left to the parser, which says where.
void VerificaProfondita(const QByteArray& Dati) {
    QXmlStreamReader x(Dati);
    int livello = 0;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        // The level rises only on a start tag, since the left operand is tested first.
        // "<a><b/></a>" counts 1, 2, 1, 0: an empty element also reports its end.
        if (t == QXmlStreamReader::StartElement && ++livello > ProfonditaMassimaXml)
            RaiseEccezione(QStringLiteral("Documento XML con più di %1 livelli (riga %2)")
                               .arg(ProfonditaMassimaXml)
                               .arg(x.lineNumber()));
        else if (t == QXmlStreamReader::EndElement)
            --livello;
    }
}

// Either returns true or throws. The depth check comes first so that a document nested too deeply
// is refused before its tree is built.
bool Carica(const QByteArray& Dati, QDomDocument& Documento) {
    VerificaProfondita(Dati);
    QString errore;
    int riga = 0;
    int colonna = 0;
    if (!Documento.setContent(Dati, false, &errore, &riga, &colonna)) {
        Documento = QDomDocument();
        RaiseEccezione(QStringLiteral("XML non valido (riga %1, colonna %2): %3").arg(riga).arg(colonna).arg(errore));
    }
    return true;
}

} // namespace

bool XMLLoadDocument(const QString& NomeFile, QDomDocument& Documento) {
    Documento = QDomDocument();
    try {
        QFile f(NomeFile);
        if (!f.open(QIODevice::ReadOnly))
            RaiseEccezione(QStringLiteral("File non leggibile: ") + f.errorString());
        return Carica(f.readAll(), Documento);
    } catch (...) {
        // Leaves the caller a null document after a failure, whatever step raised it.
        Documento = QDomDocument();
        SegnalaEccezione(QStringLiteral("XMLLoadDocument"), QStringLiteral("Nome file: ") + NomeFile);
        return false;
    }
}

bool XMLLoadData(const QString& Testo, QDomDocument& Documento) {
    Documento = QDomDocument();
    try {
        return Carica(Testo.toUtf8(), Documento);
    } catch (...) {
        Documento = QDomDocument();
        SegnalaEccezione(QStringLiteral("XMLLoadData"));
        return false;
    }
}

bool XMLSelectNode(const QDomNode& Contesto, const QString& Percorso, QDomNode& Nodo) {
    Nodo = QDomNode();
    if (Contesto.isNull())
        return false;
    try {
        QList<QDomNode> trovati;
        // The context itself is never a candidate, as the search starts from its children.
        Cerca(Contesto, PassiPercorso(Percorso), 0, true, trovati);
        if (!trovati.isEmpty())
            Nodo = trovati.first();
        return !Nodo.isNull();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("XMLSelectNode"), QStringLiteral("NodePath: ") + Percorso);
        return false;
    }
}

// A null context or an invalid path leaves Nodi reset, while a valid path without matches assigns
// an empty list, so callers can tell the two apart.
void XMLSelectNodes(const QDomNode& Contesto, const QString& Percorso, TListaNodiXML& Nodi) {
    Nodi.reset();
    if (Contesto.isNull())
        return;
    try {
        QList<QDomNode> trovati;
        Cerca(Contesto, PassiPercorso(Percorso), 0, false, trovati);
        Nodi = std::move(trovati);
    } catch (...) {
        Nodi.reset();
        SegnalaEccezione(QStringLiteral("XMLSelectNodes"), QStringLiteral("NodePath: ") + Percorso);
    }
}

// An invalid path is caught and reported inside XMLSelectNode, and reads as empty here.
QString XMLGetNodeValue(const QDomNode& Contesto, const QString& Percorso, const QString& Default) {
    if (Contesto.isNull())
        return {};
    try {
        QDomNode n;
        if (!XMLSelectNode(Contesto, Percorso, n) || !n.isElement())
            return {};
        const QDomNode primo = n.firstChild();
        bool soloTesto = true;
        // Qt counts a CDATA section as text too, hence the second test. An element without
        // children keeps soloTesto true and reads as empty.
        for (QDomNode c = primo; !c.isNull(); c = c.nextSibling())
            if (!c.isText() || c.isCDATASection())
                soloTesto = false;
        // Mixed content is accepted only when it opens with CDATA: "<a>x<b/></a>" gives an empty
        // string, "<a><![CDATA[x]]>y</a>" gives "xy".
        if (!soloTesto && !(primo.isCDATASection()))
            return {};
        // A DOM value is never null: the default has nothing to replace.
        return n.toElement().text();
    } catch (...) {
        SegnalaEccezione(QStringLiteral("XMLGetNodeValue"));
        return {};
    }
}

namespace {

// A missing attribute reads empty, as an empty one does: a DOM value is never null, so the
// default has nothing to replace.
QString ValoreAttributo(const QDomNode& Nodo, const QString& Nome) {
    // Only elements carry attributes, so other nodes read as empty.
    if (Nodo.isNull() || !Nodo.isElement())
        return {};
    return Nodo.toElement().attribute(Nome);
}

} // namespace

QString XMLGetNodeAttributeValue(const QDomNode& Nodo, const QString& Attributo, const QString& Default) {
    try {
        return ValoreAttributo(Nodo, Attributo);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("XMLGetNodeAttributeValue"), QStringLiteral("Attributo: ") + Attributo);
        return {};
    }
}

// Reads the attribute from the first node the path reaches; no match gives an empty string, just
// as a missing attribute does.
QString XMLGetNodeAttributeValue2(const QDomNode& Contesto, const QString& Percorso, const QString& Attributo,
                                  const QString& Default) {
    try {
        QDomNode n;
        if (!XMLSelectNode(Contesto, Percorso, n))
            return {};
        return ValoreAttributo(n, Attributo);
    } catch (...) {
        SegnalaEccezione(QStringLiteral("XMLGetNodeAttributeValue2"), QStringLiteral("Attributo: ") + Attributo);
        return {};
    }
}
