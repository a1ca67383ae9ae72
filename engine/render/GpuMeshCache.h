#pragma once
// Meshes on the GPU, one vertex array per mesh content (keyed by Mesh::Revision, so objects that
// share a mesh share its buffers, and an edited mesh is sent again). Copies not drawn for a while
// are freed. Needs a current GL context, for its destruction too.
#include "engine/render/RenderSettings.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace Engine {

class Mesh;

struct GpuMesh {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indexCount = 0;
    uint64_t lastFrame = 0;
};

class GpuMeshCache {
public:
    /// Vertex attribute locations the mesh shaders use.
    static constexpr unsigned PositionAttribute = 0;
    static constexpr unsigned NormalAttribute = 1;
    static constexpr unsigned UvAttribute = 2;

    GpuMeshCache() = default;
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    /// The mesh's buffers, sent on first use; null (warned once) for a mesh that is not valid.
    const GpuMesh* Get(const Mesh& mesh, RenderStats& stats);
    void EndFrame();
    void Clear();
    size_t Count() const { return _meshes.size(); }

private:
    uint64_t _frame = 0;
    std::unordered_map<uint64_t, GpuMesh> _meshes;
    std::unordered_set<uint64_t> _refused;
};

} // namespace Engine
