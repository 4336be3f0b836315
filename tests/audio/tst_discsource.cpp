// Where a disc's audio comes from: the files of a CUE sheet as the extents place them (raw,
// big-endian and WAVE data, decoded FLAC, AIFF and 24-bit WAVE, gaps, data tracks, a file cut
// short, a file gone), and a disc image read as a drive through libcdio's CD-DA reading.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "FakeSource.h"
#include "platform/audio/FrameSource.h"
#include "platform/audio/ToneImage.h"
#include "platform/cdrom/CueSheet.h"
#include "support/AudioImages.h"
#include "support/DecodedTwins.h"

using namespace audio;

namespace {

// Frames holding the pattern of the frames firstId, firstId + 1, ...
QByteArray PatternFrames(int32_t firstId, int count, bool bigEndian = false) {
    // The size fixes the buffer up front, and the loops then fill every byte of it: count frames
    // of SamplesPerFrame stereo samples, 4 bytes each.
    QByteArray bytes(count * cdrom::BytesPerFrame, '\0');
    for (int f = 0; f < count; ++f) {
        for (int k = 0; k < SamplesPerFrame; ++k) {
            // The pattern runs on across frames, so a frame read from the wrong place, even one
            // sample off, does not match its id.
            const int64_t s = SampleOfFrame(firstId + f) + k;
            // Left takes the first two bytes of the four and right the next two. For f = 1 and k =
            // 2 the offset is (588 + 2) * 4 = 2360, 8 bytes into the second frame of 2352.
            char* at = bytes.data() + (f * SamplesPerFrame + k) * 4;
            if (bigEndian) {
                // Only the bytes within a sample change places; left still comes before right.
                qToBigEndian(PatternLeft(s), at);
                qToBigEndian(PatternRight(s), at + 2);
            } else {
                qToLittleEndian(PatternLeft(s), at);
                qToLittleEndian(PatternRight(s), at + 2);
            }
        }
    }
    return bytes;
}

QByteArray WaveFile(const QByteArray& samples) {
    // The header is told the size in bytes of the samples given, so a file with a part of a frame
    // at its end still has a header that fits it.
    return audio::WaveHeader(quint32(samples.size())) + samples;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// What a read of one frame should give: the pattern of a known id, zeros, or -1. The data table
// carries it as an int, and framesOfACueSheet casts it back.
enum class Expect { Pattern, Silence, Fails };

}  // namespace

// The sheet and its files are made once in initTestCase, and the tests that use the shared disc
// only read it, each through a DiscSource of its own. The image test adds its own files to the
// same folder under other names; the tests of decoded files bring their own images.
class TestDiscSource : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void framesOfACueSheet_data();
    void framesOfACueSheet();
    void aReadStopsAtTheEndOfItsExtent();
    void fileCutShortEndsInSilence();
    void audioDataOfDiscs();
    void imageReadAsADrive();
    void driveThatCannotBeOpenedFailsItsReads();
    void decodedFilesReadLikeTheirTwin_data();
    void decodedFilesReadLikeTheirTwin();
    void decodedFileGoneFailsItsReads();

private:
    // The extents of disc name files in this folder, so it has to last as long as the tests that
    // read them.
    QTemporaryDir dir;
    cdrom::Disc disc;
};

