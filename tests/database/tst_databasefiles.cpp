// The local database's own files, without the player: the category list a new folder gets, the
// index looked up in large files, the site and category lists cut from a CDDB exchange, and the
// e-mail and host helpers.

#include <QDir>
#include <QtTest>
#include <memory>

#include "DatabaseTestSupport.h"
#include "database/misc_u.h"
#include "support/TestEnv.h"

namespace {

// Sorts above the numbers looksUpLargeIndex generates, which run from 10000000 up to 100aae59, so
// a match can come only from a line that a test adds on purpose.
const QString Id = QStringLiteral("1802a703");

// A sites exchange and an lscat exchange in one log, as the refresh leaves it.
QStringList RefreshLog() {
    // Twenty lines, and listsNotWrittenFromOtherLogs cuts them by position: the first "." is the
    // 11th line and the second is the 20th. Adding or removing a line here shifts what its mid()
    // calls keep.
    return {
        QStringLiteral("GET /~cddb/cddb.cgi?cmd=sites&hello=a+b+Ondrix+1.32&proto=4 HTTP/1.0"),
        QStringLiteral("HTTP/1.0 200 OK"),
        QStringLiteral("Content-Type: text/plain"),
        QString(),
        QStringLiteral("210 OK, site information follows (until terminating `.')"),
        QStringLiteral("gnudb.gnudb.org http 80 /~cddb/cddb.cgi N000.00 W000.00 gnudb"),
        QStringLiteral("gnudb.gnudb.org cddbp 8880 - N000.00 W000.00 gnudb"),
        QStringLiteral("secure.example https 443 /cddb N000.00 W000.00 Caf\u00e9"),
        QStringLiteral("nospace"),
        QStringLiteral("odd xhttp 80 /"),
        QStringLiteral("."),
        QStringLiteral("GET /~cddb/cddb.cgi?cmd=cddb+lscat&hello=a+b+Ondrix+1.32&proto=4 HTTP/1.0"),
        QStringLiteral("HTTP/1.0 200 OK"),
        QStringLiteral("Content-Type: text/plain"),
        QString(),
        QStringLiteral("210 OK, category list follows (until terminating `.')"),
        QStringLiteral("blues"),
        QStringLiteral("classical"),
        QStringLiteral("rock"),
        QStringLiteral(".")};
}

}  // namespace

