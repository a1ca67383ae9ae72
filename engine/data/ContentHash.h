#pragma once
// A fingerprint of a content folder: every file's path under the folder and its bytes, in path
// order, through 64-bit FNV-1a. Two folders with the same files give the same text on every
// platform; a recording keeps it to tell whether it is replayed on the content it was made with.
#include <string>

namespace Engine {

class ContentHash {
public:
    /// Sixteen hex digits; empty (after logging why) when the folder cannot be read.
    static std::string Of(const std::string& folder);
};

} // namespace Engine
