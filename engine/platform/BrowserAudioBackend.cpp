/*
 * Plays clips through one object on the page's window, which C++ addresses by integer buffer ids
 * and voice numbers. The constructor must install that object first, since the other page
 * functions use it unchecked. Start sends a clip's samples over on first use, then asks for a
 * source; the page keeps the source under its voice number so Stop can find it.
 */
#include "engine/platform/BrowserAudioBackend.h"

#include "engine/audio/SoundClip.h"

#include <emscripten/emscripten.h>

namespace Engine {

namespace {

// JavaScript: clang-format would take it for C++.
// clang-format off
EM_JS(void, PageAudioInstall, (), {
    const audio = window.velmoraAudio = {context: null, buffers: new Map(), voices: new Map()};
    const unlock = () => {
        try {
            if (!audio.context) {
                const Context = window.AudioContext || window.webkitAudioContext;
                if (!Context) return;
                audio.context = new Context();
            }
            // The listeners stay registered, so a later gesture also resumes a context that was
            // suspended in the meantime.
            if (audio.context.state !== 'running') audio.context.resume();
        } catch (e) {
        }
    };
    for (const name of ['pointerdown', 'touchend', 'keydown'])
        window.addEventListener(name, unlock, {capture: true, passive: true});
});

// The samples pointer is a byte address, and the shift makes it a float index: 4096 becomes 1024.
// The slice copies, so the page's data does not depend on the wasm heap afterwards.
EM_JS(void, PageAudioBuffer, (int id, int sampleRate, const float* samples, int count), {
    // Kept as raw samples: the context may not exist yet when the clip is first played.
    window.velmoraAudio.buffers.set(id, {rate: sampleRate, data: HEAPF32.slice(samples >> 2, (samples >> 2) + count),
                                         buffer: null});
});

EM_JS(void, PageAudioStart, (int voice, int id, float volume, int loop), {
    const audio = window.velmoraAudio;
    const context = audio.context;
    const clip = audio.buffers.get(id);
    if (!context || context.state !== 'running' || !clip) return;
    try {
        if (!clip.buffer) {
            clip.buffer = context.createBuffer(1, clip.data.length, clip.rate);
            clip.buffer.getChannelData(0).set(clip.data);
        }
        // A source node can be started only once, so every start makes a new one around the shared
        // buffer.
        const source = context.createBufferSource();
        source.buffer = clip.buffer;
        source.loop = loop !== 0;
        const gain = context.createGain();
        gain.gain.value = volume;
        source.connect(gain).connect(context.destination);
        // The ended event arrives later, when the voice may already hold a newer source; the
        // comparison keeps that entry.
        source.onended = () => { if (audio.voices.get(voice) === source) audio.voices.delete(voice); };
        audio.voices.set(voice, source);
        source.start();
    } catch (e) {
    }
});

EM_JS(void, PageAudioStop, (int voice), {
    const audio = window.velmoraAudio;
    const source = audio.voices.get(voice);
    if (!source) return;
    audio.voices.delete(voice);
    try { source.stop(); } catch (e) {}
});

EM_JS(void, PageAudioStopAll, (), {
    const audio = window.velmoraAudio;
    for (const source of audio.voices.values()) {
        // Caught per source, so one that throws does not leave the rest playing.
        try { source.stop(); } catch (e) {}
    }
    audio.voices.clear();
});
// clang-format on

} // namespace

BrowserAudioBackend::BrowserAudioBackend() {
    PageAudioInstall();
}

BrowserAudioBackend::~BrowserAudioBackend() {
    PageAudioStopAll();
}

// Holding the clip keeps its address from being reused by another clip, which would then find the
// wrong id.
int BrowserAudioBackend::BufferFor(const std::shared_ptr<const SoundClip>& clip) {
    if (auto it = _buffers.find(clip.get()); it != _buffers.end()) return it->second.second;
    int id = _nextBuffer++;
    _buffers[clip.get()] = {clip, id};
    PageAudioBuffer(id, clip->SampleRate(), clip->Samples().data(), static_cast<int>(clip->Samples().size()));
    return id;
}

void BrowserAudioBackend::Start(int voice, std::shared_ptr<const SoundClip> clip, float volume, bool loop) {
    // Checked before BufferFor dereferences the clip; Web Audio also refuses a buffer of zero
    // length.
    if (!clip || clip->Empty()) return;
    PageAudioStart(voice, BufferFor(clip), volume, loop ? 1 : 0);
}

void BrowserAudioBackend::Stop(int voice) {
    PageAudioStop(voice);
}

void BrowserAudioBackend::StopAll() {
    PageAudioStopAll();
}

} // namespace Engine
