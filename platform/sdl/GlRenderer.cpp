#include "platform/sdl/GlRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/sdl/ShaderList.h"

namespace mh {

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    if (target_) glDeleteFramebuffers(1, &target_);
    if (targetTexture_) glDeleteTextures(1, &targetTexture_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool GlRenderer::Init(std::string& error) {
    if (!shaders_.Init(error)) {
        error = "the built-in sprite shader does not compile: " + error;
        return false;
    }
    batcher_.SetSortingLayers(SortingLayers::FromAsset());

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    constexpr GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, r)));
    glBindVertexArray(0);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // flipped sprites turn their winding round
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLenum e = glGetError();
    if (e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

void GlRenderer::EnsureTarget(int width, int height) {
    if (target_ && width == targetWidth_ && height == targetHeight_) return;
    if (!target_) {
        glGenFramebuffers(1, &target_);
        glGenTextures(1, &targetTexture_);
    }
    glBindTexture(GL_TEXTURE_2D, targetTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture_, 0);
    targetWidth_ = width;
    targetHeight_ = height;
}

void GlRenderer::Upload() {
    // Buffers grow and are then re-specified each frame at their full size, which lets the driver hand
    // out fresh storage instead of waiting for last frame's draws.
    const auto& v = batcher_.vertices();
    const auto& ix = batcher_.indices();
    size_t vBytes = v.size() * sizeof(SpriteVertex), iBytes = ix.size() * sizeof(uint32_t);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    if (vBytes > vertexCapacity_) vertexCapacity_ = std::max(vBytes, vertexCapacity_ * 3 / 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity_), nullptr, GL_STREAM_DRAW);
    if (vBytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vBytes), v.data());
    if (iBytes > indexCapacity_) indexCapacity_ = std::max(iBytes, indexCapacity_ * 3 / 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCapacity_), nullptr, GL_STREAM_DRAW);
    if (iBytes) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(iBytes), ix.data());
}

void GlRenderer::Render(const World& world, int drawableWidth, int drawableHeight) {
    PixelLayout layout = LayoutFor(drawableWidth, drawableHeight);
    stats_ = {};

    batcher_.Clear();
    batcher_.AddWorld(world);
    batcher_.Build();
    stats_.items = batcher_.itemCount();
    stats_.batches = batcher_.batches().size();
    Upload();

    std::vector<Camera*> cameras = world.FindObjectsOfType<Camera>();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    EnsureTarget(layout.targetWidth, layout.targetHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, layout.targetWidth, layout.targetHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindVertexArray(vao_);
    for (const Camera* camera : cameras)
        DrawCamera(*camera, layout);
    glDisable(GL_SCISSOR_TEST);

    // The whole-number blow-up into the window, black around it.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_);
    glBlitFramebuffer(0, 0, layout.targetWidth, layout.targetHeight, layout.offsetX, layout.offsetY,
                      layout.offsetX + layout.screenWidth(), layout.offsetY + layout.screenHeight(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Once is enough to know the driver disagrees with something; every frame would flood the log.
    if (GLenum e = glGetError(); e != GL_NO_ERROR && !reportedGlError_) {
        reportedGlError_ = true;
        Log::Error("OpenGL error " + std::to_string(e) + " while drawing a frame");
    }
}

void GlRenderer::DrawCamera(const Camera& camera, const PixelLayout& layout) {
    const Rect& vr = camera.viewportRect;
    auto edge = [](float f, int size) { return std::clamp(int(std::lround(f * float(size))), 0, size); };
    int x0 = edge(vr.x, layout.targetWidth), x1 = edge(vr.xMax(), layout.targetWidth);
    int y0 = edge(vr.y, layout.targetHeight), y1 = edge(vr.yMax(), layout.targetHeight);
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0 || camera.orthographicSize <= 0) return;
    ++stats_.cameras;

    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, w, h);
    glViewport(x0, y0, w, h);
    Color bg = camera.backgroundColor;
    if (bg.a > 0) {
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    float halfHeight = camera.orthographicSize;
    float halfWidth = halfHeight * float(w) / float(h);
    float texelsPerUnit = float(h) / (2 * halfHeight);
    Vector3 c = camera.transform().position();
    // Snap the view's lower-left corner to a whole texel.
    auto snap = [texelsPerUnit](float edgeValue) {
        return std::round(edgeValue * texelsPerUnit) / texelsPerUnit;
    };
    float cx = snap(c.x - halfWidth) + halfWidth;
    float cy = snap(c.y - halfHeight) + halfHeight;
    const float view[4] = {1 / halfWidth, 1 / halfHeight, -cx / halfWidth, -cy / halfHeight};

    const GlProgram* current = nullptr;
    for (const DrawBatch& b : batcher_.batches()) {
        const GlProgram& program =
            shaders_.For(b.material ? std::string_view(b.material->shader()) : ShaderList::kDefaultShader);
        if (&program != current) {
            glUseProgram(program.id);
            if (program.view >= 0) glUniform4fv(program.view, 1, view);
            current = &program;
        }
        ApplyMaterial(program, b.material);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures_.Get(b.texture, batcher_.TexturePath(b.texture)));
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
}

void GlRenderer::ApplyMaterial(const GlProgram& program, const Material* material) {
    if (!program.source) return;
    ShaderUniformValues values = ResolveUniforms(*program.source, material);
    for (size_t i = 0; i < values.floats.size(); ++i)
        if (program.floatLocations[i] >= 0) glUniform1f(program.floatLocations[i], values.floats[i]);
    for (size_t i = 0; i < values.colors.size(); ++i)
        if (program.colorLocations[i] >= 0) {
            const Color& c = values.colors[i];
            glUniform4f(program.colorLocations[i], c.r, c.g, c.b, c.a);
        }
}

std::vector<uint8_t> GlRenderer::ReadPixels(int drawableWidth, int drawableHeight) const {
    std::vector<uint8_t> pixels(size_t(std::max(drawableWidth, 0)) * size_t(std::max(drawableHeight, 0)) * 4);
    if (pixels.empty()) return pixels;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, drawableWidth, drawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return pixels;
}

}  // namespace mh
