#pragma once
// A library loaded when first needed instead of at every start, by the name the system's loader
// knows it by. It stays loaded for the life of the process.

#include <QString>

namespace libraries {

// The library, or nothing with the reason in *error.
void* Open(const char* name, QString* error = nullptr);

// The library's call of that name, in the given type; false when it has none.
template <typename Call>
bool Resolve(void* library, const char* symbol, Call& call);

// For Resolve.
void* Symbol(void* library, const char* symbol);

template <typename Call>
bool Resolve(void* library, const char* symbol, Call& call) {
    call = reinterpret_cast<Call>(Symbol(library, symbol));
    return call != nullptr;
}

}  // namespace libraries
