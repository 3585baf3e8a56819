#include "ApplicationLook.h"
#include "TestRuntimeDir.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Tests read and write texts as a Russian machine does: decimal comma, dd.MM.yyyy, 24-hour times.
// X11 tests (SUITE_TEST_XVFB set) get an X server of their own for the whole run.
int main(int argc, char **argv)
{
    // CTest lists the tests without the test environment (no offscreen platform, maybe no display);
    // listing needs no application object.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    TestRuntimeDir runtimeDir;
    std::unique_ptr<XvfbServer> xvfb;
    if (std::getenv("SUITE_TEST_XVFB")) {
        std::string error;
        xvfb = XvfbServer::StartFromEnvironment(&error);
        if (!xvfb) {
            std::fprintf(stderr, "no X server for the tests: %s\n", error.c_str());
            return 1;
        }
    }
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    int result;
    {
        // The application, and with it its X connection, goes before the server does.
        QApplication app(argc, argv);
        // What every program sets at start-up: the faces its forms and pictures name, Qt's Russian texts.
        ApplicationLook::Init();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
