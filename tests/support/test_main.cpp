#include "platform/window_registry.h"
#include "support/stopped_run.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A test that registers windows (or a stand-in for one) leaves them to itself: every test starts from the
// registry the program started with, whether it runs alone or with the rest of its program.
class RegistryPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { tarvex::windowRegistry() = atStart_; }

private:
    const tarvex::WindowRegistry atStart_ = tarvex::windowRegistry();
};

}  // namespace

// Windows are tested headless; each test process gets a program folder of its own.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const auto child = tarvex::test::runAsChild()) return *child;
    ::testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests) && qEnvironmentVariable("TARVEX_CONFIG").isEmpty()) {
        std::fprintf(stderr, "TARVEX_CONFIG is not set: run the tests through scripts/test\n");
        return 2;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegistryPerTest);
    QTemporaryDir home;
    if (qEnvironmentVariable("TARVEX_HOME").isEmpty()) qputenv("TARVEX_HOME", home.path().toLocal8Bit());
    return RUN_ALL_TESTS();
}
