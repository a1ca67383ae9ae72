/*
 * Plays voices by keeping a list that two threads use: the main thread adds and removes entries,
 * and SDL's audio thread reads and advances them whenever the device wants a buffer. Start, Stop
 * and StopAll change the list under the device lock, which SDL also holds while it runs the
 * callback. Open has to succeed first; until then those calls return without doing anything.
 */
#include "engine/audio/SdlAudioBackend.h"

#include "engine/audio/SoundClip.h"
#include "engine/services/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Engine {

SdlAudioBackend::~SdlAudioBackend() {
    Close();
}

bool SdlAudioBackend::Open() {
    // A second Open starts afresh: the earlier device is closed and its voices are dropped, so no
    // device handle is lost.
    Close();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Info(std::string("SdlAudioBackend: no sound output (") + SDL_GetError() + "); the game plays silent.");
            return false;
        }
        // Close shuts the audio subsystem down only if it was started here; one that was already
        // running is left alone.
        _ownsAudio = true;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = 512; // about 12 ms: a tap is heard with the touch
    wanted.callback = &SdlAudioBackend::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // Only the rate may differ from what was asked; SDL converts format and channels itself, so
    // Mix can count on mono floats.
    _device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (_device == 0) {
        Log::Info(std::string("SdlAudioBackend: no sound device (") + SDL_GetError() + "); the game plays silent.");
        Close();
        return false;
    }
    _rate = obtained.freq;
    // SDL opens a device paused, so the callback starts running here, after the rate is known.
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void SdlAudioBackend::Close() {
    // Closing the device ends its callback, which is why the voices can then be cleared without
    // the lock.
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);
        _device = 0;
    }
    _voices.clear();
    if (_ownsAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _ownsAudio = false;
    }
}

void SdlAudioBackend::Start(int voice, std::shared_ptr<const SoundClip> clip, float volume, bool loop) {
    if (_device == 0 || !clip || clip->Empty()) return;
    SDL_LockAudioDevice(_device);
    _voices.push_back(Voice{voice, std::move(clip), 0.0, volume, loop});
    SDL_UnlockAudioDevice(_device);
}

void SdlAudioBackend::Stop(int voice) {
    if (_device == 0) return;
    SDL_LockAudioDevice(_device);
    std::erase_if(_voices, [voice](const Voice& v) { return v.id == voice; });
    SDL_UnlockAudioDevice(_device);
}

void SdlAudioBackend::StopAll() {
    if (_device == 0) return;
    SDL_LockAudioDevice(_device);
    _voices.clear();
    SDL_UnlockAudioDevice(_device);
}

void SdlAudioBackend::Callback(void* self, uint8_t* stream, int length) {
    static_cast<SdlAudioBackend*>(self)->Mix(reinterpret_cast<float*>(stream),
                                             length / static_cast<int>(sizeof(float)));
}

void SdlAudioBackend::Mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    for (Voice& voice : _voices) {
        const std::vector<float>& samples = voice.clip->Samples();
        // A 22050 Hz clip on a 44100 Hz device steps by 0.5, so each sample is heard twice; there
        // is no interpolation.
        const double step = static_cast<double>(voice.clip->SampleRate()) / std::max(1, _rate);
        for (int i = 0; i < frames; ++i) {
            if (voice.position >= static_cast<double>(samples.size())) {
                if (!voice.loop) break;
                // Subtracting the length rather than setting 0 keeps the fraction, so the loop
                // holds its timing.
                voice.position -= static_cast<double>(samples.size());
            }
            out[i] += samples[static_cast<size_t>(voice.position)] * voice.volume;
            voice.position += step;
        }
    }
    std::erase_if(_voices, [](const Voice& v) {
        return !v.loop && v.position >= static_cast<double>(v.clip->Samples().size());
    });
    // Voices add up, so 0.8 and 0.7 together make 1.5, which is cut to 1.
    for (int i = 0; i < frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace Engine
