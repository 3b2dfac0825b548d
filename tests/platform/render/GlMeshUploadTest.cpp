/*
 * Uploads a box mesh through GlMesh a set number of times and checks, by cpuBytes, whether its
 * vertices are still held on the CPU afterwards.
 */
#include "GlTestSupport.h"

#include "platform/render/GlMesh.h"
#include "platform/render/ProceduralMesh.h"

using namespace Engine;

namespace {

class GlMeshUploadTest : public GlSceneTest {};

struct KeepCase {
    const char* name;
    bool morphing;
    int uploads;
    bool kept;
};

TEST_F(GlMeshUploadTest, VerticesStayOnTheCpuOnlyForMeshesThatChangeAgain) {
    const KeepCase cases[] = {
        {"still, uploaded once", false, 1, false},
        {"still, changed after its first upload", false, 3, true},
        {"morphing", true, 1, true},
    };
    for (const KeepCase& c : cases) {
        MeshData mesh = ProceduralMesh::Box();
        if (c.morphing)
            mesh.blendShapes.push_back({"lift", std::vector<Vec3>(mesh.VertexCount(), Vec3{0, 1, 0}), {}});
        GlMesh gl;
        for (int i = 0; i < c.uploads; ++i) {
            // The mesh is marked changed before each Update, so a still box with three uploads
            // changes twice after its first, while one upload leaves it never changed again.
            mesh.MarkChanged();
            gl.Update(mesh);
        }
        EXPECT_TRUE(gl.uploaded()) << c.name;
        EXPECT_EQ(gl.indexCount(), static_cast<int>(mesh.indices.size())) << c.name;
        EXPECT_EQ(gl.cpuBytes() > 0, c.kept) << c.name;
    }
}

} // namespace
