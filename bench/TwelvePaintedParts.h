#pragma once
// The scene the painting-frame benchmarks spray across: twelve rounded parts in a 4 x 3 grid on the
// paintable layer, each with a paint texture of texels x texels and its change counter (six
// downsampling steps, as the game's), and a spray can whose stroke runs 3 m along +Z. Made in the
// runtime that is current; returns the can.
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/mesh/MeshShapes.h"
#include "engine/paint/PaintChangeCounter.h"
#include "engine/paint/PaintSphere.h"
#include "engine/paint/PaintableSurface.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/paint/StrokePainter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"

#include <string>

inline Engine::SceneObject* CreateTwelvePaintedParts(int texels) {
    using namespace Engine;
    for (int i = 0; i < 12; ++i) {
        SceneObject* part = SceneObject::Create("Part" + std::to_string(i));
        part->SetLayer(6);
        part->GetTransform().SetPosition(
            {static_cast<float>(i % 4) * 0.5f, static_cast<float>(i / 4) * 0.4f, 0});
        part->AddComponent<BoxCollider>()->size = {0.45f, 0.35f, 0.1f};
        part->AddComponent<MeshFilter>()->shape = MeshShapeDesc::RoundedBox({0.45f, 0.35f, 0.1f}, 0.03f, 4);
        auto* texture = part->AddComponent<PaintableTexture>();
        texture->width = texture->height = texels;
        part->AddComponent<PaintableSurface>();
        auto* counter = part->AddComponent<PaintChangeCounter>();
        counter->SetSource(texture);
        counter->SetMask(part->GetComponent<MeshFilter>()->GetMesh());
        counter->downsampleSteps = 6;
    }
    SceneObject* can = SceneObject::Create("Spraycan");
    auto* stroke = can->AddComponent<StrokePainter>();
    stroke->startPoint = {0, 0, 0};
    stroke->endPoint = {0, 0, 3};
    can->AddComponent<PaintSphere>()->radius = 0.05f;
    return can;
}
