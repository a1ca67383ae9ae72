#pragma once
// Assets are loaded once, identified by their path under the content folder, and live for the
// whole run (Destroy ignores them). Data assets derive from Asset and register their fields.
#include "engine/core/Object.h"

#include <string>

namespace Engine {

class Asset : public Object {
public:
    const std::string& Name() const override { return _name; }
    /// The path under the content folder ("Resources/Config/Misc.json").
    const std::string& Path() const { return _path; }

protected:
    bool MarkDestroying() override { return false; }

private:
    friend class Assets;
    std::string _name;
    std::string _path;
};

} // namespace Engine
