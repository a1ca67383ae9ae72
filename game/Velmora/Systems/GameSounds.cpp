#include "Velmora/Systems/GameSounds.h"

#include "engine/audio/Audio.h"
#include "engine/audio/SoundSynth.h"

namespace Velmora::Systems {

namespace {
// At program start, before any scene: every runtime of the process (the app's, each test's)
// finds the sounds there. Making them takes well under a millisecond.
struct StartupRegistration {
    StartupRegistration() { GameSounds::RegisterAll(); }
} startupRegistration;

using Engine::SynthNote;
using Engine::Waveform;

SynthNote Note(Waveform wave, float hz, float at, float seconds, float volume, float release = 0.08f) {
    SynthNote note;
    note.wave = wave;
    note.startHz = note.endHz = hz;
    note.atSeconds = at;
    note.seconds = seconds;
    note.volume = volume;
    note.releaseSeconds = release;
    return note;
}

SynthNote Glide(Waveform wave, float fromHz, float toHz, float at, float seconds, float volume) {
    SynthNote note = Note(wave, fromHz, at, seconds, volume, seconds * 0.6f);
    note.endHz = toHz;
    return note;
}

void Add(const char* name, const std::vector<SynthNote>& notes) {
    Engine::Audio::Register(name, Engine::SoundSynth::Render(notes));
}
} // namespace

void GameSounds::RegisterAll() {
    bool complete = true;
    for (const char* name : {Tap, Coins, Buzz, Chime, Spray, Win, Lose, Fall})
        complete = complete && Engine::Audio::Has(name);
    if (complete) return;
    Add(Tap, {Glide(Waveform::Triangle, 1100.0f, 700.0f, 0.0f, 0.05f, 0.45f)});
    // Two bright pings a fifth apart: money changing hands.
    Add(Coins, {Note(Waveform::Square, 1318.5f, 0.0f, 0.08f, 0.22f, 0.04f),
                Note(Waveform::Square, 1975.5f, 0.07f, 0.28f, 0.2f, 0.22f),
                Note(Waveform::Sine, 3951.0f, 0.07f, 0.2f, 0.12f, 0.18f)});
    Add(Buzz, {Note(Waveform::Square, 98.0f, 0.0f, 0.14f, 0.35f, 0.03f),
               Note(Waveform::Square, 92.5f, 0.17f, 0.2f, 0.35f, 0.06f)});
    Add(Chime, {Note(Waveform::Sine, 880.0f, 0.0f, 0.5f, 0.3f, 0.4f),
                Note(Waveform::Sine, 1108.7f, 0.08f, 0.5f, 0.25f, 0.4f),
                Note(Waveform::Sine, 1318.5f, 0.16f, 0.6f, 0.25f, 0.5f)});
    // Soft noise with no fade at either end, so the loop has no seam.
    SynthNote hiss = Note(Waveform::Noise, 0.0f, 0.0f, 0.5f, 0.22f, 0.0f);
    hiss.attackSeconds = 0.0f;
    hiss.smoothing = 0.35f;
    Add(Spray, {hiss});
    // A rising major arpeggio ending on a held chord; the loss is a slow falling line.
    Add(Win, {Note(Waveform::Triangle, 523.3f, 0.0f, 0.14f, 0.35f, 0.05f),
              Note(Waveform::Triangle, 659.3f, 0.12f, 0.14f, 0.35f, 0.05f),
              Note(Waveform::Triangle, 784.0f, 0.24f, 0.14f, 0.35f, 0.05f),
              Note(Waveform::Triangle, 1046.5f, 0.36f, 0.6f, 0.3f, 0.4f),
              Note(Waveform::Sine, 784.0f, 0.36f, 0.6f, 0.15f, 0.4f),
              Note(Waveform::Sine, 659.3f, 0.36f, 0.6f, 0.15f, 0.4f)});
    Add(Lose, {Note(Waveform::Triangle, 392.0f, 0.0f, 0.3f, 0.35f, 0.1f),
               Note(Waveform::Triangle, 370.0f, 0.3f, 0.3f, 0.35f, 0.1f),
               Note(Waveform::Triangle, 349.2f, 0.6f, 0.3f, 0.35f, 0.1f),
               Glide(Waveform::Triangle, 329.6f, 300.0f, 0.9f, 0.7f, 0.35f)});
    // A whistle dropping an octave and more: something going over the edge.
    Add(Fall, {Glide(Waveform::Sine, 1400.0f, 380.0f, 0.0f, 0.6f, 0.3f)});
}

} // namespace Velmora::Systems
