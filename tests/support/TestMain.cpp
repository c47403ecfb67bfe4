#include "platform/Risponditore.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

// Every test runs headless with the scripted answerer, so no dialog can ever block a run; each
// test starts with empty queues.
namespace {

class TAzzeraRisponditore : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        RisponditoreTest().Azzera();
    }
};

// GoogleTest's patterns: '*' any run of characters, '?' one.
bool CorrispondeAlModello(const char* nome, const char* modello) {
    if (*modello == '\0')
        return *nome == '\0';
    if (*modello == '*')
        return CorrispondeAlModello(nome, modello + 1) || (*nome != '\0' && CorrispondeAlModello(nome + 1, modello));
    return *nome != '\0' && (*modello == '?' || *modello == *nome) && CorrispondeAlModello(nome + 1, modello + 1);
}

bool CorrispondeAUnModello(const std::string& nome, const std::string& modelli) {
    for (const QString& modello : QString::fromStdString(modelli).split(u':', Qt::SkipEmptyParts))
        if (CorrispondeAlModello(nome.c_str(), modello.toStdString().c_str()))
            return true;
    return false;
}

// A filter "positive-negative", as --gtest_filter takes it.
bool PassaIlFiltro(const std::string& nome, const std::string& filtro) {
    const auto meno = filtro.find('-');
    const std::string positivi = filtro.substr(0, meno);
    const std::string negativi = meno == std::string::npos ? std::string() : filtro.substr(meno + 1);
    return CorrispondeAUnModello(nome, positivi.empty() ? std::string("*") : positivi)
           && !CorrispondeAUnModello(nome, negativi);
}

// The tests of a folder are one program and CTest runs each group of its sources as a test of its
// own: "--zov_sorgenti=A.cpp,B.cpp" keeps the cases written in those files (and in the filter
// given, if any). A group that finds no case is a mistake of the build, not a pass.
bool TieniISorgenti(int& argc, char** argv) {
    const char* opzione = "--zov_sorgenti=";
    QSet<QString> sorgenti;
    int scritti = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], opzione, std::strlen(opzione)) == 0) {
            for (const QString& nome : QString::fromLocal8Bit(argv[i] + std::strlen(opzione)).split(u',', Qt::SkipEmptyParts))
                sorgenti.insert(nome);
        } else {
            argv[scritti++] = argv[i];
        }
    }
    argc = scritti;
    if (sorgenti.isEmpty())
        return true;
    const std::string filtro = GTEST_FLAG_GET(filter);
    std::string tenuti;
    const testing::UnitTest& prova = *testing::UnitTest::GetInstance();
    for (int s = 0; s < prova.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *prova.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& caso = *suite.GetTestInfo(t);
            const std::string nome = std::string(caso.test_suite_name()) + '.' + caso.name();
            if (sorgenti.contains(QFileInfo(QString::fromLocal8Bit(caso.file())).fileName()) && PassaIlFiltro(nome, filtro))
                tenuti += (tenuti.empty() ? "" : ":") + nome;
        }
    }
    if (tenuti.empty()) {
        std::cerr << "Nessun caso nei sorgenti " << QStringList(sorgenti.begin(), sorgenti.end()).join(u',').toStdString()
                  << " con il filtro " << filtro << '\n';
        return false;
    }
    GTEST_FLAG_SET(filter, tenuti);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ImpostaRisponditore(std::make_unique<TRisponditoreScritto>());
    // Taken now, before any test puts another answerer in front of it.
    RisponditoreTest();
    testing::InitGoogleTest(&argc, argv);
    if (!TieniISorgenti(argc, argv))
        return 1;
    testing::UnitTest::GetInstance()->listeners().Append(new TAzzeraRisponditore);
    return RUN_ALL_TESTS();
}
