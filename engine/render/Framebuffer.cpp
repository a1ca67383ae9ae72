/*
 * Builds an offscreen GL framebuffer, keeps its object names and size, and reads its colour back
 * into memory. Create begins with Destroy, so one object can be remade at another size, and it
 * stores the size only once GL reports the framebuffer complete. Colour lives in either a texture
 * or a renderbuffer, so one of those two names stays 0. Destroy returns everything to the empty
 * state that IsValid tests.
 */
#include "engine/render/Framebuffer.h"

#include "engine/services/Log.h"

#include <GLES3/gl3.h>

#include <string>

namespace Engine {

Framebuffer::~Framebuffer() {
    Destroy();
}

bool Framebuffer::Create(int width, int height, bool colorTexture) {
    Destroy();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width < 1 || height < 1 || width > maxSize || height > maxSize) {
        Log::Error("Framebuffer: size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is outside 1 to " + std::to_string(maxSize) + ".");
        return false;
    }
    glGenFramebuffers(1, &_framebuffer);
    glGenRenderbuffers(1, &_depth);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    if (colorTexture) {
        glGenTextures(1, &_colorTexture);
        glBindTexture(GL_TEXTURE_2D, _colorTexture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // GL repeats textures by default, and linear filtering would then blend the opposite edge
        // into the border texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorTexture, 0);
    } else {
        glGenRenderbuffers(1, &_color);
        glBindRenderbuffer(GL_RENDERBUFFER, _color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, _depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    // One packed buffer serves both depth and stencil, so there is a single name to free for the
    // two.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Framebuffer: GL refuses a " + std::to_string(width) + " x " + std::to_string(height) +
                   " framebuffer (status " + std::to_string(status) + ").");
        // Without this the names made above would stay set and IsValid would be true for a refused
        // framebuffer.
        Destroy();
        return false;
    }
    _width = width;
    _height = height;
    return true;
}

// Each name is tested and then zeroed, so this also works on a half-built framebuffer, and a
// repeated call makes no GL calls.
void Framebuffer::Destroy() {
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
    if (_color) glDeleteRenderbuffers(1, &_color);
    if (_depth) glDeleteRenderbuffers(1, &_depth);
    if (_colorTexture) glDeleteTextures(1, &_colorTexture);
    _framebuffer = _color = _depth = _colorTexture = 0;
    _width = _height = 0;
}

PixelBuffer Framebuffer::ReadPixels() const {
    if (!IsValid()) return {};
    PixelBuffer pixels(_width, _height);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    // A row of RGBA bytes is 4 x width long, so 4-byte alignment adds no padding: 3 pixels take 12
    // bytes. The setting belongs to the context, so other code may have changed it.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.MutableData());
    return pixels;
}

} // namespace Engine
