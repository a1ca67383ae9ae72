#pragma once
// Builds navigation meshes with Recast and Detour. Stateless: builds on different threads never share
// anything, so a build may run on a worker while the main thread queries an older mesh.
#include "engine/nav/NavBuildSettings.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshData.h"

#include <atomic>
#include <memory>
#include <string>

namespace Engine {

class NavMeshBuilder {
public:
    /// Builds the mesh, or logs an error naming the reason and returns null. Main thread (it logs).
    static std::shared_ptr<const NavMeshData> Build(const NavGeometry& geometry,
                                                    const NavBuildSettings& settings);
    /// Same build for any thread: on failure error gets the reason instead of the log. A stop request
    /// (stop set to true) ends the build early between its stages, with a null result.
    static std::shared_ptr<const NavMeshData> Build(const NavGeometry& geometry,
                                                    const NavBuildSettings& settings, std::string& error,
                                                    const std::atomic<bool>* stop = nullptr);
};

} // namespace Engine
