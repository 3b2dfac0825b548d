/*
 * Checks the blend shape weights of a SkinnedMeshRenderer and the mesh it bakes from them. The
 * fixture puts a Cone mesh and one stretch shape on the same object, so the tests can predict how
 * far the lowest vertex moves for a given weight.
 */
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/World.h"
#include "platform/render/MeshFilter.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class SkinnedMeshRendererTest : public ::testing::Test {
protected:
    SkinnedMeshRendererTest() {
        Object& icicle = world.CreateObject("Icicle");
        icicle.AddComponent<MeshFilter>().mesh.name = "Cone";
        rend = &icicle.AddComponent<SkinnedMeshRenderer>();
        // Grows downwards from its root at the top of the cone.
        rend->stretchShapes = {{"length", {1, 3, 1}, {0, 0.5f, 0}}};
    }

    float Bottom(const MeshData& mesh) {
        float low = 1e9f;
        for (Vec3 p : mesh.positions)
            low = std::min(low, p.y);
        return low;
    }

    World world;
    SkinnedMeshRenderer* rend = nullptr;
};

TEST_F(SkinnedMeshRendererTest, WeightsAreKeptPerIndexAndMissingOnesReadZero) {
    EXPECT_FLOAT_EQ(rend->GetBlendShapeWeight(0), 0);
    rend->SetBlendShapeWeight(0, 25);
    rend->SetBlendShapeWeight(2, 40);
    rend->SetBlendShapeWeight(-1, 99);
    EXPECT_FLOAT_EQ(rend->GetBlendShapeWeight(0), 25);
    EXPECT_FLOAT_EQ(rend->GetBlendShapeWeight(1), 0);
    EXPECT_FLOAT_EQ(rend->GetBlendShapeWeight(2), 40);
    // Writing index 2 grows the list to three entries, with index 1 reading zero, and the write to
    // -1 adds none. Weights may outnumber shapes: the shape count stays at 1.
    EXPECT_EQ(rend->blendWeights().size(), 3u);
    EXPECT_EQ(rend->blendShapeCount(), 1);
}

TEST_F(SkinnedMeshRendererTest, BakedMeshStretchesByTheWeightedShape) {
    MeshData baked;
    rend->BakeMesh(baked);
    const float rest = Bottom(baked);
    ASSERT_LT(rest, 0.5f);
    rend->SetBlendShapeWeight(0, 100);
    rend->BakeMesh(baked);
    EXPECT_NEAR(0.5f - Bottom(baked), 3 * (0.5f - rest), 1e-4f);
    rend->SetBlendShapeWeight(0, 50);
    rend->BakeMesh(baked);
    // Half weight scales by 1 + (3 - 1) * 0.5 = 2 about the pivot at y 0.5, against 3 at full
    // weight.
    EXPECT_NEAR(0.5f - Bottom(baked), 2 * (0.5f - rest), 1e-4f);
    // The shared shape the drawing side reads is never deformed itself.
    EXPECT_NEAR(Bottom(*rend->sharedMesh()), rest, 1e-6f);
    EXPECT_EQ(rend->sharedMesh()->blendShapes.size(), 1u);
    EXPECT_EQ(rend->sharedMesh(), rend->sharedMesh()); // built once, not per query
}

} // namespace
