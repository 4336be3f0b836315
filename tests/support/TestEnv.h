#pragma once
// A fresh home for one test: temporary folders for the virtual drives, the database and the
// settings, and a manual clock for the drives. Tests of the window layer take WindowTestEnv,
// which records message boxes and shell opens too.

#include <QString>
#include <QTemporaryDir>
#include <cstdint>

class TestEnv {
public:
    TestEnv();
    virtual ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString root() const { return dir.path(); }
    QString drivesFolder() const;    // $ONDRIX_VDRIVES
    QString databaseFolder() const;  // $ONDRIX_HOME, ending in "/"
    QString registryFile() const;    // $ONDRIX_REGISTRY, holding an empty settings key
    // No settings at all, as on the very first start.
    void removeSettings() const;

private:
    QTemporaryDir dir;
};

// The drives' clock, stepped by hand while it lives.
class ManualClock {
public:
    explicit ManualClock(int64_t startMs = 1'800'000'000'000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    int64_t now() const { return nowMs; }
    void advanceMs(int64_t ms) { nowMs += ms; }
    void advanceFrames(int64_t frames) { nowMs += frames * 1000 / 75; }

private:
    int64_t nowMs;
};
