// The demo disc's sound: an image of chords with the demo disc's table of contents, each track
// on its own note, made once and then reused.

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <numbers>

#include "platform/audio/DemoAudio.h"
#include "platform/audio/FrameSource.h"
#include "platform/audio/Pcm.h"
#include "platform/cdrom/DemoDisc.h"

using namespace audio;

namespace {

// The level of a frequency in the left channel of frames, as Goertzel's filter finds it.
double Level(const std::vector<uint8_t>& frames, double hz) {
    const size_t n = frames.size() / BytesPerSample;
    const double c = 2.0 * std::cos(2.0 * std::numbers::pi * hz / SampleRate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto v = int16_t(frames[i * 4] | (frames[i * 4 + 1] << 8));
        const double s = v / 32768.0 + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / double(n);
}

}  // namespace

class TestDemoAudio : public QObject {
    Q_OBJECT
private slots:
    void imageHasTheDemoDiscsTableOfContents();
    void eachTrackSoundsItsOwnNote();
    void imageIsMadeOnceAndMadeAgainWhenSpoilt();
    void folderThatCannotBeWritten();

private:
    QTemporaryDir dir;
};

void TestDemoAudio::imageHasTheDemoDiscsTableOfContents() {
    QString why;
    const std::optional<cdrom::Disc> disc = DemoDiscWithAudio(dir.path(), &why);
    QVERIFY2(disc, qPrintable(why));
    const cdrom::Toc demo = cdrom::DemoDisc().toc;
    QCOMPARE(disc->toc.trackCount(), demo.trackCount());
    for (int t = 0; t < demo.trackCount(); ++t) {
        QCOMPARE(disc->toc.tracks[t].start, demo.tracks[t].start);
        QVERIFY(disc->toc.tracks[t].audio);
    }
    QCOMPARE(disc->toc.leadout, demo.leadout);
    QVERIFY(HasAudioData(*disc));
}

void TestDemoAudio::eachTrackSoundsItsOwnNote() {
    const std::optional<cdrom::Disc> disc = DemoDiscWithAudio(dir.path());
    QVERIFY(disc);
    DiscSource source(*disc);
    const auto& tracks = cdrom::DemoTracks();
    for (int t = 1; t <= disc->toc.trackCount(); ++t) {
        // Half a second from a stroke five seconds into the track.
        const int32_t at = disc->toc.tracks[t - 1].start + 5 * cdrom::FramesPerSecond;
        std::vector<uint8_t> frames(37 * cdrom::BytesPerFrame);
        QCOMPARE(source.read(at, 37, frames.data()), 37);
        const double root = tracks[t - 1].toneHz;
        const double note = Level(frames, root);
        QVERIFY2(note > 0.03, qPrintable(QStringLiteral("track %1: %2").arg(t).arg(note)));
        // A chord of that note: its third and fifth, and nothing between them.
        QVERIFY(Level(frames, root * 5 / 4) > note / 2);
        QVERIFY(Level(frames, root * 3 / 2) > note / 2);
        QVERIFY2(Level(frames, root * 1.12) < note / 10, qPrintable(QString::number(t)));
    }
}

void TestDemoAudio::imageIsMadeOnceAndMadeAgainWhenSpoilt() {
    QTemporaryDir own;
    QVERIFY(DemoDiscWithAudio(own.path()));
    const QString wave = own.path() + QStringLiteral("/ondrix-demo-1.wav");
    const QString cue = own.path() + QStringLiteral("/ondrix-demo-1.cue");
    const QDateTime made = QFileInfo(wave).lastModified();
    QTest::qWait(20);
    QVERIFY(DemoDiscWithAudio(own.path()));
    QCOMPARE(QFileInfo(wave).lastModified(), made);
    // A sheet that no longer fits the disc: the image is made anew.
    QFile sheet(cue);
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("FILE \"ondrix-demo-1.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    sheet.close();
    const std::optional<cdrom::Disc> again = DemoDiscWithAudio(own.path());
    QVERIFY(again);
    QCOMPARE(again->toc.trackCount(), 12);
}

void TestDemoAudio::folderThatCannotBeWritten() {
    QTemporaryDir own;
    QFile blocker(own.path() + QStringLiteral("/file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString why;
    QVERIFY(!DemoDiscWithAudio(own.path() + QStringLiteral("/file/demo"), &why));
    QVERIFY2(why.startsWith(QStringLiteral("the demo disc's sound cannot be written")),
             qPrintable(why));
}

QTEST_GUILESS_MAIN(TestDemoAudio)
#include "tst_demoaudio.moc"
