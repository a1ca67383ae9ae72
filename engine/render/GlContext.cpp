/*
 * Opens an EGL display, creates an OpenGL ES 3.0 context on it and makes that current with no
 * surface. Create goes through display, initialisation, API, config, context and binding in that
 * order; a failed step logs the EGL error and returns false. The two handles are stored only after
 * the context has been made current, so a failed Create leaves the object invalid and can be tried
 * again. MakeCurrent and Destroy work from those handles.
 */
#include "engine/render/GlContext.h"

#include "engine/render/GlLibraries.h"
#include "engine/services/Log.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <string>

namespace Engine {

namespace {

// Finds name as a whole word in a space-separated list, since strstr also hits longer names that
// contain it: in "EGL_KHR_image_base EGL_KHR_image", a search for "EGL_KHR_image" rejects the
// first hit, which '_' follows, and accepts the second.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        // The start of the list is tested first, so at[-1] is never read in front of the string.
        bool starts = at == list || at[-1] == ' ';
        bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

// eglGetError also resets the stored error, so call this once per failure and before any other EGL
// call.
std::string EglError() {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return code;
}

EGLDisplay OpenDisplay() {
    // Asked without a display, EGL may return null when it has no client extensions; HasExtension
    // takes that as an empty list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY) return display;
        }
    }
    // Other drivers may still offer a default display that can go without surfaces.
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

GlContext::~GlContext() {
    Destroy();
}

bool GlContext::Create() {
    // A repeated call keeps the existing context and makes it current again.
    if (IsValid()) return MakeCurrent();
    EGLDisplay display = OpenDisplay();
    if (display == EGL_NO_DISPLAY) {
        Log::Error("GlContext: no EGL display (EGL error " + EglError() + "); nothing is drawn.");
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        Log::Error("GlContext: EGL does not initialise (error " + EglError() + "); nothing is drawn.");
        return false;
    }
    // The bound API decides which kind of context eglCreateContext makes, so this has to come
    // before it.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        Log::Error("GlContext: EGL has no OpenGL ES (error " + EglError() + "); nothing is drawn.");
        return false;
    }
    // The surfaceless platform only offers configs that claim pbuffer support.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Matching no config still counts as success for eglChooseConfig, hence the test of count; the
    // logged code is then 0x3000, EGL_SUCCESS.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        Log::Error("GlContext: no EGL config for OpenGL ES 3 (error " + EglError() + "); nothing is drawn.");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        Log::Error("GlContext: cannot make an OpenGL ES 3.0 context (error " + EglError() +
                   "); nothing is drawn.");
        return false;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        Log::Error("GlContext: the context cannot be used without a surface (error " + EglError() +
                   "); nothing is drawn.");
        // The members are not set yet, so Destroy would not free this context.
        eglDestroyContext(display, context);
        return false;
    }
    _display = display;
    _context = context;
    // Pinning covers only libraries that are already loaded, so it waits until a working context
    // has brought the driver in.
    GlLibraries::PinLoaded();
    return true;
}

bool GlContext::MakeCurrent() const {
    if (!IsValid()) return false;
    // Skips a needless switch, as eglMakeCurrent can flush the context it leaves.
    if (eglGetCurrentContext() == _context) return true;
    if (eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context)) return true;
    Log::Error("GlContext: cannot make the context current (EGL error " + EglError() + ").");
    return false;
}

void GlContext::Destroy() {
    if (!IsValid()) return;
    // EGL merely marks a context for deletion while it is current, so it is released first.
    if (eglGetCurrentContext() == _context)
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(_display, _context);
    // The display is left initialised: EGL displays are shared process-wide, so terminating it
    // would pull the driver from under any other context.
    _context = nullptr;
    _display = nullptr;
}

} // namespace Engine
