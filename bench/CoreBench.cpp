// The cost of the frame and of events. Run: build/release/CoreBench
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/services/Log.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace {

// A running total of the bytes requested through the operator new below. The deletes do not lower
// it, so the difference of two readings is everything asked for in between, even blocks already
// freed.
std::atomic<size_t> allocatedBytes{0};

// Its one int is the field that EngineBytesPerComponent subtracts; adding another here means
// changing that subtraction too.
class Counter : public Engine::Component {
public:
    int frames = 0;

protected:
    void OnUpdate() override { ++frames; }
};

class Empty : public Engine::Component {};

void FrameWithUpdatingComponents(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;
    const int count = static_cast<int>(state.range(0));
    Engine::SceneObject* holder = Engine::SceneObject::Create("Holder");
    for (int i = 0; i < count; ++i)
        holder->AddComponent<Counter>();
    runtime.Step(0.016); // starts
    for (auto _ : state)
        runtime.Step(0.016);
    // Shown as seconds per component (with an SI prefix: n = nanoseconds).
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrameWithUpdatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Bytes the engine adds per component: everything allocated for it beyond its own fields.
void EngineBytesPerComponent(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;
    const int count = 10000;
    double perComponent = 0;
    for (auto _ : state) {
        Engine::SceneObject* holder = Engine::SceneObject::Create("Holder");
        // This frame runs before the first reading, so what the holder itself allocates is not
        // charged to the components.
        runtime.Step(0.016);
        size_t before = allocatedBytes.load();
        for (int i = 0; i < count; ++i)
            holder->AddComponent<Counter>();
        // Stepping before the second reading also counts what the components' first frame
        // allocates.
        runtime.Step(0.016);
        size_t after = allocatedBytes.load();
        // For example, 1,240,000 bytes over 10,000 components is 124 each, less 4 for the int, so
        // 120. Each round overwrites the value, and the last one is reported.
        perComponent =
            static_cast<double>(after - before) / count - static_cast<double>(sizeof(int)) /* its field */;
        Engine::Object::Destroy(holder);
        runtime.Step(0.016);
    }
    state.counters["bytes_per_component"] = perComponent;
    state.counters["sizeof_Component"] = static_cast<double>(sizeof(Engine::Component));
}
BENCHMARK(EngineBytesPerComponent)->Iterations(3)->Unit(benchmark::kMillisecond);

class Handler : public Engine::Component {
public:
    int calls = 0;
    // Adds the value, not one; the two agree here because RaiseEvent raises 1.
    void OnValue(int value) { calls += value; }
};

void RaiseEvent(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;
    const int handlers = static_cast<int>(state.range(0));
    Engine::Event<int> event;
    Engine::SceneObject* holder = Engine::SceneObject::Create("Holder");
    for (int i = 0; i < handlers; ++i)
        event.Subscribe(holder->AddComponent<Handler>(), &Handler::OnValue);
    for (auto _ : state)
        event.Raise(1);
    // Inverting the rate gives time per handler: a raise of 200 ns with 100 handlers shows as 2
    // ns.
    state.counters["per_handler"] =
        benchmark::Counter(static_cast<double>(handlers),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(RaiseEvent)->Arg(1)->Arg(10)->Arg(100);

} // namespace

// Replaces the global operator for the whole program, so it has to stay outside the unnamed
// namespace. The default array form calls it and is counted as well; over-aligned requests go
// through other overloads and are not.
void* operator new(size_t size) {
    allocatedBytes += size;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}
// Not inlined: gcc 12 would then see free() take what operator new returned, and warn.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call this form when it knows the size; free needs only the pointer.
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

BENCHMARK_MAIN();
