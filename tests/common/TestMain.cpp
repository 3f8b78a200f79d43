// The test main sets up Qt as the program does (QGuiApplication, which also sets the C
// library's locale from the environment), so locale-dependent faults show up in tests.
#include <QGuiApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
