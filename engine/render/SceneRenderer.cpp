/*
 * Draws a scene's meshes, their shadows and its particles through one camera into whatever
 * framebuffer and viewport are bound. Draw first gathers an Item per visible mesh, uploading what
 * changed, then draws opaque parts, shadows, translucent parts and particles in that order,
 * because each later group is tested against or blended over the earlier ones. Shadow casters are
 * cached between frames, while their bounds are gathered anew from the items. Contact blobs and
 * particles share one program and vertex buffer. The caller must have cleared colour, depth and
 * stencil, and Initialize must have succeeded.
 */
#include "engine/render/SceneRenderer.h"

#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/GpuMeshCache.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShadowCaster.h"
#include "engine/render/TextureCache.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <glm/gtc/type_ptr.hpp>

namespace Engine {

namespace {

// The light is worked out per vertex and interpolated: the surfaces are diffuse only (no
// highlight to lose between vertices), and on the software rasteriser the painting stage's 3D
// layer took about 2.4 times as long with the light worked out per pixel. The light is summed in
// linear space (colours arrive squared, a cheap gamma of 2) and written as its square root: by
// the fragment where a texture or the grain varies the colour, else by the vertex.
const char* LitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModelViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
out vec4 vLit;
out vec2 vUv;
#ifdef WOOD
out vec3 vObject;
#endif
void main() {
    vec3 normal = normalize(uNormalMatrix * aNormal);
    float facing = max(dot(normal, uToLight), 0.0);
    vec3 ambient = mix(uGround, uSky, 0.5 + 0.5 * normal.y);
    vLit = vec4(uColor.rgb * (ambient + uLightColor * facing), uColor.a);
#if !defined(TEXTURED) && !defined(WOOD)
    // Nothing varies across the face but the light: encoded here, the pixels only copy it.
    vLit.rgb = sqrt(vLit.rgb);
#endif
    vUv = aUv;
#ifdef WOOD
    vObject = aPosition;
#endif
    gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
}
)";

// highp: a phone's mediump cannot address every texel of a large painted texture. Wood: the rings
// of a log whose heart lies off to one side of the board (uGrainHeart), along the part's longest
// side (uGrainAxis), wavering a little; where the texture is white the wood shows, where it was
// painted the paint covers it, blended over the brush's soft edge.
const char* LitFragment = R"(
#if defined(TEXTURED) || defined(WOOD)
precision highp float;
#else
precision mediump float;
#endif
in vec4 vLit;
in vec2 vUv;
#ifdef WOOD
in vec3 vObject;
uniform float uGrain;
uniform vec3 uBare;
uniform vec3 uGrainAxis;
uniform vec3 uGrainHeart;
float Grain() {
    float along = dot(vObject, uGrainAxis);
    vec3 across = vObject - uGrainAxis * along + uGrainHeart;
    // A triangle wave for the wavering: on the software rasteriser a sine costs several times more.
    float waver = abs(fract(along * 0.8 + across.x * 1.75 + across.z * 1.1) - 0.5) * 4.0 - 1.0;
    float rings = length(across) * 90.0 + 0.7 * waver;
    float ring = fract(rings);
    return 1.0 - uGrain * ring * ring * ring;
}
#endif
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
out vec4 fragColor;
void main() {
    vec4 base = vec4(1.0);
#ifdef TEXTURED
    vec4 texel = texture(uTexture, vUv);
    base = vec4(texel.rgb * texel.rgb, texel.a);
#ifdef WOOD
    vec3 away = 1.0 - texel.rgb;
    float paint = clamp(max(max(away.r, away.g), away.b) * 6.0, 0.0, 1.0);
    base.rgb = mix(uBare * Grain(), base.rgb, paint);
#endif
#elif defined(WOOD)
    base.rgb = uBare * Grain();
#endif
#if defined(TEXTURED) || defined(WOOD)
    vec4 lit = vLit * base;
    fragColor = vec4(sqrt(lit.rgb), lit.a);
#else
    fragColor = vLit;
#endif
}
)";

// Parts flattened onto the floor along the light; the stencil lets only the first one darken a
// pixel, so overlapping parts do not stack.
const char* ShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec3 uToLight;
uniform float uFloor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    float height = max(world.y - uFloor, 0.0);
    vec3 onFloor = world.xyz - uToLight * (height / max(uToLight.y, 0.25));
    gl_Position = uViewProjection * vec4(onFloor.x, uFloor + 0.004, onFloor.z, 1.0);
}
)";
// Blended over the floor, black at alpha 0.3 leaves 70 percent of the colour there.
const char* ShadowFragment = R"(#version 300 es
precision mediump float;
uniform float uAlpha;
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0, 0.0, 0.0, uAlpha);
}
)";

