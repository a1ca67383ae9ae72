/*
 * Turns meshes into GL vertex arrays and buffers and frees those that go undrawn. Get looks a mesh
 * up by its revision, uploads it if it is new and stamps it with the current frame number.
 * EndFrame compares the stamps with that counter, drops stale copies and then moves the counter
 * on, so it has to run once per frame for the idle limit to count frames.
 */
#include "engine/render/GpuMeshCache.h"

#include "engine/mesh/Mesh.h"
#include "engine/services/Log.h"

#include <GLES3/gl3.h>

#include <chrono>
#include <vector>

namespace Engine {

namespace {

constexpr uint64_t IdleFrames = 300;

// One interleaved vertex as it lies in the buffer. Get describes it to GL as 3, 3 and 2 floats, so
// a change of a field's type must be matched there.
struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

} // namespace

GpuMeshCache::~GpuMeshCache() {
    Clear();
}

// The returned pointer survives later insertions, because unordered_map does not move its
// elements, but it dies when EndFrame or Clear removes the entry.
const GpuMesh* GpuMeshCache::Get(const Mesh& mesh, RenderStats& stats) {
    uint64_t key = mesh.Revision();
    if (auto it = _meshes.find(key); it != _meshes.end()) {
        it->second.lastFrame = _frame;
        return &it->second;
    }
    // Remembering the revision keeps a bad mesh from being checked and logged again every frame.
    if (_refused.count(key)) return nullptr;
    if (std::string problem = mesh.Problem(); !problem.empty() || mesh.Indices().empty()) {
        Log::Warning("Renderer: a mesh is not drawn: " +
                     (problem.empty() ? std::string("it has no triangles") : problem));
        _refused.insert(key);
        return nullptr;
    }

    auto start = std::chrono::steady_clock::now();
    // Meshes without normals get smooth ones; without UVs they sample the texture's corner.
    const std::vector<Vector3>* normals = &mesh.Normals();
    // Declared outside the branch because normals may point into it until the vertices are filled.
    // A normal count that differs from the vertex count is treated like having none.
    Mesh withNormals;
    if (normals->size() != mesh.VertexCount()) {
        withNormals = Mesh(mesh.Positions(), mesh.Indices());
        withNormals.RecalculateNormals();
        normals = &withNormals.Normals();
    }
    const std::vector<Vector2>& uvs = mesh.Uvs();
    std::vector<Vertex> vertices(mesh.VertexCount());
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].position = mesh.Positions()[i];
        vertices[i].normal = (*normals)[i];
        vertices[i].uv = i < uvs.size() ? uvs[i] : Vector2(0.0f);
    }

    GpuMesh gpu;
    glGenVertexArrays(1, &gpu.vertexArray);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be bound while the array is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(uint32_t)),
                 mesh.Indices().data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(PositionAttribute);
    glVertexAttribPointer(PositionAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(NormalAttribute);
    glVertexAttribPointer(NormalAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(UvAttribute);
    glVertexAttribPointer(UvAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    // Unbinding keeps later index buffer bindings elsewhere from changing this vertex array.
    glBindVertexArray(0);
    gpu.indexCount = static_cast<int>(mesh.Indices().size());
    gpu.lastFrame = _frame;
    ++stats.meshUploads;
    stats.uploadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return &_meshes.emplace(key, gpu).first->second;
}

void GpuMeshCache::EndFrame() {
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        // A mesh last drawn in frame 10 stays through frame 310 and is freed at the end of frame
        // 311. Stamps never exceed the counter, so the unsigned difference cannot wrap.
        if (_frame - it->second.lastFrame > IdleFrames) {
            glDeleteVertexArrays(1, &it->second.vertexArray);
            glDeleteBuffers(1, &it->second.vertexBuffer);
            glDeleteBuffers(1, &it->second.indexBuffer);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
    ++_frame;
}

void GpuMeshCache::Clear() {
    for (auto& [key, gpu] : _meshes) {
        glDeleteVertexArrays(1, &gpu.vertexArray);
        glDeleteBuffers(1, &gpu.vertexBuffer);
        glDeleteBuffers(1, &gpu.indexBuffer);
    }
    _meshes.clear();
    // Refused meshes are forgotten too, so they are checked and warned about afresh.
    _refused.clear();
}

} // namespace Engine
