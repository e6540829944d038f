// The floor of start-up time and memory: a minimal Qt Widgets program that shows one empty
// window of the editor's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(403, 677);
    window.show();
    return QApplication::exec();
}