// How high above the floor a part's shadow (and a caster's blob) has faded out, in metres.
constexpr float ShadowFadeHeight = 1.6f;

// GLSL requires the version line to come first, so the shared bodies carry none and the defines
// are put in after it. One body thus gives four variants.
std::string LitSource(const char* body, bool textured, bool wood) {
    std::string source = "#version 300 es\n";
    if (textured) source += "#define TEXTURED\n";
    if (wood) source += "#define WOOD\n";
    return source + body;
}

// Squares the channels to match the square root the lit shaders end with: 0.5 becomes 0.25, and
// under a light of 1 it is shown as 0.5 again.
Vector3 Linear(const Color& color) {
    return {color.r * color.r, color.g * color.g, color.b * color.b};
}

// Positions arrive in world space, already turned to the camera or laid on the floor, so there is
// no model matrix.
const char* ParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec3 aCorner;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec3 vCorner;
void main() {
    vColor = aColor;
    vCorner = aCorner;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// With the corner's z at 1 the alpha is full within 0.15 of the middle and gone at distance 1,
// which rounds off the quad; at 0 the whole quad keeps its alpha.
const char* ParticleFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec3 vCorner; // x, y in [-1, 1] across the quad; z is 1 for a soft round puff
out vec4 fragColor;
void main() {
    float puff = 1.0 - smoothstep(0.15, 1.0, length(vCorner.xy));
    fragColor = vec4(vColor.rgb, vColor.a * mix(1.0, puff, vCorner.z));
}
)";

// 3 + 4 + 3 floats per vertex. The attribute offsets in Initialize and the vertices written by
// DrawShadows and DrawParticles must all follow this layout.
constexpr int ParticleFloats = 10; // position, colour, corner

} // namespace

// What one mesh needs to be drawn in one frame. Draw fills it and lets it go at the end, so
// nothing here outlives the call; the mesh pointer is borrowed from the cache.
struct SceneRenderer::Item {
    const GpuMesh* mesh = nullptr;
    Matrix4 model{1.0f};
    Color color;
    unsigned texture = 0; // 0: untextured
    // View-space z of the centre of the mesh's bounds, larger being farther away; both sorts in
    // Draw use it.
    float depth = 0.0f;
    // Above 0 selects a wood variant of the shader; bare, grainAxis and grainHeart are set and
    // used only then.
    float grain = 0.0f;
    Color bare = Color::White();
    Vector3 grainAxis{0.0f, 1.0f, 0.0f};
    Vector3 grainHeart{0.0f};
    bool castsShadow = false;
    // Filled only when castsShadow is set.
    MeshBounds world; // the mesh's bounds moved into the world (for shadows)
};

// No variant has all of these uniforms: the untextured ones lack uTexture, the plain ones the
// grain's. UseLit checks the texture's location before setting it, and DrawItems sets the grain's
// only for items that picked a wood variant.
bool SceneRenderer::LitProgram::Build(const char* name, const char* vertex, const char* fragment) {
    if (!program.Build(name, vertex, fragment)) return false;
    modelViewProjection = program.Uniform("uModelViewProjection");
    normalMatrix = program.Uniform("uNormalMatrix");
    color = program.Uniform("uColor");
    texture = program.Uniform("uTexture");
    toLight = program.Uniform("uToLight");
    lightColor = program.Uniform("uLightColor");
    sky = program.Uniform("uSky");
    ground = program.Uniform("uGround");
    grain = program.Uniform("uGrain");
    bare = program.Uniform("uBare");
    grainAxis = program.Uniform("uGrainAxis");
    grainHeart = program.Uniform("uGrainHeart");
    return true;
}

SceneRenderer::~SceneRenderer() {
    Destroy();
}

