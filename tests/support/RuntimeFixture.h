#pragma once
// A fresh runtime per test, a quiet log, and probe components that record their steps in order.
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace EngineTests {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

/// Records "tag.Step" for each lifecycle step; hooks let a test act inside a step.
class Probe : public Engine::Component {
public:
    std::string tag = "probe";
    std::function<void(Probe&)> onCreate, onEnable, onDisable, onStart, onUpdate, onDestroy;
    int updates = 0;

protected:
    void Record(const char* step, const std::function<void(Probe&)>& hook) {
        Calls().push_back(tag + "." + step);
        if (hook) hook(*this);
    }
    void OnCreate() override { Record("Create", onCreate); }
    void OnEnable() override { Record("Enable", onEnable); }
    void OnDisable() override { Record("Disable", onDisable); }
    void OnStart() override { Record("Start", onStart); }
    void OnUpdate() override {
        ++updates;
        Record("Update", onUpdate);
    }
    void OnDestroy() override { Record("Destroy", onDestroy); }
};

/// A probe with execution order 1.
class LateProbe : public Probe {
public:
    static void Describe(Engine::TypeBuilder<LateProbe>& type) { type.ExecutionOrder(1); }
};

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEcho(false);
        Engine::Log::ClearEntries();
        Calls().clear();
        runtime = std::make_unique<Engine::Runtime>();
    }
    void TearDown() override { runtime.reset(); }

    Engine::Scene& GetScene() { return runtime->ActiveScene(); }
    void Frame(double dt = 0.02) { runtime->Step(dt); }

    /// Builds a detached object with a probe, for scenes assembled before they run.
    template <class P = Probe>
    static std::unique_ptr<Engine::SceneObject> MakeObject(const std::string& name, const std::string& tag,
                                                           bool active = true) {
        auto object = std::make_unique<Engine::SceneObject>(name);
        object->AddComponent<P>()->tag = tag;
        object->SetActive(active);
        return object;
    }

    std::unique_ptr<Engine::Runtime> runtime;
};

} // namespace EngineTests
