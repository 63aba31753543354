#pragma once
// The C++20 coroutine library under its standard names. Emscripten's libc++ (version 13) has it only as
// the Coroutines TS's <experimental/coroutine>; the compiler and every routine use the names in std.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
