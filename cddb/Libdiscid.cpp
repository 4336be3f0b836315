#include "cddb/Libdiscid.h"

#include <optional>

#include "platform/libraries/SharedLibrary.h"

namespace musicbrainz {
namespace {

constexpr char LibraryName[] = "libdiscid.so.0";

struct Loaded {
    std::optional<Libdiscid> calls;
    QString problem;
};

Loaded Load() {
    Loaded loaded;
    QString why;
    void* library = libraries::Open(LibraryName, &why);
    if (!library) {
        loaded.problem = QStringLiteral("the disc id library: %1").arg(why);
        return loaded;
    }
    Libdiscid calls{};
    using libraries::Resolve;
    if (!Resolve(library, "discid_new", calls.create) ||
        !Resolve(library, "discid_put", calls.put) ||
        !Resolve(library, "discid_free", calls.free) ||
        !Resolve(library, "discid_get_id", calls.id) ||
        !Resolve(library, "discid_get_toc_string", calls.tocString)) {
        loaded.problem =
            QStringLiteral("the disc id library %1 lacks a call").arg(QLatin1String(LibraryName));
        return loaded;
    }
    loaded.calls = calls;
    return loaded;
}

}  // namespace

const Libdiscid* LoadLibdiscid(QString* error) {
    static const Loaded loaded = Load();
    if (!loaded.calls && error) {
        *error = loaded.problem;
    }
    return loaded.calls ? &*loaded.calls : nullptr;
}

}  // namespace musicbrainz
