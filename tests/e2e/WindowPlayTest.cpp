// The game in a real window: a virtual X server, the velmora executable with --window, and mouse
// input the server makes through its test extension (xdotool), as a player's would come. The first chair
// level is played from the menu to the win panel. Every wait polls the trace the game writes, which records
// each press and release with the screen element it was over; nothing waits on a guessed time alone.
// Three levels played so with --record replay headless to the same trace and last picture.
//
// Needs Xvfb and xdotool (scripts/setup.sh installs them) and the velmora executable built next to
// this test; skipped without them.
#include "engine/render/Letterbox.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/PixelBuffer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using Engine::Vector2;

/// The whole test, server start to game exit, stays within this however slow the machine is.
constexpr double BudgetSeconds = 50.0;
/// Three levels take longer.
constexpr double ThreeLevelBudgetSeconds = 100.0;

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

/// This process's environment with some variables replaced or added.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        bool replaced = false;
        for (const auto& [name, value] : changes)
            replaced = replaced || text.rfind(name + "=", 0) == 0;
        if (!replaced) env.push_back(text);
    }
    for (const auto& [name, value] : changes)
        env.push_back(name + "=" + value);
    return env;
}

std::string Tail(const fs::path& file, size_t chars = 3000) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > chars ? "..." + text.substr(text.size() - chars) : text;
}

/// A child process leading a process group of its own. Whatever is left of the group is killed
/// when the guard goes, so a failing test leaves nothing running (the X server's keymap compiler
/// included).
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Kill(); }

    /// Output goes to the file; readyFd, when given, becomes the child's descriptor 3.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const fs::path& output, int readyFd = -1) {
        posix_spawn_file_actions_t files;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&files);
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        if (readyFd >= 0) posix_spawn_file_actions_adddup2(&files, readyFd, 3);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::vector<char*> args, envp;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        for (const std::string& entry : env)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        int error = posix_spawn(&_pid, argv[0].c_str(), &files, &attributes, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) _pid = -1;
        _status = -1;
        return error == 0;
    }
    bool Exited() {
        if (_pid > 0 && _status < 0) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) _status = status;
        }
        return _status >= 0;
    }
    /// The wait status once exited.
    int Status() const { return _status; }
    /// False when the child still runs after that long.
    bool Wait(double seconds) {
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (!Exited() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Exited();
    }
    /// SIGTERM, then SIGKILL when it does not end in time.
    void Terminate(double seconds) {
        if (_pid <= 0) return;
        if (!Exited()) ::kill(_pid, SIGTERM);
        Wait(seconds);
        Kill();
    }
    void Kill() {
        if (_pid <= 0) return;
        // The group id stays taken while any member lives, so this reaches only what we started.
        ::kill(-_pid, SIGKILL);
        if (!Exited()) {
            int status = 0;
            if (waitpid(_pid, &status, 0) == _pid) _status = status;
        }
        _pid = -1;
    }

private:
    pid_t _pid = -1;
    int _status = -1;
};

