/*
 * Builds vertex and index data for simple solids, flat sheets, strips and faceted copies. Each
 * round shape describes a profile, point by point or through AddArc, and Lathe turns it about the
 * y axis; Plane and Quad go through Grid, while Box and Ribbon lay out their own vertices. The
 * lookups by name call the same builders with different detail. Winding ties it all together: a
 * quad's front faces dv x du, so reversing a profile or a grid axis turns the surface inside out.
 */
#include "platform/render/ProceduralMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// One point of a profile turned about the y axis; `normal` is (radial, y).
struct ProfilePoint {
    // Distance from the y axis. Exactly 0 marks a pole, which Lathe tests for by equality.
    float radius;
    float y;
    Vec2 normal;
};

// Quads of a vertex grid whose u runs along `du` and v along `dv`: their fronts face dv x du, which
// for a surface of revolution with u going round and v going up the profile is outwards.
void AddQuad(MeshData& mesh, uint32_t p00, uint32_t p10, uint32_t p11, uint32_t p01) {
    // Both triangles share the p00-p11 diagonal. Lathe writes the same two itself, so that it can
    // leave one out at a pole.
    mesh.indices.insert(mesh.indices.end(), {p00, p10, p11, p00, p11, p01});
}

// Each profile point becomes a row of vertices, and each pair of neighbouring points a band of
// triangles between their rows. A sharp edge is a point given twice with two normals. A sphere of
// 24 segments and 16 rings gives 17 rows of 25, so 425 vertices.
MeshData Lathe(const std::vector<ProfilePoint>& profile, int segments, bool fanEnds = false) {
    segments = std::max(segments, 3);
    MeshData mesh;
    float length = 0;
    std::vector<float> along(profile.size(), 0.0f);
    for (size_t k = 1; k < profile.size(); ++k) {
        // v follows the distance along the profile, so the texture is not stretched between
        // unevenly spaced points. A cylinder of radius 0.5 and height 2 runs 0.5 + 2 + 0.5 = 3,
        // which puts its rims at v = 1/6 and 5/6.
        length += std::hypot(profile[k].radius - profile[k - 1].radius, profile[k].y - profile[k - 1].y);
        along[k] = length;
    }
    // A pole level with its neighbour closes a flat disc: a fan over the neighbour's ring draws it
    // with two triangles fewer and needs no vertices of its own, but loses the texture's rings.
    auto flatPole = [&profile, fanEnds](size_t k) {
        if (!fanEnds || profile[k].radius != 0) return false;
        size_t next = k == 0 ? 1 : k - 1;
        // Only the first or last point qualifies, judged against its single neighbour. A cylinder
        // has two such poles, a cone just its base, because the tip stands above the rim.
        return (k == 0 || k + 1 == profile.size()) && profile.size() > 1 && profile[next].y == profile[k].y &&
               profile[next].radius > 0;
    };
    std::vector<uint32_t> rowStart(profile.size(), 0);
    for (size_t k = 0; k < profile.size(); ++k) {
        const ProfilePoint& p = profile[k];
        // Recorded for a skipped pole too, but not read there: the fan starts from the neighbour's
        // row instead.
        rowStart[k] = static_cast<uint32_t>(mesh.positions.size());
        if (flatPole(k)) continue;
        // One vertex more than there are segments: the last repeats the first's position with u =
        // 1 instead of 0, so the texture does not run backwards across the closing segment.
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float c = std::cos(u * 2 * kPi), sn = std::sin(u * 2 * kPi);
            mesh.positions.push_back({p.radius * c, p.y, p.radius * sn});
            mesh.normals.push_back(Vec3{p.normal.x * c, p.normal.y, p.normal.x * sn}.Normalized());
            mesh.uvs.push_back({u, length > 0 ? along[k] / length : 0.0f});
        }
    }
    auto n = static_cast<uint32_t>(segments);
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        // A repeated point only splits the normals at a sharp edge; it spans no surface.
        if (profile[k].radius == profile[k + 1].radius && profile[k].y == profile[k + 1].y) continue;
        if (flatPole(k) || flatPole(k + 1)) {
            bool bottom = flatPole(k);
            uint32_t ring = rowStart[bottom ? k + 1 : k];
            // The fan spreads from the ring's first vertex and leaves out the seam's repeat: n = 6
            // gives s = 1 to 4, four triangles. The bottom reverses the order so that it faces
            // down.
            for (uint32_t s = 1; s + 1 < n; ++s) {
                if (bottom)
                    mesh.indices.insert(mesh.indices.end(), {ring, ring + s + 1, ring + s});
                else
                    mesh.indices.insert(mesh.indices.end(), {ring + s, ring + s + 1, ring});
            }
            continue;
        }
        uint32_t base = rowStart[k];
        // p00 and p10 coincide at a bottom pole, p01 and p11 at a top one, so a band touching a
        // pole keeps one triangle per segment.
        bool bottomPole = profile[k].radius == 0, topPole = profile[k + 1].radius == 0;
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t p00 = base + s, p10 = p00 + 1, p11 = rowStart[k + 1] + s + 1, p01 = rowStart[k + 1] + s;
            // At a pole one triangle of each quad has no area.
            if (!bottomPole) mesh.indices.insert(mesh.indices.end(), {p00, p10, p11});
            if (!topPole) mesh.indices.insert(mesh.indices.end(), {p00, p11, p01});
        }
    }
    return mesh;
}

