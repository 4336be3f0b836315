// ondrix-drive: command-line control of the drives, for people and tests.

#include <QCoreApplication>

#include "Commands.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        tool::PrintUsage(tool::Err());
        return tool::ExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("help")) {
        tool::PrintUsage(tool::Out());
        return tool::ExitOk;
    }
    for (const tool::Command& command : tool::Commands()) {
        if (name == QLatin1String(command.name)) {
            const int status = command.run(args);
            tool::Out().flush();
            return status;
        }
    }
    return tool::BadUsage(QStringLiteral("unknown command \"%1\"").arg(name));
}
