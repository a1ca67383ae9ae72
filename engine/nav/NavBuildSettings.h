#pragma once
// What a navigation mesh is built for: the agent's size and how finely the world is sampled.
// Lengths in metres, angles in degrees.

namespace Engine {

struct NavBuildSettings {
    // The agent. Walkable ground keeps agentRadius away from walls and needs agentHeight of clearance.
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    /// Highest step the agent walks up or down; taller obstacles cut holes in the mesh.
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;

    // Voxel size. The radius and climb are rounded to whole cells, so keep cellSize at most half the
    // radius and cellHeight at most a quarter of the climb.
    float cellSize = 0.2f;
    float cellHeight = 0.1f;

    // Finer controls; the defaults suit most levels.
    /// Islands smaller than this (m^2) are dropped, so clutter tops do not become tiny walkable patches.
    float minRegionArea = 2.0f;
    /// Regions smaller than this (m^2) are merged into a neighbour, giving fewer, larger polygons.
    float mergeRegionArea = 16.0f;
    /// Longest polygon edge along a border (0: unlimited); shorter edges give steering more corners.
    float maxEdgeLength = 12.0f;
    /// How far (m) a simplified border may stray from the voxel outline.
    float maxSimplificationError = 1.3f;
    /// Spacing (m) of the height samples on each polygon and the largest height error (m) they keep.
    float detailSampleDistance = 1.2f;
    float detailSampleMaxError = 0.1f;
};

} // namespace Engine
