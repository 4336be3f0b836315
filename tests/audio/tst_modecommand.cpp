// ondrix-drive mode, run as its own process: a drive's playback mode shown and set, how a play
// would be heard, and the mode in the drive list.

#include <QProcess>
#include <QtTest>

#include "platform/audio/DigitalPlay.h"
#include "platform/audio/ToneImage.h"
#include "platform/cdrom/CueSheet.h"
#include "platform/cdrom/VirtualDrive.h"
#include "support/TestEnv.h"

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run Tool(const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("ONDRIX_BINARY_DIR") + QStringLiteral("/ondrix-drive"), args);
    Run r;
    if (p.waitForFinished(30'000) && p.exitStatus() == QProcess::NormalExit) {
        r.exitCode = p.exitCode();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
    }
    return r;
}

}  // namespace

class TestModeCommand : public QObject {
    Q_OBJECT
private slots:
    void init();
    void showsAndSetsTheMode();
    void listShowsTheMode();
    void badArguments_data();
    void badArguments();

private:
    std::unique_ptr<TestEnv> env;
};

void TestModeCommand::init() {
    env = std::make_unique<TestEnv>();
    // A playback process and a sound output as far as the drive layer can tell.
    qputenv("ONDRIX_PLAYD", qgetenv("ONDRIX_STUB_PLAYD"));
    qputenv("ONDRIX_STUB_PLAYD_LOG", (env->root() + QStringLiteral("/launches")).toLocal8Bit());
    qputenv("PULSE_SERVER", "tcp:192.0.2.1:4713");
    QString why;
    const QString cue = audio::WriteToneImage(env->root(), QStringLiteral("tones"),
                                              {{75, {440}, 0.3, false}}, &why);
    QVERIFY2(!cue.isEmpty(), qPrintable(why));
    QVERIFY(cdrom::VirtualDrive::create('E', cdrom::ReadCueSheet(cue)));
    QVERIFY(cdrom::VirtualDrive::create('F', std::nullopt));
}

void TestModeCommand::showsAndSetsTheMode() {
    QCOMPARE(Tool({"mode", "E:"}).out, QStringLiteral("auto digital\n"));
    QCOMPARE(Tool({"mode", "e"}).out, QStringLiteral("auto digital\n"));
    const Run set = Tool({"mode", "E:", "analog"});
    QCOMPARE(set.exitCode, 0);
    QCOMPARE(set.out, QString());
    QCOMPARE(cdrom::VirtualDrive::read('E')->playback, cdrom::Playback::Analog);
    // A virtual drive has no audio output of its own.
    QCOMPARE(Tool({"mode", "E:"}).out, QStringLiteral("analog silent\n"));
    QCOMPARE(Tool({"mode", "E:", "digital"}).exitCode, 0);
    QCOMPARE(Tool({"mode", "E:"}).out, QStringLiteral("digital digital\n"));
    // A drive without a disc has nothing to read.
    QCOMPARE(Tool({"mode", "F:"}).out, QStringLiteral("auto silent\n"));
    // Without a sound output nothing is heard.
    qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    QCOMPARE(Tool({"mode", "E:"}).out, QStringLiteral("digital silent\n"));
}

void TestModeCommand::listShowsTheMode() {
    QCOMPARE(Tool({"mode", "F:", "analog"}).exitCode, 0);
    const QStringList lines = Tool({"list"}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(QStringLiteral(" playback=auto/digital ")), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QStringLiteral(" playback=analog/silent ")), qPrintable(lines[1]));
}

void TestModeCommand::badArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("no drive") << QStringList{"mode"} << 2 << "give a drive letter";
    QTest::newRow("a mode that is none") << QStringList{"mode", "E:", "loud"} << 2
                                         << "\"loud\" is not a mode: analog, digital or auto";
    QTest::newRow("too many words")
        << QStringList{"mode", "E:", "auto", "now"} << 2 << "give a drive letter";
    QTest::newRow("not a letter") << QStringList{"mode", "E:x"} << 2 << "is not a drive letter";
    QTest::newRow("a drive that is not there")
        << QStringList{"mode", "Q:", "auto"} << 1 << "no drive Q:";
    QTest::newRow("shown for a drive that is not there")
        << QStringList{"mode", "Q:"} << 1 << "no drive Q:";
}

void TestModeCommand::badArguments() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, complaint);
    const Run r = Tool(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(complaint), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(cdrom::VirtualDrive::read('E')->playback, cdrom::Playback::Auto);
}

QTEST_GUILESS_MAIN(TestModeCommand)
#include "tst_modecommand.moc"