void TestDiscSource::initTestCase() {
    const QDir d(dir.path());
    Write(d.filePath("a.bin"), PatternFrames(1000, 100));
    Write(d.filePath("b.raw"), PatternFrames(2000, 40, true));
    // 30 frames and 1000 bytes of a 31st.
    Write(d.filePath("c.wav"), WaveFile(PatternFrames(3000, 31).left(30 * 2352 + 1000)));
    // The bytes are not zero on purpose: if the data track's content came through as sound, the
    // silence check on frame 340 would fail.
    Write(d.filePath("d.bin"), QByteArray(20 * 2352, '\x55'));
    Write(d.filePath("e.bin"), PatternFrames(5000, 10));
    // Laid out from frame 150: track 1 takes 150 to 199, the pre-gap, which is in no file, 200 to
    // 209, and track 2 210 to 259, from frame 50 of a.bin. Then come b.raw at 260 to 299, c.wav at
    // 300 to 330, d.bin at 331 to 350 and e.bin at 351 to 360. The frame numbers in the tests
    // below rest on this, so a change of any length here moves them.
    Write(d.filePath("disc.cue"),
          "FILE \"a.bin\" BINARY\n"
          "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
          "  TRACK 02 AUDIO\n    PREGAP 00:00:10\n    INDEX 01 00:00:50\n"
          "FILE \"b.raw\" MOTOROLA\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n"
          "FILE \"c.wav\" WAVE\n  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n"
          "FILE \"d.bin\" BINARY\n  TRACK 05 MODE1/2352\n    INDEX 01 00:00:00\n"
          "FILE \"e.bin\" BINARY\n  TRACK 06 AUDIO\n    INDEX 01 00:00:00\n");
    QString why;
    const std::optional<cdrom::Disc> read = cdrom::ReadCueSheet(d.filePath("disc.cue"), &why);
    QVERIFY2(read, qPrintable(why));
    disc = *read;
    // 150 + 50 + 10 + 50 + 40 + 31 + 20 + 10 = 361; the part of a 31st frame in c.wav counts as a
    // whole one.
    QCOMPARE(disc.toc.leadout, 361);
    // A file that goes away after the disc went in.
    QVERIFY(QFile::remove(d.filePath("e.bin")));
}

void TestDiscSource::framesOfACueSheet_data() {
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("expect");
    QTest::addColumn<int>("id");  // the pattern the frame holds

    QTest::newRow("first frame") << 150 << int(Expect::Pattern) << 1000;
    QTest::newRow("track 1 end") << 199 << int(Expect::Pattern) << 1049;
    QTest::newRow("pre-gap") << 205 << int(Expect::Silence) << 0;
    // The pre-gap moves the disc's frames but not the file's: 210 is file frame 50, hence id 1050
    // and not 1060.
    QTest::newRow("track 2 from mid-file") << 210 << int(Expect::Pattern) << 1050;
    QTest::newRow("big-endian file") << 275 << int(Expect::Pattern) << 2015;
    // 329 - 300 = 29, the last whole frame of c.wav. A WAVE header taken for samples would shift
    // the pattern.
    QTest::newRow("WAVE data") << 329 << int(Expect::Pattern) << 3029;
    QTest::newRow("data track") << 340 << int(Expect::Silence) << 0;
    // Frame 355 lies in e.bin, which initTestCase removed. A missing file is an error and must not
    // pass for silence.
    QTest::newRow("file gone") << 355 << int(Expect::Fails) << 0;
    QTest::newRow("lead-in") << 10 << int(Expect::Silence) << 0;
    // Frames outside the disc, before 150 or from 361 on, read as silence and do not fail.
    QTest::newRow("past the lead-out") << 400 << int(Expect::Silence) << 0;
}

void TestDiscSource::framesOfACueSheet() {
    QFETCH(int, frame);
    QFETCH(int, expect);
    QFETCH(int, id);
    DiscSource source(disc);
    // Filled with a value that is neither silence nor left to chance, so a read that returns 1
    // without writing the frame is caught.
    std::vector<uint8_t> out(cdrom::BytesPerFrame, 0xAA);
    const int got = source.read(frame, 1, out.data());
    switch (Expect(expect)) {
        case Expect::Pattern:
            QCOMPARE(got, 1);
            QVERIFY(HoldsPattern(id, out.data()));
            break;
        case Expect::Silence:
            QCOMPARE(got, 1);
            QVERIFY(IsSilent(out.data(), out.size()));
            break;
        case Expect::Fails:
            QCOMPARE(got, -1);
            break;
    }
}