// Adds steps + 1 points, both ends included, so `steps` must be at least 1. Angles are measured
// from the horizontal: -90 is straight down, 0 outwards, 90 straight up. Two steps from -90 to 90
// give the bottom pole, the equator and the top pole.
void AddArc(std::vector<ProfilePoint>& profile, float radius, float centreY, float fromDeg, float toDeg,
            int steps) {
    for (int i = 0; i <= steps; ++i) {
        float a =
            (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(steps)) * kPi / 180;
        // Exactly zero at the poles, so they are recognised as points.
        float c = std::fabs(std::cos(a)) < 1e-6f ? 0.0f : std::cos(a);
        profile.push_back({radius * c, centreY + radius * std::sin(a), {c, std::sin(a)}});
    }
}

// `origin` is the corner at uv (0, 0), and `du` and `dv` span the whole sheet, not one cell.
// `normal` is stored as given, so it has to agree with dv x du or the lighting and the visible
// side differ. Both counts must be at least 1, since they are divisors.
MeshData Grid(int columns, int rows, Vec3 origin, Vec3 du, Vec3 dv, Vec3 normal) {
    MeshData mesh;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(columns);
            float v = static_cast<float>(j) / static_cast<float>(rows);
            mesh.positions.push_back(origin + du * u + dv * v);
            mesh.normals.push_back(normal);
            mesh.uvs.push_back({u, v});
        }
    // Vertices per row, one more than the columns: with 10 columns, the vertex above number 3 is
    // number 14.
    auto row = static_cast<uint32_t>(columns + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(rows); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(columns); ++i) {
            uint32_t p = j * row + i;
            AddQuad(mesh, p, p + 1, p + row + 1, p + row);
        }
    return mesh;
}

} // namespace

// Faces share no vertices, because each corner needs three different normals: 6 x 4 = 24 vertices
// and 36 indices.
MeshData ProceduralMesh::Box(Vec3 size) {
    Vec3 h = size * 0.5f;
    struct Face {
        Vec3 normal, up;
    };
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}},   {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                          {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};
    MeshData mesh;
    for (const Face& f : faces) {
        // Seen from the front of a face the viewer looks along -normal, so its right is normal x up.
        Vec3 right = Vec3::Cross(f.normal, f.up);
        auto base = static_cast<uint32_t>(mesh.positions.size());
        const Vec2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (Vec2 c : corners) {
            // The corner is found on a cube reaching from -1 to 1, then scaled by the half size.
            // For size (2, 4, 6) the +x face's first corner (1, -1, -1) becomes (1, -2, -3).
            mesh.positions.push_back(Vec3::Scale(f.normal + right * c.x + f.up * c.y, h));
            mesh.normals.push_back(f.normal);
            mesh.uvs.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
        }
        AddQuad(mesh, base, base + 1, base + 2, base + 3);
    }
    return mesh;
}

MeshData ProceduralMesh::Sphere(float radius, int segments, int rings) {
    std::vector<ProfilePoint> profile;
    // At least two rings: a single one would join pole to pole and span no surface.
    AddArc(profile, radius, 0, -90, 90, std::max(rings, 2));
    return Lathe(profile, segments);
}

MeshData ProceduralMesh::Cylinder(float radius, float height, int segments, bool fanEnds) {
    float h = height * 0.5f;
    // Both rims appear twice, first with the cap's normal and then with the wall's, which keeps
    // the edge sharp. The order runs up the outside, as the winding needs.
    return Lathe({{0, -h, {0, -1}},
                  {radius, -h, {0, -1}},
                  {radius, -h, {1, 0}},
                  {radius, h, {1, 0}},
                  {radius, h, {0, 1}},
                  {0, h, {0, 1}}},
                 segments, fanEnds);
}

