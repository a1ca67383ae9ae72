#pragma once
// A general coin store backed by the stored setting "Money".
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Economics : public Engine::Component {
public:
    static Engine::Ref<Economics> Instance;

    int Money() const;
    void SetMoney(int value);
    void UseMoney(int count);
    bool CanPayPrice(int price) const;

protected:
    void OnCreate() override;
};
