/*
 * Registers the graphic's authored fields and holds a capture's state from request to outcome.
 */
#include "engine/render/CameraImage.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<CameraImage, Graphic> registration;
}

void CameraImage::Describe(TypeBuilder<CameraImage>& type) {
    type.Field("camera", &CameraImage::camera).Field("width", &CameraImage::width).Field("height", &CameraImage::height);
}

void CameraImage::RequestCapture(std::string path) {
    // One slot, not a queue: a second request before FinishCapture replaces the first path.
    _pendingCapture = std::move(path);
}

void CameraImage::FinishCapture(bool succeeded) {
    _lastCapture = _pendingCapture;
    _lastCaptureOk = succeeded;
    _pendingCapture.clear();
    ++_captures;
}

} // namespace Engine
