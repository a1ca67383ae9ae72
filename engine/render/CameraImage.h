#pragma once
// A screen graphic that shows what a camera of the scene sees: each drawn frame the renderer draws
// the scene through that camera into a texture of the given size (before the main view), and
// the screen layer draws the texture over this graphic's rectangle, tinted by its colour. Without
// a renderer, or while the camera is off, nothing is drawn. A capture writes the next drawn
// picture to a PNG file.
#include "engine/camera/Camera.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace Engine {

class CameraImage : public Graphic {
public:
    /// Authored: "camera", "width", "height" (besides "color", "raycastTarget").
    static void Describe(TypeBuilder<CameraImage>& type);

    Ref<Camera> camera;
    /// The texture's size in pixels (1 to 2048).
    int width = 512;
    int height = 512;

    /// Asks the renderer to write the next picture it draws here to path (PNG).
    void RequestCapture(std::string path);
    /// The path asked for, until the renderer has tried it.
    const std::string& PendingCapture() const { return _pendingCapture; }
    /// What the last capture wrote ("" before any); its success.
    const std::string& LastCapture() const { return _lastCapture; }
    bool LastCaptureSucceeded() const { return _lastCaptureOk; }
    /// Counts the captures tried, so a reader can tell a new one from an old one.
    int Captures() const { return _captures; }

    /// For the renderer: the GL texture of the last picture (0: none), and a capture's outcome.
    unsigned RenderedTexture() const { return _texture; }
    void SetRenderedTexture(unsigned texture) { _texture = texture; }
    void FinishCapture(bool succeeded);

private:
    unsigned _texture = 0;
    std::string _pendingCapture;
    std::string _lastCapture;
    bool _lastCaptureOk = false;
    int _captures = 0;
};

} // namespace Engine
