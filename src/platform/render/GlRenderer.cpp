/*
 * Draws the world to the window or to an off-screen target. Draw and Capture both go through
 * Render, which reads the light and sky, sorts the cameras and runs RenderCamera for each, then
 * draws the interface on top. A camera pass gathers items, then draws the opaque ones, the sky and
 * the blended ones. Impl holds the state shared by these steps and is replaced whole on Attach and
 * Detach. With a show callback set, a drawn window frame is held back and shown when the next one
 * is about to clear, or when ShowDrawn is called.
 */
#include "platform/render/internal/GlRendererImpl.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraMatrices.h"
#include "platform/render/SceneEnvironment.h"
#include "platform/render/Window.h"

#include "platform/render/GlApi.h"
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace Engine {

using namespace internal;

GlRenderer::GlRenderer(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() = default;

// Starts from a fresh Impl, and a failed Build drops the half-made one. The window is stored only
// after success, so Draw does nothing until then.
bool GlRenderer::Attach(Window& window, std::string& error) {
    Detach();
    impl_->gles = window.gles();
    if (!impl_->Build(error)) {
        Detach();
        return false;
    }
    impl_->window = &window;
    return true;
}

void GlRenderer::Detach() {
    // The old state frees its GL objects as it goes.
    std::function<void()> show = std::move(impl_->show);
    // Only the show callback is carried over; all other state starts anew.
    impl_ = std::make_unique<Impl>();
    impl_->show = std::move(show);
}

bool GlRenderer::attached() const {
    return impl_->ready;
}

void GlRenderer::Finish() const {
    if (impl_->ready) glFinish();
}

void GlRenderer::ShowLate(std::function<void()> show) {
    // A frame still waiting is shown with the old callback before the new one replaces it.
    ShowDrawn();
    impl_->show = std::move(show);
}

void GlRenderer::ShowDrawn() {
    impl_->ShowUnshown();
}

// The flag is cleared even without a callback, and a second call shows nothing, so a frame is
// shown once at most.
void GlRenderer::Impl::ShowUnshown() {
    if (unshown && show) show();
    unshown = false;
}

// Render zeroes these at its start, so they describe the latest Draw or Capture that got that far,
// summed over its cameras.
const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

void GlRenderer::SceneUnloaded() {
    impl_->scrolls.clear();
}

void GlRenderer::Draw() {
    if (!impl_->ready || !impl_->window) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    int w = impl_->window->drawableWidth(), h = impl_->window->drawableHeight();
    glViewport(0, 0, w, h);
    // Tells Render it may show the waiting frame before clearing. Capture leaves this false, so it
    // does not show a window frame.
    impl_->toWindow = true;
    Render(w, h);
    impl_->toWindow = false;
    if (impl_->show) {
        // The rasteriser starts on the frame now, not when it is shown.
        glFlush();
        impl_->unshown = true;
    }
}

bool GlRenderer::Capture(int width, int height, Bitmap& out, std::string& error) {
    if (!impl_->ready) {
        error = "the renderer has no GL context";
        return false;
    }
    GlRenderTarget& target = impl_->target;
    if ((target.width() != width || target.height() != height) && !target.Create(width, height, 4)) {
        error = "no offscreen framebuffer of " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    target.Bind();
    Render(width, height);
    target.Read(out);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void GlRenderer::Render(int width, int height) {
    Impl& s = *impl_;
    if (!s.ready || width <= 0 || height <= 0) return;
    s.stats = {};
    // Counts captures as well as window frames.
    ++s.frame;
    s.time = static_cast<float>(world_.time().time);

    s.light = Lighting{};
    if (const SceneEnvironment* env = s.environmentList.First(world_)) {
        // The lighting wants the direction towards the sun, so the scene's is negated. A zero
        // direction falls back to straight up, which keeps the later normalize calls from dividing
        // by zero.
        Vec3 towards = -env->sunDirection.Normalized();
        s.light.sunDir = ToGlm(towards.SqrLength() > 0 ? towards : Vec3::Up());
        s.light.sunColor = glm::vec3(env->sunColor.r, env->sunColor.g, env->sunColor.b) * env->sunIntensity;
        s.light.ambient = {env->ambientColor.r, env->ambientColor.g, env->ambientColor.b};
        s.light.fog = env->fog;
        s.light.fogStart = env->fogStart;
        s.light.fogEnd = env->fogEnd;
        s.light.fogColor = {env->fogColor.r, env->fogColor.g, env->fogColor.b};
        // Other skybox shaders leave hasSky false, and the camera's background is used instead.
        if (env->skybox && env->skybox->shader == "Sky") {
            s.light.sky = SkyLook::From(*env->skybox);
            s.light.hasSky = true;
        }
    }

    s.cameras.clear();
    s.cameraList.Collect(world_, s.cameras);
    std::erase_if(s.cameras, [](Camera* c) { return !c->enabled() || c->object().destroyPending(); });
    // Ties in the order of the tree; an insertion sort keeps them without the buffer a stable sort
    // allocates, and there are few cameras.
    for (size_t i = 1; i < s.cameras.size(); ++i)
        for (size_t j = i; j > 0 && s.cameras[j]->depth < s.cameras[j - 1]->depth; --j)
            std::swap(s.cameras[j], s.cameras[j - 1]);

    glViewport(0, 0, width, height);
    // glClear obeys the write masks, so they are opened before any clear.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // With no camera there is no RenderCamera to show the waiting frame, so that and the clear
    // happen here.
    if (s.cameras.empty()) {
        if (s.toWindow) s.ShowUnshown();
        glClearColor(0.05f, 0.05f, 0.07f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Cameras run from lowest depth to highest, and the first clears the whole picture for the
    // rest.
    for (size_t i = 0; i < s.cameras.size(); ++i)
        s.RenderCamera(*s.cameras[i], width, height, i == 0);
    s.RenderInterface(world_, width, height);
    glBindVertexArray(0);
    if (s.frame % 60 == 0) s.Forget();
    // The frames after the first build what later scenes draw with, one program at a time.
    if (s.frame > 1) s.BuildOneAhead();
}

void GlRenderer::Impl::RenderCamera(const Camera& camera, int width, int height, bool first) {
    const Transform& t = camera.transform();
    drawing = &camera;
    cameraRotation = t.rotation();
    cameraPos = ToGlm(t.position());
    cameraRight = ToGlm(cameraRotation * Vec3::Right());
    cameraUp = ToGlm(cameraRotation * Vec3::Up());
    cameraForward = ToGlm(cameraRotation * Vec3::Forward());
    viewProj = ViewProjection(camera, static_cast<float>(width) / static_cast<float>(height));
    // Pixels covered by one unit at distance 1: height 720 and a 60 degree view give 360 /
    // tan(30°), about 624. The clamp keeps the tangent finite and above zero.
    pixelsPerUnit = static_cast<float>(height) * 0.5f /
                    std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    frustum = FrustumOf(viewProj);
    // A new number makes Use send the per-camera uniforms again to each program it selects.
    ++pass;

    // Reflections and fog take the sky's colours; without a sky, the camera's background.
    if (!light.hasSky) {
        // Set anew for each camera, as backgrounds may differ; a grey of 0.5 gives a zenith of
        // 0.45, 0.45, 0.475.
        Rgba b = camera.backgroundColor;
        light.sky.zenith = {b.r * 0.9f, b.g * 0.9f, b.b * 0.95f};
        light.sky.horizon = b;
        light.sky.ground = {light.ambient.r, light.ambient.g, light.ambient.b};
    }

    // Gathering draws nothing, so the frame before is still being finished meanwhile; the
    // stream's buffer is refilled only once that frame is shown.
    Gather(camera.world());
    if (first) {
        if (toWindow) ShowUnshown();
        Rgba b = light.hasSky ? light.sky.horizon : camera.backgroundColor;
        glClearColor(b.r, b.g, b.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // Later cameras keep the colours already drawn but start with fresh depth, so they paint
        // over the earlier ones.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // Uploaded before any draw, as items without a mesh are ranges of this buffer.
    if (!vertices.empty()) stream.Stream(vertices, indices);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Front to back among opaque things, and few program changes.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.look != b.look) return a.look < b.look;
        bool texturedA = Textured(a), texturedB = Textured(b);
        // Within a look, untextured items come first, then nearer ones, so hidden pixels fail the
        // depth test early.
        return texturedA != texturedB ? texturedB : a.distance < b.distance;
    });
    DrawItems(opaque);
    if (first && light.hasSky) DrawSky();

    // std::sort does not keep the order of equal items, so the gathering order is stored as the
    // last tie-break.
    for (size_t i = 0; i < blended.size(); ++i)
        blended[i].order = static_cast<int>(i);
    std::sort(blended.begin(), blended.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
    glEnable(GL_BLEND);
    // Blended items are tested against depth but do not write it, so they do not hide each other.
    // Farther ones draw first within a sorting order.
    glDepthMask(GL_FALSE);
    DrawItems(blended);
    // The next camera's depth clear needs writes back on.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
}

Program* GlRenderer::Impl::Use(Look look, bool textured) {
    // Each look has two neighbouring slots, plain then textured: look 1 uses 2 and 3. A slot
    // marked failed returns null with no new build or log line.
    Program& p = programs[2 * static_cast<size_t>(look) + (textured ? 1 : 0)];
    if (!p.shader.valid()) {
        std::string error;
        if (p.failed) return nullptr;
        if (!BuildProgram(look, textured, error)) {
            Log("render: " + error);
            return nullptr;
        }
    }
    p.shader.Use();
    // Uniform values stay with their program, so these are sent once per pass however often the
    // program is selected.
    if (p.stamp != pass) {
        p.stamp = pass;
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(p.cameraPos, 1, glm::value_ptr(cameraPos));
        glUniform3fv(p.sunDir, 1, glm::value_ptr(glm::normalize(light.sunDir)));
        glUniform3fv(p.sunColor, 1, glm::value_ptr(light.sunColor));
        glUniform3fv(p.ambient, 1, glm::value_ptr(light.ambient));
        const SkyLook& sky = light.sky;
        glUniform3f(p.zenith, sky.zenith.r, sky.zenith.g, sky.zenith.b);
        glUniform3f(p.horizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
        glUniform3f(p.ground, sky.ground.r, sky.ground.g, sky.ground.b);
        // The fog range is sent as its inverse: start 10 and end 60 give 0.02. The lower bound
        // avoids dividing by zero when the two are equal.
        glUniform4f(p.fog, light.fogStart, 1 / std::max(light.fogEnd - light.fogStart, 0.001f),
                    light.fog ? 1.0f : 0.0f, 0);
        glUniform3fv(p.fogColor, 1, glm::value_ptr(light.fogColor));
        glUniform1f(p.time, time);
        glUniform1i(p.texture, 0);
    }
    return &p;
}

// Expects the list already sorted and the stream uploaded. The tracked state starts as unknown, so
// nothing is assumed about what was set before the call.
void GlRenderer::Impl::DrawItems(std::vector<DrawItem>& items) {
    Look current = Look::Count;
    bool currentTextured = false;
    Program* program = nullptr;
    Blend blend = Blend::Opaque;
    bool blendSet = false;
    // What is set already, so an item changes only what differs from the one before.
    const GlTexture* boundTexture = nullptr;
    int cullSet = -1;
    GLenum frontFace = 0;
    const glm::mat4 identity(1);
    for (const DrawItem& item : items) {
        bool textured = Textured(item);
        if (item.look != current || textured != currentTextured) {
            current = item.look;
            currentTextured = textured;
            program = Use(item.look, textured);
        }
        // Items whose program could not be built are skipped and not counted.
        if (!program) continue;
        if (!blendSet || item.blend != blend) {
            blend = item.blend;
            blendSet = true;
            // Additive items leave the target's alpha alone. The others build up coverage: 0.5
            // over 0.5 gives 0.75.
            if (blend == Blend::Additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        const glm::mat4& model = item.mesh ? item.model : identity;
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale; the
        // plain matrix would tilt them.
        glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
        glUniformMatrix4fv(program->model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(program->normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4fv(program->uvTransform, 1, glm::value_ptr(item.uvTransform));
        glUniform4f(program->color, item.color.r, item.color.g, item.color.b, item.color.a);
        glUniform3fv(program->emission, 1, glm::value_ptr(item.emission));
        // Ice is at least this glossy; the power of its highlight follows from the gloss.
        float smoothness = item.look == Look::Ice ? std::max(item.surface.x, 0.8f) : item.surface.x;
        // A smoothness of 0 gives a power of 8, 0.5 gives 128 and 1 gives 2048.
        glUniform4f(program->surface, item.surface.x, item.surface.y, item.surface.z,
                    std::exp2(3 + 8 * smoothness));
        const GlTexture* texture = item.texture ? item.texture : &white;
        if (textured && texture != boundTexture) {
            boundTexture = texture;
            texture->Bind(0);
        }
        if (cullSet != (item.twoSided ? 0 : 1)) {
            cullSet = item.twoSided ? 0 : 1;
            if (item.twoSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
        }
        // A mirroring scale turns the winding over as well.
        bool mirrored = glm::determinant(glm::mat3(model)) < 0;
        // Two flips cancel out: a reversed item with a scale of (-1, 1, 1) is counter-clockwise
        // again.
        GLenum front = item.reversed != mirrored ? GL_CW : GL_CCW;
        if (front != frontFace) {
            frontFace = front;
            glFrontFace(front);
        }
        if (item.mesh)
            item.mesh->DrawRange(item.first, item.count);
        else
            stream.DrawRange(item.first, item.count);
        ++stats.drawCalls;
        stats.triangles += item.count / 3;
    }
}

void GlRenderer::Impl::DrawSky() {
    const SkyLook& look = light.sky;
    int features = look.Features();
    // Each combination of sky features has its own program, built when first drawn.
    SkyProgram& sky = skies[static_cast<size_t>(features)];
    std::string error;
    if (!sky.shader.valid()) {
        if (sky.failed) return;
        if (!BuildSky(features, error)) {
            Log("render: " + error);
            return;
        }
    }
    sky.shader.Use();
    glm::mat4 inverse = glm::inverse(viewProj);
    glUniformMatrix4fv(sky.inverseViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3f(sky.zenith, look.zenith.r, look.zenith.g, look.zenith.b);
    glUniform3f(sky.horizon, look.horizon.r, look.horizon.g, look.horizon.b);
    glUniform3f(sky.ground, look.ground.r, look.ground.g, look.ground.b);
    glUniform3fv(sky.sunDir, 1, glm::value_ptr(glm::normalize(light.sunDir)));
    // Capped for the sky only; a white sun of intensity 3 is drawn at 1.2 here but lights the
    // items at 3.
    glm::vec3 sun = glm::min(light.sunColor, glm::vec3(1.2f));
    glUniform3fv(sky.sunColor, 1, glm::value_ptr(sun));
    glUniform3f(sky.cloudColor, look.cloudColor.r, look.cloudColor.g, look.cloudColor.b);
    glUniform3f(sky.auroraColor, look.auroraColor.r, look.auroraColor.g, look.auroraColor.b);
    // Cosines of the sun's angular size and of 80% of it: a size of 0.1 gives about 0.9950 and
    // 0.9968.
    glUniform4f(sky.shape, std::cos(look.sunSize), std::cos(look.sunSize * 0.8f), look.exponent, look.clouds);
    glUniform4f(sky.motion, look.aurora, time, look.stars, 0);
    glUniform1i(sky.noise, 0);
    // This replaces the texture on unit 0; DrawItems copes because it starts each call with no
    // texture assumed bound.
    cloudNoise.Bind(0);
    // With culling off, the front face left by the last opaque item does not matter. Depth writes
    // are off so the sky leaves the depth buffer as it was.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
    ++stats.triangles;
}

} // namespace Engine
