/*
 * Numbers subscriptions from 1, so that 0 stays the invalid id, and logs handlers that throw.
 */
#include "engine/core/Event.h"

#include "engine/services/Log.h"

namespace Engine::Detail {

uint64_t NextSubscriptionId() {
    static uint64_t next = 0;
    return ++next;
}

void ReportHandlerFailure(const char* what) {
    Log::Error(std::string("An event handler failed: ") + what);
}

} // namespace Engine::Detail
