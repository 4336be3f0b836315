#include "support/ToolRun.h"

#include <QProcess>

ToolRun RunOndrixDrive(const QStringList& args) {
    QProcess process;
    process.setProgram(qEnvironmentVariable("ONDRIX_BINARY_DIR") + QStringLiteral("/ondrix-drive"));
    process.setArguments(args);
    process.start();
    ToolRun run;
    if (!process.waitForFinished(30'000)) {
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}
