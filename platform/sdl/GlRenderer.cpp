/*
 * Draws a frame in three stages: the camera passes into textures or the low-resolution picture,
 * that picture enlarged into the window, then the interface on top. The passes and the interface
 * share one batcher, one vertex array and one pair of buffers, so each must fill, build, upload
 * and draw its batches before the next one starts. Init has to succeed before the first Render. GL
 * state such as the scissor test and the bound framebuffer carries over from step to step, which
 * is why the steps set what they depend on.
 */
#include "platform/sdl/GlRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Transform.h"
#include "platform/runtime/World.h"
#include "platform/sdl/CameraPasses.h"
#include "platform/sdl/ShaderList.h"

namespace mh {

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    // Names stay 0 until they are created, so a renderer that never finished Init or never drew
    // skips what it does not own.
    auto release = [](RenderTarget& t) {
        if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
        if (t.texture) glDeleteTextures(1, &t.texture);
    };
    release(picture_);
    for (auto& [name, t] : cameraTargets_)
        release(t);
    if (clearTexture_) glDeleteTextures(1, &clearTexture_);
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
    // The vertex array remembers this index buffer binding. The vertex buffer is instead captured
    // by each glVertexAttribPointer call, so it has to be bound before them.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    constexpr GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
    glEnableVertexAttribArray(2);
    // Colour bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, r)));
    glBindVertexArray(0);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // flipped sprites turn their winding round
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that coverage adds up properly in camera textures: a
    // half-transparent sprite over an empty texel leaves alpha 0.5, where GL_SRC_ALPHA would leave
    // 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLenum e = glGetError();
    if (e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

void GlRenderer::EnsureTarget(RenderTarget& target, int width, int height) {
    // A target that already has the right size keeps its contents and leaves the GL state alone.
    if (target.framebuffer && width == target.width && height == target.height) return;
    if (!target.framebuffer) {
        glGenFramebuffers(1, &target.framebuffer);
        glGenTextures(1, &target.texture);
    }
    glBindTexture(GL_TEXTURE_2D, target.texture);
    // A resize gives the same texture name new storage, so the old picture is lost but the name
    // stays valid.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // From here on the bound framebuffer, scissor test, viewport and clear colour change, so
    // callers set their own after this call.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    // A new texture starts transparent rather than with whatever the driver left in it.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    target.width = width;
    target.height = height;
}

void GlRenderer::Upload() {
    // Buffers grow and are then re-specified at their full size for every pass, which lets the driver
    // hand out fresh storage instead of waiting for the last pass's draws.
    const auto& v = batcher_.vertices();
    const auto& ix = batcher_.indices();
    size_t vBytes = v.size() * sizeof(SpriteVertex), iBytes = ix.size() * sizeof(uint32_t);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Growing by at least half avoids a new size for each small increase: a capacity of 1000 bytes
    // asked for 1100 becomes 1500, while a request for 4000 gets exactly 4000.
    if (vBytes > vertexCapacity_) vertexCapacity_ = std::max(vBytes, vertexCapacity_ * 3 / 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity_), nullptr, GL_STREAM_DRAW);
    if (vBytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vBytes), v.data());
    if (iBytes > indexCapacity_) indexCapacity_ = std::max(iBytes, indexCapacity_ * 3 / 2);
    // This reaches the right buffer because the vertex array bound above holds the index buffer
    // binding.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCapacity_), nullptr, GL_STREAM_DRAW);
    if (iBytes) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(iBytes), ix.data());
}

