#pragma once
// The game's sound effects by name. The game registers its sounds at start-up; playing one hands
// it to the platform's backend when there is one (none headless: silence) and always reports it,
// so a scenario trace and the tests see every sound asked for. The stored setting "Sound" (absent
// means on) mutes everything: muted sounds are reported as such and not played. Main thread only.
#include "engine/audio/SoundClip.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioBackend;

struct SoundReport {
    std::string name;
    bool loop = false;
    bool muted = false;
};

class Audio {
public:
    static constexpr const char* SettingKey = "Sound";

    /// Adds or replaces a sound.
    static void Register(const std::string& name, SoundClip clip);
    static bool Has(const std::string& name);
    /// Every sound's name, sorted.
    static std::vector<std::string> Names();

    /// Plays the sound once. An unregistered name is reported and warned about once.
    static void Play(const std::string& name);
    /// Starts the sound repeating until StopLoop; starting a loop already running does nothing.
    static void StartLoop(const std::string& name);
    static void StopLoop(const std::string& name);
    static bool IsLooping(const std::string& name);

    static bool Muted();
    /// Stores the choice; muting also stops what is playing.
    static void SetMuted(bool muted);

    /// The backend to play through, owned by the platform; null for silence. Clearing it stops
    /// nothing the old backend plays: its owner shuts it down.
    static void SetBackend(AudioBackend* backend);
    static AudioBackend* Backend();

    /// Told of every sound asked for (the trace).
    static void SetListener(std::function<void(const SoundReport&)> listener);
    static constexpr size_t MaxReports = 1000;

    /// The sounds asked for since the last Clear, oldest first (at most MaxReports: older ones are
    /// dropped, so a long session holds a bounded record).
    static const std::vector<SoundReport>& Played();
    /// Forgets the reports and the running loops (not the sounds).
    static void Clear();
};

} // namespace Engine
