// The yardstick of the start-up benchmark: a bare Qt Widgets program with one window of the
// player's size, empty, or with one line of text (--text), which makes Qt load its fonts.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(332, 184);
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        auto* line = new QLabel(QStringLiteral("Ondrix"), &window);
        line->adjustSize();
    }
    window.show();
    return QApplication::exec();
}
