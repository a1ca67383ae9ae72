/*
 * Forwards each call to the tween if it still exists. Locking the weak pointer also keeps the
 * tween alive until the call returns, even if a callback causes its owner to drop it.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/tween/Tween.h"

namespace Engine {

bool TweenHandle::IsActive() const {
    auto tween = _tween.lock();
    return tween && tween->IsRunning();
}

void TweenHandle::Complete() {
    if (auto tween = _tween.lock()) tween->Complete();
}

void TweenHandle::Kill() {
    if (auto tween = _tween.lock()) tween->Kill();
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    auto tween = _tween.lock();
    // A callback offered after the tween has ended is dropped, not run late.
    if (tween && tween->IsRunning()) tween->AddCompletion(std::move(callback));
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto tween = _tween.lock()) tween->SetEase(ease);
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto tween = _tween.lock()) tween->SetLoops(loops, type);
    return *this;
}

} // namespace Engine
