/*
 * Plays named sounds through a replaceable backend and keeps a bounded list of reports. Play and
 * StartLoop both go through Ask, which reports the request and returns a clip only when the name
 * is known and sound is not muted. A clip then goes to the backend, if one is set, under a fresh
 * voice number, which StopLoop later uses to end a loop.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioBackend.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <map>
#include <set>

namespace Engine {

namespace {

struct AudioState {
    std::map<std::string, std::shared_ptr<const SoundClip>> sounds;
    std::map<std::string, int> loops; // name to voice
    std::set<std::string> warned;
    std::vector<SoundReport> played;
    std::function<void(const SoundReport&)> listener;
    AudioBackend* backend = nullptr;
    int nextVoice = 1;
};

// Built on the first call, so static initialisers elsewhere can register sounds whatever their
// order.
AudioState& State() {
    static AudioState state;
    return state;
}

/// Reports the sound; returns its clip when it should be heard.
std::shared_ptr<const SoundClip> Ask(const std::string& name, bool loop) {
    AudioState& state = State();
    SoundReport report{name, loop, Audio::Muted()};
    if (state.played.size() >= Audio::MaxReports) state.played.erase(state.played.begin());
    state.played.push_back(report);
    // The listener gets the local copy, since a sound played inside it may move or drop entries of
    // played. It runs before the lookup, so a sound it registers is found.
    if (state.listener) state.listener(report);
    auto found = state.sounds.find(name);
    if (found == state.sounds.end()) {
        if (state.warned.insert(name).second)
            Log::Warning("Audio: there is no sound named \"" + name + "\"; it is not played.");
        return nullptr;
    }
    return report.muted ? nullptr : found->second;
}

} // namespace

void Audio::Register(const std::string& name, SoundClip clip) {
    // Replacing a name swaps the pointer; a holder of the old clip keeps that clip alive.
    State().sounds[name] = std::make_shared<const SoundClip>(std::move(clip));
}

bool Audio::Has(const std::string& name) {
    return State().sounds.count(name) > 0;
}

std::vector<std::string> Audio::Names() {
    std::vector<std::string> names;
    for (const auto& [name, clip] : State().sounds)
        names.push_back(name);
    return names;
}

void Audio::Play(const std::string& name) {
    std::shared_ptr<const SoundClip> clip = Ask(name, false);
    AudioState& state = State();
    if (clip && state.backend) state.backend->Start(state.nextVoice++, clip, 1.0f, false);
}

void Audio::StartLoop(const std::string& name) {
    AudioState& state = State();
    // Returns before Ask, so a loop already running is neither reported nor started twice.
    if (state.loops.count(name)) return;
    std::shared_ptr<const SoundClip> clip = Ask(name, true);
    const int voice = state.nextVoice++;
    // Recorded even without a clip, so IsLooping and StopLoop work the same while muted.
    state.loops[name] = voice;
    if (clip && state.backend) state.backend->Start(voice, clip, 1.0f, true);
}

void Audio::StopLoop(const std::string& name) {
    AudioState& state = State();
    auto found = state.loops.find(name);
    if (found == state.loops.end()) return;
    // The voice may never have started, for example when muted, so a backend must accept such
    // numbers.
    if (state.backend) state.backend->Stop(found->second);
    state.loops.erase(found);
}

bool Audio::IsLooping(const std::string& name) {
    return State().loops.count(name) > 0;
}

bool Audio::Muted() {
    // With no saved setting sound is on; only a stored 0 mutes.
    return Settings::HasKey(SettingKey) && Settings::GetInt(SettingKey) == 0;
}

void Audio::SetMuted(bool muted) {
    Settings::SetInt(SettingKey, muted ? 0 : 1);
    AudioState& state = State();
    if (muted && state.backend) state.backend->StopAll();
    // Loops keep their names, so a spray held while muting stops hissing and stops cleanly.
}

void Audio::SetBackend(AudioBackend* backend) {
    // The pointer is not owned: the backend must outlive its use here or be replaced first.
    State().backend = backend;
}

AudioBackend* Audio::Backend() {
    return State().backend;
}

void Audio::SetListener(std::function<void(const SoundReport&)> listener) {
    State().listener = std::move(listener);
}

const std::vector<SoundReport>& Audio::Played() {
    return State().played;
}

// Sounds, listener, backend and the voice counter stay, so voice numbers are not reused.
void Audio::Clear() {
    AudioState& state = State();
    state.played.clear();
    state.loops.clear();
    state.warned.clear();
}

} // namespace Engine
