// The virtual drive: play, pause, seek and tray as a table of cases on a manual clock, the
// management calls, and the state file shared by every handle.

#include <QFile>
#include <QtTest>

#include "platform/cdrom/Clock.h"
#include "platform/cdrom/VirtualDrive.h"
#include "support/TestEnv.h"

using namespace cdrom;

namespace {

// Three tracks, the third of them data.
Disc ThreeTrackDisc() {
    Disc d;
    d.toc.tracks = {{150, true}, {14665, true}, {31585, false}};
    d.toc.leadout = 51116;
    return d;
}

// Runs "verb [a [b]]" steps separated by ";" against drive E: and the clock; returns the
// error of the last drive call.
Error RunSteps(const QString& script, ManualClock& clock) {
    VirtualDrive drive(QLatin1Char('E'));
    Error last = Error::None;
    for (const QString& step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = step.simplified().split(QLatin1Char(' '));
        const QString verb = w.value(0);
        const int a = w.value(1).toInt();
        const int b = w.value(2).toInt();
        if (verb == QLatin1String("ms")) {
            clock.advanceMs(a);
        } else if (verb == QLatin1String("play")) {
            last = drive.play(a, b);
        } else if (verb == QLatin1String("pause")) {
            last = drive.pause();
        } else if (verb == QLatin1String("stop")) {
            last = drive.stop();
        } else if (verb == QLatin1String("seek")) {
            last = drive.seek(a);
        } else if (verb == QLatin1String("open")) {
            last = drive.openTray();
        } else if (verb == QLatin1String("close")) {
            last = drive.closeTray();
        } else {
            qFatal("unknown step %s", qPrintable(step));
        }
    }
    return last;
}

}  // namespace

class TestVirtualDrive : public QObject {
    Q_OBJECT

private slots:
    void semantics_data();
    void semantics();
    void handlesShareOneState();
};

void TestVirtualDrive::semantics_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("error");  // of the last drive call
    QTest::addColumn<bool>("trayOpen");
    QTest::addColumn<bool>("media");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("position");

    const int stopped = int(AudioState::Stopped);
    const int playing = int(AudioState::Playing);
    const int paused = int(AudioState::Paused);
    const int none = int(Error::None);

    QTest::newRow("fresh disc stands at track 1") << "" << none << false << true << stopped << 150;
    QTest::newRow("play advances 75 frames a second")
        << "play 150 14665; ms 2000" << none << false << true << playing << 300;
    QTest::newRow("play still at its start")
        << "play 14665 31585" << none << false << true << playing << 14665;
    QTest::newRow("range end reads stopped at the end")
        << "play 150 300; ms 5000" << none << false << true << stopped << 300;
    QTest::newRow("range end reached exactly")
        << "play 150 225; ms 1000" << none << false << true << stopped << 225;
    QTest::newRow("empty range is over at once")
        << "play 900 900" << none << false << true << stopped << 900;
    QTest::newRow("pause keeps the position")
        << "play 150 14665; ms 1000; pause; ms 5000" << none << false << true << paused << 225;
    QTest::newRow("play from the paused place resumes")
        << "play 150 14665; ms 1000; pause; ms 5000; play 225 14665; ms 1000" << none << false
        << true << playing << 300;
    QTest::newRow("pause while stopped changes nothing")
        << "seek 1000; pause" << none << false << true << stopped << 1000;
    QTest::newRow("stop keeps the position")
        << "play 150 14665; ms 2000; stop; ms 2000" << none << false << true << stopped << 300;
    QTest::newRow("seek stops play and moves") << "play 150 14665; ms 1000; seek 5000; ms 1000"
                                               << none << false << true << stopped << 5000;
    QTest::newRow("a new play replaces the range")
        << "play 150 14665; ms 1000; play 14665 31585; ms 1000" << none << false << true << playing
        << 14740;
    QTest::newRow("play ended earlier, then a new one")
        << "play 150 225; ms 3000; play 300 1000; ms 1000" << none << false << true << playing
        << 375;
    QTest::newRow("open tray: no media, play stopped")
        << "play 150 14665; ms 1000; open; ms 1000" << none << true << false << stopped << 0;
    QTest::newRow("close with the disc: stopped at track 1")
        << "play 150 14665; ms 1000; open; close" << none << false << true << stopped << 150;
    QTest::newRow("close a closed tray changes nothing")
        << "seek 700; close" << none << false << true << stopped << 700;
    QTest::newRow("stop with the tray open is harmless")
        << "open; stop" << none << true << false << stopped << 0;

    const int noMedia = int(Error::NoMedia);
    const int range = int(Error::OutOfRange);
    QTest::newRow("play with the tray open")
        << "open; play 150 300" << noMedia << true << false << stopped << 0;
    QTest::newRow("seek with the tray open")
        << "open; seek 150" << noMedia << true << false << stopped << 0;
    QTest::newRow("play before track 1")
        << "play 149 300" << range << false << true << stopped << 150;
    QTest::newRow("play past the lead-out")
        << "play 150 51117" << range << false << true << stopped << 150;
    QTest::newRow("play backwards") << "play 300 150" << range << false << true << stopped << 150;
    QTest::newRow("play of the data track")
        << "play 31585 40000" << int(Error::NotAudio) << false << true << stopped << 150;
    QTest::newRow("failed play leaves a play running")
        << "play 150 14665; ms 1000; play 0 10" << range << false << true << playing << 225;
    QTest::newRow("seek past the lead-out")
        << "seek 51117" << range << false << true << stopped << 150;
    QTest::newRow("seek to the lead-out")
        << "seek 51116" << none << false << true << stopped << 51116;
}

void TestVirtualDrive::semantics() {
    QFETCH(QString, steps);
    QFETCH(int, error);
    QFETCH(bool, trayOpen);
    QFETCH(bool, media);
    QFETCH(int, state);
    QFETCH(int, position);

    TestEnv env;
    ManualClock clock;
    QVERIFY(VirtualDrive::create(QLatin1Char('E'), ThreeTrackDisc()));

    QCOMPARE(int(RunSteps(steps, clock)), error);

    VirtualDrive drive(QLatin1Char('E'));
    Status s;
    QCOMPARE(drive.status(s), Error::None);
    QCOMPARE(s.trayOpen, trayOpen);
    QCOMPARE(s.mediaPresent, media);
    QCOMPARE(int(s.state), state);
    QCOMPARE(s.position, position);
}

void TestVirtualDrive::handlesShareOneState() {
    TestEnv env;
    ManualClock clock;
    QVERIFY(VirtualDrive::create(QLatin1Char('E'), ThreeTrackDisc()));
    {
        VirtualDrive first(QLatin1Char('E'));
        QCOMPARE(first.play(14665, 31585), Error::None);
    }  // the handle is gone; the play is the drive's
    clock.advanceMs(4000);
    VirtualDrive second(QLatin1Char('e'));
    Status s;
    QCOMPARE(second.status(s), Error::None);
    QCOMPARE(s.state, AudioState::Playing);
    QCOMPARE(s.position, 14665 + 300);
}

QTEST_GUILESS_MAIN(TestVirtualDrive)
#include "tst_virtualdrive.moc"
