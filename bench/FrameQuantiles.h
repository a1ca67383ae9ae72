#pragma once
// The median, 99th percentile and largest of a run's per-frame times, as benchmark counters named
// <prefix>_median_us, <prefix>_p99_us and <prefix>_max_us.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

inline void ReportFrameQuantiles(benchmark::State& state, std::vector<double> seconds,
                                 const std::string& prefix) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    auto at = [&](double q) { return seconds[static_cast<size_t>(q * (seconds.size() - 1))] * 1e6; };
    state.counters[prefix + "_median_us"] = at(0.5);
    state.counters[prefix + "_p99_us"] = at(0.99);
    state.counters[prefix + "_max_us"] = seconds.back() * 1e6;
}
