#include "engine/nav/NavMeshUpdater.h"

#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/services/Log.h"

namespace Engine {

NavMeshUpdater::~NavMeshUpdater() {
    {
        std::lock_guard lock(_mutex);
        _waiting.reset();
    }
    _stopRequested = true;
    if (_worker.joinable()) _worker.join();
}

bool NavMeshUpdater::BuildNow(const NavGeometry& geometry, const NavBuildSettings& settings) {
    std::shared_ptr<const NavMeshData> data = NavMeshBuilder::Build(geometry, settings);
    if (!data) return false;
    {
        std::lock_guard lock(_mutex);
        _waiting.reset();
    }
    // A result still running carries an older sequence, so Poll will not swap it over this one.
    _current = std::move(data);
    _currentSequence = ++_nextSequence;
    return true;
}

void NavMeshUpdater::UpdateAsync(NavGeometry geometry, const NavBuildSettings& settings) {
    Request request{std::move(geometry), settings, ++_nextSequence};
#if !VELMORA_NAVIGATION
    // No navigation library and no worker threads here: the build fails at once, reported by Poll.
    static bool told = false; // one line says so, not one per refresh
    if (!told) {
        told = true;
        std::string error;
        NavMeshBuilder::Build(request.geometry, request.settings, error);
        Log::Warning("NavMeshUpdater: " + error);
    }
    return;
#endif
    {
        std::lock_guard lock(_mutex);
        if (_workerBusy) {
            _waiting = std::move(request);
            return;
        }
        _workerBusy = true;
    }
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser page without threads: the rebuild runs here, and Poll swaps it in as it would a
    // worker's (the next frame's poll, as in a reproducible run).
    Work(std::move(request));
    return;
#endif
    // A previous worker has already left its loop, so this join returns at once.
    if (_worker.joinable()) _worker.join();
    _worker = std::thread([this](Request first) { Work(std::move(first)); }, std::move(request));
}

void NavMeshUpdater::Work(Request request) {
    for (;;) {
        std::string error;
        std::shared_ptr<const NavMeshData> data =
            NavMeshBuilder::Build(request.geometry, request.settings, error, &_stopRequested);
        std::optional<Result> superseded;
        std::lock_guard lock(_mutex);
        if (_stopRequested) {
            _workerBusy = false;
            return;
        }
        // Requests run in order, so this result is newer than any one not yet polled.
        if (data) {
            superseded = std::move(_finished);
            _finished = Result{std::move(data), request.sequence};
        } else {
            _errors.push_back(std::move(error));
        }
        if (!_waiting) {
            _workerBusy = false;
            return;
        }
        request = std::move(*_waiting);
        _waiting.reset();
    }
}

void NavMeshUpdater::Poll() {
    // When the worker finishes depends on the machine; a reproducible run takes its result (and
    // that of any request it took up) in the first poll, whatever the wait.
    if (Runtime::IsReproducible() && _worker.joinable()) _worker.join();
    std::optional<Result> finished;
    std::vector<std::string> errors;
    {
        std::lock_guard lock(_mutex);
        finished.swap(_finished);
        errors.swap(_errors);
    }
    // The log is main-thread only, which is why the worker hands its errors over.
    for (const std::string& error : errors)
        Log::Error("NavMeshUpdater: rebuild failed: " + error);
    if (finished && finished->sequence > _currentSequence) {
        _current = std::move(finished->data);
        _currentSequence = finished->sequence;
        ++_swapCount;
    }
}

bool NavMeshUpdater::IsUpdating() const {
    std::lock_guard lock(_mutex);
    return _workerBusy || _waiting.has_value() || _finished.has_value() || !_errors.empty();
}

} // namespace Engine
