/*
 * Burst makes the pieces and gives each a start, speed, sway, phase and delay; OnUpdate then
 * computes every position afresh from those values and one shared clock, so nothing accumulates
 * per piece. A piece leaves the list once its object is gone, and an empty list means the burst is
 * over.
 */
#include "Velmora/Component/Confetti.h"

#include "engine/core/TypeInfo.h"
#include "engine/data/Instantiate.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <cstdint>

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<Confetti, Engine::Component> registration;

// A fixed mix of an index into [0, 1).
float Mix(uint32_t index, uint32_t salt) {
    // Adding 1 keeps index 0 from zeroing its term, and salt gives one index several unrelated
    // values. The low 24 bits fit a float exactly, so the result stays below 1.
    uint32_t x = (index + 1u) * 0x9E3779B1u ^ salt * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return static_cast<float>(x & 0xFFFFFFu) / 16777216.0f;
}

constexpr float ScreenWidth = 1080.0f, ScreenTop = 1960.0f;
} // namespace

void Confetti::Describe(Engine::TypeBuilder<Confetti>& type) {
    type.Field("sample", &Confetti::sample)
        .Field("count", &Confetti::count)
        .Field("seconds", &Confetti::seconds)
        .Field("colors", &Confetti::colors);
}

void Confetti::Burst() {
    if (!sample) return;
    // The sample itself stays hidden; only the copies are switched on, after their colour is set.
    sample->SetActive(false);
    for (int i = 0; i < count; ++i) {
        Engine::SceneObject* copy = Engine::Instantiate(*sample, sample->Parent());
        if (!copy) continue;
        uint32_t index = static_cast<uint32_t>(i);
        if (auto* image = copy->GetComponent<Engine::Image>(); image && !colors.empty())
            image->color = colors[index % colors.size()];
        Piece piece;
        piece.object = copy;
        piece.start = {ScreenWidth * Mix(index, 1), ScreenTop + 200.0f * Mix(index, 2)};
        piece.fall = 700.0f + 600.0f * Mix(index, 3);
        piece.sway = 30.0f + 60.0f * Mix(index, 4);
        piece.phase = 6.283f * Mix(index, 5);
        piece.delay = 0.6f * Mix(index, 6);
        copy->SetActive(true);
        _pieces.push_back(piece);
    }
    // All pieces share this clock, so any still falling from an earlier burst start their fall
    // again.
    _clock = 0.0f;
    // Places the new pieces at once instead of leaving them at the sample's position until the
    // next update.
    OnUpdate();
}

void Confetti::OnUpdate() {
    if (_pieces.empty()) return;
    _clock += Engine::Time::UnscaledDeltaTime();
    for (Piece& piece : _pieces) {
        Engine::SceneObject* object = piece.object.Get();
        if (!object) continue;
        // A waiting piece stays at t = 0. With delay 0.5 and fall 1000, a clock of 1.5 gives t =
        // 1, so it is 1000 units below its start.
        float t = std::max(0.0f, _clock - piece.delay);
        if (auto* rect = object->GetComponent<Engine::RectTransform>()) {
            rect->anchoredPosition = {piece.start.x + piece.sway * std::sin(piece.phase + 4.0f * t),
                                      piece.start.y - piece.fall * t};
            // Flutter: the piece narrows and widens as if it turned.
            rect->GetTransform().SetLocalScale({std::fabs(std::cos(piece.phase + 6.0f * t)) * 0.8f + 0.2f, 1.0f, 1.0f});
        }
        if (t > seconds) {
            Engine::Object::Destroy(object);
            piece.object = nullptr;
        }
    }
    std::erase_if(_pieces, [](const Piece& piece) { return !piece.object; });
}

// The copies hang below the sample's parent, not below this object, so they are destroyed
// explicitly.
void Confetti::OnDestroy() {
    for (Piece& piece : _pieces) {
        if (piece.object) Engine::Object::Destroy(piece.object.Get());
    }
    _pieces.clear();
}

} // namespace Velmora::Component
