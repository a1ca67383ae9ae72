/*
 * Looks up glyphs by code point, falling back to '?' and then to null.
 */
#include "engine/render/FontAtlas.h"

namespace Engine {

const Glyph* FontAtlas::Find(uint32_t codepoint) const {
    if (auto it = glyphs.find(codepoint); it != glyphs.end()) return &it->second;
    if (auto it = glyphs.find('?'); it != glyphs.end()) return &it->second;
    return nullptr;
}

} // namespace Engine
