#pragma once
// A headless OpenGL ES 3.0 context through EGL, with no window and no surface: it draws into
// framebuffer objects only. Mesa's surfaceless platform needs no X server or GPU.
namespace Engine {

class GlContext {
public:
    GlContext() = default;
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    /// Makes the context and makes it current; false, after logging why, without EGL or a driver.
    bool Create();
    bool IsValid() const { return _context != nullptr; }
    bool MakeCurrent() const;
    void Destroy();

private:
    void* _display = nullptr; // EGLDisplay
    void* _context = nullptr; // EGLContext
};

} // namespace Engine
