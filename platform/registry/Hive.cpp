#include "platform/registry/Hive.h"

#include <QStringDecoder>
#include <QStringList>

namespace registry {
namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsControl(char16_t c) {
    return c < 0x20 || c == 0x7F;
}

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'a' && u <= 'f') {
        return u - 'a' + 10;
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

// Reads a quoted string starting at pos (on its opening quote); pos ends after the closing
// quote.
bool ReadQuoted(const QString& line, qsizetype& pos, QString& text, QString& error) {
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"')) {
        error = QStringLiteral("a quoted name or text was expected");
        return false;
    }
    qsizetype end = pos + 1;
    while (end < line.size() && line.at(end) != QLatin1Char('"')) {
        end += line.at(end) == QLatin1Char('\\') ? 2 : 1;
    }
    if (end >= line.size()) {
        error = QStringLiteral("a closing quote is missing");
        return false;
    }
    if (!UnescapeText(line.mid(pos + 1, end - pos - 1), text, &error)) {
        return false;
    }
    pos = end + 1;
    return true;
}

void SkipBlanks(const QString& line, qsizetype& pos) {
    while (pos < line.size() &&
           (line.at(pos) == QLatin1Char(' ') || line.at(pos) == QLatin1Char('\t'))) {
        ++pos;
    }
}

bool ParseValue(const QString& line, Value& value, QString& error) {
    qsizetype pos = 0;
    if (!ReadQuoted(line, pos, value.name, error)) {
        return false;
    }
    SkipBlanks(line, pos);
    if (pos >= line.size() || line.at(pos) != QLatin1Char('=')) {
        error = QStringLiteral("\"=\" is missing after the value name");
        return false;
    }
    ++pos;
    SkipBlanks(line, pos);
    const QString rest = line.mid(pos);
    if (rest.startsWith(QLatin1Char('"'))) {
        qsizetype textPos = pos;
        if (!ReadQuoted(line, textPos, value.text, error)) {
            return false;
        }
        SkipBlanks(line, textPos);
        if (textPos != line.size()) {
            error = QStringLiteral("unexpected characters after the closing quote");
            return false;
        }
        value.type = ValueType::String;
        return true;
    }
    const QLatin1String dwordTag("dword:");
    if (rest.startsWith(dwordTag, Qt::CaseInsensitive)) {
        const QString digits = rest.mid(dwordTag.size()).trimmed();
        if (digits.isEmpty() || digits.size() > 8) {
            error = QStringLiteral("a dword takes one to eight hexadecimal digits");
            return false;
        }
        uint32_t number = 0;
        for (const QChar c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0) {
                error = QStringLiteral("\"%1\" is not a hexadecimal number").arg(digits);
                return false;
            }
            number = number << 4 | static_cast<uint32_t>(digit);
        }
        value.type = ValueType::Dword;
        value.dword = number;
        return true;
    }
    error = QStringLiteral("the value is neither \"text\" nor dword:hex digits");
    return false;
}

bool ParseSection(const QString& line, const QString& root, QString& path, QString& error) {
    if (!line.endsWith(QLatin1Char(']'))) {
        error = QStringLiteral("a key line must end in \"]\"");
        return false;
    }
    const QString full = line.mid(1, line.size() - 2);
    const qsizetype slash = full.indexOf(QLatin1Char('\\'));
    const QString head = slash < 0 ? full : full.left(slash);
    if (!SameName(head, root)) {
        error = QStringLiteral("the key lies outside %1").arg(root);
        return false;
    }
    path = slash < 0 ? QString() : full.mid(slash + 1);
    if (slash >= 0 && path.isEmpty()) {
        error = QStringLiteral("the key path ends in \"\\\"");
        return false;
    }
    if (!IsValidKeyPath(path)) {
        error = QStringLiteral("the key path has an empty part or a control character");
        return false;
    }
    return true;
}

}  // namespace

const Value* KeyData::find(const QString& name) const {
    for (const Value& v : values) {
        if (SameName(v.name, name)) {
            return &v;
        }
    }
    return nullptr;
}

void KeyData::set(const Value& value) {
    for (Value& v : values) {
        if (SameName(v.name, value.name)) {
            const QString spelling = v.name;
            v = value;
            v.name = spelling;
            return;
        }
    }
    values.push_back(value);
}

KeyData* Hive::findKey(const QString& path) {
    for (KeyData& k : keys) {
        if (SameName(k.path, path)) {
            return &k;
        }
    }
    return nullptr;
}

const KeyData* Hive::findKey(const QString& path) const {
    return const_cast<Hive*>(this)->findKey(path);
}

