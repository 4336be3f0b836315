#pragma once
// The text of a hive file: one section per key, one line per value, in the style of a
// registry export, so that a person can read and mend it with any editor:
//
//   [HKEY_LOCAL_MACHINE\Software\Ondrix]
//   "Intro Time"=dword:0000000c
//   "EMail"="me@example.org"
//
// Strings escape \\, \" and control characters (\n, \r, \t, \xHH). Key paths and value names
// compare without regard to letter case; the spelling first written is kept.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace registry {

enum class ValueType { None, Dword, String };

struct Value {
    QString name;
    ValueType type = ValueType::None;
    uint32_t dword = 0;
    QString text;
};

struct KeyData {
    QString path;  // below the root, components joined by "\"; empty for the root itself
    std::vector<Value> values;

    const Value* find(const QString& name) const;
    // Replaces a value of the same name in place, or appends it.
    void set(const Value& value);
};

struct Hive {
    QString root;  // "HKEY_LOCAL_MACHINE"
    std::vector<KeyData> keys;

    KeyData* findKey(const QString& path);
    const KeyData* findKey(const QString& path) const;
    // A key exists when it has a section or lies above one.
    bool keyExists(const QString& path) const;
    KeyData& createKey(const QString& path);
};

// A key path below the root: components joined by "\", none empty, no control character;
// the empty path is the root itself.
bool IsValidKeyPath(const QString& path);

// Reads the text of a hive of the given root. On failure, error names the line and the fault.
bool ParseHive(const QByteArray& bytes, const QString& root, Hive& hive, QString* error = nullptr);
QByteArray FormatHive(const Hive& hive);

// A string as it stands between the quotes of a hive line, and back.
QString EscapeText(const QString& text);
bool UnescapeText(const QString& escaped, QString& text, QString* error = nullptr);

}  // namespace registry
