#pragma once
// The tween system of the running runtime. It is made on the first tween, advances its tweens in
// the runtime's tween phase in game time (a time scale of 0 holds them) and goes away with the
// runtime. A tween keeps running while its target is inactive and dies quietly (no callback, no
// log) once its target or owner is destroyed. A tween's clock starts in the frame after the one it
// was made in, as timers do; the start value is read when it is made.
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/tween/TweenHandle.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace Engine {

class Object;
class Runtime;
class Transform;
class Tween;

class Tweens {
public:
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    /// Moves the transform's world position to `to`.
    static TweenHandle Move(Transform& target, const Vector3& to, float duration);
    /// Tweens a colour through accessors bound to owner (they may capture owner by pointer).
    static TweenHandle Color(Object& owner, std::function<Engine::Color()> getter,
                             std::function<void(Engine::Color)> setter, const Engine::Color& to,
                             float duration);
    /// The same through member functions: Tweens::Color(text, &Text::Color, &Text::SetColor, ...).
    template <class O, class C, class G, class S>
    requires std::is_base_of_v<Object, O> && std::is_base_of_v<C, O>
    static TweenHandle Color(O& owner, G (C::*getter)() const, void (C::*setter)(S), const Engine::Color& to,
                             float duration) {
        C* self = &owner;
        return Color(
            owner, [self, getter] { return Engine::Color((self->*getter)()); },
            [self, setter](Engine::Color color) { (self->*setter)(color); }, to, duration);
    }
    /// Tweens any float through accessors bound to owner.
    static TweenHandle Float(Object& owner, std::function<float()> getter, std::function<void(float)> setter,
                             float to, float duration);
    /// Shakes the local position in the x-y plane: vibrato shakes a second, offsets up to strength,
    /// each direction turned about half way round from the last plus up to randomness degrees
    /// (0 to 180), shrinking to nothing with fadeOut. It ends exactly where it started. Linear
    /// unless eased otherwise.
    static TweenHandle ShakePosition(Transform& target, float duration, float strength, int vibrato = 10,
                                     float randomness = 90.0f, bool fadeOut = true);

    /// Completes every tween running now (tweens started by their callbacks keep running).
    static void CompleteAll();
    /// Kills every tween.
    static void KillAll();
    /// Kills the tweens working on target or on a component of it; how many.
    static size_t KillAll(const Object& target);
    /// Tweens still running in the current runtime.
    static size_t ActiveCount();

private:
    explicit Tweens(Runtime& runtime) : _runtime(&runtime) {}

    /// The current runtime's system, made (and hooked into the runtime) on first use; null, after
    /// a warning, when no runtime is running.
    static Tweens* Current(bool create);
    static TweenHandle Start(std::shared_ptr<Tween> tween);
    void Update();

    Runtime* _runtime;
    std::vector<std::shared_ptr<Tween>> _tweens;
};

} // namespace Engine
