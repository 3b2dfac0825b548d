/*
 * Draws off screen into renderbuffers and reads the result back. Create builds the main
 * framebuffer and, when it is multisampled, a second single-sampled one for Read to resolve into.
 * Bind comes before drawing and Read after it. Release frees everything and zeroes the names, so
 * Create can be called again on the same object.
 */
#include "platform/render/GlRenderTarget.h"

#include "platform/render/GlContext.h"

#include "platform/render/Screenshot.h"

#include "platform/render/GlApi.h"

#include <algorithm>

namespace Engine {

namespace {

// Leaves the new framebuffer bound, and on failure leaves the names made so far in the caller's
// variables for Release to free.
bool MakeFramebuffer(int width, int height, int samples, bool withDepth, GLuint& framebuffer, GLuint& colour,
                     GLuint& depth) {
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    if (withDepth) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

} // namespace

GlRenderTarget::~GlRenderTarget() {
    Release();
}

void GlRenderTarget::Release() {
    // Without a context the names are only forgotten, since no GL call may be made.
    if (!GlContext::alive()) {
        framebuffer_ = colour_ = depth_ = resolveFramebuffer_ = resolveColour_ = 0;
        return;
    }
    GLuint buffers[] = {colour_, depth_, resolveColour_};
    for (GLuint b : buffers)
        if (b) glDeleteRenderbuffers(1, &b);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (resolveFramebuffer_) glDeleteFramebuffers(1, &resolveFramebuffer_);
    framebuffer_ = colour_ = depth_ = resolveFramebuffer_ = resolveColour_ = 0;
}

bool GlRenderTarget::Create(int width, int height, int samples) {
    Release();
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // A request for 4 samples on a driver that allows 2 gets 2.
    samples = std::clamp(samples, 0, static_cast<int>(most));
    width_ = width;
    height_ = height;
    samples_ = samples;
    bool ok = MakeFramebuffer(width, height, samples, true, framebuffer_, colour_, depth_);
    if (ok && samples > 0) {
        GLuint unused = 0;
        ok = MakeFramebuffer(width, height, 0, false, resolveFramebuffer_, resolveColour_, unused);
    }
    // The retry asks for 0 samples, so it recurses once at most, and its Release frees the partly
    // built objects first.
    if (!ok && samples > 0) return Create(width, height, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) Release();
    return ok;
}

void GlRenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

void GlRenderTarget::Read(Bitmap& out) const {
    // Pixels cannot be read straight from a multisampled framebuffer, so the colour is first
    // resolved by a blit between rectangles of equal size.
    if (resolveFramebuffer_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    }
    Screenshot::ReadFramebuffer(width_, height_, out);
    // The main framebuffer is bound again, so drawing can go on after a read.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

} // namespace Engine
