/*
 * Turns a camera's pose and lens settings into matrices, rays and screen positions, and keeps
 * track of which cameras are enabled. Screen size and fit aspect are shared by all cameras, and
 * both the projection and the point conversions get their vertical extent from TanHalfHeight, so
 * drawing and picking agree. That extent is worked out on each call, so a new screen size takes
 * effect at once. OnEnable and OnDisable maintain the list that AllCameras filters by scene and
 * Main chooses from.
 */
#include "engine/camera/Camera.h"

#include "engine/core/EnabledList.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Engine {

namespace {
TypeRegistration<Camera, Component> registration;
EnumRegistration<DepthTextureMode> depthModes({{"None", DepthTextureMode::None},
                                               {"Depth", DepthTextureMode::Depth}});

constexpr float MinFieldOfView = 1.0f;
constexpr float MaxFieldOfView = 179.0f;
// Keeps the projection finite when content puts the far plane at or before the near one.
constexpr float MinPlaneGap = 0.01f;

int screenWidth = 1080;
int screenHeight = 1920;
float fitAspect = 9.0f / 16.0f;

// Half the vertical view's tangent on the current screen: a screen narrower than the fit shape
// sees as far to the sides as that shape would, and more above and below.
float TanHalfHeight(float fieldOfView) {
    float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float aspect = Camera::Aspect();
    // With the 9:16 fit shape (0.5625), a 1080 x 2400 screen has aspect 0.45, so the tangent grows
    // by 0.5625 / 0.45 = 1.25 and a 60 degree view opens to about 71.6. Multiplying by the aspect
    // later cancels it out, which leaves the horizontal view as authored. A fit aspect of 0 skips
    // this.
    return fitAspect > 0.0f && aspect < fitAspect ? tanHalf * fitAspect / aspect : tanHalf;
}

// The camera-space direction (z = 1) through a screen point.
Vector3 ViewDirection(Vector2 screenPoint, float fieldOfView) {
    Vector2 size = Camera::ScreenSize();
    float tanHalf = TanHalfHeight(fieldOfView);
    // Maps pixels 0 to width onto -1 to 1: on a 1080 wide screen, x = 270 gives -0.5. Points off
    // the screen are not clamped and fall outside that range.
    float x = screenPoint.x / size.x * 2.0f - 1.0f;
    float y = screenPoint.y / size.y * 2.0f - 1.0f;
    return {x * tanHalf * Camera::Aspect(), y * tanHalf, 1.0f};
}
} // namespace

void Camera::Describe(TypeBuilder<Camera>& type) {
    // The lens values are registered with their setters, so values written through these
    // properties get the same checks as calls from code.
    type.Field("isMain", &Camera::isMain)
        .Property<float>("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView)
        .Property<float>("nearClipPlane", &Camera::NearClipPlane, &Camera::SetNearClipPlane)
        .Property<float>("farClipPlane", &Camera::FarClipPlane, &Camera::SetFarClipPlane)
        .Field("depthTextureMode", &Camera::depthTextureMode);
}

Camera::~Camera() {
    // Normally OnDisable has already taken it out; this covers cameras freed by their holder.
    if (_listed) EnabledList<Camera>::Remove(this);
}

void Camera::OnEnable() {
    EnabledList<Camera>::Add(this);
    _listed = true;
}

void Camera::OnDisable() {
    EnabledList<Camera>::Remove(this);
    _listed = false;
}

void Camera::SetFieldOfView(float degrees) {
    // Tested before the range because every comparison with NaN is false, so NaN would pass the
    // range test unnoticed.
    if (!std::isfinite(degrees)) {
        Log::Warning("Camera: the field of view of '" + Name() + "' must be a number; it stays " +
                     std::to_string(_fieldOfView) + ".");
        return;
    }
    if (degrees < MinFieldOfView || degrees > MaxFieldOfView) {
        Log::Warning("Camera: field of view " + std::to_string(degrees) + " of '" + Name() +
                     "' is outside 1 to 179.");
    }
    // Out-of-range values are warned about but still applied at the nearest limit: 200 becomes
    // 179.
    _fieldOfView = Mathf::Clamp(degrees, MinFieldOfView, MaxFieldOfView);
}

void Camera::SetNearClipPlane(float distance) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(distance > 0.0f) || !std::isfinite(distance)) {
        Log::Warning("Camera: the near plane of '" + Name() + "' must be above 0; it stays " +
                     std::to_string(_nearClipPlane) + ".");
        return;
    }
    // Stored even when it lies beyond the far plane, so the two planes can be set in either order;
    // only the projection adjusts for a crossing.
    _nearClipPlane = distance;
    WarnIfPlanesCross();
}

