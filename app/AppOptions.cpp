/*
 * Turns the raw argument list into a filled AppOptions in one pass from left to right, then
 * compares the file paths it collected. Parse hands number texts to two strict converters that
 * take the entire text or refuse it, and it stops at the first bad option with the reason in
 * `error`. Options read before that point stay stored, so the result counts only when the outcome
 * is Run. CheckOutputs works on the filled options, so it comes after Parse and before the trace
 * file is opened.
 */
#include "AppOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Digits only: "1e10", "2.5", "-1", "nan" are refused rather than converted.
bool ParseWhole(const char* text, uint64_t max, uint64_t& out) {
    // An empty text has no digit to fail the loop below, and strtoull would turn it into 0.
    if (!text || !*text) return false;
    for (const char* c = text; *c; ++c) {
        // strtoull by itself skips leading spaces and takes a sign: "-1" would come back as
        // 18446744073709551615.
        if (*c < '0' || *c > '9') return false;
    }
    // strtoull sets errno on overflow but never clears it, so a leftover ERANGE would refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    // For --seed, `max` is the largest 64-bit value, so the comparison alone can't catch overflow:
    // 18446744073709551616 comes back clamped to exactly that maximum, and only ERANGE tells them
    // apart.
    if (errno == ERANGE || *end != '\0' || value > max) return false;
    out = value;
    return true;
}

// Takes whatever strtod reads in full, exponents included: "1e-2" gives 0.01, "0.5s" stops at the
// "s" and is refused. `out` is written even on failure, so callers pass a local and copy it into
// the options after their range check.
bool ParseFinite(const char* text, double& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    out = std::strtod(text, &end);
    // strtod also reads "nan" and "inf", and an overflow such as "1e999" gives infinity. A NaN has
    // to stop here, because both range comparisons in the callers are false for it and would let
    // it through.
    return end && *end == '\0' && std::isfinite(out);
}

// The same file, whether or not it exists yet, however the path is spelled.
bool SameFile(const std::string& a, const std::string& b) {
    // An empty path means the option was not given, so two unset options do not count as a clash.
    if (a.empty() || b.empty()) return false;
    std::error_code error;
    // For two existing files the file system decides, which also sees through links that differ as
    // text.
    if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
    // With at least one file still to be created, the paths are compared as text after being made
    // absolute and normalized: "out/../run.jsonl" and "run.jsonl" match.
    fs::path left = fs::weakly_canonical(fs::absolute(a, error), error);
    fs::path right = fs::weakly_canonical(fs::absolute(b, error), error);
    return left == right;
}

} // namespace

// main prints this to stdout for --help and to stderr after a bad option. The limits are typed
// into the text, so a changed constant such as MaxFrames needs its line here changed too.
const char* AppOptions::Usage() {
    return "usage: velmora [--frames N] [--dt SECONDS] [--seed N] [--settings PATH] [--content DIR]\n"
           "               [--scene NAME] [--script FILE] [--trace FILE] [--analytics FILE] [--window]\n"
           "               [--validate-content] [--check-balance] [--bake-paint-masks] [--autoplay LEVELS [--screenshots DIR]]\n"
           "               [--window-size WxH] [--record FILE] [--replay FILE] [--last-frame FILE]\n"
           "               [--scene-scale S]\n"
           "  --frames     headless frames to run (0 to 10000000)\n"
           "  --dt         seconds per frame (0.001 to 1)\n"
           "  --seed       seed of the random generator (a whole number)\n"
           "  --analytics  the analytics events file (default: analytics.jsonl next to the settings)\n"
           "  --window     play in a desktop window (mouse or touch) instead of running headless\n"
           "  --window-size  the window's size in pixels, e.g. 450x800 (default: the largest 9:16\n"
           "               that fits 90 % of the screen's usable height); headless, the size of\n"
           "               the pictures (default 540x960)\n"
           "  --check-balance  every chair on every budget: can it be won, and do the choices matter\n"
           "  --bake-paint-masks  work out each chair part's unreachable texels and write content/PaintMasks/\n"
           "  --autoplay   a bot plays this many levels headless and prints one line per level\n"
           "  --screenshots  with --autoplay, a picture of every stage of the first level into DIR\n"
           "  --record     write the run's seed, settings, time steps and input to FILE\n"
           "  --replay     play a recorded run again (headless, or with --window in a window)\n"
           "  --last-frame a PNG of the run's last frame at its end\n"
           "  --scene-scale  draw the 3D layer at S (0.25 to 1) of the screen's resolution (the screens "
           "stay\n"
           "               sharp)\n";
}

