#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

// Windows are tested headless; each test process gets a program folder of its own.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests) && qEnvironmentVariable("TARVEX_CONFIG").isEmpty()) {
        std::fprintf(stderr, "TARVEX_CONFIG is not set: run the tests through scripts/test\n");
        return 2;
    }
    QTemporaryDir home;
    if (qEnvironmentVariable("TARVEX_HOME").isEmpty()) qputenv("TARVEX_HOME", home.path().toLocal8Bit());
    return RUN_ALL_TESTS();
}
