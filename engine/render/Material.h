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
    /// Authored: "color", "texture".
    static void Describe(TypeBuilder<Material>& type);

    Color color = Color::White();
    /// Path under the content folder; empty: no texture.
    std::string texture;

    /// A run-time copy with the same values, named after this one; it belongs to no file.
    std::unique_ptr<Material> Clone() const;

    const std::string& Name() const override { return _cloneName.empty() ? Asset::Name() : _cloneName; }

private:
    std::string _cloneName;
};

} // namespace Engine
