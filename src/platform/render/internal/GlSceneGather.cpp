/*
 * Turns a world's renderers into draw items for one camera's view. Gather empties the shared
 * lists, sends each live renderer to the method for its kind, then lets the static and dynamic
 * batches add what they collected. Meshes go to a batch, to `opaque` or to `blended`; particles,
 * trails and lines append triangles to the shared vertex and index lists and are drawn as ranges
 * of them; sprites and 3D text draw the common quad. The camera's position, axes and frustum must
 * be set beforehand, since culling, facing and sort distances read them.
 */
#include "platform/render/internal/GlRendererImpl.h"

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh3D.h"
#include "platform/render/TrailRenderer.h"

namespace Engine {

using namespace internal;

namespace {
// An empty list that outlives the calls, so `weights` in GatherMesh can refer to it for a mesh
// without shapes.
const std::vector<float> kNoWeights;
} // namespace

// Fills what the kinds of renderer have in common; callers then override the look, blend or colour
// and add geometry. Without a material the item is opaque and lit.
DrawItem GlRenderer::Impl::ItemFor(const Renderer& r, const Material* m) const {
    DrawItem item;
    item.blend = m && m->transparent ? Blend::Alpha : Blend::Opaque;
    item.look = m ? LookOf(m->shader, item.blend) : Look::Lit;
    // Comes after the look is chosen, so LookOf sees the material as alpha or opaque, and additive
    // changes the blending alone.
    if (FloatOf(m, kAdditive, 0) > 0.5f) item.blend = Blend::Additive;
    item.color = r.EffectiveColor(Material::kColor);
    Rgba emission{0, 0, 0};
    if (m) m->properties().TryGetColor(kEmission, emission);
    item.emission = {emission.r, emission.g, emission.b};
    // The fallbacks apply where the material does not set a value; glass starts out much smoother
    // than the rest.
    item.surface = {FloatOf(m, kSmoothness, item.look == Look::Glass ? 0.9f : 0.3f), FloatOf(m, kMetallic, 0),
                    FloatOf(m, kRim, 0.25f), 0};
    // The last component stays zero here; GatherMesh puts the scroll offset there.
    if (m) item.uvTransform = {m->textureScale.x, m->textureScale.y, 0, 0};
    item.sortingOrder = r.sortingOrder;
    return item;
}

// Starts afresh for each view, because billboards, culling and distances depend on the camera. The
// vertex and index lists are cleared together, as the indices count from the start of the
// vertices.
void GlRenderer::Impl::Gather(World& world) {
    opaque.clear();
    blended.clear();
    vertices.clear();
    indices.clear();
    renderers.clear();
    rendererList.Collect(world, renderers);
    double now = world.time().time;
    for (Renderer* r : renderers) {
        // An object waiting to be destroyed can still be in the collected list, but must no longer
        // be drawn.
        if (!r->enabled() || r->object().destroyPending()) continue;
        // The casts below are unchecked, so kind() has to match the renderer's real class.
        switch (r->kind()) {
        case Renderer::Kind::Mesh:
            GatherMesh(static_cast<MeshRenderer&>(*r), now);
            break;
        case Renderer::Kind::Particles:
            GatherParticles(static_cast<ParticleSystem&>(*r));
            break;
        case Renderer::Kind::Trail:
            GatherTrail(static_cast<TrailRenderer&>(*r));
            break;
        case Renderer::Kind::Line:
            GatherLine(static_cast<LineRenderer&>(*r));
            break;
        case Renderer::Kind::Sprite:
            GatherSprite(static_cast<SpriteRenderer&>(*r));
            break;
        case Renderer::Kind::Text3D:
            GatherText(static_cast<TextMesh3D&>(*r));
            break;
        case Renderer::Kind::Other:
            break;
        }
    }
    // The batches are complete only after every renderer has been offered. The static ones get the
    // frustum because meshes are offered to them before the cull test in GatherMesh.
    staticBatches.Finish(frustum, cameraPos, opaque, stats);
    dynamicBatches.Finish(cameraPos, vertices, indices, opaque);
}

// Tries the cheapest way first: static batch, culling, a coarser mesh, dynamic batch, then a draw
// of its own. The order matters, as each step either returns or settles `drawn` and `entry` for
// the next.
void GlRenderer::Impl::GatherMesh(MeshRenderer& r, double now) {
    // Holding the pointer keeps the mesh alive, along with the coarse and untextured forms that
    // `drawn` may point to below.
    std::shared_ptr<const MeshData> data = r.sharedMesh();
    if (!data || data->indices.empty()) return;
    MeshEntry* entry = MeshFor(data, r);
    glm::mat4 model = WorldMatrix(r.transform());
    const Material* m = r.sharedMaterial.get();
    DrawItem item = ItemFor(r, m);
    item.model = model;
    item.reversed = entry->reversed;
    item.texture = m ? Picture(m->texture) : nullptr;
    bool scrolling = false;
    // A renderer that has scrolled before still goes through Scroll at zero speed; otherwise its
    // texture would jump back to the start when it stops.
    if (float speed = r.EffectiveFloat(kScrollSpeed); speed != 0 || scrolls.contains(&r)) {
        item.uvTransform.w = Scroll(r, speed, now);
        scrolling = true;
    }
    // Where no uv shows, the version whose flat ends have no centres draws the same pixels.
    const MeshData& still = data->untextured && !ShowsUv(item) ? *data->untextured : *data;
    // A scrolling item has a new offset as time passes, so it cannot be part of a batch meant to
    // stay the same.
    if (item.blend == Blend::Opaque && !scrolling && staticBatches.Offer(r, still, item, frame, pass)) return;
    glm::vec3 centre = glm::vec3(model * glm::vec4(entry->centre, 1));
    // The longest axis sets the scale, so the sphere still covers a stretched mesh: a scale of (1,
    // 3, 2) multiplies the radius by 3.
    float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                            glm::length(glm::vec3(model[2]))});
    // A morphing mesh reaches past its base bounds by at most its weighted shapes' longest moves.
    float radius = (entry->radius + entry->Reach(r.blendWeights())) * scale;
    // `drawing` may be null, in which case the frustum alone decides.
    if (Outside(frustum, centre, radius) ||
        (drawing && drawing->CullsNear({centre.x, centre.y, centre.z}, radius))) {
        ++stats.culled;
        return;
    }
    float distance = glm::distance(centre, cameraPos);
    const MeshData* drawn = data.get();
    // Meshes with blend shapes keep their full form, since the simpler ones have no shapes to
    // move.
    if (data->blendShapes.empty()) {
        // The sphere's width on screen in pixels: radius 1, scale 1 and 800 pixels a unit at
        // distance 20 give 80. The floor on the distance avoids dividing by zero when the camera
        // is at the centre.
        float across = 2 * entry->radius * scale * pixelsPerUnit / std::max(distance, 1e-3f);
        // Goes one form coarser for each threshold the width is under. With thresholds of 100 and
        // 40, say, 60 pixels takes one step and 30 takes two; the walk ends early when there is no
        // coarser form.
        for (float below : kCoarseBelowPixels) {
            const std::shared_ptr<const MeshData>& coarser = drawn->coarse;
            if (!coarser || across >= below) break;
            drawn = coarser.get();
            entry = MeshFor(coarser, r);
        }
        if (const std::shared_ptr<const MeshData>& plain = drawn->untextured; plain && !ShowsUv(item)) {
            drawn = plain.get();
            entry = MeshFor(plain, r);
        }
        // Each form has its own entry and its own winding vote, so the value taken from the full
        // mesh may no longer hold.
        item.reversed = entry->reversed;
    }
    item.distance = distance;
    // Only the base mesh morphs; its coarse form, when drawn, has no shapes.
    const std::vector<float>& weights = drawn->blendShapes.empty() ? kNoWeights : r.blendWeights();
    // Small opaque meshes are transformed on the CPU and joined, which saves a draw call for each.
    if (item.blend == Blend::Opaque && drawn->VertexCount() <= DynamicBatches::kMostVertices) {
        // A pool of small morphing meshes (icicles) costs a draw each unless placed on the CPU too.
        if (!entry->hasCpu || entry->cpuVersion != drawn->version ||
            (!drawn->blendShapes.empty() && entry->cpuWeights != weights)) {
            // The built copy is reused until the mesh's version changes or, for a morphing mesh,
            // its weights do. An invalid mesh is recorded as well, so it is not checked again for
            // the same version.
            entry->cpuValid = drawn->IsValid();
            if (entry->cpuValid) {
                GlMesh::Build(*drawn, weights, entry->cpu);
                entry->cpuFacing.Build(entry->cpu, drawn->indices, entry->reversed);
            }
            entry->hasCpu = true;
            entry->cpuVersion = drawn->version;
            entry->cpuWeights = weights;
        }
        // The batch may refuse the item, and then it falls through to a draw of its own.
        if (entry->cpuValid && dynamicBatches.Offer(entry->cpu, drawn->indices, entry->cpuFacing, item, pass))
            return;
    }
    // Reached by items that no batch took; the GL copy must be up to date before its index count
    // is read.
    entry->mesh.Update(*drawn, weights);
    item.mesh = &entry->mesh;
    item.count = entry->mesh.indexCount();
    item.distance = distance;
    // Chunk ranges are offsets into the mesh's own index list, so they fit only if the GL copy has
    // as many indices. Blended items stay whole, because AddChunksInView adds to `opaque`.
    if (item.blend == Blend::Opaque && !entry->chunks.empty() &&
        static_cast<size_t>(item.count) == drawn->indices.size()) {
        AddChunksInView(item, entry->chunks, scale);
        return;
    }
    (item.blend == Blend::Opaque ? opaque : blended).push_back(item);
}

