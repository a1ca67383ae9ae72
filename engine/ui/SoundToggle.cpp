/*
 * Ties a button's click to the audio mute state and shows that state in a label, which is
 * rewritten after a toggle and on enable.
 */
#include "engine/ui/SoundToggle.h"

#include "engine/audio/Audio.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {
TypeRegistration<SoundToggle, Component> registration;
}

void SoundToggle::Describe(TypeBuilder<SoundToggle>& type) {
    type.Field("label", &SoundToggle::label)
        .Field("onText", &SoundToggle::onText)
        .Field("offText", &SoundToggle::offText)
        .Method("Toggle", &SoundToggle::Toggle);
}

void SoundToggle::OnEnable() {
    _button = GetComponent<Button>();
    // The subscription is kept for OnDisable; a listener left over from an earlier enable would
    // toggle a second time and cancel the click.
    if (Button* button = _button.Get()) _listener = button->onClick.AddListener([this] { Toggle(); }, this);
    // The mute state may have changed while this was disabled.
    Refresh();
}

void SoundToggle::OnDisable() {
    if (Button* button = _button.Get()) button->onClick.RemoveListener(_listener);
}

void SoundToggle::Toggle() {
    Audio::SetMuted(!Audio::Muted());
    Refresh();
}

void SoundToggle::Refresh() {
    if (Text* text = label.Get()) text->text = Audio::Muted() ? offText : onText;
}

} // namespace Engine