std::string DescribeStatus(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

/// Complete lines only: the game may be halfway through writing the last one.
std::vector<Json> ReadTrace(const fs::path& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Json> entries;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        Json entry = Json::parse(text.substr(start, end - start), nullptr, false);
        if (!entry.is_discarded()) entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<Json> OfKind(const std::vector<Json>& entries, const std::string& kind) {
    std::vector<Json> found;
    for (const Json& entry : entries)
        if (entry.value("kind", "") == kind) found.push_back(entry);
    return found;
}

/// Log entries with this text.
size_t LogCount(const std::vector<Json>& entries, const std::string& text) {
    size_t count = 0;
    for (const Json& entry : OfKind(entries, "log"))
        count += entry.value("text", "") == text;
    return count;
}

/// Presses and releases of the pointer (down and up entries), in order.
std::vector<Json> PressesAndReleases(const std::vector<Json>& entries) {
    std::vector<Json> found;
    for (const Json& entry : OfKind(entries, "pointer"))
        if (entry.value("action", "") != "move") found.push_back(entry);
    return found;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

/// The screen or panel an element lies on: "Canvas/Win/NextButton" is on "Canvas/Win",
/// "GUI/Screens/ShopScreen/BuyButton" on "GUI/Screens/ShopScreen".
std::string ScreenOf(const std::string& path) {
    size_t parts = StartsWith(path, "GUI/Screens/") ? 3 : 2;
    size_t end = 0;
    for (size_t i = 0; i < parts && end != std::string::npos; ++i)
        end = path.find('/', i == 0 ? 0 : end + 1);
    return path.substr(0, end);
}

// Reference pixels (1080 x 1920, origin bottom-left), from the layouts in content/templates.
const Vector2 MenuTitle{540, 1344};
const Vector2 StartButton{540, 760};
const Vector2 ConfirmButton{540, 305};
const Vector2 BuyButton{280, 102};
const Vector2 ShopNextButton{800, 102};
const Vector2 BlueSwatch{288, 112};
const Vector2 DragAreaCentre{540, 994};
const Vector2 NextStageButton{800, 276};
const Vector2 WinNextButton{540, 760};
/// Top left, above every screen's elements: a tap there reaches nothing that answers.
const Vector2 Nowhere{20, 1900};
/// The shop's rows, as the scenario scripts tap them: the lists lie at y 442.
Vector2 Row(int index) {
    return {140.0f + 260.0f * static_cast<float>(index), 442.0f};
}
/// The tabs in the order they stand, left to right, along y 688.
Vector2 Tab(int index) {
    return {90.0f + 180.0f * static_cast<float>(index), 688.0f};
}

class WindowPlay : public ::testing::Test {
protected:
    void SetUp() override {
        _begin = Clock::now();
        _xvfbPath = FindOnPath("Xvfb");
        _xdotoolPath = FindOnPath("xdotool");
        if (_xvfbPath.empty() || _xdotoolPath.empty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup.sh installs both)";
        std::error_code error;
        _velmora = fs::read_symlink("/proc/self/exe", error).parent_path() / "velmora";
        if (error || ::access(_velmora.c_str(), X_OK) != 0)
            GTEST_SKIP() << "no velmora executable next to the test (" << _velmora
                         << "); build the velmora target";
        char pattern[] = "/tmp/velmora-window-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        _dir = pattern;
    }
    void TearDown() override {
        // The game before its display, both before their folder.
        _game.Kill();
        _xvfb.Terminate(5.0);
        if (!_dir.empty()) {
            std::error_code ignored;
            fs::remove_all(_dir, ignored);
        }
    }

    double Remaining() const {
        return _budget - std::chrono::duration<double>(Clock::now() - _begin).count();
    }
    double Bounded(double seconds) const { return std::max(0.0, std::min(seconds, Remaining())); }

    /// Runs a tool to its end (killed after the time given); its output in `output`.
    ::testing::AssertionResult RunTool(const std::vector<std::string>& argv, double seconds,
                                       std::string* output = nullptr) {
        fs::path out = _dir / ("tool" + std::to_string(++_tools) + ".txt");
        Child tool;
        if (!tool.Start(argv, _displayEnv, out))
            return ::testing::AssertionFailure() << "cannot start " << argv[0];
        if (!tool.Wait(Bounded(seconds))) {
            tool.Kill();
            return ::testing::AssertionFailure()
                   << argv[0] << " " << argv[1] << " did not end within " << seconds << " s";
        }
        std::string text = Tail(out, 100000);
        if (output) *output = text;
        if (!WIFEXITED(tool.Status()) || WEXITSTATUS(tool.Status()) != 0)
            return ::testing::AssertionFailure() << argv[0] << " " << argv[1] << " failed ("
                                                 << DescribeStatus(tool.Status()) << "): " << text;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult Xdo(std::vector<std::string> args, std::string* output = nullptr) {
        args.insert(args.begin(), _xdotoolPath);
        return RunTool(args, 10.0, output);
    }

    /// A server on a display it picks itself (-displayfd): it writes the number once it takes
    /// connections, so no display is guessed and two tests never race for one.
    ::testing::AssertionResult StartServer() {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return ::testing::AssertionFailure() << "no pipe";
        bool started =
            _xvfb.Start({_xvfbPath, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "720x1280x24"},
                        EnvironmentWith({}), _dir / "xvfb.log", ready[1]);
        ::close(ready[1]);
        std::string number;
        auto until = Clock::now() + std::chrono::duration<double>(Bounded(15.0));
        while (started && number.find('\n') == std::string::npos && Clock::now() < until && !_xvfb.Exited()) {
            pollfd wait{ready[0], POLLIN, 0};
            if (::poll(&wait, 1, 50) > 0) {
                char buffer[16];
                ssize_t got = ::read(ready[0], buffer, sizeof buffer);
                if (got <= 0) break;
                number.append(buffer, static_cast<size_t>(got));
            }
        }
        ::close(ready[0]);
        if (number.find('\n') == std::string::npos)
            return ::testing::AssertionFailure() << "Xvfb did not come up: " << Tail(_dir / "xvfb.log");
        _display = std::string(":").append(number.substr(0, number.find('\n')));
        _displayEnv = EnvironmentWith({{"DISPLAY", _display}});
        return Xdo({"getmouselocation"});
    }

    /// The game in its window, traced; true once the window is found and the level has loaded.
    ::testing::AssertionResult StartGame(const std::vector<std::string>& extra = {}) {
        _trace = _dir / "trace.jsonl";
        // LeakSanitizer would fail the exit over one buffer the D-Bus library keeps for the process
        // (SDL reaches it for input methods and never shuts it down); nothing else is let pass.
        fs::path suppressions = _dir / "lsan.supp";
        std::ofstream(suppressions) << "leak:libdbus-1.so\n";
        const char* lsan = std::getenv("LSAN_OPTIONS");
        std::string lsanOptions = std::string(lsan ? lsan : "") + (lsan && *lsan ? ":" : "") +
                                  "suppressions=" + suppressions.string();
        std::vector<std::string> env = EnvironmentWith(
            {{"DISPLAY", _display}, {"SDL_VIDEODRIVER", "x11"}, {"LSAN_OPTIONS", lsanOptions}});
        std::string source =
            std::getenv("VELMORA_SOURCE_DIR") ? std::getenv("VELMORA_SOURCE_DIR") : VELMORA_SOURCE_DIR;
        std::vector<std::string> argv{
            _velmora.string(), "--window",          "--window-size", "450x800",
            "--scene",         "ChairLevel1",       "--seed",        "2",
            "--content",       source + "/content", "--settings",    (_dir / "settings.json").string(),
            "--trace",         _trace.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        if (!_game.Start(argv, env, _dir / "game.log"))
            return ::testing::AssertionFailure() << "cannot start " << _velmora;

        std::string found;
        auto search = Xdo({"search", "--sync", "--onlyvisible", "--name", "^Velmora$"}, &found);
        if (!search) return search << "\n" << GameLog();
        _window = found.substr(0, found.find('\n'));
        std::string geometry;
        if (auto result = Xdo({"getwindowgeometry", "--shell", _window}, &geometry); !result) return result;
        int width = 0, height = 0;
        std::stringstream lines(geometry);
        for (std::string line; std::getline(lines, line);) {
            if (StartsWith(line, "WIDTH=")) width = std::atoi(line.c_str() + 6);
            if (StartsWith(line, "HEIGHT=")) height = std::atoi(line.c_str() + 7);
        }
        // Without a window manager nothing resizes the window: it keeps the size asked for.
        if (width != 450 || height != 800)
            return ::testing::AssertionFailure() << "--window-size 450x800 made a window of " << geometry;
        _letterbox = Engine::Letterbox(Vector2(1080.0f, 1920.0f), width, height, Engine::RenderSettings{}.minAspect,
                                       Engine::RenderSettings{}.maxAspect);
        if (_letterbox.IsEmpty()) return ::testing::AssertionFailure() << "no window size in: " << geometry;
        return WaitFor("the level loaded", [](const std::vector<Json>& trace) {
            for (const Json& scene : OfKind(trace, "scene"))
                if (scene["name"] == "ChairLevel1") return true;
            return false;
        });
    }

    std::string GameLog() const { return "game output:\n" + Tail(_dir / "game.log"); }

    /// Polls the trace until `done` holds; fails when the game ends first or the time is up.
    ::testing::AssertionResult WaitFor(const std::string& what,
                                       const std::function<bool(const std::vector<Json>&)>& done,
                                       double seconds = 15.0) {
        auto until = Clock::now() + std::chrono::duration<double>(Bounded(seconds));
        for (;;) {
            std::vector<Json> trace = ReadTrace(_trace);
            if (done(trace)) return ::testing::AssertionSuccess();
            if (_game.Exited())
                return ::testing::AssertionFailure()
                       << "the game ended (" << DescribeStatus(_game.Status()) << ") before " << what << "\n"
                       << GameLog();
            if (Clock::now() >= until) {
                std::string last;
                for (size_t i = trace.size() > 8 ? trace.size() - 8 : 0; i < trace.size(); ++i)
                    last += trace[i].dump() + "\n";
                return ::testing::AssertionFailure()
                       << "no " << what << " in the trace after " << seconds << " s; it ends with:\n"
                       << last;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    /// Where a reference point lies in the window, in whole window pixels.
    std::pair<std::string, std::string> WindowPoint(Vector2 reference) const {
        Vector2 window = _letterbox.ReferenceToWindow(reference);
        return {std::to_string(std::lround(window.x)), std::to_string(std::lround(window.y))};
    }
    /// Reference pixels per window pixel, the error a whole window pixel may bring.
    float Tolerance() const { return 1.0f / std::min(_letterbox.Scale().x, _letterbox.Scale().y) + 0.01f; }

    /// The press the last action made must be over `expected` (a path or the start of one) and
    /// reach the game at the reference point aimed at.
    ::testing::AssertionResult CheckPress(size_t before, Vector2 at, const std::string& expected) {
        std::vector<Json> presses = PressesAndReleases(ReadTrace(_trace));
        if (presses.size() < before + 2)
            return ::testing::AssertionFailure() << "no press and release traced";
        const Json& down = presses[before];
        if (down["action"] != "down" || !StartsWith(down.value("over", ""), expected))
            return ::testing::AssertionFailure() << "the press at (" << at.x << ", " << at.y << ") meant for "
                                                 << expected << " was: " << down.dump();
        if (std::abs(down["x"].get<float>() - at.x) > Tolerance() ||
            std::abs(down["y"].get<float>() - at.y) > Tolerance())
            return ::testing::AssertionFailure() << "the press meant for (" << at.x << ", " << at.y
                                                 << ") reached the game at: " << down.dump();
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult WaitForRelease(size_t before) {
        return WaitFor("release number " + std::to_string(before / 2 + 1),
                       [before](const std::vector<Json>& trace) {
                           std::vector<Json> presses = PressesAndReleases(trace);
                           return presses.size() >= before + 2 && presses[before + 1]["action"] == "up";
                       });
    }

    /// Press and release on a point, as a mouse click; returns once the game has taken both.
    ::testing::AssertionResult Tap(Vector2 at, const std::string& expected) {
        size_t before = PressesAndReleases(ReadTrace(_trace)).size();
        auto [x, y] = WindowPoint(at);
        if (auto sent = Xdo(
                {"mousemove", "--window", _window, x, y, "mousedown", "1", "sleep", "0.05", "mouseup", "1"});
            !sent)
            return sent;
        if (auto released = WaitForRelease(before); !released)
            return released << "\n(tap meant for " << expected << ")";
        if (auto pressed = CheckPress(before, at, expected); !pressed) return pressed;
        const Json up = PressesAndReleases(ReadTrace(_trace))[before + 1];
        if (!StartsWith(up.value("over", ""), expected))
            return ::testing::AssertionFailure()
                   << "the release meant for " << expected << " was: " << up.dump();
        return ::testing::AssertionSuccess();
    }

    /// Press, move by `by` in `steps` steps, release: a drag the game sees move by move.
    ::testing::AssertionResult Drag(Vector2 from, Vector2 by, int steps, const std::string& expected) {
        std::vector<Json> trace = ReadTrace(_trace);
        size_t before = PressesAndReleases(trace).size();
        size_t movesBefore = OfKind(trace, "pointer").size() - before;
        auto [x, y] = WindowPoint(from);
        std::vector<std::string> args{"mousemove", "--window", _window, x, y, "mousedown", "1"};
        for (int i = 1; i <= steps; ++i) {
            auto [stepX, stepY] =
                WindowPoint(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
            args.insert(args.end(), {"sleep", "0.02", "mousemove", "--window", _window, stepX, stepY});
        }
        args.insert(args.end(), {"mouseup", "1"});
        if (auto sent = Xdo(args); !sent) return sent;
        if (auto released = WaitForRelease(before); !released)
            return released << "\n(drag over " << expected << ")";
        if (auto pressed = CheckPress(before, from, expected); !pressed) return pressed;
        trace = ReadTrace(_trace);
        std::vector<Json> pointer = OfKind(trace, "pointer");
        size_t moves = pointer.size() - PressesAndReleases(trace).size() - movesBefore;
        // Every step moves by whole window pixels, so each makes one motion event, and the last
        // ends where the drag was led.
        Vector2 end = from + by;
        const Json& last = pointer[pointer.size() - 2];
        if (moves != static_cast<size_t>(steps) || last["action"] != "move" ||
            std::abs(last["x"].get<float>() - end.x) > Tolerance() ||
            std::abs(last["y"].get<float>() - end.y) > Tolerance())
            return ::testing::AssertionFailure()
                   << moves << " moves of " << steps << " reached the game, the last: " << last.dump();
        return ::testing::AssertionSuccess();
    }

    /// A screen takes no tap while it comes in (0.25 s of the game's clock): wait as a player
    /// would, 400 ms, and, where a loaded machine makes the game run behind, until the game has
    /// run 20 more frames than when the screen changed (read from taps where nothing answers).
    ::testing::AssertionResult LetTheScreenComeIn() {
        std::vector<Json> pointers = OfKind(ReadTrace(_trace), "pointer");
        const int64_t since = pointers.empty() ? 0 : pointers.back().value("frame", int64_t(0));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        for (;;) {
            size_t before = PressesAndReleases(ReadTrace(_trace)).size();
            if (auto tapped = Tap(Nowhere, ""); !tapped) return tapped;
            if (PressesAndReleases(ReadTrace(_trace))[before].value("frame", int64_t(0)) >= since + 20)
                return ::testing::AssertionSuccess();
            if (Remaining() < 20.0) return ::testing::AssertionFailure() << "the game stands still";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    /// Taps the menu's title, where nothing answers, until the menu takes input: the window may
    /// show, or the next level load, before the menu's first frame has run.
    ::testing::AssertionResult WaitForMenu() {
        for (;;) {
            size_t before = PressesAndReleases(ReadTrace(_trace)).size();
            if (auto tapped = Tap(MenuTitle, ""); !tapped) return tapped;
            auto onMenu = CheckPress(before, MenuTitle, "Canvas/Menu");
            if (onMenu) return onMenu;
            if (Remaining() < 20.0)
                return ::testing::AssertionFailure() << "the menu did not come up: " << onMenu.message();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    double _budget = BudgetSeconds;
    Clock::time_point _begin;
    std::string _xvfbPath, _xdotoolPath, _display, _window;
    fs::path _velmora, _dir, _trace;
    std::vector<std::string> _displayEnv;
    Engine::Letterbox _letterbox;
    int _tools = 0;
    Child _xvfb;
    Child _game;
};

} // namespace

TEST_F(WindowPlay, AChairLevelPlayedWithTheMouseIsWonAndEscapeCloses) {
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(StartGame());

    // The window may show before the level's first frame has run: taps on the menu's title, where
    // nothing answers, find when the menu takes input.
    for (;;) {
        size_t before = PressesAndReleases(ReadTrace(_trace)).size();
        ASSERT_TRUE(Tap(MenuTitle, ""));
        auto onMenu = CheckPress(before, MenuTitle, "Canvas/Menu");
        if (onMenu) break;
        ASSERT_GT(Remaining(), 30.0) << "the menu did not come up: " << onMenu.message();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(LetTheScreenComeIn());
    size_t played = PressesAndReleases(ReadTrace(_trace)).size();
    ASSERT_TRUE(Tap(StartButton, "Canvas/Menu/StartButton"));
    ASSERT_TRUE(WaitFor("the level's start",
                        [](const std::vector<Json>& trace) { return !OfKind(trace, "analytics").empty(); }));
    ASSERT_TRUE(Tap(ConfirmButton, "GUI/Screens/OrderScreen/ConfirmButton"));
    ASSERT_TRUE(LetTheScreenComeIn());

    // Seed 2 brings a budget of 300: five groups bought as the headless winning script buys them
    // (pillows, backrest sides, seat, backrest, legs), the armrests left.
    struct Purchase {
        int tab;
        const char* tabName;
        int row;
    };
    const Purchase purchases[] = {{2, "TabPillows", 2},
                                  {5, "TabBackrestSide", 2},
                                  {1, "TabSeat", 1},
                                  {0, "TabBackrest", 2},
                                  {4, "TabLegs", 2}};
    for (const Purchase& purchase : purchases) {
        std::string shop = "GUI/Screens/ShopScreen/";
        std::string list = shop + "List" + std::string(purchase.tabName).substr(3) + "/";
        ASSERT_TRUE(Tap(Tab(purchase.tab), shop + "Tabs/" + purchase.tabName));
        ASSERT_TRUE(Tap(Row(purchase.row), list));
        size_t bought = LogCount(ReadTrace(_trace), "Dis");
        ASSERT_TRUE(Tap(BuyButton, shop + "BuyButton"));
        // The bought group's tab is disabled, which it logs.
        ASSERT_TRUE(
            WaitFor(std::string("the purchase in ") + purchase.tabName,
                    [bought](const std::vector<Json>& trace) { return LogCount(trace, "Dis") > bought; }));
    }
    ASSERT_TRUE(Tap(ShopNextButton, "GUI/Screens/ShopScreen/NextButton"));

    // A short settle while the screen comes in and the camera turns to the chair, so the spray
    // meets it.
    ASSERT_TRUE(LetTheScreenComeIn());
    ASSERT_TRUE(Tap(BlueSwatch, "GUI/Screens/PaintingScreen/Swatches/Swatch1"));
    const Vector2 strokes[] = {{-250, 0}, {450, -40}, {-450, -40}};
    for (Vector2 stroke : strokes)
        ASSERT_TRUE(Drag(DragAreaCentre, stroke, 15, "GUI/Screens/PaintingScreen/DragArea"));
    ASSERT_TRUE(Tap(NextStageButton, "GUI/Screens/PaintingScreen/NextStageButton"));

    // The verdict at once, the win panel after the authored delay.
    ASSERT_TRUE(WaitFor("the verdict", [](const std::vector<Json>& trace) {
        return OfKind(trace, "analytics").size() >= 2;
    }));
    ASSERT_TRUE(WaitFor("the win or loss panel", [](const std::vector<Json>& trace) {
        return LogCount(trace, "Level Win") + LogCount(trace, "Level Lost") > 0;
    }));
    ASSERT_TRUE(LetTheScreenComeIn());
    // The panel takes input: its next button loads the next level.
    ASSERT_TRUE(Tap(WinNextButton, "Canvas/Win/NextButton"));
    ASSERT_TRUE(WaitFor("the next level",
                        [](const std::vector<Json>& trace) { return OfKind(trace, "scene").size() >= 2; }));

    ASSERT_TRUE(Xdo({"mousemove", "--window", _window, "10", "10", "key", "Escape"}));
    ASSERT_TRUE(_game.Wait(Bounded(15.0))) << "Escape did not close the game\n" << GameLog();
    EXPECT_TRUE(WIFEXITED(_game.Status()) && WEXITSTATUS(_game.Status()) == 0)
        << DescribeStatus(_game.Status()) << "\n"
        << GameLog();
    _xvfb.Terminate(5.0);

    std::vector<Json> trace = ReadTrace(_trace);

    // The screens the presses landed on, in order: the stages one after another, then the panel.
    std::vector<std::string> screens;
    std::vector<Json> presses = PressesAndReleases(trace);
    for (size_t i = played; i < presses.size(); ++i) {
        // Taps that only wait for a screen to come in.
        if (std::abs(presses[i].value("x", 0.0) - Nowhere.x) < 5.0 &&
            std::abs(presses[i].value("y", 0.0) - Nowhere.y) < 5.0)
            continue;
        std::string screen = ScreenOf(presses[i].value("over", ""));
        if (screens.empty() || screens.back() != screen) screens.push_back(screen);
    }
    EXPECT_EQ(screens,
              (std::vector<std::string>{"Canvas/Menu", "GUI/Screens/OrderScreen", "GUI/Screens/ShopScreen",
                                        "GUI/Screens/PaintingScreen", "Canvas/Win"}));

    // Started, completed, and the win panel once, after the 1.5 s the level manager waits (in game
    // time, which moves in frames of at most a quarter second).
    std::vector<Json> analytics = OfKind(trace, "analytics");
    ASSERT_EQ(analytics.size(), 2u);
    EXPECT_EQ(analytics[0]["status"], "start");
    EXPECT_EQ(analytics[1]["status"], "complete");
    EXPECT_EQ(LogCount(trace, "Level Lost"), 0u);
    ASSERT_EQ(LogCount(trace, "Level Win"), 1u);
    for (const Json& entry : OfKind(trace, "log")) {
        if (entry["text"] != "Level Win") continue;
        double delay = entry["time"].get<double>() - analytics[1]["time"].get<double>();
        EXPECT_GE(delay, 1.5 - 1e-6);
        EXPECT_LE(delay, 1.5 + 0.26);
    }
    EXPECT_EQ(LogCount(trace, "Dis"), 5u);

    // What was heard (or, without a sound device, would have been): every button, five purchases,
    // the hiss while the can sprayed, and the win.
    std::map<std::string, int> sounds;
    for (const Json& entry : OfKind(trace, "sound"))
        ++sounds[entry["name"].get<std::string>()];
    EXPECT_EQ(sounds["coins"], 6); // five purchases and the win's payment
    EXPECT_EQ(sounds["win"], 1);
    EXPECT_GE(sounds["spray"], 1);
    EXPECT_GE(sounds["tap"], 9); // start, confirm, five buys, the shop's and the painting's next buttons

    std::vector<Json> scenes = OfKind(trace, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "ChairLevel1");

    std::string errors;
    for (const Json& entry : OfKind(trace, "log"))
        if (entry["level"] == "error") errors += entry.dump() + "\n";
    EXPECT_TRUE(errors.empty()) << errors;
    RecordProperty("seconds", std::to_string(_budget - Remaining()));
}

namespace {

/// The trace without what the platforms say of themselves (the renderer they found, vsync, the
/// sound device): a
/// window and a headless replay differ there and nowhere else.
std::vector<std::string> GameLines(const std::vector<Json>& trace) {
    std::vector<std::string> lines;
    for (const Json& entry : trace) {
        std::string text = entry.value("text", "");
        if (entry.value("kind", "") == "log" &&
            (StartsWith(text, "Renderer:") || StartsWith(text, "DesktopPlatform:") ||
             StartsWith(text, "HeadlessPlatform:") || StartsWith(text, "SdlAudioBackend:")))
            continue;
        lines.push_back(entry.dump());
    }
    return lines;
}

/// Pixels whose channels differ by more than a little.
size_t DifferingPixels(const Engine::PixelBuffer& a, const Engine::PixelBuffer& b) {
    size_t differing = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            auto p = a.At(x, y), q = b.At(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(p[c] - q[c]) > 8) {
                    ++differing;
                    break;
                }
            }
        }
    return differing;
}

} // namespace

TEST_F(WindowPlay, ThreeLevelsPlayedInTheWindowReplayHeadlessToTheSameTraceAndPicture) {
    _budget = ThreeLevelBudgetSeconds;
    fs::path recording = _dir / "recording.jsonl";
    fs::path windowFrame = _dir / "window-last.png";
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(StartGame({"--record", recording.string(), "--last-frame", windowFrame.string()}));

    for (size_t level = 0; level < 3; ++level) {
        ASSERT_TRUE(WaitForMenu()) << "level " << level + 1;
        ASSERT_TRUE(LetTheScreenComeIn());
        ASSERT_TRUE(Tap(StartButton, "Canvas/Menu/StartButton"));
        ASSERT_TRUE(WaitFor("the level's start", [level](const std::vector<Json>& trace) {
            return OfKind(trace, "analytics").size() >= 2 * level + 1;
        }));
        ASSERT_TRUE(Tap(ConfirmButton, "GUI/Screens/OrderScreen/ConfirmButton"));
        ASSERT_TRUE(LetTheScreenComeIn());
        ASSERT_TRUE(Tap(ShopNextButton, "GUI/Screens/ShopScreen/NextButton"));
        ASSERT_TRUE(LetTheScreenComeIn()); // and the camera turns to the chair
        ASSERT_TRUE(Tap(BlueSwatch, "GUI/Screens/PaintingScreen/Swatches/Swatch1"));
        ASSERT_TRUE(Drag(DragAreaCentre, {450, -40}, 10, "GUI/Screens/PaintingScreen/DragArea"));
        ASSERT_TRUE(Tap(NextStageButton, "GUI/Screens/PaintingScreen/NextStageButton"));
        ASSERT_TRUE(WaitFor("the win or loss panel", [level](const std::vector<Json>& trace) {
            return LogCount(trace, "Level Win") + LogCount(trace, "Level Lost") > level;
        }));
        ASSERT_TRUE(LetTheScreenComeIn());
        ASSERT_TRUE(Tap(WinNextButton, "Canvas/"));
        ASSERT_TRUE(WaitFor("the next level", [level](const std::vector<Json>& trace) {
            return OfKind(trace, "scene").size() >= level + 2;
        }));
    }
    ASSERT_TRUE(Xdo({"mousemove", "--window", _window, "10", "10", "key", "Escape"}));
    ASSERT_TRUE(_game.Wait(Bounded(15.0))) << "Escape did not close the game\n" << GameLog();
    ASSERT_TRUE(WIFEXITED(_game.Status()) && WEXITSTATUS(_game.Status()) == 0)
        << DescribeStatus(_game.Status()) << "\n"
        << GameLog();
    _xvfb.Terminate(5.0);

    // The desktop game kept the same recording beside its settings.
    std::ifstream recorded(recording), kept(_dir / "last-run.jsonl");
    std::string recordedText((std::istreambuf_iterator<char>(recorded)), std::istreambuf_iterator<char>());
    std::string keptText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(keptText, recordedText);
    ASSERT_NE(recordedText.find("{\"end\":true"), std::string::npos) << Tail(recording);

    // Headless, no display: the same lines, frame for frame, and the same last picture.
    fs::path replayTrace = _dir / "replay-trace.jsonl";
    fs::path replayFrame = _dir / "replay-last.png";
    std::string source =
        std::getenv("VELMORA_SOURCE_DIR") ? std::getenv("VELMORA_SOURCE_DIR") : VELMORA_SOURCE_DIR;
    Child replay;
    ASSERT_TRUE(
        replay.Start({_velmora.string(), "--replay", recording.string(), "--content", source + "/content",
                      "--trace", replayTrace.string(), "--last-frame", replayFrame.string()},
                     EnvironmentWith({}), _dir / "replay.log"));
    ASSERT_TRUE(replay.Wait(Bounded(30.0))) << Tail(_dir / "replay.log");
    ASSERT_TRUE(WIFEXITED(replay.Status()) && WEXITSTATUS(replay.Status()) == 0)
        << DescribeStatus(replay.Status()) << "\n"
        << Tail(_dir / "replay.log");

    std::vector<std::string> played = GameLines(ReadTrace(_trace));
    std::vector<std::string> replayed = GameLines(ReadTrace(replayTrace));
    EXPECT_EQ(OfKind(ReadTrace(_trace), "scene").size(), 4u);
    EXPECT_GT(OfKind(ReadTrace(_trace), "pointer").size(), 50u);
    // The first line that differs says more than a count.
    for (size_t i = 0; i < std::min(played.size(), replayed.size()); ++i)
        ASSERT_EQ(replayed[i], played[i]) << "line " << i + 1 << " of the game's trace";
    ASSERT_EQ(replayed.size(), played.size()) << "the last line played: " << played.back();

    Engine::PixelBuffer window = Engine::PixelBuffer::LoadPng(windowFrame.string());
    Engine::PixelBuffer headless = Engine::PixelBuffer::LoadPng(replayFrame.string());
    ASSERT_FALSE(window.IsEmpty());
    ASSERT_EQ(headless.Width(), window.Width());
    ASSERT_EQ(headless.Height(), window.Height());
    // The same software rasteriser draws both; a few edge pixels may still be shaded apart.
    EXPECT_LE(DifferingPixels(window, headless),
              static_cast<size_t>(window.Width() * window.Height() / 1000));
    RecordProperty("recording bytes", std::to_string(recordedText.size()));
    RecordProperty("seconds", std::to_string(_budget - Remaining()));
}
