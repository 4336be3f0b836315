#pragma once
// A library loaded when first needed instead of at every start, by the name the system's loader
// knows it by. It stays loaded for the life of the process.

#include <QString>
#include <optional>

namespace libraries {

// The library, or nothing with the reason in *error.
void* Open(const char* name, QString* error = nullptr);

// For Resolve.
void* Symbol(void* library, const char* symbol);

// Lets go of a library whose calls are not all there; what the loader said of the missing one.
QString Close(void* library);

// The library's call of that name, in the given type; false when it has none.
template <typename Call>
bool Resolve(void* library, const char* symbol, Call& call) {
    call = reinterpret_cast<Call>(Symbol(library, symbol));
    return call != nullptr;
}

// A library's calls as a program uses them: all of them, or the reason they are missing.
template <typename Calls>
struct LoadedCalls {
    std::optional<Calls> calls;
    QString problem;

    const Calls* get(QString* error) const {
        if (!calls && error) {
            *error = problem;
        }
        return calls ? &*calls : nullptr;
    }
};

// Opens the library and has fill resolve its calls (with Resolve, false when one is missing);
// `what` names the library to the user.
template <typename Calls, typename Fill>
LoadedCalls<Calls> LoadCalls(const char* name, const char* what, Fill fill) {
    LoadedCalls<Calls> loaded;
    QString why;
    void* library = Open(name, &why);
    if (!library) {
        loaded.problem = QStringLiteral("%1: %2").arg(QLatin1String(what), why);
        return loaded;
    }
    Calls calls{};
    if (!fill(library, calls)) {
        loaded.problem = QStringLiteral("%1 %2 lacks a call (%3)")
                             .arg(QLatin1String(what), QLatin1String(name), Close(library));
        return loaded;
    }
    loaded.calls = calls;
    return loaded;
}

}  // namespace libraries
