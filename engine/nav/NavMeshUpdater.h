#pragma once
// Keeps the navigation mesh of one surface current while its geometry changes. Rebuilds run on a
// worker thread on a copy of the geometry; the main thread keeps querying the current mesh, which the
// worker never touches, and Poll swaps a finished mesh in. Every method is for the main thread.
//
// One worker runs at a time. Requests made while it builds are coalesced: only the latest waits, and
// the worker takes it up as soon as the running build ends, so a burst of changes during one build
// costs just one more build and the newest geometry always wins.
#include "engine/nav/NavBuildSettings.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshData.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

class NavMeshUpdater {
public:
    NavMeshUpdater() = default;
    /// Drops a waiting request and stops the running build at its next stage, then joins the worker,
    /// so it may wait for one stage of one build.
    ~NavMeshUpdater();
    NavMeshUpdater(const NavMeshUpdater&) = delete;
    NavMeshUpdater& operator=(const NavMeshUpdater&) = delete;

    /// Builds and swaps in at once, superseding the requests still waiting or running. On failure it
    /// logs, keeps the current mesh and returns false.
    bool BuildNow(const NavGeometry& geometry, const NavBuildSettings& settings);
    /// Starts a rebuild on the worker; pass the geometry with std::move to spare the copy.
    void UpdateAsync(NavGeometry geometry, const NavBuildSettings& settings);
    /// Once per frame: swaps in the newest finished mesh and logs the failed builds (keeping the mesh).
    void Poll();

    /// The mesh queries use; null until a build succeeded. Holders of an old mesh may keep using it
    /// after a swap.
    const std::shared_ptr<const NavMeshData>& Current() const { return _current; }
    /// True from UpdateAsync until Poll has taken in the last result, failed or not.
    bool IsUpdating() const;
    /// How many worker results Poll swapped in.
    int SwapCount() const { return _swapCount; }

private:
    struct Request {
        NavGeometry geometry;
        NavBuildSettings settings;
        uint64_t sequence = 0;
    };
    struct Result {
        std::shared_ptr<const NavMeshData> data;
        uint64_t sequence = 0;
    };

    void Work(Request request);

    // Main thread only.
    std::shared_ptr<const NavMeshData> _current;
    uint64_t _currentSequence = 0;
    uint64_t _nextSequence = 0;
    int _swapCount = 0;

    // Shared with the worker, under _mutex.
    mutable std::mutex _mutex;
    bool _workerBusy = false;
    std::optional<Request> _waiting;
    std::optional<Result> _finished;
    std::vector<std::string> _errors;

    std::atomic<bool> _stopRequested{false};
    std::thread _worker;
};

} // namespace Engine
