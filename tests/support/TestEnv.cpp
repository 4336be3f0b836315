/*
 * Builds a temporary folder tree and points the program's environment variables into it, so that
 * settings, database and virtual drives are found there. The path functions derive from the one
 * folder and serve the constructor and the tests alike. ManualClock stands apart and replaces the
 * clock of the cdrom code while it lives.
 */
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include "platform/cdrom/Clock.h"

TestEnv::TestEnv() {
    QVERIFY2(dir.isValid(), "no temporary folder");
    QDir(dir.path()).mkpath(QStringLiteral("drives"));
    QDir(dir.path()).mkpath(QStringLiteral("home"));
    // Opening the settings file below does not create its folder, so the folder has to be there
    // first.
    QDir(dir.path()).mkpath(QStringLiteral("config/ondrix"));
    qputenv("ONDRIX_VDRIVES", drivesFolder().toLocal8Bit());
    qputenv("ONDRIX_HOME", databaseFolder().toLocal8Bit());
    qputenv("ONDRIX_REGISTRY", registryFile().toLocal8Bit());
    qputenv("ONDRIX_REAL_DRIVES", "0");
    qputenv("XDG_STATE_HOME", (dir.path() + QStringLiteral("/state")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toLocal8Bit());
    // Settings exist, so a window built for a test does not start with the first-run
    // preferences; a test of the first run removes them (removeSettings).
    QFile hive(registryFile());
    QVERIFY(hive.open(QIODevice::WriteOnly));
    hive.write("[HKEY_LOCAL_MACHINE\\Software\\Ondrix]\r\n");
    hive.close();
}

TestEnv::~TestEnv() = default;

QString TestEnv::drivesFolder() const {
    return dir.path() + QStringLiteral("/drives");
}

QString TestEnv::databaseFolder() const {
    return dir.path() + QStringLiteral("/home/");
}

QString TestEnv::registryFile() const {
    return dir.path() + QStringLiteral("/config/ondrix/registry");
}

ManualClock::ManualClock(int64_t startMs) : nowMs(startMs) {
    // The function holds a pointer to this object, so the destructor has to take it out again.
    cdrom::SetClock([this] { return nowMs; });
}

ManualClock::~ManualClock() {
    cdrom::SetClock({});
}

void TestEnv::removeSettings() const {
    QFile::remove(registryFile());
}
