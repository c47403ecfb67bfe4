// The XML helpers: paths of names and "*" walked down from a context node, texts and attributes
// read as strings, and every failure reported under the routine's name with an empty result.

#include "framework/LibSyncroSivraUI.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Parses one small document afresh for each test. Its root has five element children, b, c, e, m
// and a, where b holds plain text, c a CDATA section, m text mixed with an element, and a two k
// elements; the counts and values expected below depend on this shape.
class TestLibSyncroSivraUI : public ::testing::Test {
protected:
    void SetUp() override {
        RisponditoreTest().Azzera();
        // A fatal failure here keeps the test body from running, so no test walks a tree that was
        // not built.
        ASSERT_TRUE(XMLLoadData(QStringLiteral("<r><b>12</b><c><![CDATA[<dati> & altro]]></c><e/><m>x<i/></m>"
                                               "<a v=\"1\" w=\"\"><k n=\"p\"/><k n=\"q\"><z/></k></a></r>"),
                                Doc));
        Radice = Doc.documentElement();
    }
    // Joins the texts of the recorded dialogs. With none recorded the result is an empty string,
    // which is how the tests check that a call stayed silent.
    static QString Mostrati() {
        QStringList t;
        for (const auto& d : RisponditoreTest().Dialoghi())
            t << d.Testo;
        return t.join(u'\n');
    }
    QDomDocument Doc;
    QDomNode Radice;
};

TEST_F(TestLibSyncroSivraUI, ValuesAndAttributes) {
    // None of these cases gives back the default: a missing node, an empty element, mixed content
    // as in m, and a first k without text each yield an empty string.
    const struct {
        const char* Percorso;
        const char* Atteso;
    } valori[] = {{"b", "12"}, {"c", "<dati> & altro"}, {"e", ""}, {"m", ""}, {"manca", ""}, {"a/k", ""}};
    for (const auto& v : valori)
        EXPECT_EQ(XMLGetNodeValue(Radice, QString::fromLatin1(v.Percorso), QStringLiteral("predefinito")),
                  QString::fromLatin1(v.Atteso))
            << v.Percorso;
    QDomNode a;
    ASSERT_TRUE(XMLSelectNode(Radice, QStringLiteral("a"), a));
    EXPECT_EQ(XMLGetNodeAttributeValue(a, QStringLiteral("v"), QStringLiteral("d")), QStringLiteral("1"));
    EXPECT_EQ(XMLGetNodeAttributeValue(a, QStringLiteral("w"), QStringLiteral("d")), QString());
    EXPECT_EQ(XMLGetNodeAttributeValue(a, QStringLiteral("assente"), QStringLiteral("d")), QString());
    EXPECT_EQ(XMLGetNodeAttributeValue2(Radice, QStringLiteral("a/k"), QStringLiteral("n"), {}), QStringLiteral("p"));
    // The star must try more than the first child: b, c, e and m have no k under them, so the
    // match lies under a.
    EXPECT_EQ(XMLGetNodeAttributeValue2(Radice, QStringLiteral("*/k"), QStringLiteral("n"), {}), QStringLiteral("p"));
    // A missing node or attribute is an ordinary answer and shows no dialog.
    EXPECT_EQ(Mostrati(), QString());
}

TEST_F(TestLibSyncroSivraUI, NodeLists) {
    TListaNodiXML nodi;
    XMLSelectNodes(Radice, QStringLiteral("a/k"), nodi);
    ASSERT_TRUE(nodi.has_value());
    ASSERT_EQ(nodi->size(), 2);
    EXPECT_EQ(XMLGetNodeAttributeValue(nodi->at(1), QStringLiteral("n"), {}), QStringLiteral("q"));
    // A selected node is a context of its own.
    XMLSelectNodes(nodi->at(1), QStringLiteral("*"), nodi);
    // The context above was taken from the same list that receives the answer; the one element
    // found is the z under the second k.
    EXPECT_EQ(nodi->size(), 1);
    XMLSelectNodes(Radice, QStringLiteral("*"), nodi);
    EXPECT_EQ(nodi->size(), 5);
    QDomNode b;
    ASSERT_TRUE(XMLSelectNode(Radice, QStringLiteral("b"), b));
    XMLSelectNodes(b, QStringLiteral("*"), nodi);
    // The text inside b is not an element, so the list is there but empty. A null context, below,
    // gives no list at all, and neither case is reported.
    ASSERT_TRUE(nodi.has_value());
    EXPECT_TRUE(nodi->isEmpty());
    XMLSelectNodes(QDomNode(), QStringLiteral("*"), nodi);
    EXPECT_FALSE(nodi.has_value());
    EXPECT_EQ(Mostrati(), QString());
}

