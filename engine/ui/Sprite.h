#pragma once
// A picture for images: a texture file under the content folder, its size in pixels and, for
// pictures that stretch without distorting their edges, the border widths that keep their size.
#include "engine/data/Asset.h"
#include "engine/math/Vector.h"

#include <string>

namespace Engine {

template <class T>
class TypeBuilder;

class Sprite : public Asset {
public:
    /// Authored: "name", "texture", "pixelSize", "border".
    static void Describe(TypeBuilder<Sprite>& type);

    /// The display name; when empty, the asset's own name.
    std::string name;
    /// The texture's path under the content folder ("Textures/UI/Coin.png").
    std::string texture;
    Vector2 pixelSize{0.0f};
    /// Left, bottom, right, top, in pixels; all zero: no border.
    Vector4 border{0.0f};

    const std::string& Name() const override { return name.empty() ? Asset::Name() : name; }
    bool HasBorder() const { return border != Vector4(0.0f); }
};

} // namespace Engine
