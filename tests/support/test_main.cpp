#include <QApplication>
#include <gtest/gtest.h>

// Every test runs with a Qt application (offscreen unless told otherwise), so widgets, timers
// and sockets work as they do in the program.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
