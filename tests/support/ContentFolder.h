/*
 * Points the global asset store at a fresh directory while an object lives, then restores the
 * earlier root, so overlapping instances must be destroyed in reverse order of creation.
 */
#pragma once
// A temporary content folder that tests fill with files; the asset store reads from it while the
// fixture lives.
#include "engine/data/Assets.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace EngineTests {

class ContentFolder {
public:
    ContentFolder() {
        static int counter = 0;
        // The process id separates concurrent test processes and the counter separates folders
        // within one: process 812's second folder ends in 812-2.
        _root = std::filesystem::temp_directory_path() /
                ("velmora-content-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root);
        _previous = Engine::Assets::ContentRoot();
        Engine::Assets::SetContentRoot(_root.string());
        Engine::Assets::Clear();
    }
    ~ContentFolder() {
        Engine::Assets::Clear();
        Engine::Assets::SetContentRoot(_previous);
        // With an error_code, a failed removal is not thrown out of the destructor, which would
        // terminate the test run.
        std::error_code error;
        std::filesystem::remove_all(_root, error);
    }

    void Write(const std::string& path, const std::string& text) const {
        // Pass a relative path; joining an absolute one discards _root.
        std::filesystem::path full = _root / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }
    std::string Root() const { return _root.string(); }

private:
    std::filesystem::path _root;
    std::string _previous;
};

} // namespace EngineTests
