#pragma once
// What a platform gives the audio service to make sound: voices that play a clip once or in a loop
// until stopped. The desktop has one on SDL2's audio; a browser build brings its own; headless
// runs have none and stay silent. Called on the main thread only; a backend that mixes on a
// thread of its own guards its voices itself.
#include <memory>

namespace Engine {

class SoundClip;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Starts clip on a new voice; a looping voice repeats until Stop. The clip stays alive while
    /// the backend holds it.
    virtual void Start(int voice, std::shared_ptr<const SoundClip> clip, float volume, bool loop) = 0;
    /// Stops one voice; an unknown or finished voice is ignored.
    virtual void Stop(int voice) = 0;
    virtual void StopAll() = 0;
};

} // namespace Engine
