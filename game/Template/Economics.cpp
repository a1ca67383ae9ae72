/*
 * Holds no balance of its own: reads and changes go straight to the stored setting, so instances
 * share one amount.
 */
#include "Template/Economics.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/SettingsStore.h"

Engine::Ref<Economics> Economics::Instance;

namespace {
Engine::TypeRegistration<Economics, Engine::Component> registration;
}

void Economics::OnCreate() {
    if (!Instance) Instance = this;
}

int Economics::Money() const {
    return Engine::Settings::GetInt("Money");
}
void Economics::SetMoney(int value) {
    Engine::Settings::SetInt("Money", value);
}
// The sign of count is kept: 50 stored and -20 give 30.
void Economics::UseMoney(int count) {
    SetMoney(Money() + count);
}
bool Economics::CanPayPrice(int price) const {
    return Money() >= price;
}
