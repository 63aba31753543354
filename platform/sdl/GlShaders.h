#pragma once
// Shader programs by name, compiled on first use from the sources the shader table names. A shader that
// is not in the table, or whose sources are missing or do not compile, logs one error line naming it and
// draws with the built-in fallback (texture × vertex colour) from then on. Needs a current GL context.

#include <GLES3/gl3.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mh {

struct ShaderList;
struct ShaderSource;

struct GlProgram {
    GLuint id = 0;
    GLint view = -1;                       // vec4 uView: world → clip scale (xy) and offset (zw)
    GLint texture = -1;                    // sampler2D uTexture
    const ShaderSource* source = nullptr;  // its properties; null for the fallback, which has none
    std::vector<GLint> floatLocations;     // parallel to source->floats
    std::vector<GLint> colorLocations;     // parallel to source->colors
};

class GlShaderCache {
public:
    GlShaderCache();
    ~GlShaderCache();
    GlShaderCache(const GlShaderCache&) = delete;
    GlShaderCache& operator=(const GlShaderCache&) = delete;

    // False (with the compiler's reason) only if the built-in fallback itself cannot be built: then the
    // context is unusable.
    bool Init(std::string& error);
    const GlProgram& For(std::string_view shaderName);
    const GlProgram& fallback() const { return fallback_; }

private:
    std::unique_ptr<GlProgram> Build(const ShaderSource& source);

    const ShaderList* list_ = nullptr;
    GlProgram fallback_;
    // Null where the shader failed: the fallback stands in.
    std::map<std::string, std::unique_ptr<GlProgram>, std::less<>> programs_;
};

}  // namespace mh
