/*
 * Opens the path once, then checks and reads through that one descriptor, so a path replaced
 * midway cannot swap in an unchecked file; a refusal leaves the text empty, with a message and a
 * Failure value saying why.
 */
#include "engine/services/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

// Shifting rounds down: 1572864 bytes reads as "1 MB" and 1000 bytes as "0 KB".
std::string SizeText(size_t bytes) {
    if (bytes >= (1u << 20)) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes >> 10) + " KB";
}

} // namespace

bool InputFile::Read(const std::string& path, size_t limit, std::string& text, std::string& problem,
                     Failure* failure) {
    text.clear();
    Failure dummy = Failure::None;
    Failure& why = failure ? *failure : dummy;
    why = Failure::None;
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before the type check
    // below is reached.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::string("cannot be opened (") + std::strerror(errno) + ")";
        why = Failure::CannotOpen;
        return false;
    }
    struct stat info {};
    bool ok = false;
    if (::fstat(fd, &info) != 0) {
        problem = std::string("cannot be examined (") + std::strerror(errno) + ")";
        why = Failure::CannotRead;
    } else if (!S_ISREG(info.st_mode)) {
        problem = "is not a regular file";
        why = Failure::NotRegular;
    } else if (static_cast<uintmax_t>(info.st_size) > limit) {
        problem = "is larger than " + SizeText(limit) + ", more than this reader takes";
        why = Failure::TooLarge;
    } else {
        ok = true;
        text.reserve(static_cast<size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            // A signal interrupted the read before any data came, so it is simply tried again.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                problem = std::string("cannot be read (") + std::strerror(errno) + ")";
                why = Failure::CannotRead;
                ok = false;
                break;
            }
            if (got == 0) break;
            // Tested before appending, so text never exceeds the limit, while a file of exactly
            // the limit passes. With a limit of 100000, chunks of 65536 and 40000 would make
            // 105536, and the second is refused.
            if (text.size() + static_cast<size_t>(got) > limit) { // it grew after the size was taken
                problem = "is larger than " + SizeText(limit) + ", more than this reader takes";
                why = Failure::TooLarge;
                ok = false;
                break;
            }
            text.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    if (!ok) text.clear();
    return ok;
}

} // namespace Engine
