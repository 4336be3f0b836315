// The program's main block: the application, its title, the main window, the message loop.

#include <QApplication>

#include "main/Main_u.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ondrix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ondrix"));
    QApplication::setOrganizationName(QStringLiteral("Ondrix"));
    TMain window;
    window.show();
    return QApplication::exec();
}
