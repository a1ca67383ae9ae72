/*
 * Sends four pulses through the haptics service and checks that its record and the log hold them
 * in the same order, one Info line per pulse.
 */
#include "engine/services/Haptics.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

using namespace Engine;

TEST(Haptics, PulsesAreRecordedAndLoggedInOrder) {
    Log::SetEcho(false);
    Log::ClearEntries();
    // The pulse list outlives a test, so pulses left from earlier would come first in the
    // comparison.
    Haptics::Clear();

    Haptics::Success();
    Haptics::Failure();
    // Equal pulses in a row must stay two entries.
    Haptics::Failure();
    Haptics::Success();

    const std::vector<HapticPulse> expected = {HapticPulse::Success, HapticPulse::Failure,
                                               HapticPulse::Failure, HapticPulse::Success};
    EXPECT_EQ(Haptics::Pulses(), expected);
    std::vector<std::string> lines;
    for (const LogEntry& entry : Log::Entries()) {
        EXPECT_EQ(entry.level, LogLevel::Info);
        lines.push_back(entry.text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Haptics: success pulse", "Haptics: failure pulse",
                                               "Haptics: failure pulse", "Haptics: success pulse"}));

    Haptics::Clear();
    EXPECT_TRUE(Haptics::Pulses().empty());
}
