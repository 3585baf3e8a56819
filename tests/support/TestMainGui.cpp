#include "TestRuntimeDir.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstring>

// Tests read and write texts as a Russian machine does: decimal comma, dd.MM.yyyy, 24-hour times.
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
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
