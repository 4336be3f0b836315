#include "platform/cdrom/Sndfile.h"

#include <optional>

#include "platform/libraries/SharedLibrary.h"

namespace cdrom {
namespace {

// The library's name as the loader knows it; its interface has kept this number since 2002.
constexpr char LibraryName[] = "libsndfile.so.1";

struct Loaded {
    std::optional<Sndfile> calls;
    QString problem;
};

Loaded Load() {
    Loaded loaded;
    QString why;
    void* library = libraries::Open(LibraryName, &why);
    if (!library) {
        loaded.problem = QStringLiteral("the audio file library: %1").arg(why);
        return loaded;
    }
    Sndfile calls{};
    using libraries::Resolve;
    if (!Resolve(library, "sf_open", calls.open) || !Resolve(library, "sf_close", calls.close) ||
        !Resolve(library, "sf_strerror", calls.strerror) ||
        !Resolve(library, "sf_command", calls.command) ||
        !Resolve(library, "sf_seek", calls.seek) ||
        !Resolve(library, "sf_readf_int", calls.readfInt)) {
        loaded.problem = QStringLiteral("the audio file library %1 lacks a call")
                             .arg(QLatin1String(LibraryName));
        return loaded;
    }
    loaded.calls = calls;
    return loaded;
}

}  // namespace

const Sndfile* LoadSndfile(QString* error) {
    static const Loaded loaded = Load();
    if (!loaded.calls && error) {
        *error = loaded.problem;
    }
    return loaded.calls ? &*loaded.calls : nullptr;
}

}  // namespace cdrom
