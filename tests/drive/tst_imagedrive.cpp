// A disc image the desktop opens gets a virtual drive of its own: made at the first free
// letter, used again for the next image, left alone when it holds the image already; the
// user's own drives keep their discs, and a sheet that cannot be read changes nothing.

#include <QtTest>

#include "platform/cdrom/CueSheet.h"
#include "platform/cdrom/VirtualDrive.h"
#include "platform/drives/ImageDrive.h"
#include "support/AudioImages.h"
#include "support/TestDiscs.h"
#include "support/TestEnv.h"

using cdrom::VirtualDrive;

namespace {

// Letters of every virtual drive, and what each holds: the sheet's file name, "disc" for
// another disc, "-" for none; a "*" marks the drive for opened images.
QString Drives() {
    QStringList parts;
    for (const QChar letter : VirtualDrive::letters()) {
        const std::optional<cdrom::VirtualState> s = VirtualDrive::read(letter);
        QString what = QStringLiteral("-");
        if (s && s->disc) {
            what = s->disc->cuePath.empty()
                       ? QStringLiteral("disc")
                       : QFileInfo(QString::fromStdString(s->disc->cuePath)).fileName();
        }
        parts << QString(letter) + QLatin1Char('=') + what +
                     (s && s->openedImages ? QStringLiteral("*") : QString());
    }
    return parts.join(QLatin1Char(' '));
}

// Two sheets over one FLAC image.
struct Sheets {
    RippedImages images;
    QString one;
    QString two;
    Sheets() {
        QVERIFY(images.write(AudioKind::Flac, QStringLiteral("flac")));
        QString why;
        QVERIFY2(images.read(images.wholeSheet("flac"), &why, "one.cue"), qPrintable(why));
        QVERIFY2(images.read(images.perTrackSheet("flac"), &why, "two.cue"), qPrintable(why));
        one = images.path("one.cue");
        two = images.path("two.cue");
    }
};

}  // namespace

class TestImageDrive : public QObject {
    Q_OBJECT

private slots:
    void madeOnceAndUsedForTheNextImage();
    void aDriveHoldingTheImagePlaysOn();
    void sheetThatCannotBeReadChangesNothing();
    void noFreeLetter();
};

void TestImageDrive::madeOnceAndUsedForTheNextImage() {
    TestEnv env;
    ManualClock clock;
    Sheets sheets;
    // The user's drives: D holds a disc, E is empty.
    QVERIFY(VirtualDrive::create('D', DiscOfLengths({1000, 2000})));
    QVERIFY(VirtualDrive::create('E', std::nullopt));

    QString why;
    bool putIn = false;
    QCOMPARE(drives::PutImageInDrive(sheets.one, &why, &putIn), QChar('F'));
    QVERIFY(putIn);
    QCOMPARE(Drives(), QStringLiteral("D=disc E=- F=one.cue*"));
    const std::optional<cdrom::VirtualState> f = VirtualDrive::read('F');
    QVERIFY(f && f->mediaPresent());
    QCOMPARE(f->disc->toc.leadout, 826);

    // The next image takes the place of the one before.
    QCOMPARE(VirtualDrive('F').play(150, 800), cdrom::Error::None);
    QCOMPARE(drives::PutImageInDrive(sheets.two, &why, &putIn), QChar('F'));
    QVERIFY(putIn);
    QCOMPARE(Drives(), QStringLiteral("D=disc E=- F=two.cue*"));
}

void TestImageDrive::aDriveHoldingTheImagePlaysOn() {
    TestEnv env;
    ManualClock clock;
    Sheets sheets;
    QString why;
    const std::optional<cdrom::Disc> disc = cdrom::ReadCueSheet(sheets.one, &why);
    QVERIFY2(disc, qPrintable(why));
    // The user put the image into a drive of their own, and it plays.
    QVERIFY(VirtualDrive::create('G', disc));
    QCOMPARE(VirtualDrive('G').play(450, 800), cdrom::Error::None);
    clock.advanceMs(1000);

    bool putIn = true;
    QCOMPARE(drives::PutImageInDrive(sheets.one, &why, &putIn), QChar('G'));
    QVERIFY(!putIn);
    QCOMPARE(Drives(), QStringLiteral("G=one.cue"));
    const std::optional<cdrom::VirtualState> g = VirtualDrive::read('G');
    QCOMPARE(g->mode, cdrom::AudioState::Playing);
    QCOMPARE(g->positionAt(clock.now()), 450 + 75);

    // The same sheet changed since (ripped again): the drive gets the new disc.
    QVERIFY(WriteAudioFile(sheets.images.path("disc.flac"), AudioKind::Flac,
                           PatternAudio(0, 700 * 588)));
    QCOMPARE(drives::PutImageInDrive(sheets.one, &why, &putIn), QChar('D'));
    QVERIFY(putIn);
    QCOMPARE(VirtualDrive::read('D')->disc->toc.leadout, 850);
}

void TestImageDrive::sheetThatCannotBeReadChangesNothing() {
    TestEnv env;
    Sheets sheets;
    QFile::remove(sheets.images.path("3.flac"));
    QString why;
    bool putIn = true;
    QCOMPARE(drives::PutImageInDrive(sheets.two, &why, &putIn), QChar());
    QVERIFY(!putIn);
    QVERIFY2(why.contains(QStringLiteral("two.cue, line 10: cannot open FILE \"3.flac\"")),
             qPrintable(why));
    QVERIFY(drives::PutImageInDrive(sheets.images.path("none.cue"), &why).isNull());
    QVERIFY2(why.startsWith(QStringLiteral("cannot read the CUE sheet")), qPrintable(why));
    QCOMPARE(Drives(), QString());
}

void TestImageDrive::noFreeLetter() {
    TestEnv env;
    Sheets sheets;
    for (char c = 'D'; c <= 'Z'; ++c) {
        QVERIFY(VirtualDrive::create(QLatin1Char(c), std::nullopt));
    }
    QString why;
    QVERIFY(drives::PutImageInDrive(sheets.one, &why).isNull());
    QCOMPARE(why, QStringLiteral("every drive letter from D: to Z: is taken"));
    QVERIFY(!Drives().contains(QLatin1Char('*')));
}

QTEST_GUILESS_MAIN(TestImageDrive)
#include "tst_imagedrive.moc"
