// The program's main block: the command line, the application, its title, the main window,
// the message loop.

#include <QApplication>
#include <QFile>
#include <QIcon>

#include "desktop/Desktop.h"
#include "main/Main_u.h"
#include "main/ProgramOptions.h"
#include "platform/cmdline/CommandLine.h"

int main(int argc, char** argv) {
    // Before the application: --help must answer without a display, and settings or drives
    // must not be touched for it.
    startup::ProgramOptions options;
    if (const std::optional<int> status =
            startup::ReadProgramOptions(cmdline::Arguments(argc, argv), options)) {
        return *status;
    }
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
