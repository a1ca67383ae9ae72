#pragma once
// Sound in a browser page through Web Audio. Each clip is handed to the page once, as an audio
// buffer, and each voice is a buffer source with its own gain. Browsers start audio only after a
// user gesture: the context is made (or resumed) on the page's first touch or click, and sounds
// asked for before that are silent rather than queued.
#include "engine/audio/AudioBackend.h"

#include <map>

namespace Engine {

class BrowserAudioBackend : public AudioBackend {
public:
    BrowserAudioBackend();
    ~BrowserAudioBackend() override;
    BrowserAudioBackend(const BrowserAudioBackend&) = delete;
    BrowserAudioBackend& operator=(const BrowserAudioBackend&) = delete;

    void Start(int voice, std::shared_ptr<const SoundClip> clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void StopAll() override;

private:
    int BufferFor(const std::shared_ptr<const SoundClip>& clip);

    // Clips the page holds a buffer of, by identity; the clips stay alive while listed here.
    std::map<const SoundClip*, std::pair<std::shared_ptr<const SoundClip>, int>> _buffers;
    int _nextBuffer = 1;
};

} // namespace Engine
