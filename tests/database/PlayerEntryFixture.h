#pragma once
// The player of the entry tests: a disc known as rock in a fresh database, whose entry file the
// tests write and read through the player's record.

#include <QByteArray>
#include <QString>
#include <QtTest>
#include <cstdint>
#include <memory>

#include "DatabaseTestSupport.h"
#include "player/CdPlayer.h"
#include "support/TestEnv.h"

class PlayerEntryFixture {
protected:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TCdPlayer> player;

    // Each test's own home and player; the player goes before the home it reads from.
    void Start() {
        env = std::make_unique<TestEnv>();
        player = std::make_unique<TCdPlayer>();
    }
    void Finish() {
        player.reset();
        env.reset();
    }

    QString EntryFile() const { return env->databaseFolder() + QStringLiteral("rock/") + DiscId; }

    // A disc of count tracks, three minutes each, known as rock in the database.
    void SetDisc(int count) {
        player->DiscId = DiscId;
        player->TrackCount = static_cast<uint8_t>(count);
        for (int t = 1; t <= count; ++t) {
            player->TrackStarts[t].Frames = 150 + (t - 1) * 13500;
        }
        player->DiscLength = count * 180;
        player->Category = QStringLiteral("rock");
        player->DatabaseFolder = env->databaseFolder();
    }

    void ReadFrom(const QByteArray& bytes) {
        QVERIFY(WriteBytes(EntryFile(), bytes));
        player->ReadEntry();
    }
};
