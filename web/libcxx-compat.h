// Included first in every file of the WebAssembly build (web/web.cmake): what this Emscripten's libc++
// (version 13) lacks of the C++20 library the game uses, so the sources stay standard C++.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast) && defined(__cplusplus)
#include <type_traits>
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
