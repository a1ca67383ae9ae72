#pragma once
// The on-screen sound switch: a click on the button on the same object mutes or unmutes the audio
// service (stored under "Sound"), and the label says which it is.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <string>

namespace Engine {

template <class T>
class TypeBuilder;
class Button;
class Text;

class SoundToggle : public Component {
public:
    /// Authored: "label", "onText", "offText".
    static void Describe(TypeBuilder<SoundToggle>& type);

    Ref<Text> label;
    std::string onText = "Sound on";
    std::string offText = "Sound off";

    void Toggle();
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Button> _button;
    Subscription _listener;
};

} // namespace Engine
