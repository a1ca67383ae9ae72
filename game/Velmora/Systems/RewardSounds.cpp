/*
 * Synthesises three short effects and registers them by name with the audio service. A file-level
 * object calls RegisterAll during static initialisation; further calls return at once while all
 * three names are present, and otherwise make all three again.
 */
#include "Velmora/Systems/RewardSounds.h"

#include "engine/audio/Audio.h"
#include "engine/audio/SoundSynth.h"

namespace Velmora::Systems {

namespace {
// Nothing else refers to this object; constructing it is what registers the sounds. C++ does not
// fix the order of static construction across source files, so RegisterAll must not depend on
// another file's global being ready.
struct StartupRegistration {
    StartupRegistration() { RewardSounds::RegisterAll(); }
} startupRegistration;

// Equal start and end frequencies hold the pitch, and half the length is release: a 0.12 s note
// gets 0.06 s.
Engine::SynthNote Note(Engine::Waveform wave, float hz, float at, float seconds, float volume) {
    Engine::SynthNote note;
    note.wave = wave;
    note.startHz = note.endHz = hz;
    note.atSeconds = at;
    note.seconds = seconds;
    note.volume = volume;
    note.releaseSeconds = seconds * 0.5f;
    return note;
}
} // namespace

void RewardSounds::RegisterAll() {
    using Engine::Waveform;
    if (Engine::Audio::Has(Perfect) && Engine::Audio::Has(Star) && Engine::Audio::Has(Unlock)) return;
    // A quick climb up a major chord and a bright top note.
    Engine::Audio::Register(Perfect, Engine::SoundSynth::Render({Note(Waveform::Triangle, 784.0f, 0.0f, 0.12f, 0.3f),
                                                                 Note(Waveform::Triangle, 988.0f, 0.08f, 0.12f, 0.3f),
                                                                 Note(Waveform::Triangle, 1175.0f, 0.16f, 0.14f, 0.3f),
                                                                 Note(Waveform::Sine, 1568.0f, 0.24f, 0.45f, 0.3f)}));
    // The quieter second note is an octave up and starts 0.02 s late but is 0.02 s shorter, so
    // both end at 0.18 s.
    Engine::Audio::Register(Star, Engine::SoundSynth::Render({Note(Waveform::Sine, 1318.5f, 0.0f, 0.18f, 0.3f),
                                                              Note(Waveform::Sine, 2637.0f, 0.02f, 0.16f, 0.12f)}));
    Engine::Audio::Register(Unlock, Engine::SoundSynth::Render({Note(Waveform::Square, 659.3f, 0.0f, 0.1f, 0.18f),
                                                                Note(Waveform::Square, 987.8f, 0.09f, 0.25f, 0.18f)}));
}

} // namespace Velmora::Systems
