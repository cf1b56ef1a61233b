/*
 * Starts the tests: a listing run returns early, otherwise the process is prepared and the
 * attribute set before QApplication is constructed.
 */
#include "support/TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    TestEnvironment::prepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestEnvironment::install();
    return RUN_ALL_TESTS();
}
