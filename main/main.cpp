// The program's main block: the application, its title, the main window, the message loop.
// The program takes no command-line options.

#include <QApplication>
#include <QFile>
#include <QIcon>

#include "desktop/Desktop.h"
#include "main/Main_u.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(ondrix);
    // The application title; the window shows it while minimised.
    QApplication::setApplicationName(QStringLiteral("Ondrix"));
    QApplication::setOrganizationName(QStringLiteral("Ondrix"));
    const QString icon = QStringLiteral(":/ondrix/ondrix.svg");
    if (QFile::exists(icon)) {
        QApplication::setWindowIcon(QIcon(icon));
    }
    TMain window;
    desktop::Attach(&window);
    window.show();
    return QApplication::exec();
}
