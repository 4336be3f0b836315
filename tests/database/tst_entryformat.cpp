// The disc entry format: what the writer puts in a file, what the reader takes from one, the
// way back and forth between them, real entries from public test data, and failing writes.

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>

#include "DatabaseTestSupport.h"
#include "database/EntryFormat.h"
#include "dialogs/EntryWriter.h"
#include "player/CdPlayer.h"
#include "support/TestEnv.h"

namespace {

const QString DiscId = QStringLiteral("2a0b4c03");

// The title of a track line "03) title" (a line without a title has none).
QStringList TitlesOf(const QStringList& trackTitles) {
    QStringList titles;
    for (const QString& line : trackTitles) {
        titles.append(line.mid(4));
    }
    return titles;
}

QStringList Numbered(const QStringList& titles) {
    QStringList lines;
    for (qsizetype k = 0; k < titles.size(); ++k) {
        lines.append(QStringLiteral("%1) %2").arg(k + 1, 2, 10, QLatin1Char('0')).arg(titles[k]));
    }
    return lines;
}

// An entry around the given lines, with a revision line and the lines ended by CR LF.
QByteArray Entry(const QByteArray& body, const QByteArray& revision = "2") {
    QByteArray bytes = "# xmcd\r\n#\r\n# Revision: " + revision + "\r\n#\r\nDISCID=2a0b4c03\r\n";
    for (const QByteArray& line : body.split('\n')) {
        bytes += line + "\r\n";
    }
    return bytes;
}

// The values of a key in a file of CR LF lines, in order.
QList<QByteArray> Values(const QByteArray& bytes, const QByteArray& key) {
    QList<QByteArray> values;
    for (const QByteArray& line : CrLfLines(bytes)) {
        if (line.startsWith(key + '=')) {
            values.append(line.mid(key.size() + 1));
        }
    }
    return values;
}

}  // namespace

