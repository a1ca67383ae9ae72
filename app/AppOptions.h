#pragma once
// The executable's command line: every option read and range-checked before anything runs, so a
// bad value is one clear message and exit code 2, never a wrapped number or a hung run.
#include <cstdint>
#include <string>
#include <vector>

struct AppOptions {
    int frames = 300;
    double dt = 1.0 / 60.0;
    bool hasSeed = false;
    uint64_t seed = 0;
    std::string settingsPath;
    std::string analyticsPath;
    std::string contentPath;
    std::string scene;
    std::string script;
    std::string trace;
    std::string screenshots;
    std::string record;
    std::string replay;
    std::string lastFrame;
    bool validateContent = false;
    bool checkBalance = false;
    bool bakePaintMasks = false;
    bool window = false;
    int windowWidth = 0; // 0: fit to the display
    int windowHeight = 0;
    int autoplay = 0;
    double sceneScale = 1.0; // the 3D layer's share of the screen's resolution

    static constexpr int MaxFrames = 10'000'000;
    static constexpr int MaxAutoplay = 100'000;
    /// A frame step from 1 ms to 1 s: shorter steps make any run crawl, longer ones skip physics.
    static constexpr double MinDt = 0.001;
    static constexpr double MaxDt = 1.0;
    static constexpr int MaxWindowSide = 16384;

    enum class Outcome { Run, Help, Invalid };
    /// Reads argv into options; Invalid leaves the reason in error.
    static Outcome Parse(int argc, const char* const* argv, AppOptions& options, std::string& error);
    /// A run that writes its trace over one of the files it reads (the script, the settings)
    /// would destroy that file: the reason, or empty when the paths are apart. settingsPath is the
    /// settings file in use (given or default).
    std::string CheckOutputs(const std::string& settingsPath) const;

    static const char* Usage();
};
