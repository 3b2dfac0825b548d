/*
 * Decides which mesh a filter draws. Built-in shapes come from a process-wide cache keyed by name
 * and size, and the filter remembers its last lookup; custom meshes bypass both.
 */
#include "platform/render/MeshFilter.h"

#include "platform/render/ProceduralMesh.h"

#include <map>
#include <tuple>

namespace Engine {

namespace {

const std::shared_ptr<const MeshData>& Empty() {
    static const auto empty = std::make_shared<const MeshData>();
    return empty;
}

} // namespace

bool FieldCodec<MeshShape>::Read(const Json& j, MeshShape& v, LoadContext& ctx) {
    if (!j.is_string()) return ctx.Fail("expected a shape name");
    std::string name = j.get<std::string>();
    if (name != MeshFilter::kCustom && !ProceduralMesh::Has(name))
        return ctx.Fail("unknown shape '" + name + "'");
    v.name = std::move(name);
    return true;
}

// Detail levels form a chain, full to coarse to far, each stretched by the same size. The first
// two may also carry an untextured variant. A failed lookup leaves a null slot, so the next call
// tries again.
std::shared_ptr<const MeshData> MeshFilter::BuiltIn(const std::string& shape, Vec3 size) {
    using Key = std::tuple<std::string, float, float, float>;
    static std::map<Key, std::shared_ptr<const MeshData>> cache;
    auto& slot = cache[Key{shape, size.x, size.y, size.z}];
    if (slot) return slot;
    auto built = std::make_shared<MeshData>();
    if (!ProceduralMesh::ByName(shape, *built)) return nullptr;
    auto stretch = [size](MeshData& mesh) {
        if (size == Vec3::One()) return;
        for (Vec3& p : mesh.positions)
            p = Vec3::Scale(p, size);
        // Normals stretch the other way, so they stay square to the stretched surface.
        Vec3 inverse{size.x != 0 ? 1 / size.x : 0, size.y != 0 ? 1 / size.y : 0,
                     size.z != 0 ? 1 / size.z : 0};
        // With size (2, 1, 1), a normal (0.71, 0.71, 0) becomes (0.35, 0.71, 0), then about (0.45,
        // 0.89, 0) at unit length. A flattened axis contributes 0 instead of dividing by zero.
        for (Vec3& n : mesh.normals)
            n = Vec3::Scale(n, inverse).Normalized();
    };
    auto fanned = [&shape, &stretch](MeshData& mesh, bool coarse) {
        if (auto plain = std::make_shared<MeshData>(); ProceduralMesh::FannedByName(shape, coarse, *plain)) {
            stretch(*plain);
            mesh.untextured = std::move(plain);
        }
    };
    stretch(*built);
    fanned(*built, false);
    if (auto coarse = std::make_shared<MeshData>(); ProceduralMesh::CoarseByName(shape, *coarse)) {
        stretch(*coarse);
        fanned(*coarse, true);
        if (auto far = std::make_shared<MeshData>(); ProceduralMesh::FarByName(shape, *far)) {
            stretch(*far);
            coarse->coarse = std::move(far);
        }
        built->coarse = std::move(coarse);
    }
    // From here the mesh is shared as const between filters, so all changes to it must come before
    // this line.
    slot = std::move(built);
    return slot;
}

std::shared_ptr<const MeshData> MeshFilter::sharedMesh() const {
    if (isCustom()) return custom_ ? custom_ : Empty();
    // Settings may change at any time; the shared shape is looked up again only when they do.
    if (!built_ || !(builtShape_ == mesh) || builtSize_ != size) {
        built_ = BuiltIn(mesh.name, size);
        builtShape_ = mesh;
        builtSize_ = size;
    }
    return built_ ? built_ : Empty();
}

MeshData& MeshFilter::customMesh() {
    mesh.name = kCustom;
    // Repeated calls return the same mesh, so its arrays keep their capacity between refills.
    if (!own_) {
        own_ = std::make_shared<MeshData>();
        custom_ = own_;
    }
    return *own_;
}

void MeshFilter::SetMesh(std::shared_ptr<const MeshData> shared) {
    mesh.name = kCustom;
    // Letting go of the filter's own mesh makes a later customMesh() start a new one, instead of
    // returning a mesh that is no longer drawn.
    own_.reset();
    custom_ = std::move(shared);
}

} // namespace Engine
