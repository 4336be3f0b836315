// The window on a disc image the desktop opened: it goes to the image's drive (listed once it
// exists), loads the disc and plays it; opened again while it plays, it plays on; while a
// dialog is open, it waits for the dialog to close.

#include <QComboBox>
#include <QDialog>
#include <QtTest>

#include "WindowFixture.h"
#include "platform/drives/ImageDrive.h"
#include "platform/mci/Mci.h"
#include "player/CdPlayer.h"
#include "support/AudioImages.h"

using namespace windowtest;

class TestImageWindow : public QObject {
    Q_OBJECT

private slots:
    void opensThePlayingImage();
    void waitsForAnOpenDialog();
};

void TestImageWindow::opensThePlayingImage() {
    Window window;
    QVERIFY(CreateDrive('E', LongDisc()));
    QVERIFY(window.open());
    QCOMPARE(window->DriveLetters->count(), 1);

    RippedImages images;
    QVERIFY(images.write(AudioKind::Flac, QStringLiteral("flac")));
    QString why;
    QVERIFY2(images.read(images.wholeSheet(QStringLiteral("flac")), &why), qPrintable(why));
    bool putIn = false;
    const QChar letter = drives::PutImageInDrive(images.path("disc.cue"), &why, &putIn);
    QCOMPARE(letter, QChar('D'));

    window->ShowImageDrive(letter, putIn);
    QVERIFY(window.waitForLoad());
    QCoreApplication::processEvents();
    QCOMPARE(window->DriveLetters->currentText(), QStringLiteral("D:"));
    QVERIFY(!window->DriveLetters->isHidden());
    QCOMPARE(window->Player->TrackCount, 3);
    QCOMPARE(DriveState('D').mode, cdrom::AudioState::Playing);
    QCOMPARE(DrivePosition('D'), mci::MakeTmsf(1, 0, 0, 0));
    QCOMPARE(DriveState('E').mode, cdrom::AudioState::Stopped);

    // A second double-click on it while it plays: no load, and play goes on where it is.
    window.seconds(2);
    const uint32_t at = DrivePosition('D');
    QCOMPARE(drives::PutImageInDrive(images.path("disc.cue"), &why, &putIn), letter);
    QVERIFY(!putIn);
    window->ShowImageDrive(letter, putIn);
    QVERIFY(!window->IsLoading());
    QCOMPARE(DriveState('D').mode, cdrom::AudioState::Playing);
    QCOMPARE(DrivePosition('D'), at);

    // Stopped, it plays again from the first track.
    window->StopClick();
    window->ShowImageDrive(letter, false);
    QCOMPARE(DriveState('D').mode, cdrom::AudioState::Playing);
    QCOMPARE(DrivePosition('D'), mci::MakeTmsf(1, 0, 0, 0));
}

void TestImageWindow::waitsForAnOpenDialog() {
    Window window;
    QVERIFY(CreateDrive('E', LongDisc()));
    QVERIFY(window.open());
    RippedImages images;
    QVERIFY(images.write(AudioKind::Aiff, QStringLiteral("aiff")));
    QString why;
    QVERIFY2(images.read(images.perTrackSheet(QStringLiteral("aiff")), &why), qPrintable(why));
    const QChar letter = drives::PutImageInDrive(images.path("disc.cue"), &why);
    QCOMPARE(letter, QChar('D'));

    // The contents editor, say, works on the disc shown.
    QDialog dialog(&window.w());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(QApplication::activeModalWidget());
    window->ShowImageDrive(letter, true);
    QTest::qWait(400);
    QVERIFY(!window->IsLoading());
    QCOMPARE(window->DriveLetters->currentText(), QStringLiteral("E:"));
    QCOMPARE(window->Player->TrackCount, 4);

    dialog.close();
    QTRY_COMPARE(window->DriveLetters->currentText(), QStringLiteral("D:"));
    QVERIFY(window.waitForLoad());
    QTRY_COMPARE(DriveState('D').mode, cdrom::AudioState::Playing);
    QCOMPARE(window->Player->TrackCount, 3);
}

QTEST_MAIN(TestImageWindow)
#include "tst_imagewindow.moc"
