#pragma once
// A perspective camera. It looks along its object's +Z with +Y up (left-handed) and ignores the
// object's scale. Every camera renders to the whole screen, so the aspect is the screen's.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/physics/Ray.h"

#include <vector>

namespace Engine {

template <class T>
class TypeBuilder;

enum class DepthTextureMode { None, Depth };

class Camera : public Component {
public:
    /// Content authors "isMain", "fieldOfView", "nearClipPlane", "farClipPlane", "depthTextureMode".
    bool isMain = false;
    /// Whether the renderer keeps a depth texture for this camera (game effects switch it on).
    DepthTextureMode depthTextureMode = DepthTextureMode::None;

    static void Describe(TypeBuilder<Camera>& type);
    ~Camera() override;

    /// Vertical field of view in degrees, kept within [1, 179].
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees);
    /// A plane that is not above zero, or not finite, is refused with a warning.
    float NearClipPlane() const { return _nearClipPlane; }
    void SetNearClipPlane(float distance);
    float FarClipPlane() const { return _farClipPlane; }
    void SetFarClipPlane(float distance);

    /// Screen size in pixels shared by every camera; portrait 1080 x 1920 until the app sets it.
    static Vector2 ScreenSize();
    /// Sizes below one pixel are refused with a warning.
    static void SetScreenSize(int width, int height);
    /// Width over height.
    static float Aspect();
    /// The shape the field of view is authored for (9:16 until the app sets it; 0 turns it off).
    /// A narrower screen keeps that shape's horizontal view and sees more above and below; a
    /// wider one keeps the vertical view and sees more at the sides. Negative is refused.
    static float FitAspect();
    static void SetFitAspect(float aspect);
    /// The vertical view on the current screen: the field of view, opened up on narrow screens.
    float VerticalFieldOfView() const;

    /// World to camera space: the camera at the origin looking along +Z.
    Matrix4 ViewMatrix() const;
    /// Left-handed perspective to clip space, depth from -1 at the near plane to 1 at the far plane.
    Matrix4 ProjectionMatrix() const;

    /// The ray from the near plane through a screen point (pixels, origin bottom-left, y up).
    Ray ScreenPointToRay(Vector2 screenPoint) const;
    /// Pixels (x, y) and the depth along the view (z, world units; negative behind the camera).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// The world point at screen (x, y) and depth z along the view.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;

    /// The first enabled camera on an active object marked isMain, else the first enabled camera;
    /// first is the one enabled earliest (hierarchy order for a loaded scene). Null when none.
    static Camera* Main();
    /// Enabled cameras on active objects of the running scene, in the order they were enabled.
    static std::vector<Camera*> AllCameras();

protected:
    // Subclasses that override these must call them: they keep the list of cameras.
    void OnEnable() override;
    void OnDisable() override;

private:
    float FarForProjection() const;
    void WarnIfPlanesCross() const;

    float _fieldOfView = 60.0f;
    float _nearClipPlane = 0.3f;
    float _farClipPlane = 1000.0f;
    bool _listed = false;
};

} // namespace Engine
