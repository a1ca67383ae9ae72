#pragma once
// A template: a scene-object hierarchy kept outside any scene (its components never run), copied
// into the running scene with Instantiate.
#include "engine/data/Asset.h"

#include <memory>

namespace Engine {

class SceneObject;

class Template : public Asset {
public:
    Template();
    ~Template() override;
    /// The hierarchy's root; null only while it is being read.
    SceneObject* Root() const { return _root.get(); }
    void SetRoot(std::unique_ptr<SceneObject> root);

private:
    std::unique_ptr<SceneObject> _root;
};

} // namespace Engine