class TestEntryFormat : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TCdPlayer> player;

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

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        player = std::make_unique<TCdPlayer>();
    }
    void cleanup() {
        player.reset();
        env.reset();
    }

    // The whole file of a disc with empty notes, line for line.
    void writesTheFormatLineForLine() {
        SetDisc(3);
        player->TrackStarts[2].Frames = 14665;
        player->TrackStarts[3].Frames = 31585;
        player->DiscLength = 679;
        player->Revision = 3;
        WriteEntry(*player, QStringLiteral("Artist"), QStringLiteral("Title"),
                   {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        const QList<QByteArray> lines = CrLfLines(ReadBytes(EntryFile()));
        const QList<QByteArray> expected{"# xmcd",
                                         "#",
                                         "# Track frame offsets:",
                                         "#\t150",
                                         "#\t14665",
                                         "#\t31585",
                                         "#",
                                         "# Disc length: 679 seconds",
                                         "#",
                                         "# Revision: 3",
                                         "# Submitted via: Ondrix 1.32 by the Ondrix makers",
                                         "# Titles escaped",
                                         "#",
                                         "DISCID=2a0b4c03",
                                         "DTITLE=Artist / Title",
                                         "TTITLE0=One",
                                         "TTITLE1=Two",
                                         "TTITLE2=Three",
                                         "EXTD=",
                                         "EXTT0=",
                                         "EXTT1=",
                                         "EXTT2=",
                                         "PLAYORDER="};
        QCOMPARE(lines, expected);
        const QByteArray bytes = ReadBytes(EntryFile());
        QVERIFY(bytes.endsWith("PLAYORDER=\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    }

    void escapesAndUnescapes_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("a\\nb");
        QTest::newRow("tab escaped, CR stays")
            << QStringLiteral("a\tb\rc") << QStringLiteral("a\\tb\rc");
        QTest::newRow("backslash doubled")
            << QStringLiteral("C:\\new\\temp") << QStringLiteral("C:\\\\new\\\\temp");
        QTest::newRow("backslash before a line feed")
            << QStringLiteral("x\\\ny") << QStringLiteral("x\\\\\\ny");
        QTest::newRow("empty") << QString() << QString();
    }
    void escapesAndUnescapes() {
        QFETCH(QString, note);
        QFETCH(QString, escaped);
        QCOMPARE(EscapeText(note), escaped);
        QCOMPARE(UnescapeText(escaped), note);
    }

    // What other writers send: backslash t, and backslashes that start no known pair.
    void unescapesReceivedText_data() {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("note");
        QTest::newRow("tab") << QStringLiteral("one\\ttwo") << QStringLiteral("one\ttwo");
        QTest::newRow("other pair stays") << QStringLiteral("a\\xb") << QStringLiteral("a\\xb");
        QTest::newRow("backslash at the end") << QStringLiteral("a\\") << QStringLiteral("a\\");
        QTest::newRow("produced characters not looked at again")
            << QStringLiteral("\\\\n") << QStringLiteral("\\n");
    }
    void unescapesReceivedText() {
        QFETCH(QString, received);
        QFETCH(QString, note);
        QCOMPARE(UnescapeText(received), note);
    }

    // A file written by the writer reads back with the same titles and notes.
    void roundTrip_data() {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("readArtist");
        QTest::addColumn<QString>("readTitle");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QList<int>>("discNoteLines");  // lengths of the EXTD values

        const QString a = QStringLiteral("Artist");
        const QString t = QStringLiteral("Title");
        const QStringList titles{QStringLiteral("One"), QStringLiteral("Two"),
                                 QStringLiteral("Three")};
        const auto notes = [](const QString& disc) {
            return QStringList{disc, QString(), QString(), QString()};
        };
        QTest::newRow("empty notes")
            << a << t << a << t << titles << notes(QString()) << QList<int>{0};
        QTest::newRow("note of 69")
            << a << t << a << t << titles << notes(QString(69, QLatin1Char('x'))) << QList<int>{69};
        QTest::newRow("note of 70") << a << t << a << t << titles
                                    << notes(QString(70, QLatin1Char('x'))) << QList<int>{70, 0};
        QTest::newRow("note of 71") << a << t << a << t << titles
                                    << notes(QString(71, QLatin1Char('x'))) << QList<int>{70, 1};
        QTest::newRow("note of 140")
            << a << t << a << t << titles << notes(QString(140, QLatin1Char('x')))
            << QList<int>{70, 70, 0};
        QTest::newRow("line feed pair cut at 70")
            << a << t << a << t << titles
            << notes(QString(69, QLatin1Char('a')) + QStringLiteral("\nb")) << QList<int>{70, 2};
        QTest::newRow("backslash pair cut at 70")
            << a << t << a << t << titles
            << notes(QString(69, QLatin1Char('a')) + QStringLiteral("\\nb")) << QList<int>{70, 3};
        QTest::newRow("tabs") << a << t << a << t << titles
                              << QStringList{QStringLiteral("a\tb"), QStringLiteral("\t"),
                                             QString(), QStringLiteral("x\t\ty")}
                              << QList<int>{4};
        QTest::newRow("backslashes")
            << a << t << a << t << titles
            << QStringList{QStringLiteral("C:\\new\\temp"), QStringLiteral("\\"),
                           QStringLiteral("\\\\n"), QStringLiteral("end\\")}
            << QList<int>{13};
        QTest::newRow("track notes of many lines")
            << a << t << a << t << titles
            << QStringList{QString(), QStringLiteral("line one\nline two\n"),
                           QString(150, QLatin1Char('y')), QStringLiteral("\n\n")}
            << QList<int>{0};
        QTest::newRow("empty title")
            << a << QString() << a << QString() << titles << notes(QString()) << QList<int>{0};
        QTest::newRow("empty artist")
            << QString() << t << QString() << t << titles << notes(QString()) << QList<int>{0};
        QTest::newRow("slash in the artist")
            << QStringLiteral("AC/DC") << QStringLiteral("Back in Black") << QStringLiteral("AC/DC")
            << QStringLiteral("Back in Black") << titles << notes(QString()) << QList<int>{0};
        QTest::newRow("slash last in the artist")
            << QStringLiteral("AC/") << QString() << QStringLiteral("AC/") << QString() << titles
            << notes(QString()) << QList<int>{0};
        QTest::newRow("blank and slash last in the artist")
            << QStringLiteral("Near Artist /") << QString() << QStringLiteral("Near Artist /")
            << QString() << titles << notes(QString()) << QList<int>{0};
        QTest::newRow("backslashes and tabs in the titles")
            << QStringLiteral("C:\\new") << QStringLiteral("a\tb\\") << QStringLiteral("C:\\new")
            << QStringLiteral("a\tb\\")
            << QStringList{QStringLiteral("\\n"), QStringLiteral("x\ty"), QStringLiteral("\\")}
            << notes(QString()) << QList<int>{0};
        QTest::newRow("separator in the title")
            << a << QStringLiteral("Live / Side 1") << a << QStringLiteral("Live / Side 1")
            << titles << notes(QString()) << QList<int>{0};
        QTest::newRow("titles with slashes and blanks")
            << a << t << a << t
            << QStringList{QStringLiteral("A / B"), QStringLiteral("  two  "), QString()}
            << notes(QString()) << QList<int>{0};
        QTest::newRow("Latin-1 text")
            << QStringLiteral("Mot\u00f6rhead") << QStringLiteral("\u00c4ce")
            << QStringLiteral("Mot\u00f6rhead") << QStringLiteral("\u00c4ce") << titles
            << notes(QStringLiteral("caf\u00e9\nna\u00efve")) << QList<int>{13};
        QTest::newRow("text beyond Latin-1")
            << QStringLiteral("\u0414\u0414\u0422") << QStringLiteral("\u97f3\u697d")
            << QStringLiteral("\u0414\u0414\u0422") << QStringLiteral("\u97f3\u697d")
            << QStringList{QStringLiteral("\U0001F3B5"), QString(), QString()}
            << notes(QString(69, QLatin1Char('x')) + QStringLiteral("\U0001F3B5y"))
            << QList<int>{69 + 4, 1};
    }
    void roundTrip() {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, readArtist);
        QFETCH(QString, readTitle);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, notes);
        QFETCH(QList<int>, discNoteLines);

        SetDisc(3);
        player->Extras = notes;
        WriteEntry(*player, artist, title, titles);
        const QByteArray written = ReadBytes(EntryFile());
        QList<int> lengths;
        for (const QByteArray& value : Values(written, "EXTD")) {
            lengths.append(static_cast<int>(value.size()));
        }
        QCOMPARE(lengths, discNoteLines);

        player->Extras.clear();
        player->ReadEntry();
        QCOMPARE(player->Artist, readArtist);
        QCOMPARE(player->Title, readTitle);
        QCOMPARE(player->TrackTitles, Numbered(titles));
        QCOMPARE(player->Extras, notes + QStringList{QString()});

        // Read and written back unchanged, the file keeps its bytes.
        player->Extras = notes;
        WriteEntry(*player, player->Artist, player->Title, TitlesOf(player->TrackTitles));
        QCOMPARE(ReadBytes(EntryFile()), written);
    }

    // The entry's encoding is kept: Latin-1 while the text fits, UTF-8 otherwise.
    void keepsTheEntrysEncoding_data() {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("Latin-1 stays Latin-1")
            << QByteArray("Siivill\xe4") << QStringLiteral("S\u00e4de")
            << QByteArray(
                   "S\xe4"
                   "de");
        QTest::newRow("UTF-8 stays UTF-8")
            << QByteArray("Siivill\xc3\xa4") << QStringLiteral("S\u00e4de")
            << QByteArray(
                   "S\xc3\xa4"
                   "de");
        QTest::newRow("Latin-1 with a character beyond it")
            << QByteArray("Siivill\xe4") << QStringLiteral("\u20ac\u00e4")
            << QByteArray("\xe2\x82\xac\xc3\xa4");
    }
    void keepsTheEntrysEncoding() {
        QFETCH(QByteArray, title);
        QFETCH(QString, typed);
        QFETCH(QByteArray, written);
        SetDisc(1);
        ReadFrom(Entry("DTITLE=A / B\nTTITLE0=" + title + "\nEXTD=\nEXTT0=\nPLAYORDER="));
        WriteEntry(*player, player->Artist, player->Title, {typed});
        QCOMPARE(Values(ReadBytes(EntryFile()), "TTITLE0"), QList<QByteArray>{written});
        player->ReadEntry();
        QCOMPARE(player->TrackTitles, QStringList{QStringLiteral("01) ") + typed});
    }

    // A new disc's entry takes its own encoding, not the one the last disc's entry had.
    void newDiscForgetsTheLastEntrysEncoding() {
        SetDisc(1);
        ReadFrom(Entry("DTITLE=A / B\nTTITLE0=Siivill\xe4\nEXTD=\nEXTT0="));
        QVERIFY(!player->EntryIsUtf8);
        player->ClearDiscInfo();  // as every disc load begins
        SetDisc(1);
        player->DiscId = QStringLiteral("0b0c0d01");
        WriteEntry(*player, QStringLiteral("Caf\u00e9"), QStringLiteral("B"),
                   {QStringLiteral("x")});
        const QByteArray bytes = ReadBytes(env->databaseFolder() + QStringLiteral("rock/0b0c0d01"));
        QCOMPARE(Values(bytes, "DTITLE"), QList<QByteArray>{"Caf\xc3\xa9 / B"});
    }

    void revisionIsKept_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("read with 3")
            << Entry("DTITLE=A / B\nTTITLE0=x", "3") << QByteArray("# Revision: 3");
        QTest::newRow("first save") << QByteArray() << QByteArray("# Revision: 0");
    }
    void revisionIsKept() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, line);
        SetDisc(1);
        if (!file.isEmpty()) {
            ReadFrom(file);
        }
        WriteEntry(*player, QStringLiteral("A"), QStringLiteral("B"), {QStringLiteral("x")});
        QVERIFY(CrLfLines(ReadBytes(EntryFile())).contains(line));
    }

    // Extras and titles shorter than the disc: the missing ones are written empty.
    void writesMissingItemsEmpty() {
        SetDisc(4);
        player->Extras = {QStringLiteral("disc"), QStringLiteral("first")};
        WriteEntry(*player, QStringLiteral("A"), QStringLiteral("B"), {QStringLiteral("one")});
        const QByteArray bytes = ReadBytes(EntryFile());
        QCOMPARE(Values(bytes, "TTITLE3"), QList<QByteArray>{""});
        QCOMPARE(Values(bytes, "EXTT0"), QList<QByteArray>{"first"});
        QCOMPARE(Values(bytes, "EXTT3"), QList<QByteArray>{""});
    }

    // A line feed or CR in a title must not end its line and cut the entry: the line feed is
    // escaped and reads back, the CR, which the format cannot escape, becomes a blank.
    void titlesStayOnOneLine() {
        SetDisc(2);
        WriteEntry(*player, QStringLiteral("A\nB"), QStringLiteral("C"),
                   {QStringLiteral("one\r\ntwo"), QStringLiteral("three")});
        const QByteArray bytes = ReadBytes(EntryFile());
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
        QCOMPARE(Values(bytes, "TTITLE0"), QList<QByteArray>{"one \\ntwo"});
        player->ReadEntry();
        QCOMPARE(player->Artist, QStringLiteral("A\nB"));
        QCOMPARE(player->TrackTitles,
                 (QStringList{QStringLiteral("01) one \ntwo"), QStringLiteral("02) three")}));
    }

    // Nothing we write is longer than a line of the format: long values go on further lines of
    // their key, cut between characters and never inside an escape of a title; our reader and a
    // reader of the tests' own that follows the published rules both read every value back.
    void linesFitAndReadBack_data() {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<bool>("latin1");
        QTest::addColumn<int>("dtitleLines");
        QTest::addColumn<int>("discNoteLines");

        const QString a = QStringLiteral("Artist");
        const QStringList three{QStringLiteral("One"), QStringLiteral("Two"),
                                QStringLiteral("Three")};
        const QStringList noNotes(4);
        QString notes70;
        for (int i = 0; i < 70; ++i) {
            notes70 += QStringLiteral("\U0001F3B5");  // four bytes in UTF-8
        }
        QTest::newRow("DTITLE of 313 bytes")
            << QString(150, QLatin1Char('a')) << QString(153, QLatin1Char('t')) << three << noNotes
            << false << 2 << 1;
        QTest::newRow("disc note of 70 four-byte characters")
            << a << a << three << QStringList{notes70, QString(), QString(), QString()} << false
            << 1 << 2;
        QTest::newRow("long UTF-8 titles")
            << QString(130, QChar(0x00E9)) << QString(130, QChar(0x4E2D))
            << QStringList{QString(300, QChar(0x00E4)), QString(90, QChar(0x20AC)),
                           QString(246, QLatin1Char('x'))}
            << noNotes << false << 3 << 1;
        QTest::newRow("long Latin-1 titles")
            << QString(130, QChar(0x00E9)) << QString(130, QChar(0x00F6))
            << QStringList{QString(300, QChar(0x00E4)), QString(), QStringLiteral("kurz")}
            << QStringList{QString(200, QChar(0x00FC)), QString(), QString(), QString()} << true
            << 2 << 3;
        QTest::newRow("backslashes, tabs and line feeds")
            << QStringLiteral("C:\\new") << QStringLiteral("a\tb")
            << QStringList{QStringLiteral("C:\\temp\\"), QStringLiteral("x\ny"),
                           QStringLiteral("\\\\")}
            << QStringList{QStringLiteral("C:\\new\ttab\nline"), QStringLiteral("\\"),
                           QStringLiteral("\t"), QStringLiteral("end\\")}
            << false << 1 << 1;
        QTest::newRow("title of backslashes cut between escapes")
            << QString(200, QLatin1Char('\\')) << QString(3, QLatin1Char('\\'))
            << QStringList{QString(245, QLatin1Char('\\')),
                           QLatin1Char('x') + QString(250, QLatin1Char('\t')),
                           QString(123, QLatin1Char('\n'))}
            << QStringList{QString(300, QLatin1Char('\\')), QString(), QString(), QString()}
            << false << 2 << 9;
    }
    void linesFitAndReadBack() {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, notes);
        QFETCH(bool, latin1);
        QFETCH(int, dtitleLines);
        QFETCH(int, discNoteLines);

        EntryDraft draft;
        draft.DiscId = DiscId;
        draft.Offsets = {150, 13650, 27150};
        draft.DiscLength = 540;
        draft.Artist = artist;
        draft.Title = title;
        draft.Titles = titles;
        draft.Extras = notes;
        draft.Latin1 = latin1;
        const QByteArray bytes = ComposeEntry(draft);
        for (const QByteArray& line : CrLfLines(bytes)) {
            QVERIFY2(line.size() + 2 <= 256, line.constData());
        }
        QCOMPARE(Values(bytes, "DTITLE").size(), dtitleLines);
        QCOMPARE(Values(bytes, "EXTD").size(), discNoteLines);
        QCOMPARE(bytes.isValidUtf8(), !latin1);

        const EntryText read = ParseEntry(bytes);
        QCOMPARE(read.isUtf8, !latin1);
        QString readArtist;
        QString readTitle;
        SplitDiscTitle(read.DiscTitle, readArtist, readTitle);
        QCOMPARE(readArtist, artist);
        QCOMPARE(readTitle, title);
        QCOMPARE(read.TrackTitles, Numbered(titles));
        QCOMPARE(read.Extras, notes + QStringList{QString()});

        // The reader of the tests' own.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("entry"));
        QVERIFY(WriteBytes(path, bytes));
        QProcess reader;
        reader.start(qEnvironmentVariable("ONDRIX_PYTHON"),
                     {qEnvironmentVariable("ONDRIX_XMCD_READER"), path});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.exitCode(), 0);
        const QJsonObject result = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        const QStringList problems = result.value("problems").toVariant().toStringList();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        QCOMPARE(result.value("encoding").toString(),
                 latin1 ? QStringLiteral("iso-8859-1") : QStringLiteral("utf-8"));
        const QJsonObject values = result.value("values").toObject();
        QCOMPARE(values.value("DTITLE").toString(), artist + QStringLiteral(" / ") + title);
        for (qsizetype k = 0; k < titles.size(); ++k) {
            QCOMPARE(values.value(QStringLiteral("TTITLE%1").arg(k)).toString(), titles[k]);
            QCOMPARE(values.value(QStringLiteral("EXTT%1").arg(k)).toString(), notes[k + 1]);
        }
        QCOMPARE(values.value("EXTD").toString(), notes[0]);
    }

    // Titles are read with the escapes of the format undone, except in files that our earlier
    // versions wrote (they say so, and lack the line that says their titles are escaped); notes
    // were always escaped.
    void titlesReadByWhoWroteThem_data() {
        QTest::addColumn<QByteArray>("comments");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("note");
        const QByteArray ours = "# Submitted via: Ondrix 1.32 by the Ondrix makers\n";
        QTest::newRow("another writer")
            << QByteArray("# Submitted via: xmcd 2.6\n") << QStringLiteral("C:\\new")
            << QStringLiteral("a\tb") << QStringLiteral("x\\y");
        QTest::newRow("no writer named") << QByteArray() << QStringLiteral("C:\\new")
                                         << QStringLiteral("a\tb") << QStringLiteral("x\\y");
        QTest::newRow("our earlier version") << ours << QStringLiteral("C:\\\\new")
                                             << QStringLiteral("a\\tb") << QStringLiteral("x\\y");
        QTest::newRow("our version now")
            << ours + TitlesEscapedLine + "\n"
            << QStringLiteral("C:\\new") << QStringLiteral("a\tb") << QStringLiteral("x\\y");
    }
    void titlesReadByWhoWroteThem() {
        QFETCH(QByteArray, comments);
        QFETCH(QString, artist);
        QFETCH(QString, track);
        QFETCH(QString, note);
        SetDisc(1);
        ReadFrom(Entry(comments + "DTITLE=C:\\\\new / B\nTTITLE0=a\\tb\nEXTD=x\\\\y\nEXTT0="));
        QCOMPARE(player->Artist, artist);
        QCOMPARE(player->Title, QStringLiteral("B"));
        QCOMPARE(player->TrackTitles, QStringList{QStringLiteral("01) ") + track});
        QCOMPARE(player->Extras.value(0), note);
    }

    // Keys beyond the disc's tracks (an inexact match, a hand-edited file) give no track line
    // and no note for a track the disc lacks.
    void keysBeyondTheDiscNameNoTrack() {
        SetDisc(2);
        ReadFrom(
            Entry("DTITLE=A / B\nTTITLE0=a\nTTITLE1=b\nTTITLE2=c\nTTITLE3=d\n"
                  "EXTD=disc\nEXTT0=one\nEXTT1=two\nEXTT2=three\nEXTT3=four"));
        QCOMPARE(player->TrackTitles, Numbered({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(player->Extras, (QStringList{QStringLiteral("disc"), QStringLiteral("one"),
                                              QStringLiteral("two"), QString()}));
        WriteEntry(*player, player->Artist, player->Title, TitlesOf(player->TrackTitles));
        const QByteArray bytes = ReadBytes(EntryFile());
        QCOMPARE(Values(bytes, "TTITLE2"), QList<QByteArray>());
        QCOMPARE(Values(bytes, "EXTT1"), QList<QByteArray>{"two"});
        QCOMPARE(Values(bytes, "EXTT2"), QList<QByteArray>());
    }

    // An entry read as Latin-1 whose bytes that were not UTF-8 are not written back (notes of
    // tracks beyond the disc, a character dropped by the title split) still reads back as the
    // same text.
    void encodingDecidedOnWhatIsWritten_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("track");
        QTest::newRow("note beyond the disc")
            << QByteArray("DTITLE=A / B\nTTITLE0=\xc3\xa9\nEXTD=\nEXTT0=\nEXTT1=\xe9")
            << QStringLiteral("A") << QString::fromLatin1("\xc3\xa9");
        QTest::newRow("character dropped by the split")
            << QByteArray("DTITLE=\xc3\xa9\xe9/Z\nTTITLE0=x\nEXTD=\nEXTT0=")
            << QString::fromLatin1("\xc3\xa9") << QStringLiteral("x");
    }
    void encodingDecidedOnWhatIsWritten() {
        QFETCH(QByteArray, body);
        QFETCH(QString, artist);
        QFETCH(QString, track);
        SetDisc(1);
        ReadFrom(Entry(body));
        QVERIFY(!player->EntryIsUtf8);
        QCOMPARE(player->Artist, artist);
        QCOMPARE(player->TrackTitles, QStringList{QStringLiteral("01) ") + track});
        WriteEntry(*player, player->Artist, player->Title, TitlesOf(player->TrackTitles));
        player->ReadEntry();
        QCOMPARE(player->Artist, artist);
        QCOMPARE(player->TrackTitles, QStringList{QStringLiteral("01) ") + track});
    }

    // The reader on entries made for one rule each.
    void reads_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("extras");

        const QStringList noNotes{QString(), QString()};
        QTest::newRow("two DTITLE lines joined")
            << QByteArray("DTITLE=The Art\nDTITLE=ist / Ti\nDTITLE=tle\nTTITLE0=x")
            << QStringLiteral("The Artist") << QStringLiteral("Title")
            << QStringList{QStringLiteral("01) x")} << noNotes;
        QTest::newRow("title key twice is one title")
            << QByteArray("DTITLE=A / B\nTTITLE0=Part \nTTITLE0=one\nTTITLE1=two")
            << QStringLiteral("A") << QStringLiteral("B")
            << QStringList{QStringLiteral("01) Part one"), QStringLiteral("02) two")} << noNotes;
        QTest::newRow("five title keys")
            << QByteArray(
                   "DTITLE=A / B\nTTITLE0=a\nTTITLE1=b\nTTITLE2=c\nTTITLE3=d\nTTITLE4=e\nEXTD=")
            << QStringLiteral("A") << QStringLiteral("B")
            << Numbered({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                         QStringLiteral("d"), QStringLiteral("e")})
            << noNotes;
        QTest::newRow("one track note")
            << QByteArray("DTITLE=A / B\nTTITLE0=a\nTTITLE1=b\nEXTD=disc\nEXTT0=first\nPLAYORDER=")
            << QStringLiteral("A") << QStringLiteral("B")
            << Numbered({QStringLiteral("a"), QStringLiteral("b")})
            << QStringList{QStringLiteral("disc"), QStringLiteral("first"), QString()};
        QTest::newRow("DYEAR and DGENRE wherever they stand")
            << QByteArray(
                   "DTITLE=A / B\nDYEAR=1999\nDGENRE=Rock\nTTITLE0=a\nDYEAR=\nTTITLE1=b\n"
                   "DGENRE=x\nEXTD=disc\nDYEAR=1\nEXTT0=first\nDGENRE=\nEXTT0= note")
            << QStringLiteral("A") << QStringLiteral("B")
            << Numbered({QStringLiteral("a"), QStringLiteral("b")})
            << QStringList{QStringLiteral("disc"), QStringLiteral("first note"), QString()};
        QTest::newRow("keys out of order end the titles")
            << QByteArray("DTITLE=A / B\nTTITLE0=a\nTTITLE2=c\nTTITLE1=b") << QStringLiteral("A")
            << QStringLiteral("B") << QStringList{QStringLiteral("01) a")} << noNotes;
        QTest::newRow("TTITLE10 is not TTITLE1")
            << QByteArray("DTITLE=A / B\nTTITLE0=a\nTTITLE10=k") << QStringLiteral("A")
            << QStringLiteral("B") << QStringList{QStringLiteral("01) a")} << noNotes;
        QTest::newRow("comment between titles ends them")
            << QByteArray("DTITLE=A / B\nTTITLE0=a\n# note\nTTITLE1=b") << QStringLiteral("A")
            << QStringLiteral("B") << QStringList{QStringLiteral("01) a")} << noNotes;
        QTest::newRow("no track titles")
            << QByteArray("DTITLE=A / B\nEXTD=x") << QStringLiteral("A") << QStringLiteral("B")
            << QStringList() << QStringList{QStringLiteral("x"), QString()};
        QTest::newRow("received tab escape")
            << QByteArray("DTITLE=A / B\nTTITLE0=a\nEXTD=one\\ttwo\nEXTT0=x\\ny")
            << QStringLiteral("A") << QStringLiteral("B") << QStringList{QStringLiteral("01) a")}
            << QStringList{QStringLiteral("one\ttwo"), QStringLiteral("x\ny"), QString()};
        QTest::newRow("lines after the notes are ignored")
            << QByteArray("DTITLE=A / B\nTTITLE0=a\nEXTD=\nEXTT0=\nPLAYORDER=1,2\nTTITLE1=late")
            << QStringLiteral("A") << QStringLiteral("B") << QStringList{QStringLiteral("01) a")}
            << QStringList{QString(), QString(), QString()};
        QTest::newRow("a character cut between two lines")
            << QByteArray("DTITLE=M\xc3\nDTITLE=\xa4 / B\nTTITLE0=\xe2\x82\nTTITLE0=\xac")
            << QStringLiteral("M\u00e4") << QStringLiteral("B")
            << QStringList{QStringLiteral("01) \u20ac")} << noNotes;
    }
    void reads() {
        QFETCH(QByteArray, body);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, extras);
        SetDisc(10);
        for (const bool crlf : {true, false}) {
            QByteArray bytes = Entry(body);
            if (!crlf) {
                bytes.replace("\r\n", "\n");
            }
            ReadFrom(bytes);
            QCOMPARE(player->Revision, 2);
            QCOMPARE(player->Artist, artist);
            QCOMPARE(player->Title, title);
            QCOMPARE(player->TrackTitles, titles);
            QCOMPARE(player->Extras, extras);
        }
    }

    void splitsTheDiscTitle_data() {
        QTest::addColumn<QString>("discTitle");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::newRow("artist / title")
            << QStringLiteral("Madonna / Like A Prayer") << QStringLiteral("Madonna")
            << QStringLiteral("Like A Prayer");
        QTest::newRow("ending in separator")
            << QStringLiteral("Madonna / ") << QStringLiteral("Madonna") << QString();
        QTest::newRow("no slash") << QStringLiteral("Single CD") << QStringLiteral("Single CD")
                                  << QString();
        QTest::newRow("slash last")
            << QStringLiteral("Either/") << QStringLiteral("Either/") << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("slash without blanks")
            << QStringLiteral("Ab/Cd") << QStringLiteral("A") << QStringLiteral("d");
        QTest::newRow("slash in the artist")
            << QStringLiteral("AC/DC / Highway to Hell") << QStringLiteral("AC/DC")
            << QStringLiteral("Highway to Hell");
        QTest::newRow("slash in the title only")
            << QStringLiteral("Various / Side A/B") << QStringLiteral("Various")
            << QStringLiteral("Side A/B");
        QTest::newRow("wide separator")
            << QStringLiteral("A   /   B") << QStringLiteral("A  ") << QStringLiteral("  B");
    }
    void splitsTheDiscTitle() {
        QFETCH(QString, discTitle);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QString a;
        QString t;
        SplitDiscTitle(discTitle, a, t);
        QCOMPARE(a, artist);
        QCOMPARE(t, title);
    }

    // A file that is missing, empty or cut short names nothing.
    void incompleteEntryNamesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ends before the revision")
            << QByteArray("# xmcd\r\n#\r\n# Track fr") << true;
        QTest::newRow("ends before DTITLE")
            << QByteArray("# xmcd\r\n# Revision: 4\r\n#\r\nDISC") << true;
        QTest::newRow("no line end at all") << QByteArray("# Revision: 4") << true;
        QTest::newRow("binary") << QByteArray("\0\xff\r\r\n\n\0", 7) << true;
    }
    void incompleteEntryNamesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, present);
        SetDisc(2);
        player->Artist = QStringLiteral("old");
        player->Title = QStringLiteral("old");
        player->Revision = 7;
        player->TrackTitles = QStringList{QStringLiteral("01) old")};
        player->Extras = QStringList{QStringLiteral("old")};
        if (present) {
            QVERIFY(WriteBytes(EntryFile(), bytes));
        }
        player->ReadEntry();
        QCOMPARE(player->DiscTitle, QString());
        QCOMPARE(player->Artist, QString());
        QCOMPARE(player->Title, QString());
        QCOMPARE(player->Revision, 0);
        QCOMPARE(player->TrackTitles, QStringList());
        QCOMPARE(player->Extras, QStringList());
    }

    void revisionNumber_data() {
        QTest::addColumn<QByteArray>("revision");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<int>("number");
        QTest::newRow("0") << QByteArray("0") << true << 0;
        QTest::newRow("large") << QByteArray("2147483647") << true << 2147483647;
        QTest::newRow("negative") << QByteArray("-3") << true << -3;
        QTest::newRow("plus") << QByteArray("+3") << true << 3;
        QTest::newRow("blanks around") << QByteArray(" 12\t ") << true << 12;
        QTest::newRow("word") << QByteArray("three") << false << 0;
        QTest::newRow("empty") << QByteArray("") << false << 0;
        QTest::newRow("trailing text") << QByteArray("3a") << false << 0;
        QTest::newRow("beyond 32 bits") << QByteArray("2147483648") << false << 0;
        QTest::newRow("two signs") << QByteArray("+-3") << false << 0;
        QTest::newRow("hexadecimal") << QByteArray("0x10") << false << 0;
    }
    // A revision line without a whole number raises, with the titles and notes empty and the
    // artist and title as they were.
    void revisionNumber() {
        QFETCH(QByteArray, revision);
        QFETCH(bool, parses);
        QFETCH(int, number);
        SetDisc(1);
        player->Artist = QStringLiteral("old artist");
        player->Title = QStringLiteral("old title");
        player->TrackTitles = QStringList{QStringLiteral("01) old")};
        player->Extras = QStringList{QStringLiteral("old")};
        QVERIFY(WriteBytes(EntryFile(), Entry("DTITLE=A / B\nTTITLE0=x\nEXTD=n", revision)));
        if (parses) {
            player->ReadEntry();
            QCOMPARE(player->Revision, number);
            QCOMPARE(player->Artist, QStringLiteral("A"));
            return;
        }
        QVERIFY_THROWS_EXCEPTION(EntryFormatError, player->ReadEntry());
        QCOMPARE(player->DiscTitle, QString());
        QCOMPARE(player->TrackTitles, QStringList());
        QCOMPARE(player->Extras, QStringList());
        QCOMPARE(player->Artist, QStringLiteral("old artist"));
        QCOMPARE(player->Title, QStringLiteral("old title"));
    }

    // Real entries from public test data, read as LF files (as published) and as CR LF files.
    void readsRealEntries_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("trackCount");
        QTest::addColumn<int>("track");  // a track to look at, 1-based
        QTest::addColumn<QString>("trackLine");
        QTest::addColumn<int>("note");  // an Extras item to look at
        QTest::addColumn<QString>("noteText");
        QTest::addColumn<int>("extrasCount");
        QTest::addColumn<bool>("utf8");

        QTest::newRow("title continued on a line of its own")
            << "nocat_7908090a" << 1 << "Gladys Knight & The Pips"
            << "All The Greatest Hits" << 10 << 6
            << "06) Neither One Of Us (Wants To Be The First To Say Goodbye)" << 0 << "" << 12
            << true;
        QTest::newRow("title and note cut mid-word")
            << "nocat_ee074b12" << 3 << "Zbigniew Preisner  "
            << "  The double life of Veronika/Kieslowski" << 18 << 13
            << "13) Theme / 2nd transcription" << 1 << "Opening song" << 20 << true;
        QTest::newRow("disc note with an escape")
            << "nocat_be0c140e" << 6 << "Various"
            << "Clueless Soundtrack" << 14 << 1 << "01) The Muffs / Kids In America" << 0
            << "\n YEAR: 1995 ID3G:  17" << 16 << true;
        QTest::newRow("UTF-8") << "nocat_0a105e12" << 4 << "Sampler Klezmer"
                               << "Doyres (Generations)" << 18 << 14
                               << "14) Muszik\u00e1s - Greeting of the bride" << 0 << "" << 20
                               << true;
        QTest::newRow("Latin-1") << "nocat_2b055c04" << 0 << "Tuhonvarjo"
                                 << "Syvyyden Syli" << 4 << 3 << "03) Joutsenen Siivill\u00e4" << 0
                                 << " YEAR: 2010" << 6 << false;
        QTest::newRow("no slash in DTITLE")
            << "nocat_12025d03" << 0 << "Ernest Ray Everett - Single CD"
            << "" << 3 << 1 << "01) I'm Your Puppet" << 3 << "" << 5 << true;
        QTest::newRow("no revision line names nothing")
            << "nocat_decafbad" << 0 << ""
            << "" << 0 << 0 << "" << -1 << "" << 0 << true;
    }
    void readsRealEntries() {
        QFETCH(QString, fixture);
        QFETCH(int, revision);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(int, trackCount);
        QFETCH(int, track);
        QFETCH(QString, trackLine);
        QFETCH(int, note);
        QFETCH(QString, noteText);
        QFETCH(int, extrasCount);
        QFETCH(bool, utf8);

        const QByteArray published = ReadBytes(XmcdFixture(fixture));
        QVERIFY(!published.isEmpty());
        QByteArray crlf = published;
        crlf.replace("\r\n", "\n").replace("\n", "\r\n");
        SetDisc(trackCount > 0 ? trackCount : 3);
        for (const QByteArray& bytes : {published, crlf}) {
            ReadFrom(bytes);
            QCOMPARE(player->Revision, revision);
            QCOMPARE(player->Artist, artist);
            QCOMPARE(player->Title, title);
            QCOMPARE(player->TrackTitles.size(), trackCount);
            if (track > 0) {
                QCOMPARE(player->TrackTitles.at(track - 1), trackLine);
            }
            QCOMPARE(player->Extras.size(), extrasCount);
            if (note >= 0) {
                QCOMPARE(player->Extras.at(note), noteText);
                QCOMPARE(player->Extras.last(), QString());
            }
            QCOMPARE(player->EntryIsUtf8, utf8);
        }
    }

    // A real entry saved again by the editor unchanged keeps what it says.
    void realEntrySavedAgain() {
        SetDisc(4);
        ReadFrom(ReadBytes(XmcdFixture(QStringLiteral("nocat_2b055c04"))));
        const QStringList titles = player->TrackTitles;
        const QStringList extras = player->Extras;
        WriteEntry(*player, player->Artist, player->Title, TitlesOf(titles));
        const QByteArray first = ReadBytes(EntryFile());
        QVERIFY(first.contains("TTITLE2=Joutsenen Siivill\xe4\r\n"));
        player->ReadEntry();
        QCOMPARE(player->TrackTitles, titles);
        QCOMPARE(player->Extras, extras);
        QCOMPARE(player->Revision, 0);
        WriteEntry(*player, player->Artist, player->Title, TitlesOf(player->TrackTitles));
        QCOMPARE(ReadBytes(EntryFile()), first);
    }

    // A write that fails raises its error and leaves the old entry whole.
    void failedWriteKeepsTheOldEntry_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("full disk") << QStringLiteral("full");
        QTest::newRow("category path is a file") << QStringLiteral("file");
        QTest::newRow("entry path is a folder") << QStringLiteral("folder");
    }
    void failedWriteKeepsTheOldEntry() {
        QFETCH(QString, how);
        SetDisc(2);
        const QByteArray old = Entry("DTITLE=Old / Entry\nTTITLE0=a\nTTITLE1=b");
        QString kept = EntryFile();
        if (how == QLatin1String("full")) {
            QVERIFY(WriteBytes(EntryFile(), old));
        } else if (how == QLatin1String("file")) {
            kept = env->databaseFolder() + QStringLiteral("rock");
            QVERIFY(WriteBytes(kept, old));
        } else {
            QVERIFY(QDir().mkpath(EntryFile()));
            kept = EntryFile() + QStringLiteral("/keep");
            QVERIFY(WriteBytes(kept, old));
        }
        std::unique_ptr<FullDisk> full;
        if (how == QLatin1String("full")) {
            full = std::make_unique<FullDisk>();
        }
        try {
            WriteEntry(*player, QStringLiteral("New"), QStringLiteral("Entry"),
                       {QStringLiteral("c"), QStringLiteral("d")});
            QFAIL("no error raised");
        } catch (const EntryWriteError& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.contains(EntryFile()), error.what());
            if (how == QLatin1String("full")) {
                QVERIFY2(message.contains(QString::fromLocal8Bit(strerror(ENOSPC))), error.what());
            }
        }
        full.reset();
        QCOMPARE(ReadBytes(kept), old);
        if (how == QLatin1String("full")) {
            // No temporary file is left beside it.
            QCOMPARE(QDir(env->databaseFolder() + QStringLiteral("rock")).entryList(QDir::Files),
                     QStringList{DiscId});
        }
    }

    // A category that would lead out of the database folder is not written to.
    void refusesCategoryThatIsNoName_data() {
        QTest::addColumn<QString>("category");
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("path") << QStringLiteral("../outside");
        QTest::newRow("empty") << QString();
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("line feed") << QStringLiteral("a\nb");
    }
    void refusesCategoryThatIsNoName() {
        QFETCH(QString, category);
        SetDisc(1);
        player->Category = category;
        QVERIFY_THROWS_EXCEPTION(EntryWriteError,
                                 WriteEntry(*player, QStringLiteral("A"), QStringLiteral("B"), {}));
        QVERIFY(!QFileInfo::exists(env->root() + QStringLiteral("/outside")));
        QVERIFY(!QFileInfo::exists(env->root() + QLatin1Char('/') + DiscId));
        QCOMPARE(QDir(env->databaseFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestEntryFormat)
#include "tst_entryformat.moc"
