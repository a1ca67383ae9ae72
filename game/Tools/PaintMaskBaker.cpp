/*
 * Works out which texels of a chair's paintable parts a player cannot reach, because they lie
 * inside another solid or face the floor, and keeps them as one mask per part. Bake gathers the
 * chair's solids, brings them and the parts into the space of the chair's root and tests each
 * surface point of a part against them. BakeShippedContent runs this for the configured chairs and
 * writes the result of FileText to one file per chair. CheckMaskFiles later compares those files
 * with the chairs as they are now, without baking again.
 */
#include "Tools/PaintMaskBaker.h"

#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Model/ReachableMaskSet.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/DetailPart.h"
#include "Velmora/Systems/ReachableMasks.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Assets.h"
#include "engine/mesh/MeshShapeDesc.h"
#include "engine/paint/MeshBakeCache.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/render/MeshFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace Tools {

namespace {

// One shape-described mesh of the chair, prepared once so that the parts can be tested against it.
// The pointers refer into the chair's hierarchy, which must outlive it.
struct Solid {
    const Engine::SceneObject* object = nullptr;
    const Velmora::Presenter::Detail* detail = nullptr; // null: stands on every chair
    Engine::MeshShapeDesc shape;
    // Brings a chair-space point into the shape's own space, where the shape is centred on the
    // origin and Distance can measure it.
    glm::mat4 chairToLocal{1.0f};
    glm::vec3 low{0.0f}, high{0.0f}; // its bounds in the chair's space
};

// The chair-space bounds of a box of local half extents about the origin.
void BoundsOf(const glm::mat4& toChair, const glm::vec3& half, glm::vec3& low, glm::vec3& high) {
    // The bounds start inside out, so the first corner replaces both.
    low = glm::vec3(1e30f);
    high = glm::vec3(-1e30f);
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the corner number pick the signs: 5 is binary 101 and gives +x, -y,
        // +z. All eight corners are needed, since a rotation can make any of them the outermost: a
        // box of half extents 1 turned 45 degrees about y reaches about 1.41 along x.
        glm::vec3 local((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                        (corner & 4) ? half.z : -half.z);
        glm::vec3 point = glm::vec3(toChair * glm::vec4(local, 1.0f));
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
}

// Half the size of the box around the shape, in its own space. Cylinders stand along y, and a
// plane has no thickness there.
glm::vec3 HalfExtents(const Engine::MeshShapeDesc& shape) {
    using Kind = Engine::MeshShapeKind;
    switch (shape.kind) {
    case Kind::Box:
    case Kind::RoundedBox:
        return glm::vec3(shape.size) * 0.5f;
    case Kind::Cylinder:
        return {shape.radius, shape.height * 0.5f, shape.radius};
    case Kind::Sphere:
        return glm::vec3(shape.radius);
    case Kind::Plane:
        return {shape.size.x * 0.5f, 0.0f, shape.size.z * 0.5f};
    }
    return glm::vec3(0.0f);
}

// The search starts at the object itself and climbs, so the nearest Detail wins. Null means that
// no ancestor has one, and Bake then treats the object as present whatever is bought.
const Velmora::Presenter::Detail* DetailOf(const Engine::SceneObject& object) {
    for (const Engine::SceneObject* at = &object; at; at = at->Parent()) {
        if (auto* detail = at->GetComponent<Velmora::Presenter::Detail>()) return detail;
    }
    return nullptr;
}

// Lists a parent before its children and the children in order. The parts of the report, and so
// the lines of the mask file, follow this order, which keeps the output the same for an unchanged
// chair.
void Collect(const Engine::SceneObject& object, std::vector<const Engine::SceneObject*>& out) {
    out.push_back(&object);
    for (size_t i = 0; i < object.ChildCount(); ++i)
        Collect(*object.Child(i), out);
}

// Read from right to left: object to world, then world to chair root. The place of the chair in
// the world cancels out.
glm::mat4 ChairFromObject(const Engine::SceneObject& root, const Engine::SceneObject& object) {
    return glm::mat4(root.GetTransform().WorldToLocalMatrix()) *
           glm::mat4(object.GetTransform().LocalToWorldMatrix());
}

// Signed distance from p to the solid shape (negative inside), in the shape's own units.
float Distance(const Engine::MeshShapeDesc& shape, const glm::vec3& p) {
    using Kind = Engine::MeshShapeKind;
    switch (shape.kind) {
    case Kind::Box: {
        // q tells how far the point lies beyond the faces on each axis. Outside, the length of its
        // positive part is the distance; inside, the largest (least negative) component is the
        // depth below the nearest face. For a cube of side 2, (0, 0.7, 0) gives q = (-1, -0.3, -1)
        // and the result -0.3, while (2, 0, 0) gives 1.
        glm::vec3 q = glm::abs(p) - glm::vec3(shape.size) * 0.5f;
        return glm::length(glm::max(q, 0.0f)) + std::min(std::max({q.x, q.y, q.z}), 0.0f);
    }
    case Kind::RoundedBox: {
        // The radius is capped at half the shortest side, or the inner box below would get
        // negative half extents. Sides of 2, 2 and 0.2 with a radius of 0.5 give r = 0.1 and inner
        // half extents of 0.9, 0.9 and 0; subtracting r from the distance to that inner box rounds
        // its corners.
        float r = std::min(shape.cornerRadius, 0.5f * std::min({shape.size.x, shape.size.y, shape.size.z}));
        glm::vec3 q = glm::abs(p) - (glm::vec3(shape.size) * 0.5f - glm::vec3(r));
        return glm::length(glm::max(q, 0.0f)) + std::min(std::max({q.x, q.y, q.z}), 0.0f) - r;
    }
    case Kind::Cylinder: {
        // The symmetry about y reduces the cylinder to a rectangle: one coordinate is the distance
        // past the side wall, the other the distance past the caps. The rest works as for the box.
        glm::vec2 d(std::sqrt(p.x * p.x + p.z * p.z) - shape.radius, std::abs(p.y) - shape.height * 0.5f);
        return std::min(std::max(d.x, d.y), 0.0f) + glm::length(glm::max(d, 0.0f));
    }
    case Kind::Sphere:
        return glm::length(p) - shape.radius;
    // A plane encloses no volume, so no point is inside it. The 1 is a fixed answer meaning
    // outside, not a measured distance.
    case Kind::Plane:
        return 1.0f;
    }
    return 1.0f;
}

// Appends three numbers per run: row, first column, length. With texels 2, 3, 4 and 7 of row 3
// excluded, it adds 3, 2, 3 and 3, 7, 1. A run ends with its row, so an exclusion that goes on in
// the next row starts a new one.
void AppendRuns(const std::vector<uint8_t>& excluded, int width, int height, std::vector<int>& runs) {
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            if (!excluded[static_cast<size_t>(y) * width + x]) {
                ++x;
                continue;
            }
            int start = x;
            while (x < width && excluded[static_cast<size_t>(y) * width + x])
                ++x;
            runs.insert(runs.end(), {y, start, x - start});
        }
    }
}

} // namespace

