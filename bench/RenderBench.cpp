// The cost of a frame drawn headless (EGL, Mesa's software rasteriser).
//
// Frame/*: a synthetic scene of ~20 lit meshes, a painted 1024 x 1024 texture that changes every
// frame, and a screen layer of images and texts. Upload time (sending the painted texture's dirty
// rectangle) and draw time (everything else, waiting for the GPU to finish) are reported apart.
//
// PaintingFrame/*: the game itself. ChairLevel1 (seed 2) is played by script to its painting
// stage, then every iteration drags the spray back and forth over the current part, steps the
// runtime 1/30 s and draws at 1080 x 1920: logic_ms + upload_ms + draw_ms is the frame, fps its
// inverse. draw_ms is issue_ms (building and sending the draws; with the software rasteriser this
// includes vertex work) plus finish_ms (waiting for glFinish, where the pixels get shaded). The
// layers variants switch the scene or the screen layer off to show what each costs.
//
// The rasteriser uses a thread per core unless LP_NUM_THREADS says otherwise; a phone-like budget:
//   LP_NUM_THREADS=2 build/release/RenderBench --benchmark_filter=PaintingFrame --benchmark_repetitions=5
// Run: build/release/RenderBench (the counters threads and lp_threads say what a run had)
#include "FrameQuantiles.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/data/Assets.h"
#include "engine/data/SceneCatalog.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/GlContext.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>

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

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MachineCounters(benchmark::State& state) {
    state.counters["threads"] = static_cast<double>(std::thread::hardware_concurrency());
    const char* lp = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = lp ? std::atof(lp) : 0.0; // 0: unset, a thread per core
}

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
    MachineCounters(state);
}

// A spray stamp's worth of change (64 x 64 texels), the common case.
BENCHMARK_CAPTURE(Frame, stamp_1080x1920, 1080, 1920, 64)->UseManualTime()->Unit(benchmark::kMillisecond);
// A pass that touches a quarter of the texture.
BENCHMARK_CAPTURE(Frame, pass_1080x1920, 1080, 1920, 512)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, stamp_540x960, 540, 960, 64)->UseManualTime()->Unit(benchmark::kMillisecond);

// ChairLevel1 with seed 2 (a budget of 300), as tests/e2e/scripts/chair_level1_win.script plays
// it: take the order, buy five details, go to painting, pick a colour and put the finger down on
// the drag area.
const char* ToPainting = R"(frames 2
tap Canvas/Menu/StartButton
frames 30
tap GUI/Screens/OrderScreen/ConfirmButton
frames 40
tap GUI/Screens/ShopScreen/Tabs/TabPillows
tap 660 442
tap GUI/Screens/ShopScreen/BuyButton
frames 10
tap GUI/Screens/ShopScreen/Tabs/TabBackrestSide
tap 660 442
tap GUI/Screens/ShopScreen/BuyButton
frames 10
tap GUI/Screens/ShopScreen/Tabs/TabSeat
tap 400 442
tap GUI/Screens/ShopScreen/BuyButton
frames 10
tap GUI/Screens/ShopScreen/Tabs/TabBackrest
tap 660 442
tap GUI/Screens/ShopScreen/BuyButton
frames 10
tap GUI/Screens/ShopScreen/Tabs/TabLegs
tap 660 442
tap GUI/Screens/ShopScreen/BuyButton
frames 10
tap GUI/Screens/ShopScreen/NextButton
frames 60
tap GUI/Screens/PaintingScreen/Swatches/Swatch1
press GUI/Screens/PaintingScreen/DragArea
)";

struct PaintingGame {
    Runtime runtime;
    SceneCatalog catalog;
    Trace trace{runtime};
    HeadlessPlatform platform;
    Vector2 pointer{0.0f};
    std::string problem;

    bool Start() {
        Log::SetEcho(false);
        Settings::UseMemory();
        Assets::SetContentRoot(std::string(VELMORA_SOURCE_DIR) + "/content");
        if (!catalog.Load()) return Fail("the scene catalogue did not load");
        catalog.Attach(runtime);
        Random::Seed(2);
        runtime.LoadScene("ChairLevel1");
        runtime.Step(1.0 / 60.0); // the scene loads at the end of this frame
        ScenarioRunner runner(runtime, trace, 1.0 / 60.0);
        if (!runner.Load(ToPainting, "to-painting") || !runner.Run())
            return Fail(runner.Errors().empty() ? "the script failed" : runner.Errors().front());
        SceneObject* area = runtime.ActiveScene().Find("GUI/Screens/PaintingScreen/DragArea");
        if (!area || !area->ActiveInHierarchy() || !ScenarioRunner::ScreenPointOf(*area, pointer))
            return Fail("the painting screen is not shown");
        if (!platform.Start(HeadlessPlatform::DefaultWidth, HeadlessPlatform::DefaultHeight))
            return Fail("no EGL context");
        // Meshes, atlases, sprites and whole painted textures go up before timing starts.
        platform.RenderFrame();
        platform.GetRenderer().Finish();
        return true;
    }