MeshData ProceduralMesh::Cone(float radius, float height, int segments, bool fanEnds) {
    float h = height * 0.5f;
    // The side climbs by (-radius, height), so (height, radius) is perpendicular to it and points
    // outwards. Radius 0.5 and height 1 give about (0.894, 0.447). The lower limit on the length
    // avoids dividing by zero when both sizes are 0.
    Vec2 side = Vec2{height, radius} / std::max(std::hypot(height, radius), 1e-6f);
    return Lathe({{0, -h, {0, -1}}, {radius, -h, {0, -1}}, {radius, -h, side}, {0, h, side}}, segments,
                 fanEnds);
}

MeshData ProceduralMesh::Capsule(float radius, float height, int segments, int rings) {
    // `height` includes the two caps. Radius 0.5 and height 2 put the cap centres at y = -0.5 and
    // 0.5; a height below the diameter gives a plain sphere.
    float centre = std::max(height * 0.5f - radius, 0.0f);
    int steps = std::max(rings / 2, 2);
    std::vector<ProfilePoint> profile;
    AddArc(profile, radius, -centre, -90, 0, steps);
    // The first arc ends and this one starts at the full radius, so the band Lathe lays between
    // them is the straight wall. With both centres at 0 the two points are equal and Lathe skips
    // the band.
    AddArc(profile, radius, centre, 0, 90, steps);
    return Lathe(profile, segments);
}

MeshData ProceduralMesh::Torus(float radius, float tube, int segments, int sides) {
    std::vector<ProfilePoint> profile;
    sides = std::max(sides, 3);
    for (int i = 0; i <= sides; ++i) {
        // Starts at the inner side of the tube and passes the bottom, the outside and the top,
        // which keeps the fronts outwards. The last point closes the loop on the first but carries
        // v = 1. `radius` reaches the tube's centre, so the whole is radius + tube from the axis.
        float a = -kPi + 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        profile.push_back({radius + tube * std::cos(a), tube * std::sin(a), {std::cos(a), std::sin(a)}});
    }
    return Lathe(profile, segments);
}

MeshData ProceduralMesh::Plane(Vec2 size, int subdivisions) {
    int n = std::max(subdivisions, 1);
    // u runs along x and v along z, and z x x is +y, matching the normal passed in.
    return Grid(n, n, {-size.x * 0.5f, 0, -size.y * 0.5f}, {size.x, 0, 0}, {0, 0, size.y}, Vec3::Up());
}

MeshData ProceduralMesh::Quad(Vec2 size) {
    return Grid(1, 1, {-size.x * 0.5f, -size.y * 0.5f, 0}, {size.x, 0, 0}, {0, size.y, 0}, {0, 0, -1});
}

void ProceduralMesh::Ribbon(MeshData& out, const std::vector<Vec3>& points, Vec3 up, float width,
                            float uvLength) {
    out.Clear();
    // One point has no direction to lay a strip along; `out` stays cleared.
    if (points.size() < 2) return;
    float along = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // Direction from the previous point to the next, which turns the strip evenly at bends. At
        // the two ends the missing neighbour is replaced by the point itself.
        Vec3 tangent = (points[std::min(i + 1, points.size() - 1)] - points[i > 0 ? i - 1 : 0]).Normalized();
        Vec3 side = Vec3::Cross(up, tangent).Normalized();
        if (i > 0) along += Vec3::Distance(points[i], points[i - 1]);
        float v = uvLength > 0 ? along / uvLength : along;
        // This is the part of `up` at right angles to the strip, so the face leans with a slope
        // while staying turned towards `up`.
        Vec3 normal = Vec3::Cross(tangent, side).Normalized();
        out.positions.push_back(points[i] - side * (width * 0.5f));
        out.positions.push_back(points[i] + side * (width * 0.5f));
        out.normals.push_back(normal);
        out.normals.push_back(normal);
        out.uvs.push_back({0, v});
        out.uvs.push_back({1, v});
    }
    // Point i owns vertices 2i (u = 0) and 2i + 1 (u = 1). Three points give six vertices and two
    // quads.
    for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(points.size()); ++i)
        AddQuad(out, 2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2);
}

