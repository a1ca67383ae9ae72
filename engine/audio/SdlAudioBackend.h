#pragma once
// Sound on the desktop through SDL2's audio: one output device, mixed in SDL's audio callback from
// the voices the main thread starts and stops (the device lock guards them). Only the desktop
// build uses this file; a machine without an audio device simply gets no backend.
#include "engine/audio/AudioBackend.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    /// Opens the default output device; false (after an information line) when there is none.
    bool Open();
    void Close();
    bool IsOpen() const { return _device != 0; }

    void Start(int voice, std::shared_ptr<const SoundClip> clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void StopAll() override;

private:
    struct Voice {
        int id = 0;
        std::shared_ptr<const SoundClip> clip;
        double position = 0.0; // in the clip's samples
        float volume = 1.0f;
        bool loop = false;
    };

    static void Callback(void* self, uint8_t* stream, int length);
    void Mix(float* out, int frames);

    uint32_t _device = 0;
    int _rate = 0;
    bool _ownsAudio = false;
    std::vector<Voice> _voices;
};

} // namespace Engine