PaintMaskBaker::ChairReport PaintMaskBaker::Bake(const Engine::SceneObject& chairRoot) {
    ChairReport report;
    report.chair = chairRoot.Name();
    std::vector<const Engine::SceneObject*> objects;
    Collect(chairRoot, objects);

    // Gathered in full before any part is tested, because a part can be buried in a solid that
    // comes later in the hierarchy.
    std::vector<Solid> solids;
    for (const Engine::SceneObject* object : objects) {
        auto* filter = object->GetComponent<Engine::MeshFilter>();
        // A filter with a mesh of its own is left out, because Distance can measure only the
        // described shapes.
        if (!filter || filter->HasOwnMesh()) continue;
        Solid solid;
        solid.object = object;
        solid.detail = DetailOf(*object);
        solid.shape = filter->shape.Normalized();
        glm::mat4 toChair = ChairFromObject(chairRoot, *object);
        solid.chairToLocal = glm::inverse(toChair);
        BoundsOf(toChair, HalfExtents(solid.shape), solid.low, solid.high);
        solids.push_back(solid);
    }

    for (const Engine::SceneObject* object : objects) {
        if (!object->GetComponent<Velmora::Presenter::DetailPart>()) continue;
        auto* filter = object->GetComponent<Engine::MeshFilter>();
        auto* texture = object->GetComponent<Engine::PaintableTexture>();
        if (!filter || !texture) continue;
        PartReport part;
        part.mask.path = Velmora::Systems::ReachableMasks::PathBelow(chairRoot, *object);
        part.mask.width = texture->width;
        part.mask.height = texture->height;
        std::shared_ptr<const Engine::MeshBake> bake =
            Engine::MeshBakeCache::Shared().Get(*filter->GetMesh(), texture->width, texture->height);
        const Engine::SurfacePointGrid& points = bake->Points();
        part.covered = points.Size();
        glm::mat4 toChair = ChairFromObject(chairRoot, *object);
        // The inverse transpose keeps normals perpendicular to the surface when the scale is
        // uneven. With x scaled by 2, the surface direction (1, -1, 0) becomes (2, -1, 0); the
        // normal (1, 1, 0) becomes (0.5, 1, 0), still at a right angle, whereas the plain matrix
        // would give (2, 1, 0), which is not.
        glm::mat3 normalToChair = glm::transpose(glm::inverse(glm::mat3(toChair)));
        const Velmora::Presenter::Detail* ownDetail = DetailOf(*object);

        // The solids that can stand on the chair together with this part, and reach its bounds.
        glm::vec3 low, high;
        auto* ownShape = object->GetComponent<Engine::MeshFilter>();
        // The margin widens the part's box in its own units before the transform, so that solids
        // that just touch it stay in the list.
        BoundsOf(toChair, HalfExtents(ownShape->shape.Normalized()) + glm::vec3(0.01f), low, high);
        std::vector<const Solid*> others;
        for (const Solid& solid : solids) {
            if (solid.object == object) continue;
            // Boxes that are apart on any one axis cannot overlap, which spares the distance tests
            // for every texel of the part.
            if (glm::any(glm::lessThan(solid.high, low)) || glm::any(glm::greaterThan(solid.low, high))) continue;
            // A player buys one detail per group, so another detail of the same group never stands
            // beside this one and must not hide its texels. Solids of the same detail, of other
            // groups and of no detail still count.
            bool alternative = ownDetail && solid.detail && solid.detail != ownDetail &&
                               solid.detail->Group() == ownDetail->Group();
            if (!alternative) others.push_back(&solid);
        }

        std::vector<uint8_t> excluded(static_cast<size_t>(texture->width) * texture->height, 0);
        for (size_t record = 0; record < points.Size(); ++record) {
            uint32_t texel = points.Texel(record);
            // The matrix can change the length of the normal, and the test on y below needs a unit
            // vector to be a test of the angle.
            glm::vec3 normal = glm::normalize(normalToChair * glm::vec3(points.Normal(record)));
            // This test comes first and skips the other, so a texel is counted either as facing
            // the floor or as buried, not as both.
            if (normal.y < FloorFacingUp) {
                excluded[texel] = 1;
                ++part.facingFloor;
                continue;
            }
            glm::vec4 point = toChair * glm::vec4(glm::vec3(points.Point(record)), 1.0f);
            for (const Solid* other : others) {
                glm::vec3 local = glm::vec3(other->chairToLocal * point);
                // The distance is negative inside, so a texel counts as buried only when it lies
                // deeper than BuriedDepth; one that merely touches the other solid stays
                // paintable.
                if (Distance(other->shape, local) < -BuriedDepth) {
                    excluded[texel] = 1;
                    ++part.buried;
                    // One solid is enough, and stopping here keeps the count at one per texel when
                    // several overlap.
                    break;
                }
            }
        }
        AppendRuns(excluded, texture->width, texture->height, part.mask.excluded);
        report.parts.push_back(std::move(part));
    }
    return report;
}