    bool Fail(std::string why) {
        problem = std::move(why);
        return false;
    }

    // A finger sweeping left and right over the part, a little up and down, 20 px a frame (the
    // script's drags at 1/30 s).
    void MoveFinger(int frame) {
        constexpr int Half = 22;
        int phase = frame % (4 * Half);
        float dx = (phase < Half || phase >= 3 * Half) ? 20.0f : -20.0f;
        float dy = (frame / (4 * Half)) % 2 == 0 ? 1.5f : -1.5f;
        pointer += Vector2(dx, dy);
        EventSystem::Current()->PointerMove(0, pointer); // the script's finger, still down
    }
};

enum class Layers { Both, SceneOnly, ScreenOnly, Neither };

void PaintingFrame(benchmark::State& state, Layers layers, float sceneScale = 1.0f) {
    PaintingGame game;
    if (!game.Start()) {
        state.SkipWithError(game.problem.c_str());
        return;
    }
    Renderer& renderer = game.platform.GetRenderer();
    renderer.Settings().drawScene = layers == Layers::Both || layers == Layers::SceneOnly;
    renderer.Settings().drawUi = layers == Layers::Both || layers == Layers::ScreenOnly;
    renderer.Settings().sceneScale = sceneScale;
    if (const char* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) state.SetLabel(device);

    double logic = 0, upload = 0, issue = 0, finish = 0;
    double meshTriangles = 0, otherTriangles = 0, texels = 0, meshUploads = 0, fileUploads = 0;
    int frame = 0;
    std::vector<double> logicFrames;
    for (auto _ : state) {
        game.MoveFinger(frame++);
        auto start = std::chrono::steady_clock::now();
        game.runtime.Step(1.0 / 30.0);
        double stepped = Since(start);
        auto drawStart = std::chrono::steady_clock::now();
        game.platform.RenderFrame();
        double issued = Since(drawStart);
        auto finishStart = std::chrono::steady_clock::now();
        renderer.Finish();
        double finished = Since(finishStart);
        state.SetIterationTime(Since(start));

        const RenderStats& stats = renderer.Stats();
        logic += stepped;
        logicFrames.push_back(stepped);
        upload += stats.uploadSeconds;
        issue += issued - stats.uploadSeconds;
        finish += finished;
        meshTriangles += static_cast<double>(stats.meshTriangles);
        otherTriangles += stats.uiTriangles + 2.0 * stats.particleQuads;
        texels += static_cast<double>(stats.paintTexelsUploaded);
        meshUploads += stats.meshUploads;
        fileUploads += stats.fileTextureUploads;
    }
    if (layers != Layers::Neither && layers != Layers::ScreenOnly && texels == 0.0)
        state.SkipWithError("no paint reached the GPU: the spray did not paint");

    double frames = static_cast<double>(state.iterations());
    state.counters["logic_ms"] = logic / frames * 1e3;
    ReportFrameQuantiles(state, std::move(logicFrames), "logic");
    state.counters["upload_ms"] = upload / frames * 1e3;
    state.counters["issue_ms"] = issue / frames * 1e3;
    state.counters["finish_ms"] = finish / frames * 1e3;
    state.counters["draw_ms"] = (issue + finish) / frames * 1e3;
    state.counters["fps"] = frames / (logic + upload + issue + finish);
    state.counters["mesh_tris"] = meshTriangles / frames;
    state.counters["other_tris"] = otherTriangles / frames; // screen layer and particle quads
    state.counters["upload_KB"] = texels * 4.0 / frames / 1024.0;
    // Anything sent again every frame that should have stayed on the GPU shows here.
    state.counters["mesh_uploads"] = meshUploads / frames;
    state.counters["file_uploads"] = fileUploads / frames;
    MachineCounters(state);
}

