// The disc entry format on its own: the escaping of values, the split of the disc title, and the
// lines the writer composes, read back by our reader and by a reader of the tests' own.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "DatabaseTestSupport.h"
#include "database/EntryFormat.h"

// Checks the text side of disc entries without a player or a database folder. The small tests pin
// down escaping and the split of the disc title; linesFitAndReadBack then joins the parts,
// composing an entry from an EntryDraft, measuring its lines, parsing it with ParseEntry and
// SplitDiscTitle, and handing the same bytes to a separate reader process. A mistake made alike in
// our writer and reader would pass the first comparison but not the second.
class TestEntryFormat : public QObject {
    Q_OBJECT

private slots:
    void escapesAndUnescapes_data() {
        // Each row is checked in both directions, so note and escaped must be exact inverses.
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("a\\nb");
        QTest::newRow("tab escaped, CR stays")
            << QStringLiteral("a\tb\rc") << QStringLiteral("a\\tb\rc");
        // Undoubled, the \n and \t inside this path would come back as a line feed and a tab.
        QTest::newRow("backslash doubled")
            << QStringLiteral("C:\\new\\temp") << QStringLiteral("C:\\\\new\\\\temp");
        // A backslash and then a line feed: the backslash becomes two, the line feed becomes \n.
        // Doubling backslashes after replacing line feeds would double the new escape's own
        // backslash as well.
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
        // Checked in one direction only: a\xb reads back unchanged, but our writer would send it
        // with the backslash doubled.
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("note");
        QTest::newRow("tab") << QStringLiteral("one\\ttwo") << QStringLiteral("one\ttwo");
        QTest::newRow("other pair stays") << QStringLiteral("a\\xb") << QStringLiteral("a\\xb");
        QTest::newRow("backslash at the end") << QStringLiteral("a\\") << QStringLiteral("a\\");
        // Two backslashes and an n give one backslash and an n. A second pass over the result
        // would make a line feed of them.
        QTest::newRow("produced characters not looked at again")
            << QStringLiteral("\\\\n") << QStringLiteral("\\n");
    }
    void unescapesReceivedText() {
        QFETCH(QString, received);
        QFETCH(QString, note);
        QCOMPARE(UnescapeText(received), note);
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
        // How many lines with that key the entry must have; a value that fits on one line gives 1.
        QTest::addColumn<int>("dtitleLines");
        QTest::addColumn<int>("discNoteLines");

        const QString a = QStringLiteral("Artist");
        const QStringList three{QStringLiteral("One"), QStringLiteral("Two"),
                                QStringLiteral("Three")};
        // Four empty notes: the disc's at index 0, then one for each of the three tracks.
        const QStringList noNotes(4);
        // 280 bytes in all, more than the 249 that fit after EXTD= once CR LF is counted in the
        // 256, so the note needs a second line although it has only 70 characters.
        QString notes70;
        for (int i = 0; i < 70; ++i) {
            notes70 += QStringLiteral("\U0001F3B5");  // four bytes in UTF-8
        }
        // 150 + 3 + 153 is 306 bytes of value, and DTITLE= makes 313. A line has room for 247
        // bytes of it, so two are needed.
        QTest::newRow("DTITLE of 313 bytes")
            << QString(150, QLatin1Char('a')) << QString(153, QLatin1Char('t')) << three << noNotes
            << false << 2 << 1;
        QTest::newRow("disc note of 70 four-byte characters")
            << a << a << three << QStringList{notes70, QString(), QString(), QString()} << false
            << 1 << 2;
        // The disc title takes 260 + 3 + 390 = 653 bytes, hence three lines. The last track title
        // is the exact fit: TTITLE2= and 246 letters are 254 bytes, 256 with CR LF.
        QTest::newRow("long UTF-8 titles")
            << QString(130, QChar(0x00E9)) << QString(130, QChar(0x4E2D))
            << QStringList{QString(300, QChar(0x00E4)), QString(90, QChar(0x20AC)),
                           QString(246, QLatin1Char('x'))}
            << noNotes << false << 3 << 1;
        // One byte per character here: 263 bytes of disc title need two lines. The 200 bytes of
        // the note would fit on one, yet three are expected, so notes are cut into shorter pieces
        // than titles.
        QTest::newRow("long Latin-1 titles")
            << QString(130, QChar(0x00E9)) << QString(130, QChar(0x00F6))
            << QStringList{QString(300, QChar(0x00E4)), QString(), QStringLiteral("kurz")}
            << QStringList{QString(200, QChar(0x00FC)), QString(), QString(), QString()} << true
            << 2 << 3;
        // Short values that hold every escaped character, some ending in a backslash, which must
        // not merge with whatever follows it.
        QTest::newRow("backslashes, tabs and line feeds")
            << QStringLiteral("C:\\new") << QStringLiteral("a\tb")
            << QStringList{QStringLiteral("C:\\temp\\"), QStringLiteral("x\ny"),
                           QStringLiteral("\\\\")}
            << QStringList{QStringLiteral("C:\\new\ttab\nline"), QStringLiteral("\\"),
                           QStringLiteral("\t"), QStringLiteral("end\\")}
            << false << 1 << 1;
        // Escaped, each of these characters is two bytes. The 247 bytes free after DTITLE= are an
        // odd number, so a cut at the limit would split a pair; the leading x does the same to the
        // second track title, where 246 are free. The third, 123 line feeds, fills its line
        // exactly.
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
        // Three tracks of 13500 frames, which at 75 frames a second is 180 seconds each and 540 in
        // all.
        draft.Offsets = {150, 13650, 27150};
        draft.DiscLength = 540;
        draft.Artist = artist;
        draft.Title = title;
        draft.Titles = titles;
        draft.Extras = notes;
        draft.Latin1 = latin1;
        const QByteArray bytes = ComposeEntry(draft);
        for (const QByteArray& line : CrLfLines(bytes)) {
            // The 2 stands for the CR LF, which counts toward the limit.
            QVERIFY2(line.size() + 2 <= 256, line.constData());
        }
        QCOMPARE(Values(bytes, "DTITLE").size(), dtitleLines);
        QCOMPARE(Values(bytes, "EXTD").size(), discNoteLines);
        // Works for Latin-1 rows because they hold accented letters, whose single bytes are not
        // valid UTF-8. A Latin-1 row of plain ASCII would fail here.
        QCOMPARE(bytes.isValidUtf8(), !latin1);

        const EntryText read = ParseEntry(bytes);
        QCOMPARE(read.isUtf8, !latin1);
        QString readArtist;
        QString readTitle;
        SplitDiscTitle(read.DiscTitle, readArtist, readTitle);
        QCOMPARE(readArtist, artist);
        QCOMPARE(readTitle, title);
        QCOMPARE(read.TrackTitles, Numbered(titles));
        // The parser adds one empty item after the last note, so four notes come back as five
        // items.
        QCOMPARE(read.Extras, notes + QStringList{QString()});

        // The reader of the tests' own.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("entry"));
        QVERIFY(WriteBytes(path, bytes));
        QProcess reader;
        reader.start(qEnvironmentVariable("ONDRIX_PYTHON"),
                     {qEnvironmentVariable("ONDRIX_XMCD_READER"), path});
        // False when the process did not start or has not ended after 30 seconds, so a missing
        // interpreter shows up here.
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.exitCode(), 0);
        const QJsonObject result = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        const QStringList problems = result.value("problems").toVariant().toStringList();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        QCOMPARE(result.value("encoding").toString(),
                 latin1 ? QStringLiteral("iso-8859-1") : QStringLiteral("utf-8"));
        const QJsonObject values = result.value("values").toObject();
        // This reader leaves the disc title unsplit and the track titles without numbers, so they
        // are compared with the draft's own values.
        QCOMPARE(values.value("DTITLE").toString(), artist + QStringLiteral(" / ") + title);
        for (qsizetype k = 0; k < titles.size(); ++k) {
            QCOMPARE(values.value(QStringLiteral("TTITLE%1").arg(k)).toString(), titles[k]);
            QCOMPARE(values.value(QStringLiteral("EXTT%1").arg(k)).toString(), notes[k + 1]);
        }
        QCOMPARE(values.value("EXTD").toString(), notes[0]);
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
        // Without a blank on both sides of the slash, the character on each side still goes with
        // it, so b and C are lost.
        QTest::newRow("slash without blanks")
            << QStringLiteral("Ab/Cd") << QStringLiteral("A") << QStringLiteral("d");
        // The first slash has no blanks around it, so the later one that has them is where the
        // title splits.
        QTest::newRow("slash in the artist")
            << QStringLiteral("AC/DC / Highway to Hell") << QStringLiteral("AC/DC")
            << QStringLiteral("Highway to Hell");
        QTest::newRow("slash in the title only")
            << QStringLiteral("Various / Side A/B") << QStringLiteral("Various")
            << QStringLiteral("Side A/B");
        // A character beyond the first plane is two UTF-16 units: both go, or the half left
        // behind writes back as "?".
        QTest::newRow("slash between characters beyond the first plane")
            << QStringLiteral("Ano\U0001F3B5/\U0001F3B6Side") << QStringLiteral("Ano")
            << QStringLiteral("Side");
        // Just one blank on each side belongs to the separator; the others stay with artist and
        // title.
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
};

QTEST_GUILESS_MAIN(TestEntryFormat)
#include "tst_entryformat.moc"
