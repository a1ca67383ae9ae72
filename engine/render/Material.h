#pragma once
// How a mesh looks: a colour multiplied with a texture (a PNG under the content folder, white when
// there is none). Authored as a data asset ({"type": "Material", "fields": {"color": "#FF8000",
// "texture": "Textures/Wood.png"}}), shared by every renderer that names it; game code that wants
// to change one object alone gives its renderer a Clone.
#include "engine/data/Asset.h"
#include "engine/math/Color.h"

#include <memory>
#include <string>

namespace Engine {

template <class T>
class TypeBuilder;

class Material : public Asset {
public:
    /// Authored: "color", "texture", "grain", "bareColor".
    static void Describe(TypeBuilder<Material>& type);

    Color color = Color::White();
    /// Path under the content folder; empty: no texture.
    std::string texture;
    /// Above 0 the surface is bare wood wherever its texture is white (or it has none): bareColor
    /// streaked with a grain of this strength (up to 1) along the mesh's longest side. Where the
    /// texture departs from white (paint), its colour covers the wood. The texture's texels are
    /// never touched, so what paint counters read stays what was painted.
    float grain = 0.0f;
    Color bareColor = Color::White();

    /// A run-time copy with the same values, named after this one; it belongs to no file.
    std::unique_ptr<Material> Clone() const;

    const std::string& Name() const override { return _cloneName.empty() ? Asset::Name() : _cloneName; }

private:
    std::string _cloneName;
};

} // namespace Engine
