// Retrieve from CDDB as a user meets it: the main window on a virtual drive with the demo disc,
// the fake CDDB server as the chosen site, the menu command, and the names after a restart
// without any server.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "CddbTestSupport.h"
#include "cddb/TCP_u.h"
#include "database/misc_u.h"
#include "main/Main_u.h"
#include "platform/cdrom/DemoDisc.h"
#include "platform/cdrom/VirtualDrive.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "player/CdPlayer.h"
#include "support/WindowTestEnv.h"

namespace {

const QString DemoId = QStringLiteral("7a026c0c");

// What the dialog shows while it retrieves an exact match, in order; a text that the same
// handler replaces at once never reaches the screen.
const QStringList RetrieveProgress = {
    QStringLiteral("Connecting to 127.0.0.1"),
    QStringLiteral("Searching for CD category\nPlease wait for server response !"),
    QStringLiteral("Read CD information"),
};

// Whether seen holds at least one text, each of them from texts and in the same order.
bool IsInOrder(const QStringList& seen, const QStringList& texts) {
    int next = 0;
    for (const QString& text : seen) {
        const int at = texts.indexOf(text, next);
        if (at < 0) {
            return false;
        }
        next = at + 1;
    }
    return !seen.isEmpty();
}

// Builds the window as the program does and waits for its disc load to end.
std::unique_ptr<TMain> StartWindow() {
    auto window = std::make_unique<TMain>();
    window->show();
    QDeadlineTimer deadline(20000);
    while (window->IsLoading() && !deadline.hasExpired()) {
        QTest::qWait(10);
    }
    return window;
}

// Runs a menu command that shows the CDDB dialog modally. While the dialog is open, step is
// called from its loop every few milliseconds until it answers true. A dialog still open after
// 20 seconds is cancelled, which the caller sees.
void RunCommand(QAction* command, const std::function<bool(TConnect&)>& step = {}) {
    QTimer poll;
    QDeadlineTimer deadline(20000);
    bool done = !step;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TConnect*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        if (!done) {
            done = step(*dialog);
        }
        if (deadline.hasExpired()) {
            dialog->CancelClick();
        }
    });
    poll.start(5);
    command->trigger();
}

// A user's machine: fresh folders, a working folder of its own, drive E: holding the disc, and
// settings from an earlier run with a valid address and the fake server as the chosen site.
struct Desk {
    WindowTestEnv env;
    ManualClock clock;
    QTemporaryDir work;
    QString oldWorkingFolder = QDir::currentPath();

    explicit Desk(const cdrom::Disc& disc) {
        QDir::setCurrent(work.path());
        QVERIFY(cdrom::VirtualDrive::create(QLatin1Char('E'), disc));
        registry::Key key;
        QVERIFY(key.OpenOrCreate(QStringLiteral("Software\\Ondrix")));
        key.WriteString(QStringLiteral("EMail"), QStringLiteral("listener@example.org"));
        key.WriteString(QStringLiteral("Sites Name"),
                        QStringLiteral("127.0.0.1 http 80 /~cddb/cddb.cgi N000.00 W000.00 Fake"));
        QString why;
        QVERIFY2(key.Flush(&why), qPrintable(why));
    }
    ~Desk() { QDir::setCurrent(oldWorkingFolder); }

    bool inDatabase(const QString& name) const {
        return QFile::exists(env.databaseFolder() + name);
    }
    bool inWorkingFolder(const QString& name) const {
        return QFile::exists(work.path() + QLatin1Char('/') + name);
    }
};

}  // namespace

