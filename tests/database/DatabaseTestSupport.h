#pragma once
// Small helpers of the database tests: files as bytes, the published xmcd fixtures, and a disk
// that is full.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <functional>

#include "database/FileStore.h"

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A published xmcd entry of the test fixtures (tests/fixtures/xmcd, with SOURCES.txt).
inline QString XmcdFixture(const QString& name) {
    return qEnvironmentVariable("ONDRIX_FIXTURES") + QStringLiteral("/xmcd/") + name;
}

// The lines of a file written with CR LF line ends (the last line end not making a line).
inline QList<QByteArray> CrLfLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf("\r\n", start);
        if (end < 0) {
            end = bytes.size();
        }
        lines.append(bytes.mid(start, end - start));
        start = end + 2;
    }
    return lines;
}

// While it lives, every write to a file whose name passes the filter goes to /dev/full and
// fails as a write to a full disk does, with the system's own reason.
class FullDisk {
public:
    explicit FullDisk(std::function<bool(const QString& fileName)> filter = {}) {
        filestore::SetWriter([filter](QFileDevice& file, const QByteArray& bytes, QString& error) {
            if (filter && !filter(QFileInfo(file.fileName()).fileName())) {
                if (file.write(bytes) != bytes.size()) {
                    error = file.errorString();
                    return false;
                }
                return true;
            }
            // A part of the bytes reaches the file first, as on a disk that fills up midway.
            file.write(bytes.left(bytes.size() / 2));
            QFile full(QStringLiteral("/dev/full"));
            if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                error = full.errorString();
                return false;
            }
            if (full.write(bytes) != bytes.size()) {
                error = full.errorString();
                return false;
            }
            return true;
        });
    }
    ~FullDisk() { filestore::SetWriter({}); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};