// Merges neighbouring visible chunks into one draw. If chunks 0, 1 and 3 of four are in view,
// there are two draws: one from chunk 0 covering two chunks, and one from chunk 3.
void GlRenderer::Impl::AddChunksInView(const DrawItem& item, const std::vector<Sphere>& chunks, float scale) {
    const int chunkIndices = 3 * kChunkTriangles;
    int runFrom = -1;
    bool any = false;
    // Runs one step past the last chunk, where `shown` is false, so a run that reaches the end is
    // closed too.
    for (size_t c = 0; c <= chunks.size(); ++c) {
        bool shown =
            c < chunks.size() && !Outside(frustum, glm::vec3(item.model * glm::vec4(chunks[c].centre, 1)),
                                          chunks[c].radius * scale);
        if (shown && runFrom < 0) runFrom = static_cast<int>(c);
        if (shown || runFrom < 0) continue;
        DrawItem run = item;
        run.first = runFrom * chunkIndices;
        // The last chunk may be shorter than the others, so the end is held to the item's own
        // count.
        run.count = std::min(static_cast<int>(c) * chunkIndices, item.count) - run.first;
        opaque.push_back(run);
        runFrom = -1;
        any = true;
    }
    // The mesh's whole sphere touched the view but none of its chunks did, so it counts as one
    // culled mesh.
    if (!any) ++stats.culled;
}

