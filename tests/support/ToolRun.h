#pragma once
// One run of ondrix-drive as its own process, from the build folder ($ONDRIX_BINARY_DIR).

#include <QString>
#include <QStringList>

struct ToolRun {
    int exitCode = -1;  // -1: it did not end by itself within 30 s
    QString out;
    QString err;
};

ToolRun RunOndrixDrive(const QStringList& args);
