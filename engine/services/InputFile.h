#pragma once
// Reads a file given from outside (a recording, a script) whole, within a size limit: only a
// regular file, opened without blocking so a pipe or device swapped in cannot hang the game, and
// never more than the limit read, however the file grows meanwhile.
#include <cstddef>
#include <string>

namespace Engine {

class InputFile {
public:
    enum class Failure { None, CannotOpen, NotRegular, TooLarge, CannotRead };
    /// False with a problem ("is not a regular file", "is larger than ...", "cannot be opened (...)").
    static bool Read(const std::string& path, size_t limit, std::string& text, std::string& problem,
                     Failure* failure = nullptr);
};

} // namespace Engine
