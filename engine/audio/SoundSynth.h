#pragma once
// Builds sound effects from a few pieces: tones that glide between two pitches, filtered noise, an
// attack-and-decay envelope, and a sequence of such notes. Deterministic: the noise has its own
// fixed seed, so the same recipe always gives the same samples.
#include "engine/audio/SoundClip.h"

#include <vector>

namespace Engine {

enum class Waveform { Sine, Square, Triangle, Noise };

/// One note of an effect.
struct SynthNote {
    Waveform wave = Waveform::Sine;
    float startHz = 440.0f;
    float endHz = 440.0f; // the pitch glides to this by the note's end
    float seconds = 0.1f;
    float volume = 0.5f;
    float attackSeconds = 0.005f;
    float releaseSeconds = 0.05f; // the fade at the end of the note
    /// For noise: 0 keeps it bright, towards 1 it gets darker (a one-pole low-pass).
    float smoothing = 0.0f;
    /// Where the note starts, from the start of the effect; notes may overlap.
    float atSeconds = 0.0f;
};

class SoundSynth {
public:
    static constexpr int SampleRate = 22050;

    /// The notes mixed together into one clip, as long as the last note's end.
    static SoundClip Render(const std::vector<SynthNote>& notes, int sampleRate = SampleRate);
};

} // namespace Engine