bool Hive::keyExists(const QString& path) const {
    if (path.isEmpty() || findKey(path)) {
        return true;
    }
    const QString prefix = path + QLatin1Char('\\');
    for (const KeyData& k : keys) {
        if (k.path.startsWith(prefix, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

KeyData& Hive::createKey(const QString& path) {
    if (KeyData* existing = findKey(path)) {
        return *existing;
    }
    keys.push_back(KeyData{path, {}});
    return keys.back();
}

bool IsValidKeyPath(const QString& path) {
    if (path.isEmpty()) {
        return true;
    }
    for (const QString& part : path.split(QLatin1Char('\\'))) {
        if (part.isEmpty()) {
            return false;
        }
        for (const QChar c : part) {
            if (IsControl(c.unicode())) {
                return false;
            }
        }
    }
    return true;
}

QString EscapeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '"':
                out += QLatin1String("\\\"");
                break;
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            case '\t':
                out += QLatin1String("\\t");
                break;
            default:
                if (IsControl(u)) {
                    out += QStringLiteral("\\x%1").arg(static_cast<unsigned>(u), 2, 16,
                                                       QLatin1Char('0'));
                } else {
                    out += c;
                }
        }
    }
    return out;
}

namespace {

bool Unescape(const QString& escaped, QString& text, QString& error) {
    text.clear();
    text.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        if (++i >= escaped.size()) {
            error = QStringLiteral("a text ends in a lone \"\\\"");
            return false;
        }
        switch (escaped.at(i).unicode()) {
            case '\\':
                text += QLatin1Char('\\');
                break;
            case '"':
                text += QLatin1Char('"');
                break;
            case 'n':
                text += QLatin1Char('\n');
                break;
            case 'r':
                text += QLatin1Char('\r');
                break;
            case 't':
                text += QLatin1Char('\t');
                break;
            case 'x': {
                const int high = i + 1 < escaped.size() ? HexDigit(escaped.at(i + 1)) : -1;
                const int low = i + 2 < escaped.size() ? HexDigit(escaped.at(i + 2)) : -1;
                if (high < 0 || low < 0) {
                    error = QStringLiteral("\"\\x\" takes two hexadecimal digits");
                    return false;
                }
                text += QChar(static_cast<char16_t>(high * 16 + low));
                i += 2;
                break;
            }
            default:
                error = QStringLiteral("unknown escape \"\\%1\"").arg(escaped.at(i));
                return false;
        }
    }
    return true;
}

bool Parse(const QByteArray& bytes, const QString& root, Hive& hive, QString& error) {
    hive = Hive{root, {}};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);  // a leading byte order mark is dropped
    if (utf8.hasError()) {
        error = QStringLiteral("the file is not UTF-8 text");
        return false;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    KeyData* current = nullptr;
    bool seenContent = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        auto fail = [&](const QString& why) {
            error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return false;
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        // The first line of an export names the editor's format; it carries no data.
        if (!seenContent && (line == QLatin1String("REGEDIT4") ||
                             line.startsWith(QLatin1String("Windows Registry Editor Version")))) {
            seenContent = true;
            continue;
        }
        seenContent = true;
        if (line.startsWith(QLatin1Char('['))) {
            QString path;
            QString why;
            if (!ParseSection(line, root, path, why)) {
                return fail(why);
            }
            current = &hive.createKey(path);
            continue;
        }
        if (!current) {
            return fail(QStringLiteral("a value stands before the first key"));
        }
        Value value;
        QString why;
        if (!ParseValue(line, value, why)) {
            return fail(why);
        }
        current->set(value);
    }
    return true;
}

}  // namespace

QByteArray FormatHive(const Hive& hive) {
    QString out =
        QStringLiteral("; Ondrix settings, %1. Names compare without regard to letter case.\r\n")
            .arg(hive.root);
    for (const KeyData& key : hive.keys) {
        out += QStringLiteral("\r\n[") + hive.root;
        if (!key.path.isEmpty()) {
            out += QLatin1Char('\\') + key.path;
        }
        out += QLatin1String("]\r\n");
        for (const Value& v : key.values) {
            out += QLatin1Char('"') + EscapeText(v.name) + QLatin1String("\"=");
            if (v.type == ValueType::Dword) {
                out += QStringLiteral("dword:%1").arg(v.dword, 8, 16, QLatin1Char('0'));
            } else {
                out += QLatin1Char('"') + EscapeText(v.text) + QLatin1Char('"');
            }
            out += QLatin1String("\r\n");
        }
    }
    return out.toUtf8();
}

bool UnescapeText(const QString& escaped, QString& text, QString* error) {
    QString why;
    const bool done = Unescape(escaped, text, why);
    if (!done && error) {
        *error = why;
    }
    return done;
}

bool ParseHive(const QByteArray& bytes, const QString& root, Hive& hive, QString* error) {
    QString why;
    const bool done = Parse(bytes, root, hive, why);
    if (!done && error) {
        *error = why;
    }
    return done;
}

}  // namespace registry
