#pragma once
// Hands a file the game wrote to the player: where a platform knows how (the browser offers it to
// the system share sheet when it can share files, else as a download), that platform installs
// a handler; elsewhere nothing happens and the file simply stays where it was written. Main
// thread only.
#include <functional>
#include <string>

namespace Engine {

class FileOffer {
public:
    using Handler = std::function<bool(const std::string& path, const std::string& name, const std::string& mime)>;

    /// True when a handler took the file (offered it to the player).
    static bool Offer(const std::string& path, const std::string& name, const std::string& mime);
    /// An empty handler removes it.
    static void SetHandler(Handler handler);
    static bool HasHandler();
};

} // namespace Engine
