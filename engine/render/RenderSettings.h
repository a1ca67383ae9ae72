#pragma once
// What the renderer draws with besides the scene itself: the reference screen it letterboxes,
// the background and bar colours, and the one directional light with its ambient term.
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <cstddef>

namespace Engine {

struct RenderSettings {
    /// The screen the game is laid out for. Targets whose shape (width over height) lies within
    /// [minAspect, maxAspect] are filled: the reference keeps its width and grows taller (phones
    /// up to 9:22) or keeps its height and grows wider (tablets up to 3:4). Beyond, the nearest
    /// shape in the range is fitted with bars; a landscape screen gets a 3:4 picture in the middle.
    Vector2 referenceResolution{1080.0f, 1920.0f};
    float minAspect = 0.4f;
    float maxAspect = 0.75f;
    /// Behind the scene, inside the letterbox.
    Color background{0.62f, 0.74f, 0.86f, 1.0f};
    /// The bars outside it.
    Color barColor = Color::Black();
    /// The key light: the way it travels, in world space (need not be normalised).
    Vector3 lightDirection{0.35f, -1.0f, 0.55f};
    /// Light is added in linear space and the sum written gamma-encoded, so these are linear
    /// intensities; material colours and textures are read as gamma-encoded (sRGB-like).
    Color lightColor{0.75f, 0.75f, 0.72f, 1.0f};
    /// The ambient from above (the sky) and from below (the ground bounce), blended by how far a
    /// surface faces up.
    Color ambientColor{0.38f, 0.38f, 0.42f, 1.0f};
    Color groundColor{0.38f, 0.38f, 0.42f, 1.0f};
    /// How dark the shadows of ShadowCasters are where they touch the floor, in [0, 1]; 0 draws none.
    float shadowStrength = 0.45f;
    /// The floor the shadows fall on: the plane y = floorHeight.
    float floorHeight = 0.0f;

    /// The 3D layer's resolution against the screen's, in (0, 1]: below 1 the scene is drawn
    /// into a smaller picture that is stretched (filtered) over the letterbox, and the screen
    /// layer is drawn over it at full resolution. Values outside are taken as 1 (or 0.25).
    float sceneScale = 1.0f;

    bool drawScene = true;
    bool drawParticles = true;
    bool drawUi = true;
};

/// What the last frame cost and did.
struct RenderStats {
    int meshDraws = 0;
    /// Parts flattened into shadows, and contact blobs laid under casters.
    int shadowDraws = 0;
    /// Triangles of the meshes drawn (particles and the screen layer are counted apart).
    size_t meshTriangles = 0;
    int particleQuads = 0;
    int uiTriangles = 0;
    int uiBatches = 0;
    /// Texels sent to the GPU for painted textures (dirty rectangles, or whole textures when new).
    size_t paintTexelsUploaded = 0;
    /// Texture files and meshes uploaded this frame.
    int fileTextureUploads = 0;
    int meshUploads = 0;
    /// Seconds of the frame spent sending textures and meshes, and issuing the draws.
    double uploadSeconds = 0.0;
    double drawSeconds = 0.0;
};

} // namespace Engine