void TestDiscSource::aReadStopsAtTheEndOfItsExtent() {
    DiscSource source(disc);
    std::vector<uint8_t> out(75 * cdrom::BytesPerFrame);
    // 75 frames are asked for, but track 1 ends at 199, so 190 to 199 come back. A caller has to
    // go on from the count returned, not from the count it asked for.
    QCOMPARE(source.read(190, 75, out.data()), 10);  // up to the pre-gap
    for (int f = 0; f < 10; ++f) {
        QVERIFY(HoldsPattern(1040 + f, out.data() + f * cdrom::BytesPerFrame));
    }
    QCOMPARE(source.read(200, 75, out.data()), 10);  // the pre-gap alone
    // 250 to 259 are the last frames of a.bin; the read does not run on into b.raw at 260.
    QCOMPARE(source.read(250, 20, out.data()), 10);
}

void TestDiscSource::fileCutShortEndsInSilence() {
    DiscSource source(disc);
    std::vector<uint8_t> out(cdrom::BytesPerFrame, 0xAA);
    // Frame 330 is the 31st of c.wav, with only 1000 of its 2352 bytes in the file. It still
    // counts as a whole frame read, and the rest is filled with zeros.
    QCOMPARE(source.read(330, 1, out.data()), 1);
    const QByteArray whole = PatternFrames(3030, 1);
    QCOMPARE(std::memcmp(out.data(), whole.constData(), 1000), 0);
    QVERIFY(IsSilent(out.data() + 1000, out.size() - 1000));
}

void TestDiscSource::audioDataOfDiscs() {
    QVERIFY(HasAudioData(disc));
    cdrom::Disc bare;
    bare.toc.tracks = {{150, true}};
    bare.toc.leadout = 1000;
    QVERIFY(!HasAudioData(bare));
    // An extent alone is not enough: one of silence has nothing to read.
    bare.extents = {{1, 150, 850, cdrom::AudioFormat::Silence, {}, 0}};
    QVERIFY(!HasAudioData(bare));
    bare.extents.front().format = cdrom::AudioFormat::Cdda;
    bare.extents.front().file = "/dev/sr0";
    QVERIFY(HasAudioData(bare));
}

void TestDiscSource::imageReadAsADrive() {
    const QDir d(dir.path());
    Write(d.filePath("image.bin"), PatternFrames(7000, 300));
    Write(d.filePath("image.cue"),
          "FILE \"image.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
          "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n");
    const std::unique_ptr<FrameSource> drive =
        OpenCddaSource(d.filePath("image.cue").toStdString());
    QVERIFY(drive->largestRead() >= 1);
    // Sized by the drive's own limit, since a single read may not ask for more than largestRead
    // frames.
    std::vector<uint8_t> out(size_t(drive->largestRead()) * cdrom::BytesPerFrame);
    // Absolute frames: the disc's frame 150 is the image's first.
    QCOMPARE(drive->read(150, 1, out.data()), 1);
    QVERIFY(HoldsPattern(7000, out.data()));
    // The limit may be below 10, so the count follows it. Frame 300 is the image's frame 150,
    // where track 2 starts, hence the ids from 7150.
    const int n = std::min(10, drive->largestRead());
    QCOMPARE(drive->read(300, n, out.data()), n);
    for (int f = 0; f < n; ++f) {
        QVERIFY(HoldsPattern(7150 + f, out.data() + f * cdrom::BytesPerFrame));
    }
    // Past the lead-out nothing can be read.
    QCOMPARE(drive->read(5000, 1, out.data()), -1);
}

void TestDiscSource::driveThatCannotBeOpenedFailsItsReads() {
    const std::unique_ptr<FrameSource> drive =
        OpenCddaSource((dir.path() + "/no-such-drive").toStdString());
    // Opening gives back a source even when there is no such drive; the failure shows in the
    // reads, and in the second as in the first.
    std::vector<uint8_t> out(cdrom::BytesPerFrame);
    QCOMPARE(drive->read(150, 1, out.data()), -1);
    QCOMPARE(drive->read(151, 1, out.data()), -1);
}

