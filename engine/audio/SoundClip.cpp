/*
 * Brings a clip's data into range once, at construction: a rate below 1 becomes 1, so the duration
 * can't divide by zero.
 */
#include "engine/audio/SoundClip.h"

#include <algorithm>
#include <utility>

namespace Engine {

SoundClip::SoundClip(int sampleRate, std::vector<float> samples)
    : _sampleRate(std::max(1, sampleRate)), _samples(std::move(samples)) {
    for (float& sample : _samples)
        sample = std::clamp(sample, -1.0f, 1.0f);
}

double SoundClip::DurationSeconds() const {
    return static_cast<double>(_samples.size()) / _sampleRate;
}

} // namespace Engine
