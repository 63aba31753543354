/*
 * Turns a texture key and path into a GL texture, uploading on the first request and answering
 * later ones from a vector indexed by key. Get chooses between the white texel, a font atlas and
 * an image file, and all of them end in the same Upload. Failed paths share one fallback texture,
 * which is made when first needed.
 */
#include "platform/sdl/GlTextures.h"

#include "platform/runtime/Log.h"
#include "platform/sdl/TextureImage.h"
#include "platform/ui/Font.h"

namespace mh {

// Several slots can hold the fallback's id, so it is skipped here and deleted once below.
GlTextureCache::~GlTextureCache() {
    for (GLuint t : textures_)
        if (t && t != fallback_) glDeleteTextures(1, &t);
    if (fallback_) glDeleteTextures(1, &fallback_);
}

GLuint GlTextureCache::Upload(const TextureImage& image, bool repeat) {
    return Upload(image.width(), image.height(), image.rgba().data(), repeat);
}

GLuint GlTextureCache::Upload(int width, int height, const uint8_t* rgba, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // No mipmaps are uploaded, and GL's default minifying filter needs them: without this line the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Sheets clamp so a sprite at the sheet's edge never picks up the opposite edge; the white texel and
    // the checker repeat, so any rectangle a sprite names is covered.
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

GLuint GlTextureCache::Get(uint32_t key, const std::string& path) {
    // Growing comes before the reference is taken, since resizing may move the elements.
    if (key >= textures_.size()) textures_.resize(key + 1, 0);
    GLuint& t = textures_[key];
    if (t) return t;
    if (path.empty()) {
        static const TextureImage white(1, 1, {255, 255, 255, 255});
        t = Upload(white, true);
        return t;
    }
    if (path.starts_with(Font::kTexturePrefix)) {
        if (const Font* font = Font::FromTexturePath(path);
            font && font->atlasWidth() > 0 && font->atlasHeight() > 0) {
            t = Upload(font->atlasWidth(), font->atlasHeight(), font->atlasRgba().data(), false);
            return t;
        }
        Log::Error("No font for the texture " + path +
                   "; drawing its text with the missing-texture fallback");
        // Storing the fallback in this key's slot makes later calls return early, so the error is
        // logged once per key.
        if (!fallback_) fallback_ = Upload(TextureImage::Fallback(), true);
        return t = fallback_;
    }
    bool failed = false;
    const TextureImage& image = TextureImage::LoadOrFallback(path, &failed);
    if (!failed) {
        t = Upload(image, false);
    } else {
        if (!fallback_) fallback_ = Upload(image, true);
        t = fallback_;
    }
    return t;
}

// Counts filled slots, not GL objects: one good sheet and two failed ones give 3, though the
// failed two share a texture.
size_t GlTextureCache::uploadedCount() const {
    size_t n = 0;
    for (GLuint t : textures_)
        n += t != 0;
    return n;
}

}  // namespace mh