// An option given twice keeps its last value. --help ends the pass at once: "--help --frames x"
// shows the help, while "--frames x --help" is Invalid because the bad value comes first.
AppOptions::Outcome AppOptions::Parse(int argc, const char* const* argv, AppOptions& options,
                                      std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        const char* value = nullptr;
        // Advances the loop's own `i`, so the value is not read again as an option. Whatever
        // follows is taken, dashes or not: "--frames --window" complains that "--window" is no
        // whole number.
        auto takeValue = [&]() {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto whole = [&](uint64_t max, uint64_t& out) {
            if (!takeValue()) return false;
            if (!ParseWhole(value, max, out)) {
                error = std::string(arg) + " takes a whole number from 0 to " + std::to_string(max) +
                        ", not \"" + value + "\"";
                return false;
            }
            return true;
        };
        uint64_t number = 0;
        if (arg == "--help" || arg == "-h") {
            return Outcome::Help;
        } else if (arg == "--validate-content") {
            options.validateContent = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--check-balance") {
            options.checkBalance = true;
        } else if (arg == "--bake-paint-masks") {
            options.bakePaintMasks = true;
        } else if (arg == "--window-size") {
            if (!takeValue()) return Outcome::Invalid;
            uint64_t width = 0, height = 0;
            std::string_view text = value;
            size_t x = text.find('x');
            // "450x800" splits at index 3 into "450" and "800". Without an "x", `x + 1` would wrap
            // to 0 and yield the entire text again, hence the explicit empty right side. The
            // copies give ParseWhole the terminating zero that a string_view lacks.
            std::string left(text.substr(0, x)), right(x == std::string_view::npos ? "" : text.substr(x + 1));
            // A second "x" ends up in the right part and fails as a non-digit: "450x800x2" is
            // refused. Zero passes ParseWhole, so the lower bound is tested separately.
            if (x == std::string_view::npos || !ParseWhole(left.c_str(), MaxWindowSide, width) ||
                !ParseWhole(right.c_str(), MaxWindowSide, height) || width < 1 || height < 1) {
                error = "--window-size takes WIDTHxHEIGHT in pixels (1 to 16384), like 450x800, not \"" +
                        std::string(value) + "\"";
                return Outcome::Invalid;
            }
            options.windowWidth = static_cast<int>(width);
            options.windowHeight = static_cast<int>(height);
        } else if (arg == "--frames") {
            if (!whole(MaxFrames, number)) return Outcome::Invalid;
            // MaxFrames bounds the number well inside an int, so the cast can't change it.
            options.frames = static_cast<int>(number);
        } else if (arg == "--autoplay") {
            if (!whole(MaxAutoplay, number)) return Outcome::Invalid;
            options.autoplay = static_cast<int>(number);
        } else if (arg == "--seed") {
            if (!whole(UINT64_MAX, number)) return Outcome::Invalid;
            // 0 is a valid seed, so a flag rather than a special value tells main whether to use
            // it or seed from the clock.
            options.hasSeed = true;
            options.seed = number;
        } else if (arg == "--scene-scale") {
            if (!takeValue()) return Outcome::Invalid;
            double scale = 0;
            if (!ParseFinite(value, scale) || scale < 0.25 || scale > 1.0) {
                error = "--scene-scale takes a number from 0.25 to 1, not \"" + std::string(value) + "\"";
                return Outcome::Invalid;
            }
            options.sceneScale = scale;
        } else if (arg == "--dt") {
            if (!takeValue()) return Outcome::Invalid;
            double seconds = 0;
            // Both ends are allowed: 0.001 and 1 pass, 0.0005 is refused. The message spells the
            // limits out, so it has to follow MinDt and MaxDt.
            if (!ParseFinite(value, seconds) || seconds < MinDt || seconds > MaxDt) {
                error = "--dt takes seconds from 0.001 to 1, not \"" + std::string(value) + "\"";
                return Outcome::Invalid;
            }
            options.dt = seconds;
        } else if (arg == "--settings" || arg == "--analytics" || arg == "--content" || arg == "--scene" ||
                   arg == "--script" || arg == "--trace" || arg == "--screenshots" || arg == "--record" ||
                   arg == "--replay" || arg == "--last-frame") {
            if (!takeValue()) return Outcome::Invalid;
            // main reads an empty string as "option not given", so accepting "" here would
            // silently drop the option.
            if (!*value) {
                error = std::string(arg) + " needs a value, not an empty text";
                return Outcome::Invalid;
            }
            // The last arm takes every name not matched above it. A new text option needs its own
            // arm as well as its place in the condition, or its value lands in `screenshots`.
            std::string* target = arg == "--settings"     ? &options.settingsPath
                                  : arg == "--analytics"  ? &options.analyticsPath
                                  : arg == "--content"    ? &options.contentPath
                                  : arg == "--scene"      ? &options.scene
                                  : arg == "--script"     ? &options.script
                                  : arg == "--trace"      ? &options.trace
                                  : arg == "--record"     ? &options.record
                                  : arg == "--replay"     ? &options.replay
                                  : arg == "--last-frame" ? &options.lastFrame
                                                          : &options.screenshots;
            *target = value;
        } else {
            error = "unknown option " + std::string(arg);
            return Outcome::Invalid;
        }
    }
    return Outcome::Run;
}

// The settings path is passed in because `settingsPath` is empty when the default is in use. The
// first match in list order is reported, and without --trace nothing matches, since SameFile
// refuses an empty path.
std::string AppOptions::CheckOutputs(const std::string& settings) const {
    struct Input {
        const char* what;
        const std::string& path;
    };
    for (const Input& input :
         {Input{"--script", script}, Input{"the settings file", settings},
          Input{"--analytics", analyticsPath}, Input{"--replay", replay}, Input{"--record", record}}) {
        if (SameFile(trace, input.path))
            return "--trace " + trace + " names the same file as " + input.what + "; it would be overwritten";
    }
    return {};
}
