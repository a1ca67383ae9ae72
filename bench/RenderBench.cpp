// The cost of a frame drawn headless (EGL, Mesa's software rasteriser): ~20 lit meshes, a painted
// 1024 x 1024 texture that changes every frame, and a screen layer of images and texts. Upload
// time (sending the painted texture's dirty rectangle) and draw time (everything else, waiting for
// the GPU to finish) are reported apart. Run: build/render-release/RenderBench
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace Engine;

struct BenchScene {
    Runtime runtime;
    HeadlessPlatform platform;
    PaintableTexture* paint = nullptr;
    size_t triangles = 0;
    int shapes = 0;

    bool Start(int width, int height) {
        Log::SetEcho(false);
        if (!platform.Start(width, height)) return false;
        SceneObject* camera = SceneObject::Create("Camera");
        camera->GetTransform().SetPosition({0, 3, -6});
        camera->GetTransform().LookAt({0, 0.5f, 0});
        camera->AddComponent<Camera>()->isMain = true;

        // A chair of rounded parts on a floor, and props around it: 20 meshes.
        Shape(MeshShapeDesc::Plane({10, 10}, 4), {0, 0, 0});
        MeshRenderer* seat = Shape(MeshShapeDesc::RoundedBox({1.2f, 0.25f, 1.2f}, 0.08f, 8, 4), {0, 0.9f, 0});
        paint = seat->GetSceneObject().AddComponent<PaintableTexture>();
        paint->width = paint->height = 1024;
        Shape(MeshShapeDesc::RoundedBox({1.2f, 1.0f, 0.15f}, 0.06f, 8, 4), {0, 1.6f, 0.55f});
        for (float x : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f})
                Shape(MeshShapeDesc::Cylinder(0.06f, 0.9f, 32), {x, 0.45f, z});
        for (int i = 0; i < 13; ++i) {
            float angle = static_cast<float>(i) * 0.48f;
            Vector3 at(std::cos(angle) * 3.0f, 0.4f, std::sin(angle) * 3.0f + 1.0f);
            Shape(i % 2 ? MeshShapeDesc::Sphere(0.4f, 32, 16)
                        : MeshShapeDesc::RoundedBox({0.7f, 0.7f, 0.7f}, 0.1f),
                  at);
        }

        SceneObject* canvas = RectTransform::CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        for (int i = 0; i < 6; ++i) {
            auto* image = Element(canvas, {60.0f + 160.0f * i, 1700}, {140, 140})->AddComponent<Image>();
            image->fillMethod = Image::FillMethod::Radial360;
            image->SetFillAmount(0.15f * (i + 1));
        }
        auto* label = Element(canvas, {60, 1500}, {960, 150})->AddComponent<Text>();
        label->text = "Budget: 120 - paint the seat red";
        label->fontSize = 56;
        platform.RenderFrame(); // meshes, atlases and the whole texture go up before timing starts
        platform.GetRenderer().Finish();
        for (MeshRenderer* renderer : runtime.ActiveScene().FindAll<MeshRenderer>())
            triangles += renderer->GetComponent<MeshFilter>()->GetMesh()->TriangleCount();
        return true;
    }

    MeshRenderer* Shape(const MeshShapeDesc& desc, Vector3 position) {
        SceneObject* object = SceneObject::Create("Shape");
        object->GetTransform().SetPosition(position);
        object->AddComponent<MeshFilter>()->shape = desc;
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->InstanceMaterial(0)->color =
            Color(0.5f + 0.02f * static_cast<float>(shapes++), 0.7f, 0.8f, 1.0f);
        return renderer;
    }

    static SceneObject* Element(SceneObject* parent, Vector2 min, Vector2 size) {
        SceneObject* object = RectTransform::CreateObject("Element", parent);
        auto& rect = static_cast<RectTransform&>(object->GetTransform());
        rect.SetAnchors({0, 0}, {0, 0});
        rect.pivot = {0, 0};
        rect.anchoredPosition = min;
        rect.sizeDelta = size;
        return object;
    }

    // A square of paint somewhere new each frame, as a spray pass leaves it.
    void Paint(int frame, int size) {
        PaintTexture& texture = paint->Texture();
        int x0 = (frame * 97) % (texture.Width() - size), y0 = (frame * 61) % (texture.Height() - size);
        uint8_t* data = texture.MutableData();
        for (int y = y0; y < y0 + size; ++y) {
            for (int x = x0; x < x0 + size; ++x) {
                uint8_t* p = data + (static_cast<size_t>(y) * texture.Width() + x) * 4;
                p[0] = static_cast<uint8_t>(200 + frame % 50);
                p[1] = p[2] = 40;
            }
        }
        texture.MarkDirty({x0, y0, size, size});
    }
};

void Frame(benchmark::State& state, int width, int height, int paintSize) {
    BenchScene scene;
    if (!scene.Start(width, height)) {
        state.SkipWithError("no EGL context");
        return;
    }
    Renderer& renderer = scene.platform.GetRenderer();
    double upload = 0.0, draw = 0.0;
    size_t texels = 0;
    int frame = 0;
    for (auto _ : state) {
        scene.Paint(++frame, paintSize);
        auto start = std::chrono::steady_clock::now();
        scene.platform.RenderFrame();
        renderer.Finish();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        upload += renderer.Stats().uploadSeconds;
        draw += seconds - renderer.Stats().uploadSeconds;
        texels += renderer.Stats().paintTexelsUploaded;
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["upload_ms"] = upload / frames * 1e3;
    state.counters["draw_ms"] = draw / frames * 1e3;
    state.counters["texels_uploaded"] = static_cast<double>(texels) / frames;
    state.counters["meshes"] = renderer.Stats().meshDraws;
    state.counters["triangles"] = static_cast<double>(scene.triangles);
    state.counters["threads"] = static_cast<double>(std::thread::hardware_concurrency());
}

// A spray stamp's worth of change (64 x 64 texels), the common case.
BENCHMARK_CAPTURE(Frame, stamp_1080x1920, 1080, 1920, 64)->UseManualTime()->Unit(benchmark::kMillisecond);
// A pass that touches a quarter of the texture.
BENCHMARK_CAPTURE(Frame, pass_1080x1920, 1080, 1920, 512)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, stamp_540x960, 540, 960, 64)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