void Camera::SetFarClipPlane(float distance) {
    if (!(distance > 0.0f) || !std::isfinite(distance)) {
        Log::Warning("Camera: the far plane of '" + Name() + "' must be above 0; it stays " +
                     std::to_string(_farClipPlane) + ".");
        return;
    }
    _farClipPlane = distance;
    WarnIfPlanesCross();
}

void Camera::WarnIfPlanesCross() const {
    if (_farClipPlane > _nearClipPlane) return;
    Log::Warning("Camera: the far plane of '" + Name() +
                 "' is not beyond its near plane; it is drawn as if it were " + std::to_string(MinPlaneGap) +
                 " beyond.");
}

float Camera::FarForProjection() const {
    // With near 0.3 and far 0.2 the projection uses 0.31, while FarClipPlane still reports 0.2.
    return std::max(_farClipPlane, _nearClipPlane + MinPlaneGap);
}

Vector2 Camera::ScreenSize() {
    return {static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
}

void Camera::SetScreenSize(int width, int height) {
    // Keeping both sizes at 1 or more protects the divisions by height in Aspect and by both sizes
    // in ViewDirection.
    if (width < 1 || height < 1) {
        Log::Warning("Camera: screen size " + std::to_string(width) + " x " + std::to_string(height) +
                     " is refused; it stays " + std::to_string(screenWidth) + " x " +
                     std::to_string(screenHeight) + ".");
        return;
    }
    screenWidth = width;
    screenHeight = height;
}

float Camera::Aspect() {
    return static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
}

float Camera::FitAspect() {
    return fitAspect;
}

void Camera::SetFitAspect(float aspect) {
    if (!(aspect >= 0.0f) || !std::isfinite(aspect)) {
        Log::Warning("Camera: fit aspect " + std::to_string(aspect) + " is refused; it stays " +
                     std::to_string(fitAspect) + ".");
        return;
    }
    fitAspect = aspect;
}

float Camera::VerticalFieldOfView() const {
    return 2.0f * std::atan(TanHalfHeight(_fieldOfView)) * Mathf::Rad2Deg;
}

Matrix4 Camera::ViewMatrix() const {
    const Transform& transform = GetTransform();
    // The translation applies first and moves the camera to the origin; the conjugate, which is
    // the inverse of a unit quaternion, then undoes its rotation.
    return glm::mat4_cast(glm::conjugate(transform.Rotation())) *
           glm::translate(Matrix4(1.0f), -transform.Position());
}

Matrix4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(VerticalFieldOfView() * Mathf::Deg2Rad, Aspect(), _nearClipPlane,
                                 FarForProjection());
}

Ray Camera::ScreenPointToRay(Vector2 screenPoint) const {
    const Transform& transform = GetTransform();
    Quaternion rotation = transform.Rotation();
    Vector3 local = ViewDirection(screenPoint, _fieldOfView);
    // The local direction has z = 1, so scaling it by the near distance lands exactly on the near
    // plane, off-centre points included. Only the ray's direction is normalized.
    return Ray{transform.Position() + rotation * (local * _nearClipPlane), glm::normalize(rotation * local)};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Transform& transform = GetTransform();
    Vector3 local = glm::conjugate(transform.Rotation()) * (world - transform.Position());
    // A point in the camera's own plane has no screen position; nudging it keeps the result finite.
    float depth = std::fabs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
    float tanHalf = TanHalfHeight(_fieldOfView);
    float x = local.x / (depth * tanHalf * Aspect());
    float y = local.y / (depth * tanHalf);
    Vector2 size = ScreenSize();
    // Returns the true depth, not the nudged one. Behind the camera the division by a negative
    // depth mirrors x and y, so callers should check z before using them.
    return {(x + 1.0f) * 0.5f * size.x, (y + 1.0f) * 0.5f * size.y, local.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const Transform& transform = GetTransform();
    // Scaling a z = 1 direction by the depth makes screen.z a distance along the view axis, not
    // along the ray, which matches what WorldToScreenPoint returns.
    Vector3 local = ViewDirection(Vector2(screen), _fieldOfView) * screen.z;
    return transform.Position() + transform.Rotation() * local;
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> cameras;
    Runtime* runtime = Runtime::Current();
    if (!runtime) return cameras;
    const Scene* scene = &runtime->ActiveScene();
    for (Camera* camera : EnabledList<Camera>::Items()) {
        // The enabled list spans scenes, so cameras outside the active one are left out here.
        if (camera->GetSceneObject().GetScene() == scene) cameras.push_back(camera);
    }
    return cameras;
}

Camera* Camera::Main() {
    std::vector<Camera*> cameras = AllCameras();
    for (Camera* camera : cameras) {
        if (camera->isMain) return camera;
    }
    return cameras.empty() ? nullptr : cameras.front();
}

} // namespace Engine
