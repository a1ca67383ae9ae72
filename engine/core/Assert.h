#pragma once
// Checked contracts: VELMORA_ASSERT(condition, message) stops the program with the file, the line,
// the condition and the message when the condition is false. The message states the rule that was
// broken and what to do about it, for the engineer who meets it. Checked in debug, sanitizer and
// fuzz builds (VELMORA_ASSERTS=1, set by CMakeLists.txt); in release builds the condition is not
// evaluated at all, so it must have no effect the program relies on.
//
// For the engine's own contracts, which no input can break: bad input is reported and handled
// (Log::Error and go on), never asserted.

namespace Engine {

[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

} // namespace Engine

#if VELMORA_ASSERTS
#define VELMORA_ASSERT(condition, message)                                                                   \
    ((condition) ? static_cast<void>(0) : ::Engine::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
#define VELMORA_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
