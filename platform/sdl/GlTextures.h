#pragma once
// GL textures by texture key (SpriteBatcher::TextureKey), uploaded on first use and kept for the
// renderer's life. Key 0, the empty path, is one white texel for untextured shapes; "font:<path>" is that
// font's glyph atlas; any other path is a PNG sheet. A sheet that cannot be loaded becomes the magenta
// fallback (TextureImage logs why, once). Sampling is nearest, so pixel art stays crisp. Camera textures
// ("target:<name>") are the renderer's, not this cache's. Needs a current GL context.

#include <GLES3/gl3.h>

#include <string>
#include <vector>

namespace mh {

class TextureImage;

class GlTextureCache {
public:
    GlTextureCache() = default;
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    GLuint Get(uint32_t key, const std::string& path);
    size_t uploadedCount() const;

private:
    static GLuint Upload(int width, int height, const uint8_t* rgba, bool repeat);
    static GLuint Upload(const TextureImage& image, bool repeat);
    std::vector<GLuint> textures_;  // by key; 0 until first used
    GLuint fallback_ = 0;           // shared by every sheet that failed
};

}  // namespace mh
