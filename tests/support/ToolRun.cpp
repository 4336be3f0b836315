#include "support/ToolRun.h"

#include <QProcess>

ToolRun RunOndrixDrive(const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("ONDRIX_BINARY_DIR") + QStringLiteral("/ondrix-drive"), args);
    ToolRun r;
    if (p.waitForFinished(30'000) && p.exitStatus() == QProcess::NormalExit) {
        r.exitCode = p.exitCode();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
    }
    return r;
}
