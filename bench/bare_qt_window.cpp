// The floor for start-up: a Qt Widgets program that shows one label and nothing else.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("A bare Qt window");
    label.setWindowTitle("Bare Qt window");
    label.resize(600, 550);
    label.show();
    return app.exec();
}