void GlRenderer::Render(const World& world, int drawableWidth, int drawableHeight) {
    PixelLayout layout = LayoutFor(drawableWidth, drawableHeight);
    stats_ = {};

    EnsureTarget(picture_, layout.targetWidth, layout.targetHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, picture_.framebuffer);
    // glClear obeys the scissor test, so with it on only a part of the picture would be cleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, layout.targetWidth, layout.targetHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindVertexArray(vao_);
    for (const CameraPass& pass : PlanCameraPasses(world, batcher_, layout.targetWidth, layout.targetHeight))
        DrawPass(world, pass);
    // The scissor test also crops blits. Left on, the last camera's rectangle would cut both the
    // black border and the enlarged picture.
    glDisable(GL_SCISSOR_TEST);

    // The whole-number blow-up into the window, black around it.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_.framebuffer);
    // Nearest filtering keeps texels sharp: at a scale of 3, one texel becomes a block of 3 × 3
    // pixels.
    glBlitFramebuffer(0, 0, layout.targetWidth, layout.targetHeight, layout.offsetX, layout.offsetY,
                      layout.offsetX + layout.screenWidth(), layout.offsetY + layout.screenHeight(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawInterface(world, layout);

    // Once is enough to know the driver disagrees with something; every frame would flood the log.
    if (GLenum e = glGetError(); e != GL_NO_ERROR && !reportedGlError_) {
        reportedGlError_ = true;
        Log::Error("OpenGL error " + std::to_string(e) + " while drawing a frame");
    }
}

void GlRenderer::DrawPass(const World& world, const CameraPass& pass) {
    const Camera& camera = *pass.camera;
    if (pass.toTexture) {
        // Cameras that name the same texture share this entry, which is created on first use.
        // TextureFor looks it up by the same name, after removing the path's prefix.
        RenderTarget& target = cameraTargets_[camera.targetTexture];
        EnsureTarget(target, pass.targetWidth, pass.targetHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, picture_.framebuffer);
    }
    ++stats_.cameras;
    // The viewport does not limit glClear, so the scissor is what keeps the background colour
    // inside this camera's rectangle. It must come after EnsureTarget, which may switch it off.
    glEnable(GL_SCISSOR_TEST);
    glScissor(pass.x, pass.y, pass.width, pass.height);
    glViewport(pass.x, pass.y, pass.width, pass.height);
    Color bg = camera.backgroundColor;
    if (bg.a > 0) {
        // A texture keeps the colour's own alpha, so a minimap can be see-through where nothing is drawn.
        glClearColor(bg.r, bg.g, bg.b, pass.toTexture ? bg.a : 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    batcher_.Clear();
    // The filter and the animation time are set before the world is added, so that they are in
    // place while its drawers are collected.
    batcher_.SetFilter(pass.filter);
    // Real time, so torches go on flickering behind the pause menu.
    batcher_.SetAnimationTime(world.time().unscaledTime);
    batcher_.AddWorld(world);
    AddWorldText(batcher_, world);
    batcher_.Build();
    // The interface fills the same batcher later, and this camera's mask and view must not still
    // be set then.
    batcher_.SetFilter({});
    // Counts add up over the passes, so a sprite seen by two cameras counts twice.
    stats_.items += batcher_.itemCount();
    stats_.batches += batcher_.batches().size();
    Upload();

    const Rect& v = pass.view;
    float hw = v.width / 2, hh = v.height / 2;
    // Clip position is the world position times the scale plus the offset. For a view from x = 10
    // with width 20, the scale is 0.1 and the offset -2, so 10 lands on -1 and 30 on 1.
    const float view[4] = {1 / hw, 1 / hh, -(v.x + hw) / hw, -(v.y + hh) / hh};
    DrawBatches(view, false);
}

void GlRenderer::DrawInterface(const World& world, const PixelLayout& layout) {
    interface_.Build(world);
    const std::vector<UiQuad>& quads = interface_.quads();
    stats_.interfaceQuads = quads.size();
    if (quads.empty()) return;
    batcher_.Clear();
    // Only textures added since the last call are looked up. This counts on an interface index and
    // its batcher key keeping their meaning from frame to frame.
    for (size_t k = interfaceKeys_.size(); k < interface_.textureCount(); ++k)
        interfaceKeys_.push_back(batcher_.TextureKey(interface_.TexturePath(uint32_t(k))));
    QuadDraw q;
    for (const UiQuad& u : quads) {
        q.texture = interfaceKeys_[u.texture];
        const Rect& r = u.rect;
        // Corners run round the rectangle from the lower left, with y pointing up.
        q.corners[0] = {r.x, r.y};
        q.corners[1] = {r.xMax(), r.y};
        q.corners[2] = {r.xMax(), r.yMax()};
        q.corners[3] = {r.x, r.yMax()};
        q.texels = u.uv;
        q.color = u.color;
        batcher_.AddQuad(q);
    }
    batcher_.Build();
    stats_.batches += batcher_.batches().size();
    Upload();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // The interface covers the enlarged picture, not the whole window, so its origin is the
    // picture's lower-left corner.
    glViewport(layout.offsetX, layout.offsetY, layout.screenWidth(), layout.screenHeight());
    float w = float(layout.screenWidth()), h = float(layout.screenHeight());
    // For a width of 1280, x = 0 lands on -1, 640 on 0 and 1280 on 1.
    const float view[4] = {2 / w, 2 / h, -1, -1};
    DrawBatches(view, true);
}

void GlRenderer::DrawBatches(const float view[4], bool interface) {
    const GlProgram* current = nullptr;
    for (const DrawBatch& b : batcher_.batches()) {
        // Interface batches ignore materials and use the default shader.
        const Material* material = interface ? nullptr : b.material;
        const GlProgram& program =
            shaders_.For(material ? std::string_view(material->shader()) : ShaderList::kDefaultShader);
        // Programs are compared by address, which skips needless switches between batches. The
        // view is sent at each switch because uniform values belong to the program, and a program
        // may still hold the view of an earlier pass.
        if (&program != current) {
            glUseProgram(program.id);
            if (program.view >= 0) glUniform4fv(program.view, 1, view);
            current = &program;
        }
        // Done for each batch even when the program stays, since two materials can share a shader
        // but differ in their values.
        ApplyMaterial(program, material);
        // The unit is chosen before TextureFor runs, because that call may itself bind a texture
        // while creating one.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
        // The last argument is a byte offset into the index buffer: a first index of 6 starts at
        // byte 24.
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
}

GLuint GlRenderer::TextureFor(uint32_t key) {
    const std::string& path = batcher_.TexturePath(key);
    // The prefix marks a camera's picture; other paths go to the texture cache.
    if (!path.starts_with(Camera::kTargetTexturePrefix)) return textures_.Get(key, path);
    std::string_view name = std::string_view(path).substr(Camera::kTargetTexturePrefix.size());
    if (auto it = cameraTargets_.find(name); it != cameraTargets_.end()) return it->second.texture;
    // A camera that is switched off at the start has not drawn yet; a name no camera has is a typo. Either
    // way the picture is empty, and it is said once.
    if (std::find(reportedTargets_.begin(), reportedTargets_.end(), path) == reportedTargets_.end()) {
        reportedTargets_.push_back(path);
        Log::Info("No camera has drawn into " + path + " yet; it shows nothing");
    }
    if (!clearTexture_) {
        const uint8_t clear[4] = {0, 0, 0, 0};
        glGenTextures(1, &clearTexture_);
        glBindTexture(GL_TEXTURE_2D, clearTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
        // GL's default minifying filter expects mipmaps. Without this line the single-level
        // texture would be incomplete and read as opaque black instead of transparent.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return clearTexture_;
}

void GlRenderer::ApplyMaterial(const GlProgram& program, const Material* material) {
    if (!program.source) return;
    // The values come in the same order as the program's location arrays, so one index serves
    // both. Negative locations are skipped.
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
    // Negative sizes count as 0; converted directly to size_t they would turn into huge numbers.
    std::vector<uint8_t> pixels(size_t(std::max(drawableWidth, 0)) * size_t(std::max(drawableHeight, 0)) * 4);
    if (pixels.empty()) return pixels;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows are packed without padding, which matches the size reserved above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, drawableWidth, drawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return pixels;
}

}  // namespace mh