// Makes one item of everything appended to `indices` since `firstIndex`, so call it straight after
// appending, before another renderer adds its own.
void GlRenderer::Impl::AddStreamed(DrawItem item, size_t firstIndex, Vec3 sortPoint) {
    item.first = static_cast<int>(firstIndex);
    item.count = static_cast<int>(indices.size() - firstIndex);
    if (item.count == 0) return;
    item.twoSided = true;
    // A single distance stands for the whole strip or particle system; its triangles are not
    // sorted among themselves.
    item.distance = glm::distance(ToGlm(sortPoint), cameraPos);
    // Streamed geometry goes to the blended list whatever its material says, so an opaque blend
    // becomes alpha.
    if (item.blend == Blend::Opaque) item.blend = Blend::Alpha;
    blended.push_back(item);
}

// Writes a camera-facing square for each particle, on the CPU. Without a material, or with one
// that names no texture, the soft disc is used.
void GlRenderer::Impl::GatherParticles(ParticleSystem& p) {
    if (p.particleCount() == 0) return;
    const Material* m = p.sharedMaterial.get();
    DrawItem item = ItemFor(p, m);
    if (!m) item.blend = Blend::Alpha;
    item.look = Look::Unlit;
    item.texture = m && !m->texture.empty() ? Picture(m->texture) : &softDisc;
    size_t firstIndex = indices.size();
    glm::vec3 normal = -cameraForward;
    for (const Particle& particle : p.particles()) {
        float half = particle.size * 0.5f;
        // Particles that have shrunk to nothing add no vertices; if that leaves no indices,
        // AddStreamed drops the item.
        if (half <= 0) continue;
        Rgba c = particle.color;
        glm::vec3 centre = ToGlm(particle.position);
        // Taken before the four corners are added. With 8 vertices already present, the two
        // triangles are 8, 9, 10 and 8, 10, 11.
        auto base = static_cast<uint32_t>(vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners) {
            glm::vec3 at = centre + (cameraRight * k[0] + cameraUp * k[1]) * half;
            vertices.push_back({{at.x, at.y, at.z},
                                {normal.x, normal.y, normal.z},
                                {(k[0] + 1) * 0.5f, (k[1] + 1) * 0.5f},
                                {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}});
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    AddStreamed(item, firstIndex, p.transform().position());
}

// A camera-facing band through `pts`, colour running from `from` (first point) to `to` (last).
void GlRenderer::Impl::Strip(const std::vector<Vec3>& pts, const std::vector<float>& widths, Rgba from,
                             Rgba to, Rgba tint, DrawItem item, Vec3 sortPoint) {
    // A band needs two points, which also keeps n - 1 below from being zero. `widths` must have an
    // entry for each point.
    if (pts.size() < 2) return;
    size_t firstIndex = indices.size();
    auto base = static_cast<uint32_t>(vertices.size());
    size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 p = ToGlm(pts[i]);
        // The direction from the previous point to the next, which smooths the bends; the end
        // points use their single neighbour.
        glm::vec3 tangent = ToGlm(pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0]);
        glm::vec3 toCamera = cameraPos - p;
        glm::vec3 side = glm::cross(tangent, toCamera);
        float len = glm::length(side);
        // Where the band runs straight at the camera the cross product vanishes, so the camera's
        // right stands in for a direction that cannot be normalized.
        side = len > 1e-6f ? side / len : cameraRight;
        // Counted by point and not by length, so colour and texture stretch where points lie far
        // apart.
        float t = static_cast<float>(i) / static_cast<float>(n - 1);
        Rgba c = Multiply(Rgba::Lerp(from, to, t), tint);
        glm::vec3 normal = glm::length(toCamera) > 1e-6f ? glm::normalize(toCamera) : -cameraForward;
        float half = widths[i] * 0.5f;
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 at = p + side * (half * s);
            vertices.push_back({{at.x, at.y, at.z},
                                {normal.x, normal.y, normal.z},
                                {t, s < 0 ? 0.0f : 1.0f},
                                {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}});
        }
    }
    // Each point gave two vertices, the -1 side first, so point i starts at base + 2i. Three
    // points make 6 vertices and 12 indices.
    for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(n); ++i) {
        uint32_t a = base + 2 * i;
        indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    // The tint is already in the vertex colours; leaving it in the item as well would apply it
    // twice.
    item.color = {1, 1, 1, 1};
    AddStreamed(item, firstIndex, sortPoint);
}

