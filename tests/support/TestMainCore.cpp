#include "TestRuntimeDir.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

// Tests read and write texts as a Russian machine does: decimal comma, dd.MM.yyyy, 24-hour times.
int main(int argc, char **argv)
{
    TestRuntimeDir runtimeDir;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
