#pragma once
// A short mono sound held in memory: samples from -1 to 1 at one sample rate. The audio service
// keeps them by name; a backend plays them.
#include <vector>

namespace Engine {

class SoundClip {
public:
    SoundClip() = default;
    SoundClip(int sampleRate, std::vector<float> samples);

    int SampleRate() const { return _sampleRate; }
    const std::vector<float>& Samples() const { return _samples; }
    bool Empty() const { return _samples.empty(); }
    double DurationSeconds() const;

private:
    int _sampleRate = 22050;
    std::vector<float> _samples;
};

} // namespace Engine
