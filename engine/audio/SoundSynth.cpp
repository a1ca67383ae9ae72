/*
 * Adds notes into one buffer that reaches to the latest note's end. For each sample the gliding
 * pitch advances a phase, the waveform turns it into a value, and smoothing, volume and envelope
 * shape that value. Phase and filter start anew with each note, while the noise state runs on
 * through the whole render. Overlapping notes may sum beyond 1 here; the SoundClip constructor
 * clamps the result.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Engine {

namespace {

// The lower of the two ramps wins, so a note shorter than its attack plus release still fades out.
// With a release of 0.05 in a 0.1 second note, the gain at 0.075 is 0.5.
float Envelope(float t, const SynthNote& note) {
    float gain = 1.0f;
    if (note.attackSeconds > 0.0f && t < note.attackSeconds) gain = t / note.attackSeconds;
    const float left = note.seconds - t;
    if (note.releaseSeconds > 0.0f && left < note.releaseSeconds)
        gain = std::min(gain, std::max(0.0f, left / note.releaseSeconds));
    return gain;
}

} // namespace

SoundClip SoundSynth::Render(const std::vector<SynthNote>& notes, int sampleRate) {
    sampleRate = std::max(1, sampleRate);
    float total = 0.0f;
    for (const SynthNote& note : notes)
        total = std::max(total, std::max(0.0f, note.atSeconds) + std::max(0.0f, note.seconds));
    std::vector<float> samples(static_cast<size_t>(std::lround(total * sampleRate)), 0.0f);
    uint32_t noiseState = 0x9E3779B9u;
    for (const SynthNote& note : notes) {
        const size_t first = static_cast<size_t>(std::max(0.0f, note.atSeconds) * sampleRate);
        const size_t count = static_cast<size_t>(std::max(0.0f, note.seconds) * sampleRate);
        double phase = 0.0;
        float lowPassed = 0.0f;
        // Start and count are cut to whole samples while the total is rounded, so the buffer's
        // size is checked as well.
        for (size_t i = 0; i < count && first + i < samples.size(); ++i) {
            const float t = static_cast<float>(i) / sampleRate;
            const float along = note.seconds > 0.0f ? t / note.seconds : 0.0f;
            const float hz = note.startHz + (note.endHz - note.startHz) * along;
            // Summing small steps keeps the wave continuous while the pitch glides.
            phase += hz / sampleRate;
            phase -= std::floor(phase);
            float value = 0.0f;
            switch (note.wave) {
            case Waveform::Sine:
                value = static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
                break;
            case Waveform::Square:
                value = phase < 0.5 ? 0.6f : -0.6f; // squares sound louder than sines at one volume
                break;
            case Waveform::Triangle:
                value = static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
                break;
            case Waveform::Noise:
                noiseState = noiseState * 1664525u + 1013904223u;
                // The top 24 bits fit a float exactly and map to -1 up to just below 1.
                value = static_cast<float>(noiseState >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
                break;
            }
            if (note.smoothing > 0.0f) {
                // A smoothing of 0.9 moves a tenth of the way to the new value; the 0.99 cap keeps
                // the filter moving.
                lowPassed += (value - lowPassed) * (1.0f - std::clamp(note.smoothing, 0.0f, 0.99f));
                value = lowPassed;
            }
            samples[first + i] += value * note.volume * Envelope(t, note);
        }
    }
    return SoundClip(sampleRate, std::move(samples));
}

} // namespace Engine
