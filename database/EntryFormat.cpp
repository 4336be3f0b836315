#include "database/EntryFormat.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "BuildSettings.h"
#include "database/misc_u.h"
#include "player/CdPlayer.h"

namespace {

// The lines of an entry, one at a time, without their line ends. DYEAR and DGENRE lines, which
// entries of protocol level 5 and above carry, are not part of what the reader follows.
class LineCursor {
public:
    explicit LineCursor(QByteArrayView bytes)
        : next(bytes.data()), end(bytes.data() + bytes.size()) {
        Advance();
    }

    bool AtEnd() const { return atEnd; }
    QByteArrayView Line() const { return line; }
    bool Begins(QByteArrayView key) const { return !atEnd && line.startsWith(key); }
    QByteArrayView ValueAfter(qsizetype keyLength) const { return line.sliced(keyLength); }

    void Advance() {
        for (;;) {
            if (next >= end) {
                atEnd = true;
                line = {};
                return;
            }
            const char* const feed = static_cast<const char*>(std::memchr(next, '\n', end - next));
            const char* lineEnd = feed != nullptr ? feed : end;
            const char* const start = next;
            next = feed != nullptr ? feed + 1 : end;
            if (lineEnd > start && lineEnd[-1] == '\r') {
                --lineEnd;
            }
            line = QByteArrayView(start, lineEnd - start);
            if (!line.startsWith("DYEAR=") && !line.startsWith("DGENRE=")) {
                atEnd = false;
                return;
            }
        }
    }

private:
    const char* next;
    const char* end;
    QByteArrayView line;
    bool atEnd = true;
};

// "TTITLE12=" and the like.
class NumberedKey {
public:
    NumberedKey(const char* stem, int n) {
        const size_t stemLength = std::strlen(stem);
        std::memcpy(text, stem, stemLength);
        char* const last = std::to_chars(text + stemLength, text + sizeof text - 1, n).ptr;
        *last = '=';
        length = last + 1 - text;
    }
    QByteArrayView View() const { return QByteArrayView(text, length); }
    qsizetype Length() const { return length; }

private:
    char text[24] = {};
    qsizetype length = 0;
};

// Joins the values of the lines that begin with key, from the current one on.
bool JoinValues(LineCursor& lines, QByteArrayView key, QByteArray& value) {
    bool found = false;
    while (lines.Begins(key)) {
        value += lines.ValueAfter(key.size());
        found = true;
        lines.Advance();
    }
    return found;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A whole decimal number with an optional sign, blanks allowed around it, in 32 bits.
bool ParseWholeNumber(QByteArrayView text, int32_t& number) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first])) {
        ++first;
    }
    while (last > first && IsBlank(text[last - 1])) {
        --last;
    }
    const char* begin = text.data() + first;
    const char* const end = text.data() + last;
    if (begin != end && *begin == '+') {
        ++begin;  // from_chars takes "-" but not "+"
        if (begin != end && *begin == '-') {
            return false;
        }
    }
    if (begin == end) {
        return false;
    }
    const auto [ptr, ec] = std::from_chars(begin, end, number);
    return ec == std::errc() && ptr == end;
}

// One value on one line: a line end inside would cut the file's structure.
QString OneLine(QString value) {
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

bool FitsLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            return false;
        }
    }
    return true;
}

class EntryComposer {
public:
    explicit EntryComposer(bool latin1) : latin1(latin1) {}

    void Line(const char* text) {
        bytes += text;
        bytes += "\r\n";
    }
    void Line(const char* key, const QString& value) {
        bytes += key;
        bytes += latin1 ? value.toLatin1() : value.toUtf8();
        bytes += "\r\n";
    }
    void Line(QByteArrayView key, const QString& value) {
        bytes += key;
        bytes += latin1 ? value.toLatin1() : value.toUtf8();
        bytes += "\r\n";
    }
    // The escaped note in pieces of NoteLineLength characters, each on a line with the key; the
    // last piece holds what remains, possibly nothing. A character outside the basic plane
    // (two UTF-16 units) is never cut in two.
    void Note(QByteArrayView key, const QString& note) {
        const QString escaped = EscapeText(note);
        qsizetype start = 0;
        for (;;) {
            qsizetype end = start;
            int characters = 0;
            while (end < escaped.size() && characters < NoteLineLength) {
                end += escaped.at(end).isHighSurrogate() && end + 1 < escaped.size() ? 2 : 1;
                ++characters;
            }
            Line(key, escaped.mid(start, end - start));
            start = end;
            if (characters < NoteLineLength) {
                break;
            }
        }
    }
    QByteArray Bytes() const { return bytes; }

private:
    bool latin1;
    QByteArray bytes;
};

}  // namespace

