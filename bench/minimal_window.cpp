// The baseline of the start-up benchmark: a Qt Widgets program that shows one window.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Tessaly"));
    label.resize(1280, 720);
    label.show();
    // Leave as soon as the first frame is on screen.
    QTimer::singleShot(0, &app, [] {
        std::printf("shown\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