// Vertices are written out once per use, so a box of 12 triangles becomes 36 vertices with indices
// simply counting up. Optional arrays stay empty when the source has none; otherwise they must
// hold an entry for each source vertex.
MeshData ProceduralMesh::Faceted(const MeshData& smooth) {
    MeshData flat;
    flat.blendShapes.resize(smooth.blendShapes.size());
    for (size_t s = 0; s < smooth.blendShapes.size(); ++s)
        flat.blendShapes[s].name = smooth.blendShapes[s].name;
    for (size_t t = 0; t + 2 < smooth.indices.size(); t += 3) {
        const uint32_t corner[3] = {smooth.indices[t], smooth.indices[t + 1], smooth.indices[t + 2]};
        Vec3 a = smooth.positions[corner[0]], b = smooth.positions[corner[1]],
             c = smooth.positions[corner[2]];
        // Left-handed: counter-clockwise seen from the front means (c - a) x (b - a) points out.
        Vec3 normal = Vec3::Cross(c - a, b - a).Normalized();
        for (uint32_t i : corner) {
            flat.indices.push_back(static_cast<uint32_t>(flat.positions.size()));
            flat.positions.push_back(smooth.positions[i]);
            flat.normals.push_back(normal);
            if (!smooth.uvs.empty()) flat.uvs.push_back(smooth.uvs[i]);
            if (!smooth.colours.empty()) flat.colours.push_back(smooth.colours[i]);
            for (size_t s = 0; s < smooth.blendShapes.size(); ++s) {
                const BlendShape& from = smooth.blendShapes[s];
                flat.blendShapes[s].positionDeltas.push_back(from.positionDeltas[i]);
                // Zero entries keep the array in step with the positions and leave the face normal
                // unchanged; the source's per-vertex deltas would bend it apart at the corners.
                if (!from.normalDeltas.empty()) flat.blendShapes[s].normalDeltas.push_back(Vec3::Zero());
            }
        }
    }
    return flat;
}

// Sizes repeat the header's defaults, so swapping detail does not change a shape's dimensions.
// `out` is untouched when the result is false.
bool ProceduralMesh::CoarseByName(std::string_view name, MeshData& out) {
    if (name == "Sphere")
        out = Sphere(0.5f, 10, 7);
    else if (name == "Cylinder")
        out = Cylinder(0.5f, 2.0f, 10);
    else if (name == "Cone")
        out = Cone(0.5f, 1.0f, 10);
    else if (name == "Capsule")
        out = Capsule(0.5f, 2.0f, 10, 3);
    else if (name == "Torus")
        out = Torus(0.5f, 0.15f, 12, 8);
    else
        return false;
    return true;
}

bool ProceduralMesh::FarByName(std::string_view name, MeshData& out) {
    // A regular polygon of n sides in a unit circle covers n/2 sin(2 pi / n) of it.
    auto cover = [](int sides) {
        return static_cast<float>(sides) * 0.5f *
               std::sin(2 * std::numbers::pi_v<float> / static_cast<float>(sides));
    };
    const int coarse = 10, far = 6;
    // Area grows with the square of the radius, hence the root. Ten sides cover about 2.939 and
    // six about 2.598, so the radius becomes 0.5 x 1.064, about 0.532.
    float radius = 0.5f * std::sqrt(cover(coarse) / cover(far));
    if (name == "Cylinder")
        out = Cylinder(radius, 2.0f, far, true);
    else if (name == "Cone")
        out = Cone(radius, 1.0f, far, true);
    else
        return false;
    return true;
}

bool ProceduralMesh::FannedByName(std::string_view name, bool coarse, MeshData& out) {
    // 10 matches CoarseByName and 24 the default detail, so the outline stays the same and only
    // the ends differ. Change them together.
    int segments = coarse ? 10 : 24;
    if (name == "Cylinder")
        out = Cylinder(0.5f, 2.0f, segments, true);
    else if (name == "Cone")
        out = Cone(0.5f, 1.0f, segments, true);
    else
        return false;
    return true;
}

// Repeats the names that ByName accepts, so a new shape has to be added in both places.
bool ProceduralMesh::Has(std::string_view name) {
    for (std::string_view known :
         {"Box", "Cube", "Sphere", "Cylinder", "Cone", "Capsule", "Torus", "Plane", "Quad"})
        if (name == known) return true;
    return false;
}

bool ProceduralMesh::ByName(std::string_view name, MeshData& out) {
    if (name == "Box" || name == "Cube")
        out = Box();
    else if (name == "Sphere")
        out = Sphere();
    else if (name == "Cylinder")
        out = Cylinder();
    else if (name == "Cone")
        out = Cone();
    else if (name == "Capsule")
        out = Capsule();
    else if (name == "Torus")
        out = Torus();
    else if (name == "Plane")
        out = Plane();
    else if (name == "Quad")
        out = Quad();
    else
        return false;
    return true;
}

} // namespace Engine