// Three seconds: several sweeps of the finger, so the frames see the whole part.
void Sweeps(benchmark::internal::Benchmark* run) {
    run->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(PaintingFrame, game_1080x1920, Layers::Both)->Apply(Sweeps);
// The 3D layer at a lower resolution (RenderSettings::sceneScale), the screens still at full.
BENCHMARK_CAPTURE(PaintingFrame, game_1080x1920_scene_scale_0_75, Layers::Both, 0.75f)->Apply(Sweeps);
BENCHMARK_CAPTURE(PaintingFrame, game_1080x1920_scene_scale_0_5, Layers::Both, 0.5f)->Apply(Sweeps);
BENCHMARK_CAPTURE(PaintingFrame, scene_only, Layers::SceneOnly)->Apply(Sweeps);
BENCHMARK_CAPTURE(PaintingFrame, screen_layer_only, Layers::ScreenOnly)->Apply(Sweeps);
// Clearing the target and the letterbox only: the floor under every frame.
BENCHMARK_CAPTURE(PaintingFrame, clear_only, Layers::Neither)->Apply(Sweeps);

// FillRate/*: what one pass over every pixel of a 1080 x 1920 target costs the rasteriser, by the
// kind of fragment work (the price list behind the painting frame's figures). Each iteration
// draws Passes full-screen triangles and waits; the time is per pass.
enum class Fill {
    Clear,
    Flat,
    FlatDepth,
    FlatBlend,
    ScreenShader,
    ScreenShaderBlend,
    Lit,
    StretchLinear,
    StretchNearest
};

const char* FillVertex = R"(#version 300 es
out vec2 vUv;
out vec3 vNormal;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    vNormal = vec3(corner, 1.0);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* FlatFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";
const char* ScreenFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform bool uCoverage;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUv);
    fragColor = uCoverage ? vec4(uColor.rgb, uColor.a * texel.r) : uColor * texel;
}
)";
const char* LitFillFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    float facing = max(dot(normalize(vNormal), vec3(0.3, 0.8, 0.5)), 0.0);
    fragColor = vec4(uColor.rgb * (vec3(0.38) + vec3(0.75) * facing), uColor.a);
}
)";
const char* StretchFillFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";

void FillRate(benchmark::State& state, Fill fill) {
    constexpr int Width = 1080, Height = 1920;
    // The rasteriser keeps only the last of clears with no drawing between them: one a frame.
    const int Passes = fill == Fill::Clear ? 1 : 8;
    Log::SetEcho(false);
    GlContext context;
    Framebuffer target;
    if (!context.Create() || !target.Create(Width, Height)) {
        state.SkipWithError("no EGL context");
        return;
    }
    const char* fragment = fill == Fill::Lit ? LitFillFragment
                           : fill == Fill::Flat || fill == Fill::FlatDepth || fill == Fill::FlatBlend
                               ? FlatFragment
                           : fill == Fill::StretchLinear || fill == Fill::StretchNearest ? StretchFillFragment
                                                                                         : ScreenFragment;
    ShaderProgram program;
    if (!program.Build("fill", FillVertex, fragment)) {
        state.SkipWithError("the shader does not build");
        return;
    }
    GLuint array = 0, texture = 0;
    glGenVertexArrays(1, &array);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    bool stretch = fill == Fill::StretchLinear || fill == Fill::StretchNearest;
    int tw = stretch ? Width / 2 : 1, th = stretch ? Height / 2 : 1;
    std::vector<uint8_t> texels(static_cast<size_t>(tw) * th * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(stretch ? (i * 7) & 255 : 255);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    GLint filter = fill == Fill::StretchLinear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glBindFramebuffer(GL_FRAMEBUFFER, target.Target().framebuffer);
    glViewport(0, 0, Width, Height);
    program.Use();
    glUniform4f(program.Uniform("uColor"), 0.4f, 0.6f, 0.8f, 0.5f);
    glUniform1i(program.Uniform("uTexture"), 0);
    glBindVertexArray(array);
    bool blend = fill == Fill::FlatBlend || fill == Fill::ScreenShaderBlend;
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (fill == Fill::Lit || fill == Fill::FlatDepth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glFinish();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Passes; ++i) {
            if (fill == Fill::Clear)
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            else
                glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glFinish();
        state.SetIterationTime(Since(start) / Passes);
    }
    glDeleteTextures(1, &texture);
    glDeleteVertexArrays(1, &array);
    MachineCounters(state);
}
void FillRun(benchmark::internal::Benchmark* run) {
    run->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(FillRate, clear, Fill::Clear)->Apply(FillRun);
BENCHMARK_CAPTURE(FillRate, flat, Fill::Flat)->Apply(FillRun);
BENCHMARK_CAPTURE(FillRate, flat_depth, Fill::FlatDepth)->Apply(FillRun);
BENCHMARK_CAPTURE(FillRate, flat_blend, Fill::FlatBlend)->Apply(FillRun);
BENCHMARK_CAPTURE(FillRate, screen_shader, Fill::ScreenShader)->Apply(FillRun);
BENCHMARK_CAPTURE(FillRate, screen_shader_blend, Fill::ScreenShaderBlend)->Apply(FillRun);
// Light worked out per pixel, as the 3D layer did before it moved to the vertices.
BENCHMARK_CAPTURE(FillRate, lit_per_pixel, Fill::Lit)->Apply(FillRun);
BENCHMARK_CAPTURE(FillRate, stretch_linear, Fill::StretchLinear)->Apply(FillRun);
BENCHMARK_CAPTURE(FillRate, stretch_nearest, Fill::StretchNearest)->Apply(FillRun);

} // namespace

BENCHMARK_MAIN();
