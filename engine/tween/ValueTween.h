#pragma once
// A value behind a getter and a setter bound to an owner object: the tween reads the start value
// when it is made and stops quietly once the owner is destroyed, so the accessors may capture the
// owner by pointer.
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <utility>

namespace Engine {

namespace Detail {
// Exact at both ends, so a finished tween sits exactly on its target.
inline float TweenBlend(float from, float to, float t) {
    if (t <= 0.0f) return from;
    if (t >= 1.0f) return to;
    return from + (to - from) * t;
}
inline Color TweenBlend(const Color& from, const Color& to, float t) {
    return Color(TweenBlend(from.r, to.r, t), TweenBlend(from.g, to.g, t), TweenBlend(from.b, to.b, t),
                 TweenBlend(from.a, to.a, t));
}
} // namespace Detail

template <class T>
class ValueTween final : public Tween {
public:
    ValueTween(Object& owner, std::function<T()> getter, std::function<void(T)> setter, T to, float duration)
        : Tween(duration), _owner(owner), _setter(std::move(setter)), _from(getter()), _to(std::move(to)) {}

protected:
    bool IsTargetAlive() const override { return _owner.IsAlive(); }
    const Object* Target() const override { return _owner.Get(); }
    void Apply(float progress) override { _setter(Detail::TweenBlend(_from, _to, progress)); }

private:
    Ref<Object> _owner;
    std::function<void(T)> _setter;
    T _from;
    T _to;
};

} // namespace Engine
