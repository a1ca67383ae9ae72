#pragma once
// GPU copies of textures: files under the content folder (loaded once, by path), painted
// textures (brought up to date each frame by uploading only their dirty rectangle) and a white
// texel for "no texture". Needs a current GL context, for its destruction too.
#include "engine/core/ObjectRegistry.h"
#include "engine/render/RenderSettings.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Engine {

class PaintableTexture;

struct GpuTexture {
    unsigned id = 0;
    int width = 0;
    int height = 0;
    /// Every texel has alpha 1, so what it is drawn on cannot show through.
    bool opaque = false;
};

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    unsigned White();
    /// The texture of a file under the content folder, loaded on first use; null (logged once)
    /// when it is missing or broken.
    const GpuTexture* File(const std::string& contentPath, RenderStats& stats);
    /// The GPU copy of a painted texture, uploading what changed since the last call and clearing
    /// the dirty rectangle; 0 for an empty texture.
    unsigned Painted(PaintableTexture& paintable, RenderStats& stats);
    /// Frees the copies of painted textures that are gone or were not drawn for a while.
    void EndFrame();
    void Clear();

    size_t PaintedCount() const { return _painted.size(); }

private:
    struct PaintedEntry {
        ObjectHandle owner;
        unsigned id = 0;
        int width = 0;
        int height = 0;
        uint64_t revision = 0;
        uint64_t lastFrame = 0;
    };
    struct FileEntry {
        GpuTexture texture;
        bool failed = false;
    };

    unsigned _white = 0;
    uint64_t _frame = 0;
    std::unordered_map<std::string, FileEntry> _files;
    std::unordered_map<uint64_t, PaintedEntry> _painted; // by the component's handle
};

} // namespace Engine
