#include "platform/cdrom/Sndfile.h"

#include <dlfcn.h>

#include <optional>

namespace cdrom {
namespace {

// The library's name as the loader knows it; its interface has kept this number since 2002.
constexpr char LibraryName[] = "libsndfile.so.1";

struct Loaded {
    std::optional<Sndfile> calls;
    QString problem;
};

template <typename Call>
bool Resolve(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(::dlsym(library, name));
    return call != nullptr;
}

Loaded Load() {
    Loaded loaded;
    void* library = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        loaded.problem = QStringLiteral("the audio file library cannot be loaded (%1)")
                             .arg(QString::fromLocal8Bit(::dlerror()));
        return loaded;
    }
    Sndfile calls{};
    if (!Resolve(library, "sf_open", calls.open) || !Resolve(library, "sf_close", calls.close) ||
        !Resolve(library, "sf_strerror", calls.strerror) ||
        !Resolve(library, "sf_command", calls.command) ||
        !Resolve(library, "sf_seek", calls.seek) ||
        !Resolve(library, "sf_readf_int", calls.readfInt)) {
        loaded.problem = QStringLiteral("the audio file library %1 lacks a call (%2)")
                             .arg(QLatin1String(LibraryName), QString::fromLocal8Bit(::dlerror()));
        ::dlclose(library);
        return loaded;
    }
    // Kept loaded for the life of the process: files opened through it may be read to the end.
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