// Returns false at the first program that does not build, leaving the earlier ones in place; the
// caller is expected to call Destroy then, as Renderer does through Shutdown.
bool SceneRenderer::Initialize() {
    const char* names[4] = {"lit untextured", "lit", "lit wood", "lit wood textured"};
    for (int variant = 0; variant < 4; ++variant) {
        // Bit 0 of the index means textured and bit 1 wood, so 3 is both. DrawItems computes the
        // same index, and the names above follow the same order.
        bool textured = variant & 1, wood = variant & 2;
        if (!_lit[variant].Build(names[variant], LitSource(LitVertex, textured, wood).c_str(),
                                 LitSource(LitFragment, textured, wood).c_str()))
            return false;
    }
    if (!_particles.Build("particles", ParticleVertex, ParticleFragment) ||
        !_shadow.Build("shadow", ShadowVertex, ShadowFragment))
        return false;
    _uParticleViewProjection = _particles.Uniform("uViewProjection");
    _uShadowModel = _shadow.Uniform("uModel");
    _uShadowViewProjection = _shadow.Uniform("uViewProjection");
    _uShadowToLight = _shadow.Uniform("uToLight");
    _uShadowFloor = _shadow.Uniform("uFloor");
    _uShadowAlpha = _shadow.Uniform("uAlpha");

    // Binding the buffer before describing the attributes ties it to the vertex array. Each vertex
    // takes 40 bytes: the position at 0, the colour at byte 12 and the corner at byte 28.
    glGenVertexArrays(1, &_particleArray);
    glGenBuffers(1, &_particleBuffer);
    glBindVertexArray(_particleArray);
    glBindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ParticleFloats * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ParticleFloats * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, ParticleFloats * sizeof(float),
                          reinterpret_cast<const void*>(7 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

// The names are zeroed after deletion, so the destructor does not delete them again when Destroy
// has already run.
void SceneRenderer::Destroy() {
    for (LitProgram& lit : _lit) lit.program.Destroy();
    _particles.Destroy();
    _shadow.Destroy();
    if (_particleArray) glDeleteVertexArrays(1, &_particleArray);
    if (_particleBuffer) glDeleteBuffers(1, &_particleBuffer);
    _particleArray = _particleBuffer = 0;
}

namespace {

MeshBounds WorldBounds(const MeshBounds& local, const Matrix4& model) {
    MeshBounds out;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the index choose between min and max per axis, so corner 5 takes max
        // x, min y and max z.
        Vector3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                  (corner & 4) ? local.max.z : local.min.z);
        out.Encapsulate(Vector3(model * Vector4(p, 1.0f)));
    }
    return out;
}

// Whether a part's shadow (its bounds' corners and where they fall on the floor) lies wholly
// beyond one side of the view, so it need not be drawn.
bool ShadowOffScreen(const MeshBounds& world, const Vector3& toLight, float floor, const Matrix4& viewProjection) {
    // One counter per side of the view volume. The shadow is dropped only if all 16 points (8
    // corners and their 8 places on the floor) lie beyond the same side; points outside different
    // sides may still span the screen, so such a part is kept.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 p((corner & 1) ? world.max.x : world.min.x, (corner & 2) ? world.max.y : world.min.y,
                  (corner & 4) ? world.max.z : world.min.z);
        // The same projection as in ShadowVertex, and the two must change together. The limit of
        // 0.25 keeps a low light from throwing endless shadows: for a point 2 above the floor and
        // a toLight.y of 0.1, the factor is 2 / 0.25 = 8 instead of 20.
        Vector3 onFloor = p - toLight * (std::max(p.y - floor, 0.0f) / std::max(toLight.y, 0.25f));
        onFloor.y = floor;
        for (const Vector3& q : {p, onFloor}) {
            Vector4 clip = viewProjection * Vector4(q, 1.0f);
            // Compared with w rather than divided by it, so a point where w is zero causes no
            // division.
            outside[0] += clip.x < -clip.w;
            outside[1] += clip.x > clip.w;
            outside[2] += clip.y < -clip.w;
            outside[3] += clip.y > clip.w;
            outside[4] += clip.z < -clip.w;
            outside[5] += clip.z > clip.w;
            ++count;
        }
    }
    return std::any_of(std::begin(outside), std::end(outside), [&](int n) { return n == count; });
}

void Grow(MeshBounds& bounds, const MeshBounds& other) {
    // An empty box holds no points, so its corners must not stretch the result.
    if (other.IsEmpty()) return;
    bounds.Encapsulate(other.min);
    bounds.Encapsulate(other.max);
}

