/*
 * Turns a program's arguments into either a status to end with or leave to run on. Parse does the
 * work, taking the help text from HelpText and sending errors through Refuse. A program must add
 * its own options to the parser before it calls Parse, or they are refused as unknown.
 */
#include "platform/cmdline/CommandLine.h"

#include <cstdio>

namespace cmdline {
namespace {

const QString HelpName = QStringLiteral("help");
const QString VersionName = QStringLiteral("version");

void Write(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fflush(to);
}

}  // namespace

QStringList Arguments(int argc, char** argv) {
    QStringList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    return args;
}

std::optional<int> Parse(QCommandLineParser& parser, const QStringList& args,
                         const Program& program) {
    // Our own help and version options: Qt's would add --help-all and need an application.
    parser.addOption(QCommandLineOption({QStringLiteral("h"), HelpName},
                                        QStringLiteral("Show this help and exit.")));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), VersionName},
                                        QStringLiteral("Show the version and exit.")));
    // parse() takes the first entry for the program's name, which is why Arguments keeps argv[0].
    // Errors come before the answers below: "--bogus --help" is refused with status 2 and shows no
    // help.
    if (!parser.parse(args)) {
        return Refuse(program, parser.errorText());
    }
    if (parser.isSet(HelpName)) {
        Write(stdout, HelpText(parser, program));
        return ExitOk;
    }
    if (parser.isSet(VersionName)) {
        Write(stdout, program.name + QLatin1Char(' ') + program.version + QLatin1Char('\n'));
        return ExitOk;
    }
    return std::nullopt;
}

QString HelpText(const QCommandLineParser& parser, const Program& program) {
    // Without an application object the parser cannot know the program's name.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), program.name);
    if (!program.moreHelp.isEmpty()) {
        text += QLatin1Char('\n') + program.moreHelp;
    }
    return text;
}

int Refuse(const Program& program, const QString& message) {
    // Both texts go into one arg() call, so a %1 or %2 inside the message is printed as it stands.
    Write(stderr, QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program.name, message));
    return ExitUsage;
}

}  // namespace cmdline
