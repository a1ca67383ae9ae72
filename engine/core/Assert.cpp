/*
 * Reports a broken contract on stderr, flushing before the abort because abort need not flush open
 * streams.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Engine {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: engine contract broken: %s\n  %s\n", file, line, condition, message);
    std::fflush(stderr);
    std::abort();
}

} // namespace Engine
