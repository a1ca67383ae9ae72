#pragma once
// Draws the 3D part of a frame through one camera: every active, enabled MeshRenderer that has a
// MeshFilter, lit per vertex by a key light plus a sky and ground ambient (summed in linear space)
// and wood-grained where its material says so (opaque ones near to far, then the floor shadows of
// ShadowCasters, then the translucent ones far to near), then the particles of every active,
// enabled ParticleSystem as quads facing the camera. Needs a current GL context, for its
// destruction too.
#include "engine/core/SceneQuery.h"
#include "engine/math/Vector.h"
#include "engine/mesh/MeshBounds.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProgram.h"

#include <unordered_map>

#include <vector>

namespace Engine {

class Camera;
class MeshRenderer;
class ParticleSystem;
class ShadowCaster;
class GpuMeshCache;
class Scene;
class TextureCache;

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Initialize();
    void Destroy();

    /// Into the current viewport, whose width over height is aspect.
    void Draw(const Scene& scene, const Camera& camera, float aspect, const RenderSettings& settings,
              GpuMeshCache& meshes, TextureCache& textures, RenderStats& stats);

private:
    struct Item;
    void DrawItems(const std::vector<Item>& items, const Matrix4& viewProjection);
    void DrawParticles(const Scene& scene, const Matrix4& view, const Matrix4& viewProjection,
                       RenderStats& stats);
    /// Blobs, then the flattened parts, of the casters gathered by Draw; over the opaque items.
    void DrawShadows(const std::vector<Item>& opaque, const Matrix4& viewProjection, RenderStats& stats);
    static Vector3 ToLight(const RenderSettings& settings);

    // The lit shader's variants: untextured, textured, wood, wood with a (painted) texture.
    struct LitProgram {
        ShaderProgram program;
        int modelViewProjection = -1;
        int normalMatrix = -1;
        int color = -1;
        int texture = -1;
        int toLight = -1;
        int lightColor = -1;
        int sky = -1;
        int ground = -1;
        int grain = -1;
        int bare = -1;
        int grainAxis = -1;
        int grainHeart = -1;
        bool Build(const char* name, const char* vertex, const char* fragment);
    };
    void UseLit(const LitProgram& lit, const RenderSettings& settings);

    const LitProgram* _current = nullptr; // in use during Draw
    const RenderSettings* _settings = nullptr;
    LitProgram _lit[4];
    ShaderProgram _particles;
    ShaderProgram _shadow;
    int _uShadowModel = -1;
    int _uShadowViewProjection = -1;
    int _uShadowToLight = -1;
    int _uShadowFloor = -1;
    int _uShadowAlpha = -1;
    struct Caster {
        const ShadowCaster* source = nullptr;
        bool blob = true;
        MeshBounds bounds; // of its shadow-casting parts, in the world (this frame's)
    };
    // The casters and which renderers they cover, found again only when the hierarchy changed
    // (as the scene queries below): a caster's renderers are a walk of its children.
    void FindCasters(const Scene& scene);
    std::vector<Caster> _casters;
    std::unordered_map<const MeshRenderer*, int> _casterOf; // renderer -> index in _casters
    const Scene* _castersScene = nullptr;
    uint64_t _castersRevision = 0;
    bool _castersFound = false;
    int _uParticleViewProjection = -1;
    unsigned _particleArray = 0;
    unsigned _particleBuffer = 0;
    std::vector<float> _particleVertices;
    // What Draw walks every frame, found again only when the hierarchy changed.
    SceneQuery<MeshRenderer> _meshRenderers;
    SceneQuery<ParticleSystem> _particleSystems;
};

} // namespace Engine
