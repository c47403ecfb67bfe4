#include "platform/Risponditore.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

// Every test runs headless with the scripted answerer, so no dialog can ever block a run; each
// test starts with empty queues.
namespace {

class TAzzeraRisponditore : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        static_cast<TRisponditoreScritto&>(Risponditore()).Azzera();
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ImpostaRisponditore(std::make_unique<TRisponditoreScritto>());
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new TAzzeraRisponditore);
    return RUN_ALL_TESTS();
}