// The grain runs along the mesh's longest side; the log's heart lies off the shortest one, a little
// differently for every part (by where it stands), so neighbouring boards do not match.
void PlaceGrain(const MeshBounds& bounds, const Matrix4& model, Vector3& axis, Vector3& heart) {
    // Sorts the axes by length. A board of size (2, 0.1, 0.3) gives longest 0, shortest 1 and
    // middle 2.
    Vector3 size = bounds.Size();
    int longest = 0, shortest = 0;
    for (int i = 1; i < 3; ++i) {
        if (size[i] > size[longest]) longest = i;
        if (size[i] < size[shortest]) shortest = i;
    }
    // In a cube no side is longer or shorter, so both indices are still 0; another axis is then
    // taken, giving longest 0, shortest 1 and middle 2.
    if (shortest == longest) shortest = (longest + 1) % 3;
    // The three indices add up to 3, so the one left over is found by subtraction.
    int middle = 3 - longest - shortest;
    axis = Vector3(0.0f);
    axis[longest] = 1.0f;
    // The fourth column of the model matrix is the part's position. It is hashed to a number from
    // 0 up to 1 that depends on nothing else, so a part that stands still keeps its grain from
    // frame to frame.
    Vector3 where(model[3]);
    float h = std::sin(where.x * 12.9898f + where.y * 78.233f + where.z * 37.719f) * 43758.5453f;
    h -= std::floor(h);
    heart = Vector3(0.0f);
    // The heart lies 0.45 to 0.85 off along the shortest side and at most 0.075 either way along
    // the middle one. With h at 0.5 that is 0.65 and 0.
    heart[shortest] = 0.45f + 0.4f * h;
    heart[middle] = 0.15f * (h - 0.5f);
    heart -= axis * glm::dot(heart, axis);
    // The shader adds the heart to the position across the grain. Taking off the centre's part
    // across the grain makes those distances count from the middle of the mesh, wherever its own
    // origin lies.
    heart -= bounds.Center() - axis * glm::dot(bounds.Center(), axis);
}

} // namespace