class TestCddbWindow : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Each case starts as a new process would: a case that failed before closing its
        // window has left that window's device open.
        DeviceOpen = false;
    }

    void retrieveNamesTheDemoDisc() {
        Desk desk(cdrom::DemoDisc());

        auto window = StartWindow();
        QVERIFY(!window->IsLoading());
        QCOMPARE(window->Player->DiscId, DemoId);
        QCOMPARE(window->List->count(), 12);
        QCOMPARE(window->List->itemText(2), QStringLiteral("03)"));
        QVERIFY(window->RetrievefromCDDB1->isEnabled());

        // The user picks track 3, then asks the server.
        window->List->setCurrentIndex(2);
        window->ListChange();
        {
            // The server takes its time over the query, so the dialog is certainly seen at
            // work; which of its texts are caught depends on timing, their order does not.
            FakeServer server({"--delay-ms", "query:200"});
            QVERIFY(server.isReady());
            QStringList seen;
            RunCommand(window->RetrievefromCDDB1, [&](TConnect& dialog) {
                const QString text = dialog.Status->text();
                if (seen.isEmpty() || seen.last() != text) {
                    seen << text;
                }
                return false;
            });
            QVERIFY2(IsInOrder(seen, RetrieveProgress), qPrintable(seen.join(" | ")));
            QCOMPARE(server.requestCount(), 2);
        }
        QCOMPARE(ui::Recorded().messages, QStringList());
        QVERIFY(window->findChild<TConnect*>() == nullptr);  // destroyed after it closed
        QCOMPARE(window->ArtistName->text(), QStringLiteral("Demo Ensemble"));
        QCOMPARE(window->TitleName->text(), QStringLiteral("Scale of Twelve"));
        QCOMPARE(window->List->itemText(0), QStringLiteral("01) Tone C4 (262 Hz)"));
        QCOMPARE(window->List->itemText(11), QStringLiteral("12) Tone G5 (784 Hz)"));
        QCOMPARE(window->List->currentIndex(), 2);
        QCOMPARE(window->Player->Category, QStringLiteral("classical"));
        QVERIFY(desk.inDatabase("classical/" + DemoId));
        QVERIFY(desk.inDatabase("Log.txt"));
        QVERIFY(!desk.inWorkingFolder("Log.txt"));

        // Started again, with no server anywhere: the names come from the local database.
        window->close();
        window.reset();
        window = StartWindow();
        QVERIFY(!window->IsLoading());
        QCOMPARE(window->ArtistName->text(), QStringLiteral("Demo Ensemble"));
        QCOMPARE(window->List->itemText(2), QStringLiteral("03) Tone E4 (330 Hz)"));
        window->close();
        window.reset();
    }

    void noMatchShowsItsMessage() {
        cdrom::Disc other;
        other.toc.tracks = {{150, true}, {20000, true}};
        other.toc.leadout = 40000;
        Desk desk(other);
        auto window = StartWindow();
        QVERIFY(!window->IsLoading());
        FakeServer server;
        QVERIFY(server.isReady());
        RunCommand(window->RetrievefromCDDB1);
        QCOMPARE(ui::Recorded().messages, QStringList{"No match found"});
        QCOMPARE(window->List->itemText(0), QStringLiteral("01)"));
        QVERIFY(desk.inDatabase("Log.txt"));
        QVERIFY(!desk.inWorkingFolder("Log.txt"));
        window->close();
        window.reset();
    }

    void inexactAnswerShowsTheChoiceList() {
        Desk desk(cdrom::DemoDisc());
        auto window = StartWindow();
        QVERIFY(!window->IsLoading());
        FakeServer server({"--as-inexact", "--piece", "16", "--pause-ms", "1"});
        QVERIFY(server.isReady());
        QStringList offered;
        RunCommand(window->RetrievefromCDDB1, [&](TConnect& dialog) {
            if (dialog.ChoiceList->count() == 0) {
                return false;
            }
            offered << dialog.ChoiceList->item(0)->text();
            QListWidgetItem* item = dialog.ChoiceList->item(0);
            const QPoint at = dialog.ChoiceList->visualItemRect(item).center();
            QTest::mouseClick(dialog.ChoiceList->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(dialog.ChoiceList->viewport(), Qt::LeftButton, {}, at);
            return true;
        });
        QCOMPARE(offered, QStringList{"classical 7a026c0c Demo Ensemble / Scale of Twelve"});
        QCOMPARE(ui::Recorded().messages, QStringList());
        QCOMPARE(window->ArtistName->text(), QStringLiteral("Demo Ensemble"));
        QCOMPARE(window->List->itemText(0), QStringLiteral("01) Tone C4 (262 Hz)"));
        window->close();
        window.reset();
    }
};

int main(int argc, char** argv) {
    return RunInNetworkNamespace(argc, argv, [](int argc, char** argv) {
        QApplication app(argc, argv);
        TestCddbWindow test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_cddbwindow.moc"
