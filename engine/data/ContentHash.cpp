/*
 * Lists the regular files below a folder, sorts their relative paths, then runs the path, length
 * and bytes of each through one running hash. The sort must come before any hashing, because
 * directory order differs between file systems. A failed listing or an unreadable file gives an
 * empty text, not a partial hash.
 */
#include "engine/data/ContentHash.h"

#include "engine/services/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Engine {

namespace {

constexpr uint64_t FnvOffset = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;

void Mix(uint64_t& hash, const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would sign-extend into
        // the upper bits.
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= FnvPrime;
    }
}

} // namespace

std::string ContentHash::Of(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<std::string> paths;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error))
            paths.push_back(fs::relative(it->path(), folder, error).generic_string());
    }
    if (error) {
        Log::Error("ContentHash: cannot read " + folder + ": " + error.message());
        return "";
    }
    std::sort(paths.begin(), paths.end());
    uint64_t hash = FnvOffset;
    std::vector<char> buffer(1 << 16);
    for (const std::string& path : paths) {
        // The name and the length first, so moving bytes from one file to the next changes the hash.
        Mix(hash, path.c_str(), path.size() + 1);
        std::ifstream in(fs::path(folder) / path, std::ios::binary | std::ios::ate);
        std::string length = std::to_string(static_cast<long long>(in.tellg()));
        // The terminating zero goes in too, so name "a1" with length "2" differs from name "a"
        // with length "12".
        Mix(hash, length.c_str(), length.size() + 1);
        in.seekg(0);
        if (!in) {
            Log::Error("ContentHash: cannot read " + folder + "/" + path);
            return "";
        }
        // A short last chunk makes read() fail while gcount() is still above zero.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            Mix(hash, buffer.data(), static_cast<size_t>(in.gcount()));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace Engine