// Expects the framebuffer, viewport and clear to be done, and a depth mask laid down beforehand is
// respected. On return depth writes are on, and blending, culling and the depth test are off. The
// counts are added to stats, so several views of a frame sum up.
void SceneRenderer::Draw(const Scene& scene, const Camera& camera, float aspect,
                         const RenderSettings& settings, GpuMeshCache& meshes, TextureCache& textures,
                         RenderStats& stats) {
    Matrix4 view = camera.ViewMatrix();
    // Only the horizontal scale is corrected below, so the vertical field of view stays. With the
    // shared screen twice as wide as high and a square picture, x is scaled by 2 / 1 and the view
    // narrows at the sides.
    Matrix4 projection = camera.ProjectionMatrix();
    // The camera assumes the shared screen's shape; the picture has the viewport's.
    projection[0][0] *= Camera::Aspect() / aspect;
    Matrix4 viewProjection = projection * view;

    // Which renderers cast a shadow, and under which caster (for its blob).
    if (settings.shadowStrength > 0.0f) {
        // The caster list may come from an earlier frame, so the blob flag is read again and the
        // bounds are emptied; the gathering below grows them from this frame's transforms.
        FindCasters(scene);
        for (Caster& caster : _casters) {
            caster.blob = caster.source->blob;
            caster.bounds = MeshBounds();
        }
    } else {
        // Without shadows the cache is dropped, so that turning them on again searches anew. The
        // empty list is also what makes the code below skip DrawShadows.
        _casters.clear();
        _casterOf.clear();
        _castersFound = false;
    }

    // Gather (and upload what changed) before drawing, so uploads and draws are timed apart.
    std::vector<Item> opaque, translucent;
    for (MeshRenderer* renderer : _meshRenderers.Get(scene)) {
        if (!renderer->IsActiveAndEnabled()) continue;
        auto* filter = renderer->GetComponent<MeshFilter>();
        if (!filter) continue;
        std::shared_ptr<const Mesh> mesh = filter->GetMesh();
        // Get uploads the mesh if needed. A mesh that yields no GPU copy is left out of the frame.
        const GpuMesh* gpu = mesh ? meshes.Get(*mesh, stats) : nullptr;
        if (!gpu) continue;
        Item item;
        item.mesh = gpu;
        item.model = renderer->GetTransform().LocalToWorldMatrix();
        // The first material is used for the whole mesh; without one the part is plain white.
        Ref<Material> material = renderer->MaterialAt(0);
        item.color = material ? material->color : Color::White();
        auto* paintable = renderer->GetComponent<PaintableTexture>();
        // A painted texture goes before the material's file, which is consulted only when there is
        // no painted one. If neither gives a texture, the id stays 0 and an untextured variant is
        // used.
        if (paintable && paintable->IsEnabled()) item.texture = textures.Painted(*paintable, stats);
        if (!item.texture && material && !material->texture.empty()) {
            if (const GpuTexture* file = textures.File(material->texture, stats)) item.texture = file->id;
        }
        if (material && material->grain > 0.0f) {
            // Held to 1 so that the shader's factor, 1 minus the grain times a value below 1,
            // cannot turn negative.
            item.grain = std::min(material->grain, 1.0f);
            item.bare = material->bareColor;
            PlaceGrain(mesh->Bounds(), item.model, item.grainAxis, item.grainHeart);
        }

        Vector4 centre = view * item.model * Vector4(mesh->Bounds().Center(), 1.0f);
        item.depth = centre.z;
        stats.meshTriangles += static_cast<size_t>(gpu->indexCount / 3);
        // Translucent parts cast no shadow and do not count towards their caster's bounds.
        if (item.color.a >= 1.0f && !_casterOf.empty()) {
            if (auto it = _casterOf.find(renderer); it != _casterOf.end()) {
                item.castsShadow = true;
                item.world = WorldBounds(mesh->Bounds(), item.model);
                // The caster's box is the union of its parts' boxes and gives DrawShadows the
                // size, place and height of the blob.
                Grow(_casters[static_cast<size_t>(it->second)].bounds, item.world);
            }
        }
        (item.color.a < 1.0f ? translucent : opaque).push_back(item);
    }
    // Far to near, because blending needs what lies behind to be there first. The sort is stable,
    // so parts at equal depth keep their order from frame to frame and do not flicker.
    std::stable_sort(translucent.begin(), translucent.end(),
                     [](const Item& a, const Item& b) { return a.depth > b.depth; });
    // Opaque near to far, so the depth test rejects hidden pixels before they are shaded.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Item& a, const Item& b) { return a.depth < b.depth; });
    // DrawItems and DrawShadows read the settings through this pointer, which is good only for the
    // length of this call.
    _settings = &settings;

    auto start = std::chrono::steady_clock::now();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE0);
    // Other code has used its own programs since the last call and the light may have changed, so
    // the first UseLit must set everything again.
    _current = nullptr;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawItems(opaque, viewProjection);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a source alpha of 0.3 over
    // 1 gives 0.3 + 1 * 0.7 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // From here on things are tested against the opaque parts' depth but write none, so shadows,
    // translucent parts and particles do not hide one another.
    glDepthMask(GL_FALSE);
    // After the opaque parts, since a shadow darkens a floor that must already be drawn, and
    // before the translucent ones, which lie over it.
    if (!_casters.empty()) DrawShadows(opaque, viewProjection, stats);
    DrawItems(translucent, viewProjection);
    stats.meshDraws += static_cast<int>(opaque.size() + translucent.size());

    glDisable(GL_CULL_FACE);
    if (settings.drawParticles) DrawParticles(scene, view, viewProjection, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    stats.drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rebuilds the list only when the scene or the hierarchy's revision differs from last time. It
// keeps plain pointers to casters and renderers, so a change to the hierarchy must raise the
// revision before the next draw.
void SceneRenderer::FindCasters(const Scene& scene) {
    if (_castersFound && _castersScene == &scene && _castersRevision == SceneObject::HierarchyRevision()) return;
    _casters.clear();
    _casterOf.clear();
    for (ShadowCaster* caster : ShadowCaster::Enabled()) {
        if (caster->GetSceneObject().GetScene() != &scene || !caster->IsActiveAndEnabled()) continue;
        int index = static_cast<int>(_casters.size());
        _casters.push_back({caster, caster->blob, MeshBounds()});
        // emplace keeps the first entry, so a renderer below two nested casters belongs to
        // whichever is listed first and grows only that one's blob.
        for (MeshRenderer* renderer : caster->GetComponentsInChildren<MeshRenderer>())
            _casterOf.emplace(renderer, index);
    }
    _castersScene = &scene;
    _castersRevision = SceneObject::HierarchyRevision();
    _castersFound = true;
}

// Turns the light's travel direction round and makes it unit length: (0, -2, 0) becomes (0, 1, 0).
// A zero direction normalises to not-a-number in all three components, so testing x is enough, and
// the light then comes from straight above.
Vector3 SceneRenderer::ToLight(const RenderSettings& settings) {
    Vector3 toLight = -glm::normalize(settings.lightDirection);
    if (!std::isfinite(toLight.x)) toLight = Vector3(0.0f, 1.0f, 0.0f);
    return toLight;
}

// Selects a program and sends it the light, once for each switch of program. Uniforms belong to
// their program, so each variant needs them itself. Whoever uses another program in between must
// set _current to null, as DrawShadows does.
void SceneRenderer::UseLit(const LitProgram& lit, const RenderSettings& settings) {
    if (_current == &lit) return;
    _current = &lit;
    lit.program.Use();
    if (lit.texture >= 0) glUniform1i(lit.texture, 0);
    Vector3 toLight = ToLight(settings);
    glUniform3f(lit.toLight, toLight.x, toLight.y, toLight.z);
    // The light, sky and ground colours are sent as they are and not squared, unlike the part's
    // own colour in DrawItems.
    glUniform3f(lit.lightColor, settings.lightColor.r, settings.lightColor.g, settings.lightColor.b);
    glUniform3f(lit.sky, settings.ambientColor.r, settings.ambientColor.g, settings.ambientColor.b);
    glUniform3f(lit.ground, settings.groundColor.r, settings.groundColor.g, settings.groundColor.b);
}

void SceneRenderer::DrawItems(const std::vector<Item>& items, const Matrix4& viewProjection) {
    // State the previous item set is not set again: each GL call costs (in a browser, a trip
    // through JavaScript and the command buffer).
    GLenum frontFace = 0; // not known: the first item sets it
    // The last colour sent and the program it went to. Both are compared, since switching programs
    // leaves the new one with its own old colour.
    const LitProgram* colored = nullptr;
    Vector4 color(-1.0f);
    unsigned texture = 0;
    unsigned vertexArray = 0;
    for (const Item& item : items) {
        // Must match the variant numbering in Initialize: a textured part with grain takes 1 + 2 =
        // 3.
        const LitProgram& lit = _lit[(item.texture ? 1 : 0) + (item.grain > 0.0f ? 2 : 0)];
        UseLit(lit, *_settings);
        Matrix4 modelViewProjection = viewProjection * item.model;
        glm::mat3 linear(item.model);
        // The inverse transpose keeps normals at right angles to their surface under uneven
        // scaling: with x scaled by 2, a normal's x is halved. The vertex shader makes the length
        // 1 again.
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        // A mirroring transform turns the winding round.
        if (GLenum face = glm::determinant(linear) < 0.0f ? GL_CCW : GL_CW; face != frontFace) {
            frontFace = face;
            glFrontFace(face);
        }
        glUniformMatrix4fv(lit.modelViewProjection, 1, GL_FALSE, glm::value_ptr(modelViewProjection));
        glUniformMatrix3fv(lit.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        if (colored != &lit || Vector4(item.color.r, item.color.g, item.color.b, item.color.a) != color) {
            colored = &lit;
            color = Vector4(item.color.r, item.color.g, item.color.b, item.color.a);
            Vector3 linear = Linear(item.color);
            // Only the colour is squared; alpha is a coverage and goes through unchanged.
            glUniform4f(lit.color, linear.r, linear.g, linear.b, item.color.a);
        }
        // Sent for each wood part without comparing, because the heart differs from part to part.
        if (item.grain > 0.0f) {
            Vector3 bare = Linear(item.bare);
            glUniform1f(lit.grain, item.grain);
            glUniform3f(lit.bare, bare.r, bare.g, bare.b);
            glUniform3f(lit.grainAxis, item.grainAxis.x, item.grainAxis.y, item.grainAxis.z);
            glUniform3f(lit.grainHeart, item.grainHeart.x, item.grainHeart.y, item.grainHeart.z);
        }
        // An untextured part leaves the binding alone, as its program does not sample, and the
        // next part with the same texture need not bind it again.
        if (item.texture && item.texture != texture) {
            texture = item.texture;
            glBindTexture(GL_TEXTURE_2D, item.texture);
        }
        if (item.mesh->vertexArray != vertexArray) {
            vertexArray = item.mesh->vertexArray;
            glBindVertexArray(vertexArray);
        }
        // The null pointer is an offset of zero into the index buffer that the mesh's vertex array
        // holds.
        glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    // Clockwise is the resting state between item sets. GL itself starts out counter-clockwise, so
    // the first item sets it in any case.
    if (frontFace != 0 && frontFace != GL_CW) glFrontFace(GL_CW);
}

// Draws the blobs first, then the flattened parts over them. Draw has already set up blending and
// shut off depth writes, and this relies on both. Only culling, the stencil test and the front
// face are changed here, and culling is on again at the end.
void SceneRenderer::DrawShadows(const std::vector<Item>& opaque, const Matrix4& viewProjection,
                                RenderStats& stats) {
    const RenderSettings& settings = *_settings;
    float strength = std::clamp(settings.shadowStrength, 0.0f, 1.0f);
    float floor = settings.floorHeight;
    // Full at the floor or below it, gone at ShadowFadeHeight: a part whose lowest point is 0.4 up
    // gets 1 - 0.4 / 1.6 = 0.75.
    auto fade = [&](float bottom) { return std::clamp(1.0f - (bottom - floor) / ShadowFadeHeight, 0.0f, 1.0f); };
    glDisable(GL_CULL_FACE);

    // Soft contact blobs under each caster's footprint, through the particles' soft quads.
    _particleVertices.clear();
    int blobs = 0;
    for (const Caster& caster : _casters) {
        // The bounds are empty when none of the caster's opaque parts were gathered this frame.
        if (!caster.blob || caster.bounds.IsEmpty()) continue;
        // The blob lies flat on the floor, so the test gets a box without height and a light from
        // straight above, which leaves its points where they are.
        MeshBounds footprint(Vector3(caster.bounds.min.x, floor, caster.bounds.min.z),
                             Vector3(caster.bounds.max.x, floor, caster.bounds.max.z));
        if (ShadowOffScreen(footprint, Vector3(0.0f, 1.0f, 0.0f), floor, viewProjection)) continue;
        // At a strength of 0.45 and a lowest point 0.4 above the floor this is 0.7 * 0.45 * 0.75,
        // about 0.24.
        float alpha = 0.7f * strength * fade(caster.bounds.min.y);
        if (alpha <= 0.0f) continue;
        Vector3 centre = caster.bounds.Center();
        Vector3 half = caster.bounds.Size() * 0.5f;
        // Slightly wider than the parts, so some of the soft edge shows around them, and a caster
        // without width still gets a quad.
        float rx = half.x + 0.05f, rz = half.z + 0.05f;
        const Vector2 corners[6] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        for (const Vector2& corner : corners) {
            // Black, with the corner's z at 1 for the round soft edge. The small lift keeps the
            // blob from fighting with the floor's depth; the flattened parts are lifted by 0.004
            // and so lie just above it.
            _particleVertices.insert(_particleVertices.end(),
                                     {centre.x + rx * corner.x, floor + 0.003f, centre.z + rz * corner.y, 0.0f,
                                      0.0f, 0.0f, alpha, corner.x, corner.y, 1.0f});
        }
        ++blobs;
    }
    if (blobs) {
        _particles.Use();
        glUniformMatrix4fv(_uParticleViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glBindVertexArray(_particleArray);
        glBindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_particleVertices.size() * sizeof(float)),
                     _particleVertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, blobs * 6);
    }

    // The parts themselves, lowest first: where two overlap, the darker shadow of the lower wins.
    Vector3 toLight = ToLight(settings);
    std::vector<const Item*> parts;
    for (const Item& item : opaque) {
        // Parts too high to throw a visible shadow, or whose shadow misses the view, cost no draw.
        if (item.castsShadow && fade(item.world.min.y) > 0.0f &&
            !ShadowOffScreen(item.world, toLight, floor, viewProjection))
            parts.push_back(&item);
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Item* a, const Item* b) { return a->world.min.y < b->world.min.y; });
    if (!parts.empty()) {
        _shadow.Use();
        glUniformMatrix4fv(_uShadowViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3f(_uShadowToLight, toLight.x, toLight.y, toLight.z);
        glUniform1f(_uShadowFloor, floor);
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        // A pixel passes while its stencil is 0 and is then raised to 1, so later parts fail
        // there. A fragment that fails the depth test leaves the count alone. This depends on the
        // stencil having been cleared before Draw, as the count is not reset here.
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        // Faces turned to the light cover a closed part's whole shadow and land on the floor
        // facing up, so the back faces (the other half) are culled as usual.
        glEnable(GL_CULL_FACE);
        for (const Item* item : parts) {
            // A mirrored part has its winding reversed; without this the wrong half would be
            // culled.
            glFrontFace(glm::determinant(glm::mat3(item->model)) < 0.0f ? GL_CCW : GL_CW);
            glUniformMatrix4fv(_uShadowModel, 1, GL_FALSE, glm::value_ptr(item->model));
            // A part touching the floor at a strength of 0.45 darkens it by 0.75 * 0.45, about 34
            // percent.
            glUniform1f(_uShadowAlpha, 0.75f * strength * fade(item->world.min.y));
            glBindVertexArray(item->mesh->vertexArray);
            glDrawElements(GL_TRIANGLES, item->mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        }
        glDisable(GL_STENCIL_TEST);
        glFrontFace(GL_CW);
    }
    stats.shadowDraws += blobs + static_cast<int>(parts.size());
    // The particle or shadow program may be in use now, so the translucent items must select
    // theirs again.
    _current = nullptr;
    glEnable(GL_CULL_FACE);
}

// Turns particles into quads facing the camera and draws those of all systems in one call. Sorting
// them together lets particles of different systems blend in the right order. Depth testing is
// left on by Draw, so opaque parts hide the particles behind them.
void SceneRenderer::DrawParticles(const Scene& scene, const Matrix4& view, const Matrix4& viewProjection,
                                  RenderStats& stats) {
    // The pointers lead into the systems' own particle lists, which must not change until the
    // vertices are written below.
    struct Sprite {
        const Particle* particle;
        const ParticleSystem* system;
        float depth;
    };
    std::vector<Sprite> sprites;
    for (ParticleSystem* system : _particleSystems.Get(scene)) {
        if (!system->IsActiveAndEnabled()) continue;
        for (const Particle& particle : system->Particles()) {
            // Positive z is in front of the camera, so particles beside or behind it are dropped
            // along with those of no size.
            float depth = (view * Vector4(particle.position, 1.0f)).z;
            if (depth > 0.0f && particle.size > 0.0f) sprites.push_back({&particle, system, depth});
        }
    }
    if (sprites.empty()) return;
    // Translucent quads blend correctly only far to near.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });

    // The camera's right and up in world space are the view matrix's first two rows.
    Vector3 right(view[0][0], view[1][0], view[2][0]);
    // glm indexes by column first, so the second index picks the row: here row 1, above row 0.
    Vector3 up(view[0][1], view[1][1], view[2][1]);
    // The same array held the shadow blobs, which have been uploaded and drawn by now.
    _particleVertices.clear();
    _particleVertices.reserve(sprites.size() * 6 * ParticleFloats);
    for (const Sprite& sprite : sprites) {
        const Particle& p = *sprite.particle;
        const ParticleSystem& system = *sprite.system;
        // Runs from 0 at birth to 1 at the end of life. A lifetime of 0 counts as newly born and
        // avoids the division.
        float life = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
        // Growth is the size at the end relative to the start: with 3, a particle halfway through
        // its life is 1 + 2 * 0.5 = 2 times its size. 1 keeps the size, and 0 or less shrinks it
        // to nothing.
        float size = p.size * (1.0f + (std::max(system.growth, 0.0f) - 1.0f) * life);
        float alpha = p.color.a * (system.fade ? 1.0f - life : 1.0f);
        float soft = system.soft ? 1.0f : 0.0f;
        Vector3 r = right * (size * 0.5f), u = up * (size * 0.5f);
        // Two triangles sharing the diagonal from (-1, -1) to (1, 1). The corners also go to the
        // shader, which measures the soft edge from them.
        const Vector2 corners[6] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        for (const Vector2& corner : corners) {
            Vector3 at = p.position + r * corner.x + u * corner.y;
            _particleVertices.insert(_particleVertices.end(), {at.x, at.y, at.z, p.color.r, p.color.g,
                                                               p.color.b, alpha, corner.x, corner.y, soft});
        }
    }
    _particles.Use();
    glUniformMatrix4fv(_uParticleViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(_particleArray);
    glBindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_particleVertices.size() * sizeof(float)),
                 _particleVertices.data(), GL_STREAM_DRAW);
    // Six vertices per particle, in the sorted order; GL blends the triangles of one draw in the
    // order they are given.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size() * 6));
    stats.particleQuads += static_cast<int>(sprites.size());
}

} // namespace Engine