EntryText ParseEntry(QByteArrayView bytes) {
    EntryText entry;
    LineCursor lines(bytes);

    while (!lines.AtEnd() && !lines.Begins("# Revision: ")) {
        lines.Advance();
    }
    if (lines.AtEnd()) {
        return entry;
    }
    int32_t revision = 0;
    if (!ParseWholeNumber(lines.ValueAfter(12), revision)) {
        throw EntryFormatError("The revision line \"" + lines.Line().toByteArray().toStdString() +
                               "\" holds no whole number");
    }
    lines.Advance();

    while (!lines.AtEnd() && !lines.Begins("DTITLE=")) {
        lines.Advance();
    }
    if (lines.AtEnd()) {
        return entry;
    }
    QByteArray discTitle;
    JoinValues(lines, "DTITLE=", discTitle);

    QList<QByteArray> titles;
    for (int n = 0;; ++n) {
        const NumberedKey key("TTITLE", n);
        QByteArray title;
        if (!JoinValues(lines, key.View(), title)) {
            break;
        }
        titles.append(title);
    }

    QList<QByteArray> notes;
    notes.append(QByteArray());
    JoinValues(lines, "EXTD=", notes.first());
    for (int n = 0;; ++n) {
        const NumberedKey key("EXTT", n);
        QByteArray note;
        const bool found = JoinValues(lines, key.View(), note);
        notes.append(note);
        if (!found) {
            break;
        }
    }

    // One encoding for the whole entry, so that writing it back keeps its bytes.
    bool utf8 = QByteArrayView(discTitle).isValidUtf8();
    for (const QByteArray& value : std::as_const(titles)) {
        utf8 = utf8 && QByteArrayView(value).isValidUtf8();
    }
    for (const QByteArray& value : std::as_const(notes)) {
        utf8 = utf8 && QByteArrayView(value).isValidUtf8();
    }
    const auto decode = [utf8](const QByteArray& value) {
        return utf8 ? QString::fromUtf8(value) : QString::fromLatin1(value);
    };

    entry.complete = true;
    entry.isUtf8 = utf8;
    entry.Revision = revision;
    entry.DiscTitle = decode(discTitle);
    entry.TrackTitles.reserve(titles.size());
    for (qsizetype n = 0; n < titles.size(); ++n) {
        entry.TrackTitles.append(TwoDigits(static_cast<int>(n) + 1) + QStringLiteral(") ") +
                                 decode(titles.at(n)));
    }
    entry.Extras.reserve(notes.size());
    for (const QByteArray& note : std::as_const(notes)) {
        entry.Extras.append(UnescapeText(decode(note)));
    }
    return entry;
}

QByteArray ComposeEntry(const EntryDraft& draft) {
    const qsizetype trackCount = draft.Offsets.size();
    const auto titleOf = [&](qsizetype k) { return OneLine(draft.Titles.value(k)); };
    const QString discTitle = OneLine(draft.Artist) + QStringLiteral(" / ") + OneLine(draft.Title);

    bool latin1 = draft.Latin1 && FitsLatin1(discTitle);
    for (qsizetype k = 0; latin1 && k < trackCount; ++k) {
        latin1 = FitsLatin1(titleOf(k));
    }
    for (qsizetype k = 0; latin1 && k <= trackCount; ++k) {
        latin1 = FitsLatin1(draft.Extras.value(k));
    }

    EntryComposer out(latin1);
    out.Line("# xmcd");
    out.Line("#");
    out.Line("# Track frame offsets:");
    for (const int32_t offset : draft.Offsets) {
        out.Line("#\t", QString::number(offset));
    }
    out.Line("#");
    out.Line("# Disc length: ", QString::number(draft.DiscLength) + QStringLiteral(" seconds"));
    out.Line("#");
    out.Line("# Revision: ", QString::number(draft.Revision));
    out.Line("# Submitted via: ", QStringLiteral("Ondrix %1 %2")
                                      .arg(QLatin1String(build_settings::VersionText),
                                           QString::fromUtf8(build_settings::MakerCredit)));
    out.Line("#");
    out.Line("DISCID=", draft.DiscId);
    out.Line("DTITLE=", discTitle);
    for (qsizetype k = 0; k < trackCount; ++k) {
        out.Line(NumberedKey("TTITLE", static_cast<int>(k)).View(), titleOf(k));
    }
    out.Note("EXTD=", draft.Extras.value(0));
    for (qsizetype k = 0; k < trackCount; ++k) {
        out.Note(NumberedKey("EXTT", static_cast<int>(k)).View(), draft.Extras.value(k + 1));
    }
    out.Line("PLAYORDER=");
    return out.Bytes();
}

void SplitDiscTitle(const QString& discTitle, QString& artist, QString& title) {
    // The separator is " / "; an artist such as AC/DC has a "/" of its own before it.
    const qsizetype separator = discTitle.indexOf(QLatin1String(" / "));
    const qsizetype slash = separator >= 0 ? separator + 1 : discTitle.indexOf(QLatin1Char('/'));
    if (slash < 0 || slash == discTitle.size() - 1) {
        artist = discTitle;
        title.clear();
        return;
    }
    artist = discTitle.left(slash > 0 ? slash - 1 : 0);
    title = discTitle.mid(slash + 2);
}

QString EscapeText(const QString& note) {
    QString escaped;
    escaped.reserve(note.size() + note.size() / 16);
    for (const QChar c : note) {
        if (c == QLatin1Char('\n')) {
            escaped += QLatin1String("\\n");
        } else if (c == QLatin1Char('\\')) {
            escaped += QLatin1String("\\\\");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString UnescapeText(const QString& note) {
    if (!note.contains(QLatin1Char('\\'))) {
        return note;
    }
    QString text;
    text.reserve(note.size());
    for (qsizetype i = 0; i < note.size(); ++i) {
        const QChar c = note.at(i);
        if (c == QLatin1Char('\\') && i + 1 < note.size()) {
            const QChar next = note.at(i + 1);
            if (next == QLatin1Char('n')) {
                text += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('t')) {
                text += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                text += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

bool IsPlainName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

QString EntryPath(const QString& folder, const QString& category, const QString& discId) {
    return folder + category + QLatin1Char('/') + discId;
}