// Paths the helpers do not read, unreadable files and text: reported, empty.
TEST_F(TestLibSyncroSivraUI, FailuresAreReportedUnderTheRoutine) {
    for (const char* percorso : {"//b", "a[1]", "a/@v", "../r", "", "a//k"}) {
        RisponditoreTest().Azzera();
        TListaNodiXML nodi;
        XMLSelectNodes(Radice, QString::fromLatin1(percorso), nodi);
        EXPECT_FALSE(nodi.has_value()) << percorso;
        EXPECT_TRUE(Mostrati().contains(QStringLiteral("XMLSelectNodes"))) << percorso << Mostrati().toStdString();
        EXPECT_TRUE(Mostrati().contains(QStringLiteral("NodePath: ") + QString::fromLatin1(percorso))) << percorso;
        // Cleared between the two checks because "XMLSelectNodes" contains "XMLSelectNode": the
        // first call's message would otherwise satisfy the second check by itself.
        RisponditoreTest().Azzera();
        EXPECT_EQ(XMLGetNodeValue(Radice, QString::fromLatin1(percorso), QStringLiteral("d")), QString()) << percorso;
        EXPECT_TRUE(Mostrati().contains(QStringLiteral("XMLSelectNode"))) << percorso;
    }
    RisponditoreTest().Azzera();
    TCartellaTest cartella;
    QDomDocument d;
    EXPECT_FALSE(XMLLoadDocument(cartella.Percorso(QStringLiteral("x")), d));
    EXPECT_TRUE(d.isNull());
    EXPECT_TRUE(Mostrati().contains(QStringLiteral("XMLLoadDocument"))) << Mostrati().toStdString();
    EXPECT_TRUE(Mostrati().contains(QStringLiteral("Nome file: ") + cartella.Percorso(QStringLiteral("x"))));
    RisponditoreTest().Azzera();
    EXPECT_FALSE(XMLLoadData(QStringLiteral("<a><b></a>"), d));
    EXPECT_TRUE(d.isNull());
    EXPECT_TRUE(Mostrati().contains(QStringLiteral("XMLLoadData")));
}

// Nesting up to the cap is read; one level more, or a hostile 200,000, is refused whole, from text
// and from a file alike, before the DOM would spend minutes on it.
TEST_F(TestLibSyncroSivraUI, DocumentsDeeperThanTheCapAreRefused) {
    const auto annidato = [](int Livelli) -> QString {
        return QString(QStringLiteral("<a>")).repeated(Livelli) + QStringLiteral("x") +
               QString(QStringLiteral("</a>")).repeated(Livelli);
    };
    QDomDocument d;
    RisponditoreTest().Azzera();
    ASSERT_TRUE(XMLLoadData(annidato(ProfonditaMassimaXml), d)) << Mostrati().toStdString();
    // The context is already the outermost a, so 63 steps reach the text at level 64: 62 times
    // "a/" and a last "a".
    EXPECT_EQ(XMLGetNodeValue(d.documentElement(), QString(QStringLiteral("a/")).repeated(ProfonditaMassimaXml - 2) +
                                                       QStringLiteral("a"),
                              {}),
              QStringLiteral("x"));
    for (const int livelli : {ProfonditaMassimaXml + 1, 200000}) {
        RisponditoreTest().Azzera();
        // On the first pass d still holds the document accepted above, so the null check shows
        // that a refusal also empties the caller's document.
        EXPECT_FALSE(XMLLoadData(annidato(livelli), d)) << livelli;
        EXPECT_TRUE(d.isNull());
        EXPECT_TRUE(Mostrati().contains(QStringLiteral("XMLLoadData"))) << Mostrati().toStdString();
        EXPECT_TRUE(Mostrati().contains(QStringLiteral("più di 64 livelli"))) << Mostrati().toStdString();
    }
    TCartellaTest cartella;
    const QString file = cartella.Percorso(QStringLiteral("profondo.xml"));
    ScriviFileTest(file, annidato(ProfonditaMassimaXml + 1).toUtf8());
    RisponditoreTest().Azzera();
    EXPECT_FALSE(XMLLoadDocument(file, d));
    EXPECT_TRUE(d.isNull());
    EXPECT_TRUE(Mostrati().contains(QStringLiteral("più di 64 livelli"))) << Mostrati().toStdString();
}

} // namespace