// The outer frame is put together by hand to give each part a line of its own, while names and
// masks go through the JSON library, which escapes quotes and backslashes. The last part gets no
// comma, and a chair without parts still gives a valid empty list.
std::string PaintMaskBaker::FileText(const ChairReport& chair) {
    std::string text = "{\"type\": \"Velmora.Model.ReachableMaskSet\", \"fields\": {\"chair\": " +
                       nlohmann::json(chair.chair).dump() + ", \"parts\": [\n";
    for (size_t i = 0; i < chair.parts.size(); ++i) {
        const Velmora::Model::PartMask& mask = chair.parts[i].mask;
        nlohmann::json line{{"path", mask.path},
                            {"width", mask.width},
                            {"height", mask.height},
                            {"excluded", mask.excluded}};
        text += "  " + line.dump() + (i + 1 < chair.parts.size() ? ",\n" : "\n");
    }
    return text + "]}}\n";
}

// A chair that fails does not stop the others: its error goes to stderr, the loop goes on and the
// result is false at the end.
bool PaintMaskBaker::BakeShippedContent() {
    auto* config = Velmora::Model::ConfigDataSO<Velmora::Model::BuildingUnitConfigData>::Instance();
    if (!config) {
        std::fputs("bake-paint-masks: the chair configuration cannot be read\n", stderr);
        return false;
    }
    std::filesystem::path folder = Engine::Assets::FullPath(Velmora::Systems::ReachableMasks::Folder);
    std::error_code error;
    // A failure is not reported here; without the folder, the temporary file below cannot be
    // opened and the error shows there.
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    for (const auto& chair : config->Data().buildingUnits) {
        if (!chair) {
            std::fputs("bake-paint-masks: a chair template of the configuration is missing\n", stderr);
            ok = false;
            continue;
        }
        ChairReport report = Bake(chair->GetSceneObject());
        std::string path = Engine::Assets::FullPath(Velmora::Systems::ReachableMasks::FileOf(report.chair));
        // The text goes to a neighbouring file first and takes the real name by a rename, so a
        // failed write leaves the former mask file in place.
        std::string temporary = path + ".tmp";
        {
            std::ofstream file(temporary, std::ios::trunc);
            file << FileText(report);
            if (!file) {
                std::fprintf(stderr, "bake-paint-masks: cannot write %s\n", temporary.c_str());
                ok = false;
                continue;
            }
        }
        // The block above has ended and closed the stream by now, so its buffer is flushed before
        // the file is renamed.
        std::filesystem::rename(temporary, path, error);
        if (error) {
            std::fprintf(stderr, "bake-paint-masks: cannot write %s: %s\n", path.c_str(), error.message().c_str());
            ok = false;
            continue;
        }
        for (const PartReport& part : report.parts) {
            // Percent per texel, so the counts need only a multiplication: of 200 covered texels
            // each is 0.5, and 30 buried ones print as 15.0. A part that covers no texel prints
            // zeros instead of dividing by zero.
            double share = part.covered == 0 ? 0.0 : 100.0 / static_cast<double>(part.covered);
            std::printf("%s/%s: %zu texels, %.1f %% buried, %.1f %% facing the floor\n", report.chair.c_str(),
                        part.mask.path.c_str(), part.covered, part.buried * share, part.facingFloor * share);
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return ok;
}

// Compares part paths and texture sizes in both directions and lets Decode judge the runs; it does
// not measure the geometry again.
void PaintMaskBaker::CheckMaskFiles(const Velmora::Model::BuildingUnitConfigData& chairs,
                                    std::vector<std::string>& problems) {
    for (const auto& chair : chairs.buildingUnits) {
        if (!chair) continue;
        const Engine::SceneObject& root = chair->GetSceneObject();
        std::string file = Velmora::Systems::ReachableMasks::FileOf(root.Name());
        std::error_code error;
        // With the error code passed in, a failed query does not throw but counts as a missing
        // file.
        if (!std::filesystem::exists(Engine::Assets::FullPath(file), error)) {
            problems.push_back(file + ": missing: the chair " + root.Name() +
                               " has no paint mask; run velmora --bake-paint-masks");
            continue;
        }
        std::vector<std::string> loadErrors;
        auto* set = Engine::Assets::Load<Velmora::Model::ReachableMaskSet>(file, &loadErrors);
        if (!set) continue; // the file format check reports it
        // The chair's present parts, keyed by the same path below the root that Bake writes into
        // the mask, with the size of their texture.
        std::map<std::string, std::pair<int, int>> parts;
        std::vector<const Engine::SceneObject*> objects;
        Collect(root, objects);
        for (const Engine::SceneObject* object : objects) {
            auto* texture = object->GetComponent<Engine::PaintableTexture>();
            if (object->GetComponent<Velmora::Presenter::DetailPart>() && texture)
                parts[Velmora::Systems::ReachableMasks::PathBelow(root, *object)] = {texture->width, texture->height};
        }
        std::set<std::string> seen;
        const std::string stale = "; the chair changed since its mask was made: run velmora --bake-paint-masks";
        for (const Velmora::Model::PartMask& mask : set->parts) {
            auto found = parts.find(mask.path);
            if (found == parts.end()) {
                problems.push_back(file + ": part '" + mask.path + "' is no detail part of " + root.Name() + stale);
                continue;
            }
            // A repeated part is reported but still goes through the size and run checks below,
            // since its second entry can differ from the first.
            if (!seen.insert(mask.path).second) problems.push_back(file + ": part '" + mask.path + "' is listed twice");
            if (found->second != std::pair{mask.width, mask.height})
                problems.push_back(file + ": part '" + mask.path + "' is " + std::to_string(mask.width) + " x " +
                                   std::to_string(mask.height) + ", its texture " +
                                   std::to_string(found->second.first) + " x " +
                                   std::to_string(found->second.second) + stale);
            std::string problem;
            // Called for its complaint alone; the decoded mask is not used.
            Velmora::Systems::ReachableMasks::Decode(mask, &problem);
            if (!problem.empty()) problems.push_back(file + ": part '" + mask.path + "': " + problem);
        }
        // The opposite direction: parts the chair has now but for which no entry of the file was
        // seen, such as one added or renamed after the bake.
        for (const auto& [path, size] : parts) {
            if (!seen.count(path)) problems.push_back(file + ": the part '" + path + "' has no mask" + stale);
        }
    }
}

} // namespace Tools
