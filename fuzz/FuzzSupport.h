#pragma once
// What the fuzz targets share: a finding that is a wrong result rather than a crash, and one
// scratch folder per run for the parsers that read files.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

// A wrong result: said on stderr, then the run stops as at a crash, so libFuzzer keeps the
// input.
#define FUZZ_EXPECT(condition, what)                                                               \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "finding: %s (%s:%d: %s)\n", qPrintable(QString(what)), __FILE__, \
                         __LINE__, #condition);                                                    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

// A folder that lives as long as the run; /dev/shm when there is one, so writes stay cheap.
inline const QString& ScratchFolder() {
    static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm"))
                                 ? QStringLiteral("/dev/shm/ondrix-fuzz-XXXXXX")
                                 : QString());
    static const QString path = dir.path();
    return path;
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

}  // namespace fuzz