// Points run from oldest to newest, so widths and colours go from the end values to the start
// values.
void GlRenderer::Impl::GatherTrail(TrailRenderer& t) {
    int n = t.positionCount();
    if (n < 1) return;
    points.clear();
    for (int i = 0; i < n; ++i)
        points.push_back(t.GetPosition(i));
    // The band reaches the object itself, not only the last recorded point.
    Vec3 head = t.transform().position();
    // A head that coincides with the last point would add a piece of no length. When not emitting,
    // the band stays where it was left.
    if (Vec3::Distance(head, points.back()) > 1e-4f && t.emitting) points.push_back(head);
    // Must come before the widths, which divide by the number of points less one.
    if (points.size() < 2) return;
    widths.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        float k = static_cast<float>(i) / static_cast<float>(points.size() - 1); // 0 oldest, 1 newest
        // With a start width of 0.4, an end width of 0 and five points, the widths are 0, 0.1,
        // 0.2, 0.3 and 0.4.
        widths.push_back(t.endWidth + (t.startWidth - t.endWidth) * k);
    }
    const Material* m = t.sharedMaterial.get();
    DrawItem item = ItemFor(t, m);
    item.look = m && m->shader == "Glow" ? Look::Glow : Look::Unlit;
    item.texture = m ? Picture(m->texture) : nullptr;
    Strip(points, widths, t.endColor, t.startColor, t.EffectiveColor(Material::kColor), item, head);
}

