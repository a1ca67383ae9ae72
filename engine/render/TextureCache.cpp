/*
 * Keeps GPU copies of textures from files and from painted surfaces, uploading on first use and,
 * for painted ones, again after changes. File entries, failures included, last until Clear;
 * painted entries are keyed by their owner's handle and dropped by EndFrame when the owner is gone
 * or has not been drawn for a while. EndFrame must run once a frame, as it also advances the frame
 * count that idleness is measured in. All of it needs a current GL context, the destructor too.
 */
#include "engine/render/TextureCache.h"

#include "engine/data/Assets.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/render/PixelBuffer.h"
#include "engine/services/Log.h"

#include <GLES3/gl3.h>

#include <chrono>

namespace Engine {

namespace {

// A painted texture not drawn for this many frames gives its GPU copy back.
constexpr uint64_t PaintedIdleFrames = 120;

// Slot 3 with generation 2 becomes 0x0000000300000002, so an object that reuses a slot under a new
// generation does not inherit the old one's texture.
uint64_t Key(ObjectHandle handle) {
    return (static_cast<uint64_t>(handle.slot) << 32) | handle.generation;
}

// Adds the time of its scope to the stats on every way out. It is created after the early returns,
// so cache hits are not timed.
class UploadTimer {
public:
    explicit UploadTimer(RenderStats& stats) : _stats(stats), _start(std::chrono::steady_clock::now()) {}
    ~UploadTimer() {
        _stats.uploadSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    }

private:
    RenderStats& _stats;
    std::chrono::steady_clock::time_point _start;
};

// Leaves the new texture bound, which the callers' uploads rely on. A mipmap filter obliges the
// caller to supply the mip levels, or the texture is incomplete and does not sample properly.
GLuint NewTexture(GLenum filter) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

} // namespace

TextureCache::~TextureCache() {
    Clear();
}

unsigned TextureCache::White() {
    if (_white) return _white;
    const uint8_t texel[4] = {255, 255, 255, 255};
    _white = NewTexture(GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return _white;
}

const GpuTexture* TextureCache::File(const std::string& contentPath, RenderStats& stats) {
    // By full path, so a test's content folder never serves another folder's file of the same name.
    std::string normalized, problem;
    // The leading line feed keeps a refused path's key apart from the full paths in the same map.
    if (!Assets::NormalizePath(contentPath, normalized, problem)) {
        // Said once: the refusal is remembered like a broken file.
        auto [refused, first] = _files.try_emplace("\n" + contentPath);
        if (first) {
            refused->second.failed = true;
            Log::Error("Texture: " + problem);
        }
        return nullptr;
    }
    std::string fullPath = Assets::FullPath(normalized);
    // The entry exists before loading is tried, so success and failure are both remembered, and a
    // failed file stays failed until Clear.
    auto [it, added] = _files.try_emplace(fullPath);
    FileEntry& entry = it->second;
    if (!added) return entry.failed ? nullptr : &entry.texture;

    UploadTimer timer(stats);
    PixelBuffer picture = PixelBuffer::LoadPng(fullPath);
    if (picture.IsEmpty()) {
        // PixelBuffer has said why; the file is not tried again.
        entry.failed = true;
        return nullptr;
    }
    entry.texture.id = NewTexture(GL_LINEAR_MIPMAP_LINEAR);
    entry.texture.width = picture.Width();
    entry.texture.height = picture.Height();
    entry.texture.opaque = picture.IsOpaque();
    // Rows of four-byte texels fit an alignment of 4 at any width. Under 8, a row 3 texels wide
    // would be read as 16 bytes instead of 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.Width(), picture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.Data());
    glGenerateMipmap(GL_TEXTURE_2D);
    ++stats.fileTextureUploads;
    return &entry.texture;
}

// Returns 0 for an empty texture, so the caller can fall back to another. Otherwise the entry is
// marked as used in this frame, even when nothing needs uploading.
unsigned TextureCache::Painted(PaintableTexture& paintable, RenderStats& stats) {
    PaintTexture& texture = paintable.Texture();
    if (texture.IsEmpty()) return 0;
    PaintedEntry& entry = _painted[Key(paintable.Handle())];
    entry.owner = paintable.Handle();
    entry.lastFrame = _frame;

    // A first use or a new size needs new storage; a change at the same size can be patched in
    // place.
    bool whole = entry.id == 0 || entry.width != texture.Width() || entry.height != texture.Height();
    if (!whole && !texture.IsDirty() && texture.Revision() == entry.revision) return entry.id;

    UploadTimer timer(stats);
    if (entry.id == 0) entry.id = NewTexture(GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, entry.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (whole) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture.Data());
        entry.width = texture.Width();
        entry.height = texture.Height();
        stats.paintTexelsUploaded += texture.TexelCount();
    } else {
        // Changed with no dirty rectangle means another reader cleared it: send everything.
        TexelRect rect =
            texture.IsDirty() ? texture.DirtyRect() : TexelRect{0, 0, texture.Width(), texture.Height()};
        // The source is the full picture, so these settings pick the rectangle out of it. For a
        // rectangle at (100, 50) in a picture 1024 wide, reading starts at texel 50 * 1024 + 100.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, texture.Width());
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, rect.x);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, rect.y);
        glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        texture.Data());
        // Unpack settings belong to the context, not the texture; left set, they would skew the
        // next upload.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        stats.paintTexelsUploaded += static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height);
    }
    texture.ClearDirty();
    // Remembers which revision the GPU copy holds, so a later change is noticed even if its dirty
    // mark has been cleared elsewhere.
    entry.revision = texture.Revision();
    return entry.id;
}

void TextureCache::EndFrame() {
    for (auto it = _painted.begin(); it != _painted.end();) {
        bool gone = !ObjectRegistry::Resolve(it->second.owner);
        // A texture last drawn in frame 10 survives the end of frame 130 and is deleted at the end
        // of frame 131.
        bool idle = _frame - it->second.lastFrame > PaintedIdleFrames;
        if (gone || idle) {
            glDeleteTextures(1, &it->second.id);
            // Erasing yields the next entry, so the iterator advances only in the other branch.
            it = _painted.erase(it);
        } else {
            ++it;
        }
    }
    ++_frame;
}

// The emptied maps and the zeroed white texture let the cache fill again afterwards. Texture names
// handed out earlier are no longer valid.
void TextureCache::Clear() {
    for (auto& [path, entry] : _files) {
        if (entry.texture.id) glDeleteTextures(1, &entry.texture.id);
    }
    for (auto& [key, entry] : _painted) {
        if (entry.id) glDeleteTextures(1, &entry.id);
    }
    if (_white) glDeleteTextures(1, &_white);
    _files.clear();
    _painted.clear();
    _white = 0;
}

} // namespace Engine