// Exercises the database helpers that work on plain files and strings. A test puts bytes into a
// fresh home, calls one helper, and compares the files or the output arguments afterwards;
// expected contents are compared byte for byte, so CR LF and encoding count too. The refresh tests
// share the log built by RefreshLog, whole or cut short. Slots with a _data twin run once for each
// row, with a new home each time.
class TestDatabaseFiles : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;

    QString Folder() const { return env->databaseFolder(); }
    // The name is appended without a separator, so the folder must end in a slash, as it must for
    // the other file names built from it here.
    QString Index() const { return Folder() + QStringLiteral("Where.txt"); }

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    // A database folder without a category list gets the CDDB categories, whether the program
    // makes the folder or finds it made (empty, by the user or a packager); a list there is
    // left alone.
    void databaseWithoutCategoriesGetsThem() {
        // Eleven names in alphabetical order, each ended by CR LF, the last one too. The
        // comparison is of whole files, so a changed order or a missing final line end fails.
        const QByteArray seeded =
            "blues\r\nclassical\r\ncountry\r\ndata\r\nfolk\r\njazz\r\nmisc\r\n"
            "newage\r\nreggae\r\nrock\r\nsoundtrack\r\n";
        // Only the path is composed here; the call two lines down has to create the folder. The
        // second part makes its folder beforehand to cover the other case.
        const QString fresh = env->root() + QStringLiteral("/fresh");
        qputenv("ONDRIX_HOME", fresh.toLocal8Bit());
        QCOMPARE(DefaultDatabaseFolder(), fresh + QLatin1Char('/'));
        QCOMPARE(ReadBytes(fresh + QStringLiteral("/Category.txt")), seeded);
        QVERIFY(WriteBytes(fresh + QStringLiteral("/Category.txt"), "rock\r\n"));
        // Called for its effect on the file alone. The one-line list written just before must
        // survive, which shows that an existing list is neither replaced nor filled up.
        DefaultDatabaseFolder();
        QCOMPARE(ReadBytes(fresh + QStringLiteral("/Category.txt")), QByteArray("rock\r\n"));

        const QString made = env->root() + QStringLiteral("/made");
        QVERIFY(QDir().mkpath(made));
        qputenv("ONDRIX_HOME", made.toLocal8Bit());
        QCOMPARE(DefaultDatabaseFolder(), made + QLatin1Char('/'));
        QCOMPARE(ReadBytes(made + QStringLiteral("/Category.txt")), seeded);

        // The home's regular folder goes through the same call; this path already ends in a slash,
        // unlike the two above.
        qputenv("ONDRIX_HOME", env->databaseFolder().toLocal8Bit());
        DefaultDatabaseFolder();
        QCOMPARE(ReadBytes(env->databaseFolder() + QStringLiteral("Category.txt")), seeded);
    }

    // A large index is read in blocks: lines cut at block ends, and a line longer than a
    // block, still read right.
    void looksUpLargeIndex_data() {
        QTest::addColumn<int>("lines");
        // Bytes of filler in one overlong line, 0 for no such line; listed says whether the
        // looked-for identifier gets a line of its own.
        QTest::addColumn<int>("longLine");
        QTest::addColumn<bool>("listed");
        QTest::newRow("last of 100000") << 100000 << 0 << true;
        QTest::newRow("not among 100000") << 100000 << 0 << false;
        QTest::newRow("after a line of 3 MB") << 10 << 3 * 1024 * 1024 << true;
        QTest::newRow("not after a line of 3 MB") << 10 << 3 * 1024 * 1024 << false;
    }
    void looksUpLargeIndex() {
        QFETCH(int, lines);
        QFETCH(int, longLine);
        QFETCH(bool, listed);
        QByteArray index;
        for (int i = 0; i < lines; ++i) {
            // Each line is 15 bytes, so no block whose size is a power of two ends on a line end:
            // 256 KiB, for one, is 17476 lines and 4 bytes. The 100000 lines come to 1.5 million
            // bytes.
            index += QByteArray::number(0x10000000 + i * 7, 16) + "=rock\r\n";
        }
        if (longLine > 0) {
            // The identifier inside a line is no match.
            index += "abcdefgh=" + QByteArray(longLine / 2, 'x') + Id.toLatin1() +
                     QByteArray(longLine / 2, 'x') + "\r\n";
        }
        // A partial match at the very end of a block must not count.
        index += Id.left(7).toLatin1() + "\r\n";
        if (listed) {
            // The lines before it that carry a category all say rock, so newage can come only from
            // this line.
            index += Id.toLatin1() + "=newage\r\n";
        }
        QVERIFY(WriteBytes(Index(), index));
        QString category;
        QCOMPARE(LookUpIndex(Index(), Id, category), listed);
        // After a miss only the return value is checked; what category then holds is left open.
        if (listed) {
            QCOMPARE(category, QStringLiteral("newage"));
        }
    }

    // The looked-for line begins just before, at and just after the end of a block of the
    // size the index is read in, and of twice that size.
    void looksUpAcrossBlockEnds() {
        for (const qsizetype block : {256 * 1024, 512 * 1024, 1024 * 1024}) {
            // The filler and its CR LF take block + shift bytes, so the looked-for line begins
            // exactly there. At -12 the block ends between the c and the k of rock, at 0 the line
            // opens the next block, and at 1 the cut falls between the filler's CR and LF.
            for (qsizetype shift = -12; shift <= 2; ++shift) {
                const qsizetype filler = block + shift - 2;  // its CR LF included
                QByteArray index = QByteArray(filler, 'f') + "\r\n";
                index += Id.toLatin1() + "=rock\r\n";
                QVERIFY(WriteBytes(Index(), index));
                QString category;
                QVERIFY2(LookUpIndex(Index(), Id, category), qPrintable(QString::number(shift)));
                QCOMPARE(category, QStringLiteral("rock"));
            }
        }
    }

    void writesSitesAndCategories() {
        // Both writers get the whole log and must each find their own exchange in it. Of the five
        // site lines two remain: the cddbp line, the one without blanks and the one with xhttp are
        // dropped, the last showing that http must be a word of its own. The accented letter is
        // written as the single Latin-1 byte E9.
        WriteSites(Folder(), RefreshLog());
        WriteCategories(Folder(), RefreshLog());
        QCOMPARE(ReadBytes(Folder() + QStringLiteral("Sites.txt")),
                 QByteArray("gnudb.gnudb.org http 80 /~cddb/cddb.cgi N000.00 W000.00 gnudb\r\n"
                            "secure.example https 443 /cddb N000.00 W000.00 Caf\xe9\r\n"));
        QCOMPARE(ReadBytes(Folder() + QStringLiteral("Category.txt")),
                 QByteArray("blues\r\nclassical\r\nrock\r\n"));
    }

    // A log without the lines the lists are cut from writes nothing, and the old lists stay.
    void listsNotWrittenFromOtherLogs_data() {
        QTest::addColumn<QStringList>("log");
        // The two flags say whether each file is expected to change.
        QTest::addColumn<bool>("sites");
        QTest::addColumn<bool>("categories");
        const QStringList full = RefreshLog();
        // Without an empty line nothing marks the end of the HTTP header, so the line that looks
        // like a site is not taken for one.
        QTest::newRow("no empty line")
            << QStringList{QStringLiteral("HTTP/1.0 200 OK"), QStringLiteral("a http 80 /"),
                           QStringLiteral(".")}
            << false << false;
        QTest::newRow("sites without their .") << full.mid(0, 10) << false << false;
        QTest::newRow("sites only") << full.mid(0, 11) << true << false;
        // The sites exchange is complete in these 19 lines and is written, although the categories
        // after it lack their end: the two lists are judged separately.
        QTest::newRow("categories without their .") << full.mid(0, 19) << true << false;
        // Nothing follows the header here, so looking for the status line must stop at the end of
        // the log.
        QTest::newRow("empty line last")
            << QStringList{QStringLiteral("HTTP/1.0 200 OK"), QString()} << false << false;
        // The line after the empty one is the status line, so this "." does not end a list.
        QTest::newRow("status line is .")
            << QStringList{QString(), QStringLiteral(".")} << false << false;
    }
    void listsNotWrittenFromOtherLogs() {
        QFETCH(QStringList, log);
        QFETCH(bool, sites);
        QFETCH(bool, categories);
        // Neither old text equals what the log would give, so a file that differs afterwards has
        // been written.
        const QByteArray oldSites = "old.example http 80 /cddb x y old\r\n";
        const QByteArray oldCategories = "old\r\n";
        QVERIFY(WriteBytes(Folder() + QStringLiteral("Sites.txt"), oldSites));
        QVERIFY(WriteBytes(Folder() + QStringLiteral("Category.txt"), oldCategories));
        WriteSites(Folder(), log);
        WriteCategories(Folder(), log);
        QCOMPARE(ReadBytes(Folder() + QStringLiteral("Sites.txt")) != oldSites, sites);
        QCOMPARE(ReadBytes(Folder() + QStringLiteral("Category.txt")) != oldCategories, categories);
    }

    void listsKeptOnFullDisk() {
        const QByteArray oldSites = "old.example http 80 /cddb x y old\r\n";
        const QByteArray oldCategories = "old\r\n";
        QVERIFY(WriteBytes(Folder() + QStringLiteral("Sites.txt"), oldSites));
        QVERIFY(WriteBytes(Folder() + QStringLiteral("Category.txt"), oldCategories));
        {
            // Lives only for the two writes; the files are read back after the block, once it is
            // gone.
            const FullDisk full;
            WriteSites(Folder(), RefreshLog());
            WriteCategories(Folder(), RefreshLog());
        }
        QCOMPARE(ReadBytes(Folder() + QStringLiteral("Sites.txt")), oldSites);
        QCOMPARE(ReadBytes(Folder() + QStringLiteral("Category.txt")), oldCategories);
        // No other file may remain, such as a half-written new list. entryList sorts by name,
        // hence Category before Sites.
        QCOMPARE(QDir(Folder()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Category.txt"), QStringLiteral("Sites.txt")}));
    }

    void splitsEMail_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::newRow("plain") << QStringLiteral("jo@example.org") << QStringLiteral("jo")
                               << QStringLiteral("example.org");
        QTest::newRow("no @") << QStringLiteral("jo") << QStringLiteral("jo") << QString();
        QTest::newRow("first @ splits")
            << QStringLiteral("a@b@c") << QStringLiteral("a") << QStringLiteral("b@c");
        QTest::newRow("@ last") << QStringLiteral("jo@") << QStringLiteral("jo") << QString();
    }
    void splitsEMail() {
        QFETCH(QString, address);
        QFETCH(QString, user);
        QFETCH(QString, host);
        // Both start as x so that an expected empty result proves the function cleared them, as in
        // the rows "no @" and "@ last".
        QString u = QStringLiteral("x");
        QString h = QStringLiteral("x");
        SplitEMail(address, u, h);
        QCOMPARE(u, user);
        QCOMPARE(h, host);
    }

    void firstWord_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("word");
        QTest::newRow("site line") << QStringLiteral("gnudb.gnudb.org http 80 /~cddb/cddb.cgi")
                                   << QStringLiteral("gnudb.gnudb.org");
        QTest::newRow("no blank") << QStringLiteral("host") << QStringLiteral("host");
        // A leading blank gives an empty word: the cut is at the first blank, without skipping any
        // before it.
        QTest::newRow("blank first") << QStringLiteral(" host") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void firstWord() {
        QFETCH(QString, line);
        QFETCH(QString, word);
        QCOMPARE(FirstWord(line), word);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
