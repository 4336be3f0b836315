#pragma once
// A program's command line, read with Qt's parser before any application object exists (so
// --help works without a display): -h/--help and -v/--version answer on standard output and
// end the program with status 0; an unknown option, a missing value or a wrong argument count
// is refused on standard error with status 2. Nothing here touches a file.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

namespace cmdline {

inline constexpr int ExitOk = 0;
inline constexpr int ExitUsage = 2;

struct Program {
    QString name;     // "ondrix-drive": the usage line, the version line, the refusals
    QString version;  // "1.32"
    // Shown after the parser's own options and arguments (a list of commands, say).
    QString moreHelp;
};

// The arguments as the program got them, argv[0] first.
QStringList Arguments(int argc, char** argv);

// Adds the help and version options to parser and parses args. Returns the status to end with
// when the program must end now (help or version shown, or a refusal printed); nothing when
// it runs on with what parser holds.
std::optional<int> Parse(QCommandLineParser& parser, const QStringList& args,
                         const Program& program);

// The help text of Parse, for a program that shows it on its own (a "help" command).
QString HelpText(const QCommandLineParser& parser, const Program& program);

// A refusal found after parsing ("unexpected argument ..."): printed like the parser's own,
// with a pointer to --help; returns ExitUsage.
int Refuse(const Program& program, const QString& message);

}  // namespace cmdline
