#pragma once

#include "platform/render/MeshData.h"

#include <string_view>
#include <vector>

namespace Engine {

// The shapes the game's content is built from, made in code so no model files ship. Every shape
// is centred on its local origin, has outward normals, uvs in 0..1 and triangles counter-clockwise
// seen from the front (the world is left-handed: x right, y up, z forward). Sizes follow the
// usual engine primitives, so content can scale them the same way: a unit box, a sphere of
// diameter 1, a cylinder and a capsule 2 high and 1 across, a 10 x 10 plane facing up, a unit
// quad facing -z.
class ProceduralMesh {
public:
    [[nodiscard]] static MeshData Box(Vec3 size = Vec3::One());
    [[nodiscard]] static MeshData Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // `fanEnds`: flat ends as fans over their rim, fewer triangles where no texture is seen on them.
    [[nodiscard]] static MeshData Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24,
                                           bool fanEnds = false);
    [[nodiscard]] static MeshData Cone(float radius = 0.5f, float height = 1.0f, int segments = 24,
                                       bool fanEnds = false);
    [[nodiscard]] static MeshData Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24,
                                          int rings = 8);
    // Flat ring in the xz plane with thickness along y; a coin is a short one with no hole.
    [[nodiscard]] static MeshData Torus(float radius = 0.5f, float tube = 0.15f, int segments = 24,
                                        int sides = 12);
    [[nodiscard]] static MeshData Plane(Vec2 size = {10, 10}, int subdivisions = 10);
    [[nodiscard]] static MeshData Quad(Vec2 size = {1, 1});

    // A flat strip along `points`, `width` wide, its face turned towards `up`. u runs across the
    // strip, v along it in world units divided by `uvLength`, so a scrolling texture keeps its
    // scale however long the strip grows. Refills `out` and keeps its capacity.
    static void Ribbon(MeshData& out, const std::vector<Vec3>& points, Vec3 up, float width,
                       float uvLength = 1.0f);

    // Every triangle gets its own three vertices and its face normal: the faceted low-poly look.
    [[nodiscard]] static MeshData Faceted(const MeshData& smooth);

    // A built-in shape by its content name ("Box", "Sphere", "Cylinder", "Cone", "Capsule",
    // "Torus", "Plane", "Quad"); false for an unknown name.
    static bool ByName(std::string_view name, MeshData& out);
    // The round ones again with about a third of the vertices, for far away; false for the
    // others, which have few already.
    static bool CoarseByName(std::string_view name, MeshData& out);
    // The round-sectioned ones coarser still, for a few pixels across: six sides, widened to
    // cover as much as the coarse version does; false for the others.
    static bool FarByName(std::string_view name, MeshData& out);
    // The ones with flat round ends (cylinder and cone) with those ends as fans over their rim, at
    // the full or the coarse version's detail; false for the others.
    static bool FannedByName(std::string_view name, bool coarse, MeshData& out);
    // Whether ByName knows the shape, without building it.
    [[nodiscard]] static bool Has(std::string_view name);
};

} // namespace Engine
