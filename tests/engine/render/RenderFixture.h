#pragma once
// Headless drawing for render tests: a runtime, a 540 x 960 offscreen target (half the reference
// screen, so one reference pixel is half a target pixel) and helpers that build scenes and read
// pixels. Every test skips when this machine cannot make an EGL context.
#include "engine/camera/Camera.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/RuntimeFixture.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace RenderTests {

inline constexpr Engine::Color Background{0.2f, 0.2f, 0.2f, 1.0f};

/// Bytes of a colour as the framebuffer stores it.
inline std::array<uint8_t, 4> Bytes(const Engine::Color& color) {
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

inline bool Near(std::array<uint8_t, 4> a, std::array<uint8_t, 4> b, int tolerance = 3) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > tolerance) return false;
    }
    return true;
}

inline std::string Show(std::array<uint8_t, 4> c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " +
           std::to_string(c[3]) + ")";
}

class RenderTest : public EngineTests::RuntimeTest {
protected:
    static constexpr int Width = 540;
    static constexpr int Height = 960;

    void SetUp() override {
        RuntimeTest::SetUp();
        platform = std::make_unique<Engine::HeadlessPlatform>();
        if (!platform->Start(Width, Height)) GTEST_SKIP() << "no EGL context on this machine";
        // Unlit by default, so a surface shows exactly its material colour.
        Engine::RenderSettings& settings = platform->GetRenderer().Settings();
        settings.background = Background;
        settings.ambientColor = Engine::Color::White();
        settings.groundColor = Engine::Color::White();
        settings.lightColor = Engine::Color::Black();
    }
    void TearDown() override {
        platform.reset();
        RuntimeTest::TearDown();
    }

    Engine::RenderSettings& Settings() { return platform->GetRenderer().Settings(); }

    /// One runtime frame and its picture.
    Engine::PixelBuffer Draw() {
        platform->Step(*runtime, 0.02);
        return platform->ReadPixels();
    }

    /// A main camera at position looking at target.
    Engine::Camera* MakeCamera(Engine::Vector3 position = {0, 0, -5}, Engine::Vector3 target = {0, 0, 0},
                               Engine::Vector3 up = {0, 1, 0}) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Camera");
        object->GetTransform().SetPosition(position);
        object->GetTransform().LookAt(target, up);
        auto* camera = object->AddComponent<Engine::Camera>();
        camera->isMain = true;
        return camera;
    }

    /// A shaped object with a material of its own (kept alive by the fixture).
    Engine::MeshRenderer* MakeShape(const std::string& name, const Engine::MeshShapeDesc& shape,
                                    const Engine::Color& color, Engine::Vector3 position = {0, 0, 0}) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        object->GetTransform().SetPosition(position);
        object->AddComponent<Engine::MeshFilter>()->shape = shape;
        auto* renderer = object->AddComponent<Engine::MeshRenderer>();
        auto material = std::make_unique<Engine::Material>();
        material->color = color;
        renderer->SetInstanceMaterial(0, std::move(material));
        return renderer;
    }

    Engine::SceneObject* MakeCanvas(int sortOrder = 0) {
        Engine::SceneObject* canvas = Engine::RectTransform::CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>()->sortOrder = sortOrder;
        return canvas;
    }

    /// An element whose screen rectangle is (min, size) in reference pixels.
    static Engine::SceneObject* MakeElement(const std::string& name, Engine::SceneObject* parent,
                                            Engine::Vector2 min, Engine::Vector2 size) {
        Engine::SceneObject* object = Engine::RectTransform::CreateObject(name, parent);
        auto& rect = static_cast<Engine::RectTransform&>(object->GetTransform());
        rect.SetAnchors({0, 0}, {0, 0});
        rect.pivot = {0, 0};
        rect.anchoredPosition = min;
        rect.sizeDelta = size;
        return object;
    }

    /// The target pixel under a reference point.
    Engine::Vector2 PixelAt(Engine::Vector2 reference) const {
        return platform->GetLetterbox().ReferenceToTarget(reference);
    }
    std::array<uint8_t, 4> ReferencePixel(const Engine::PixelBuffer& pixels,
                                          Engine::Vector2 reference) const {
        Engine::Vector2 at = PixelAt(reference);
        return pixels.At(static_cast<int>(at.x), static_cast<int>(at.y));
    }
    /// Where the main camera shows a world point, in target pixels.
    Engine::Vector2 Project(Engine::Camera& camera, Engine::Vector3 world) const {
        Engine::Vector3 screen = camera.WorldToScreenPoint(world);
        Engine::Vector2 reference =
            Engine::Vector2(screen) / Engine::Camera::ScreenSize() * platform->GetLetterbox().ReferenceSize();
        return PixelAt(reference);
    }

    std::unique_ptr<Engine::HeadlessPlatform> platform;
};

} // namespace RenderTests
