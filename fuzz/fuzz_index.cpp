// The index lookup against a plain line reader. The first eight bytes are the identifier
// looked for, the rest the index; it is put behind enough filler lines that it straddles the
// lookup's block boundary, where a line is carried from one block into the next.

#include <cstdint>

#include "FuzzSupport.h"
#include "database/misc_u.h"

namespace {

constexpr qsizetype Block = 256 * 1024;

// The first line whose first eight bytes are the identifier: its category from the tenth byte,
// without a CR at its end.
bool PlainLookUp(const QByteArray& index, const QByteArray& id, QString& category) {
    for (QByteArray line : index.split('\n')) {
        if (line.size() >= 8 && line.startsWith(id)) {
            if (line.endsWith('\r')) {
                line.chop(1);
            }
            category = DecodeText(line.mid(9));
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) {
        return 0;
    }
    const QByteArray id(reinterpret_cast<const char*>(data), 8);
    const qsizetype shift = static_cast<unsigned char>(data[8]) * 3;  // how far before the edge
    const QByteArray body(reinterpret_cast<const char*>(data) + 9, qsizetype(size) - 9);
    // An identifier is one line's beginning: the player's are eight hexadecimal digits.
    if (id.contains('\n')) {
        return 0;
    }
    const QByteArray line("00000000=filler\r\n");
    QByteArray index;
    if (data[8] & 1) {
        index.reserve(Block + body.size());
        while (index.size() + line.size() <= Block - shift) {
            index += line;
        }
    }
    // The filler must never match.
    if (id == "00000000") {
        return 0;
    }
    index += body;
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/Where.txt");
    fuzz::WriteFile(path, index);

    QString expected;
    const bool found = PlainLookUp(index, id, expected);
    QString category;
    const bool hit = LookUpIndex(path, QString::fromLatin1(id), category);
    FUZZ_EXPECT(hit == found, hit ? "found a line no reader finds" : "missed a line");
    FUZZ_EXPECT(category == expected || !found,
                QStringLiteral("\"%1\" where the line says \"%2\"").arg(category, expected));
    return 0;
}
