/*
 * Puts bytes on disk either by replacing a whole file or by adding one line at its end. Both
 * routes take the writing step from one process-wide slot: replacement hands it to
 * files::ReplaceFile, while the append calls it through Write, which uses WriteAll when the slot
 * is empty. SetWriter therefore changes both from the next call on.
 */
#include "database/FileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/ReplaceFile.h"

namespace filestore {

namespace {

bool WriteAll(QFileDevice& file, const QByteArray& bytes, QString& error) {
    // A short count is a failure too, not just -1.
    if (file.write(bytes) != bytes.size()) {
        error = file.errorString();
        return false;
    }
    return true;
}

Writer& CurrentWriter() {
    static Writer writer;
    return writer;
}

bool Write(QFileDevice& file, const QByteArray& bytes, QString& error) {
    const Writer& writer = CurrentWriter();
    return writer ? writer(file, bytes, error) : WriteAll(file, bytes, error);
}

bool Fail(QString* error, const QString& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

}  // namespace

void SetWriter(Writer writer) {
    CurrentWriter() = std::move(writer);
}

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error) {
    return files::ReplaceFile(path, bytes, error, CurrentWriter());
}

bool AppendLine(const QString& path, const QByteArray& line, QString* error) {
    QFile file(path);
    // Append keeps writes at the end despite the seek below; Unbuffered makes a write error show
    // in Write rather than at close.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        return Fail(error, file.errorString());
    }
    const qint64 oldSize = file.size();
    QByteArray bytes;
    bytes.reserve(line.size() + 4);
    if (oldSize > 0) {
        char last = 0;
        if (!file.seek(oldSize - 1) || !file.getChar(&last)) {
            return Fail(error, file.errorString());
        }
        if (last != '\n') {
            bytes += "\r\n";
        }
    }
    // Joined to any missing line end for a single write: after "a=b", the line "c=d" goes out as 7
    // bytes, and a failure cuts back to 3.
    bytes += line;
    bytes += "\r\n";
    QString reason;
    if (!Write(file, bytes, reason)) {
        // Take back a part line: the next append would run into it.
        file.resize(oldSize);
        return Fail(error, reason);
    }
    return true;
}

bool MakeFolder(const QString& path) {
    // The result is ignored because mkdir also returns false for an existing folder.
    QDir().mkdir(path);
    return QFileInfo(path).isDir();
}

}  // namespace filestore
