#pragma once
// The ondrix-drive tool run as its own process, as a person or a script runs it.

#include <QString>
#include <QStringList>

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not end normally within the time allowed
    QString out;
    QString err;
};

// Runs the tool built beside the tests ($ONDRIX_BINARY_DIR) with the given arguments and
// waits for it to end.
ToolRun RunOndrixDrive(const QStringList& args);