void TestDiscSource::decodedFilesReadLikeTheirTwin_data() {
    AddDecodedKinds();
}

// Every frame, read on from the last or after a jump either way, holds the samples of the
// 16-bit WAVE twin, which is read as it lies; the frame the files end in ends in silence.
void TestDiscSource::decodedFilesReadLikeTheirTwin() {
    DecodedTwins images;
    QString why;
    QVERIFY2(images.read(&why), qPrintable(why));
    const std::optional<cdrom::Disc>& disc = images.disc;
    DiscSource twin(*images.twin);
    DiscSource decoded(*disc);

    int got = 0;
    // A failed check inside the lambda leaves only the lambda, so the callers ask
    // currentTestFailed after each call. Without that, the loop below might never end on a read
    // that returns 0.
    auto compare = [&](int32_t frame, int count) {
        std::vector<uint8_t> a(size_t(count) * cdrom::BytesPerFrame, 0xAA);
        // The two buffers start with different bytes, so a part that neither read has written
        // cannot compare as equal.
        std::vector<uint8_t> b(a.size(), 0x55);
        got = decoded.read(frame, count, a.data());
        QCOMPARE(got, twin.read(frame, count, b.data()));
        QVERIFY(got > 0);
        QVERIFY2(std::memcmp(a.data(), b.data(), size_t(got) * cdrom::BytesPerFrame) == 0,
                 qPrintable(QStringLiteral("frames from %1").arg(frame)));
    };
    // On from the start to the lead-out, in reads as the reading thread asks for them.
    for (int32_t frame = 150; frame < disc->toc.leadout;) {
        compare(frame, 26);
        if (QTest::currentTestFailed()) {
            return;
        }
        // Steps by what was really read, as a read may give fewer than 26 frames at the end of an
        // extent.
        frame += got;
    }
    // Jumps back and forth, across the files' borders, and to the last frame.
    for (const int32_t frame : {700, 151, 825, 449, 450, 300, 674, 675, 160, 160}) {
        compare(frame, 3);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    // And what the twin holds is the disc's audio.
    std::vector<uint8_t> first(cdrom::BytesPerFrame);
    QCOMPARE(decoded.read(150, 1, first.data()), 1);
    // One frame is 588 samples. This check is against the pattern itself, since the comparison
    // above would also pass if both sources were wrong in the same way.
    QVERIFY(std::memcmp(first.data(), PatternAudio(0, 588).constData(), first.size()) == 0);
    std::vector<uint8_t> last(cdrom::BytesPerFrame, 0xAA);
    QCOMPARE(decoded.read(825, 1, last.data()), 1);
    // Frame 825 is 675 frames after the first, so its samples begin at 675 * 588. The audio ends
    // 100 samples into it, which is 400 bytes, and zeros follow.
    QVERIFY(std::memcmp(last.data(), PatternAudio(675 * 588, 100).constData(), 400) == 0);
    QVERIFY(IsSilent(last.data() + 400, last.size() - 400));
}

void TestDiscSource::decodedFileGoneFailsItsReads() {
    RippedImages images;
    QVERIFY(images.write(AudioKind::Flac, QStringLiteral("flac")));
    QString why;
    const std::optional<cdrom::Disc> disc = images.read(images.wholeSheet("flac"), &why);
    QVERIFY2(disc, qPrintable(why));
    // The file goes after the sheet was read and before the source is made, so the disc still
    // lists the track while its data is gone.
    QVERIFY(QFile::remove(images.path("disc.flac")));
    DiscSource source(*disc);
    std::vector<uint8_t> out(cdrom::BytesPerFrame);
    QCOMPARE(source.read(150, 1, out.data()), -1);
    QCOMPARE(source.read(500, 1, out.data()), -1);
}

QTEST_GUILESS_MAIN(TestDiscSource)
#include "tst_discsource.moc"
