/*
 * Draws the interface as one stream of textured quads. RenderInterface picks and sorts the
 * outermost canvases, GatherGraphics walks each tree and turns images and texts into quads, and
 * AddScreenQuad appends these to the shared vertices and indices and groups them into runs by
 * texture. The stream is then uploaded once and drawn run by run. Order in the stream is order on
 * screen, so what is gathered later covers what came before.
 */
#include "platform/render/internal/GlRendererImpl.h"

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include "platform/render/GlApi.h"
#include <glm/gtc/type_ptr.hpp>

namespace Engine {

using namespace internal;

// Corners run lower left, upper left, upper right, lower right, and the uvs follow them. A run
// grows only while the texture stays the same, which keeps the drawing order: textures A, A, B, A
// give three runs. A null texture becomes white, so the quad shows its plain colour.
void GlRenderer::Impl::AddScreenQuad(const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax, Rgba c,
                                     const GlTexture* texture) {
    if (c.a <= 0) return;
    if (!texture) texture = &white;
    if (interfaceDraws.empty() || interfaceDraws.back().texture != texture)
        interfaceDraws.push_back({texture, static_cast<int>(indices.size()), 0});
    auto base = static_cast<uint32_t>(vertices.size());
    const Vec2 uvs[4] = {uvMin, {uvMin.x, uvMax.y}, uvMax, {uvMax.x, uvMin.y}};
    for (int i = 0; i < 4; ++i)
        vertices.push_back({{corners[i].x, corners[i].y, 0},
                            {0, 0, 1},
                            {uvs[i].x, uvs[i].y},
                            {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    interfaceDraws.back().count += 6;
}

// Alpha is handed down by value, so a group affects its own subtree: 0.5 inside 0.5 gives 0.25. At
// alpha 0 the object's own graphics are skipped but its children are still visited, as a group
// that ignores its parents may show again. An inactive object ends the walk for its whole subtree.
void GlRenderer::Impl::GatherGraphics(const Object& o, float alpha) {
    if (!o.activeInHierarchy()) return;
    if (const CanvasGroup* group = o.GetComponent<CanvasGroup>(); group && group->enabled())
        alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
    const RectTransform* rect = o.GetComponent<RectTransform>();
    const Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (rect && canvas && alpha > 0) {
        Vec2 c[4];
        rect->GetScreenCorners(c);
        Vec2 across = c[3] - c[0], up = c[1] - c[0];
        if (const auto* image = o.GetComponent<Engine::Image>(); image && image->enabled()) {
            const GlTexture* picture = Picture(image->sprite, false);
            Rgba colour = image->color;
            colour.a *= alpha;
            Vec2 q[4] = {c[0], c[1], c[2], c[3]};
            Vec2 uvMax{1, 1};
            if (image->preserveAspect && picture && picture->height() > 0 && across.Length() > 0 &&
                up.Length() > 0) {
                float pictureAspect =
                    static_cast<float>(picture->width()) / static_cast<float>(picture->height());
                float rectAspect = across.Length() / up.Length();
                // Shrink the long side about the centre until the picture fits undistorted.
                Vec2 sx = across, sy = up;
                if (rectAspect > pictureAspect)
                    sx = across * (pictureAspect / rectAspect);
                else
                    sy = up * (rectAspect / pictureAspect);
                // Half of what was cut off goes on each side: a 200 by 100 picture in a 100 by 100
                // rectangle becomes 50 tall and starts 25 up.
                Vec2 origin = c[0] + (across - sx) * 0.5f + (up - sy) * 0.5f;
                across = sx, up = sy;
                q[0] = origin, q[1] = origin + up, q[2] = origin + up + across, q[3] = origin + across;
            }
            if (image->type == Engine::Image::Type::Filled) {
                // Quad and uvs are cut by the same share, so at 0.25 the left quarter of the
                // picture shows unsqueezed.
                float f = std::clamp(image->fillAmount, 0.0f, 1.0f);
                q[2] = q[1] + across * f;
                q[3] = q[0] + across * f;
                uvMax.x = f;
            }
            AddScreenQuad(q, {0, 0}, uvMax, colour, picture);
        }
        if (const auto* text = o.GetComponent<Engine::Text>();
            text && text->enabled() && !text->text.empty()) {
            // Rasterised at the canvas's pixel size; the rectangle's own scale stretches the quad.
            float canvasScale = canvas->scaleFactor();
            int pixels = std::clamp(static_cast<int>(std::lround(text->fontSize * canvasScale)), 4, 256);
            float width = rect->size().x * canvasScale;
            // A rectangle 100 wide at canvas scale 1.5 should span 150 pixels; if its corners span
            // 300, the text is stretched by 2 both ways.
            float stretch = width > 0 ? across.Length() / width : 1.0f;
            if (InterfaceText* picture = TextFor(text->text, pixels, text->bold); picture && stretch > 0) {
                Vec2 ux = across.Length() > 0 ? across / across.Length() : Vec2{1, 0};
                Vec2 uy = up.Length() > 0 ? up / up.Length() : Vec2{0, 1};
                float tw = static_cast<float>(picture->width) * stretch;
                float th = static_cast<float>(picture->height) * stretch;
                float x = text->alignment == Engine::Text::Alignment::Left    ? 0
                          : text->alignment == Engine::Text::Alignment::Right ? across.Length() - tw
                                                                              : (across.Length() - tw) * 0.5f;
                float y = (up.Length() - th) * 0.5f;
                Vec2 origin = c[0] + ux * x + uy * y;
                Vec2 q[4] = {origin, origin + uy * th, origin + uy * th + ux * tw, origin + ux * tw};
                Rgba colour = text->color;
                colour.a *= alpha;
                // The run keeps this texture's address until RenderInterface draws it, so the text
                // entry must neither move nor go before then.
                AddScreenQuad(q, {0, 0}, {1, 1}, colour, &picture->texture);
            }
        }
    }
    for (const Transform* child : o.transform().children())
        GatherGraphics(child->object(), alpha);
}

// The interface over everything: canvases in ascending sorting order, each in the order of its
// tree, in screen pixels with y up.
void GlRenderer::Impl::RenderInterface(World& world, int width, int height) {
    canvases.clear();
    canvasList.Collect(world, canvases);
    // A canvas inside another is drawn with it.
    std::erase_if(canvases, [](Canvas* c) {
        return !c->enabled() ||
               (c->transform().parent() && c->transform().parent()->object().GetComponentInParent<Canvas>());
    });
    if (canvases.empty()) return;
    // An insertion sort with a strict comparison, so canvases of equal order stay as they were
    // collected.
    for (size_t i = 1; i < canvases.size(); ++i)
        for (size_t j = i; j > 0 && canvases[j]->sortingOrder < canvases[j - 1]->sortingOrder; --j)
            std::swap(canvases[j], canvases[j - 1]);
    vertices.clear();
    indices.clear();
    interfaceDraws.clear();
    for (Canvas* canvas : canvases) {
        const Object& root = canvas->object();
        float alpha = 1;
        for (const Transform* t = root.transform().parent(); t; t = t->parent())
            if (const CanvasGroup* g = t->object().GetComponent<CanvasGroup>(); g && g->enabled())
                alpha *= g->alpha;
        GatherGraphics(root, alpha);
    }
    if (interfaceDraws.empty()) return;
    interfaceStream.Stream(vertices, indices);

    Vec2 screen = canvases.front()->screenSize();
    viewProj = glm::ortho(0.0f, screen.x > 0 ? screen.x : static_cast<float>(width), 0.0f,
                          screen.y > 0 ? screen.y : static_cast<float>(height), -1.0f, 1.0f);
    cameraPos = {0, 0, 1};
    light.fog = false;
    // The view, camera and fog are set first, then the pass number moves on, so that a program
    // stamped with an earlier pass does not count as holding these values.
    ++pass;
    Program* unlit = Use(Look::Unlit, true);
    if (!unlit) return;
    Program& p = *unlit;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended with a source factor of one so that an opaque target stays opaque: a quad
    // of alpha 0.5 over 1 gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const glm::mat4 identity(1);
    const glm::mat3 normal(1);
    // The quads are already placed and coloured, so the uniforms are set to change nothing; values
    // left from earlier draws would otherwise still apply.
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    glUniform4f(p.uvTransform, 1, 1, 0, 0);
    glUniform4f(p.color, 1, 1, 1, 1);
    glUniform3f(p.emission, 0, 0, 0);
    for (const InterfaceDraw& d : interfaceDraws) {
        d.texture->Bind(0);
        interfaceStream.DrawRange(d.first, d.count);
        ++stats.drawCalls;
        stats.triangles += d.count / 3;
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

} // namespace Engine
