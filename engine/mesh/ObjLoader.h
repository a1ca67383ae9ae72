#pragma once
// Reads Wavefront OBJ meshes: positions, one UV set, normals and polygon faces (fanned into
// triangles). Corners sharing position, UV and normal share a vertex; groups, materials and
// everything else are ignored.
#include "engine/mesh/Mesh.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Engine {

struct ObjLoadOptions {
    /// OBJ files are usually right-handed: negate X (and so reverse the winding) to bring them into
    /// the engine's left-handed space with front faces still in front.
    bool convertToLeftHanded = true;
    /// Compute normals when the file has none.
    bool recalculateMissingNormals = true;
};

class ObjLoader {
public:
    /// Malformed lines and faces are logged as warnings and skipped; an unreadable file, or one
    /// with no usable face, is logged as an error and gives nothing.
    static std::optional<Mesh> Load(const std::string& path, const ObjLoadOptions& options = {});
    /// Largest file read.
    static constexpr uintmax_t MaxFileBytes = 64u << 20;
    /// The same from text; source names the text in log lines.
    static std::optional<Mesh> Parse(const std::string& text, const std::string& source = "OBJ",
                                     const ObjLoadOptions& options = {});
};

} // namespace Engine