void GlRenderer::Impl::GatherLine(LineRenderer& l) {
    int n = l.positionCount();
    if (n < 2) return;
    points.clear();
    for (int i = 0; i < n; ++i)
        points.push_back(l.WorldPosition(i));
    // Closes the loop by repeating the first point, before the widths are made so that the copy
    // gets one too.
    if (l.loop) points.push_back(points.front());
    widths.clear();
    Vec3 middle;
    for (size_t i = 0; i < points.size(); ++i) {
        float k = static_cast<float>(i) / static_cast<float>(points.size() - 1);
        widths.push_back(l.startWidth + (l.endWidth - l.startWidth) * k);
        // The average of the points serves as the sort point; in a loop the first point counts
        // twice.
        middle += points[i] / static_cast<float>(points.size());
    }
    const Material* m = l.sharedMaterial.get();
    DrawItem item = ItemFor(l, m);
    item.look = m && m->shader == "Glow" ? Look::Glow : Look::Unlit;
    item.texture = m ? Picture(m->texture) : nullptr;
    Strip(points, widths, l.startColor, l.endColor, l.EffectiveColor(Material::kColor), item, middle);
}

// Draws nothing when the picture is missing, where a mesh would still be drawn without its
// texture.
void GlRenderer::Impl::GatherSprite(SpriteRenderer& s) {
    if (s.sprite.empty()) return;
    const GlTexture* picture = Picture(s.sprite, false);
    if (!picture) return;
    const Material* m = s.sharedMaterial.get();
    DrawItem item = ItemFor(s, m);
    item.look = Look::Unlit;
    if (item.blend == Blend::Opaque) item.blend = Blend::Alpha;
    item.texture = picture;
    item.color = Multiply(s.color, item.color);
    item.mesh = &quad;
    item.count = quad.indexCount();
    // A flip on one axis is a negative scale, which reverses the winding, so the quad has to show
    // from both sides.
    item.twoSided = true;
    item.model = WorldMatrix(s.transform()) *
                 glm::scale(glm::mat4(1), glm::vec3(s.size.x * (s.flipX ? -1.0f : 1.0f),
                                                    s.size.y * (s.flipY ? -1.0f : 1.0f), 1));
    item.distance = glm::distance(glm::vec3(item.model[3]), cameraPos);
    blended.push_back(item);
}

void GlRenderer::Impl::GatherText(TextMesh3D& t) {
    if (t.text.empty()) return;
    TextEntry* text = Text(t.text);
    if (!text) return;
    const Material* m = t.sharedMaterial.get();
    DrawItem item = ItemFor(t, m);
    item.look = Look::Unlit;
    if (item.blend == Blend::Opaque) item.blend = Blend::Alpha;
    item.texture = &text->texture;
    item.color = Multiply(t.color, item.color);
    item.mesh = &quad;
    item.count = quad.indexCount();
    item.twoSided = true;
    // The height grows with the lines and the width follows the picture's shape: size 0.5 with two
    // lines is 1 high, and an aspect of 4 makes it 4 wide.
    float height = t.characterSize * static_cast<float>(text->lines);
    float width = height * text->aspect;
    // Moves the quad by half its width so that the anchored edge lies on the object: a
    // left-anchored text 4 wide moves by +2.
    float shift = t.anchor == TextAnchor::Left    ? width * 0.5f
                  : t.anchor == TextAnchor::Right ? -width * 0.5f
                                                  : 0;
    glm::mat4 place = WorldMatrix(t.transform());
    if (t.faceCamera) {
        // Keep the object's position and size but turn it to look the way the camera does, so
        // its face (-z) is towards the view.
        glm::vec3 scale{glm::length(glm::vec3(place[0])), glm::length(glm::vec3(place[1])),
                        glm::length(glm::vec3(place[2]))};
        place = glm::translate(glm::mat4(1), glm::vec3(place[3])) * glm::mat4_cast(ToGlm(cameraRotation)) *
                glm::scale(glm::mat4(1), scale);
    }
    // The shift is applied outside the width and height scaling, so it is in the text's own units
    // and is not multiplied by the width.
    item.model = place * glm::translate(glm::mat4(1), glm::vec3(shift, 0, 0)) *
                 glm::scale(glm::mat4(1), glm::vec3(width, height, 1));
    item.distance = glm::distance(glm::vec3(item.model[3]), cameraPos);
    blended.push_back(item);
}

} // namespace Engine
