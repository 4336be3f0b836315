// The settings hive: whatever parses is written back and parsed again to the same keys and
// values.

#include <cstdint>

#include "FuzzSupport.h"
#include "platform/registry/Hive.h"

using namespace registry;

namespace {

bool SameValues(const KeyData& a, const KeyData& b) {
    if (a.path != b.path || a.values.size() != b.values.size()) {
        return false;
    }
    for (size_t i = 0; i < a.values.size(); ++i) {
        const Value& x = a.values[i];
        const Value& y = b.values[i];
        if (x.name != y.name || x.type != y.type ||
            (x.type == ValueType::Dword ? x.dword != y.dword : x.text != y.text)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString root = QStringLiteral("HKEY_LOCAL_MACHINE");
    Hive hive;
    QString error;
    if (!ParseHive(bytes, root, hive, &error)) {
        return 0;
    }
    const QByteArray written = FormatHive(hive);
    Hive again;
    FUZZ_EXPECT(ParseHive(written, root, again, &error),
                QStringLiteral("a written hive does not read: ") + error);
    FUZZ_EXPECT(again.keys.size() == hive.keys.size(), "keys lost or gained");
    for (size_t k = 0; k < hive.keys.size(); ++k) {
        FUZZ_EXPECT(SameValues(hive.keys[k], again.keys[k]),
                    QStringLiteral("key %1 reads back otherwise").arg(hive.keys[k].path));
    }
    FUZZ_EXPECT(FormatHive(again) == written, "a hive changes when written again");
    return 0;
}
