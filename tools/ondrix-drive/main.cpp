// ondrix-drive: command-line control of the drives, for people and tests.

#include <QCommandLineParser>
#include <QCoreApplication>

#include "BuildSettings.h"
#include "Commands.h"
#include "platform/cmdline/CommandLine.h"

int main(int argc, char** argv) {
    const cmdline::Program program{QStringLiteral("ondrix-drive"),
                                   QLatin1String(build_settings::VersionText),
                                   tool::CommandsHelp()};
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Controls the CD drives of Ondrix: virtual drives, and what any drive "
                       "is doing."));
    parser.addPositionalArgument(QStringLiteral("COMMAND"),
                                 QStringLiteral("One of the commands below."),
                                 QStringLiteral("COMMAND"));
    parser.addPositionalArgument(QStringLiteral("ARGUMENTS"),
                                 QStringLiteral("The command's own arguments and options."),
                                 QStringLiteral("[ARGUMENTS...]"));
    // Everything after the command is the command's, its options too.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (const std::optional<int> status =
            cmdline::Parse(parser, cmdline::Arguments(argc, argv), program)) {
        return *status;
    }
    QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        tool::Err() << cmdline::HelpText(parser, program);
        return tool::ExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("help")) {
        tool::Out() << cmdline::HelpText(parser, program);
        return tool::ExitOk;
    }

    QCoreApplication app(argc, argv);
    for (const tool::Command& command : tool::Commands()) {
        if (name == QLatin1String(command.name)) {
            const int status = command.run(args);
            tool::Out().flush();
            return status;
        }
    }
    return tool::BadUsage(QStringLiteral("unknown command \"%1\"").arg(name));
}
