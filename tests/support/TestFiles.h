#pragma once
// Whole files as the tests write and read them.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

// Writes bytes as the whole file; the test fails when they are not all written.
inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The whole file; nothing when it does not open.
inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
