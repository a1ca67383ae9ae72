// The game's executable. Until the game's scenes exist it runs the engine's headless demo: a
// small scene whose components use the frame, timers, routines and events, for a number of frames.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/Time.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct Options {
    int frames = 300;
    double dt = 1.0 / 60.0;
    bool hasSeed = false;
    uint64_t seed = 0;
    std::string settingsPath;
};

void PrintUsage() {
    std::puts("usage: velmora [--frames N] [--dt SECONDS] [--seed N] [--settings PATH]");
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "velmora: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            PrintUsage();
            std::exit(0);
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            if (!v) return false;
            options.frames = std::atoi(v);
        } else if (arg == "--dt") {
            const char* v = value("--dt");
            if (!v) return false;
            options.dt = std::atof(v);
        } else if (arg == "--seed") {
            const char* v = value("--seed");
            if (!v) return false;
            options.hasSeed = true;
            options.seed = std::strtoull(v, nullptr, 10);
        } else if (arg == "--settings") {
            const char* v = value("--settings");
            if (!v) return false;
            options.settingsPath = v;
        } else {
            std::fprintf(stderr, "velmora: unknown option %s\n", argv[i]);
            PrintUsage();
            return false;
        }
    }
    if (options.frames < 0 || options.dt <= 0.0) {
        std::fprintf(stderr, "velmora: --frames must be at least 0 and --dt above 0\n");
        return false;
    }
    return true;
}

// The demo: a turntable that spins, reports every second through a repeating timer, and a beacon
// whose routine blinks it on and off through an event.
class Turntable : public Engine::Component {
public:
    Engine::Event<int> Turned;
    static void Describe(Engine::TypeBuilder<Turntable>& type) { type.Method("Report", &Turntable::Report); }

protected:
    void OnStart() override { InvokeRepeating("Report", 1.0, 1.0); }
    void OnUpdate() override { GetTransform().Rotate({0.0f, 90.0f * Engine::Time::DeltaTime(), 0.0f}); }

private:
    void Report() {
        int turns = ++_reports;
        Engine::Log::Info("Turntable: yaw " + std::to_string(static_cast<int>(GetTransform().EulerAngles().y)) +
                          " after " + std::to_string(turns) + " s");
        Turned.Raise(turns);
    }
    int _reports = 0;
};

class Beacon : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<Beacon>& type) { type.Method("Blink", &Beacon::Blink); }

protected:
    void OnStart() override {
        if (auto* table = GetSceneObject().Parent()->GetComponent<Turntable>()) {
            _turned = table->Turned.Subscribe(this, &Beacon::OnTurned);
        }
        StartRoutine("Blink", 3);
    }

private:
    void OnTurned(int turns) {
        if (turns % 2 == 0) Engine::Log::Info("Beacon: an even second");
    }
    Engine::Routine Blink(int times) {
        for (int i = 0; i < times; ++i) {
            co_await Engine::Seconds(0.5);
            Engine::Log::Info("Beacon: blink " + std::to_string(i + 1));
        }
        Engine::Settings::SetInt("DemoRuns", Engine::Settings::GetInt("DemoRuns") + 1);
    }
    Engine::Subscription _turned;
};

Engine::TypeRegistration<Turntable, Engine::Component> turntableRegistration;
Engine::TypeRegistration<Beacon, Engine::Component> beaconRegistration;

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    if (options.hasSeed) Engine::Random::Seed(options.seed);
    Engine::Settings::Open(options.settingsPath.empty() ? Engine::SettingsStore::DefaultPath("velmora")
                                                        : options.settingsPath);

    Engine::Runtime runtime;
    Engine::SceneObject* table = Engine::SceneObject::Create("Turntable");
    table->AddComponent<Turntable>();
    Engine::SceneObject::Create("Beacon", table)->AddComponent<Beacon>();
    runtime.Run(options.frames, options.dt);

    Engine::Log::Info("Demo: " + std::to_string(options.frames) + " frames, " +
                      std::to_string(Engine::Time::Now()).substr(0, 5) + " s of game time; demo runs so far: " +
                      std::to_string(Engine::Settings::GetInt("DemoRuns")));
    return Engine::Log::Count(Engine::LogLevel::Error) == 0 ? 0 : 1;
}
