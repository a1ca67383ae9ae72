/*
 * Holds one handler for the whole process and forwards each offer to it.
 */
#include "engine/services/FileOffer.h"

namespace Engine {

namespace {
FileOffer::Handler& Current() {
    static FileOffer::Handler handler;
    return handler;
}
} // namespace

bool FileOffer::Offer(const std::string& path, const std::string& name, const std::string& mime) {
    // With no handler set this answers false, since calling an empty std::function would throw.
    return Current() ? Current()(path, name, mime) : false;
}

void FileOffer::SetHandler(Handler handler) {
    Current() = std::move(handler);
}

bool FileOffer::HasHandler() {
    return static_cast<bool>(Current());
}

} // namespace Engine
