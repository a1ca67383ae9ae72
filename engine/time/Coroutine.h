#pragma once
// The coroutine support types under their standard names. Older libc++ (the one the WebAssembly
// toolchain ships) has them only in <experimental/coroutine>; its compiler accepts them from there.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
