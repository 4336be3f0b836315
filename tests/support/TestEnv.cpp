#include "support/TestEnv.h"

#include <QDir>
#include <QtTest>

#include "platform/cdrom/Clock.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Ui.h"

TestEnv::TestEnv() {
    QVERIFY2(dir.isValid(), "no temporary folder");
    QDir(dir.path()).mkpath(QStringLiteral("drives"));
    QDir(dir.path()).mkpath(QStringLiteral("home"));
    qputenv("ONDRIX_VDRIVES", drivesFolder().toLocal8Bit());
    qputenv("ONDRIX_HOME", databaseFolder().toLocal8Bit());
    qputenv("ONDRIX_REGISTRY", registryFile().toLocal8Bit());
    qputenv("ONDRIX_REAL_DRIVES", "0");
    qputenv("XDG_STATE_HOME", (dir.path() + QStringLiteral("/state")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toLocal8Bit());
    ui::SetRecording(true);
    ui::ClearRecord();
    shell::RecordedOpens().clear();
}

TestEnv::~TestEnv() {
    ui::ClearRecord();
    shell::RecordedOpens().clear();
}

QString TestEnv::drivesFolder() const { return dir.path() + QStringLiteral("/drives"); }

QString TestEnv::databaseFolder() const { return dir.path() + QStringLiteral("/home/"); }

QString TestEnv::registryFile() const { return dir.path() + QStringLiteral("/registry"); }

ManualClock::ManualClock(int64_t startMs) : nowMs(startMs) {
    cdrom::SetClock([this] { return nowMs; });
}

ManualClock::~ManualClock() { cdrom::SetClock({}); }
