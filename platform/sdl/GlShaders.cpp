/*
 * Builds GL programs by shader name and keeps each outcome, so a name is compiled at most once.
 * Init has to run first, with the context current: it links the fallback and loads the table in
 * which For looks names up. On a miss, For hands the table entry to Build, which reads both
 * sources, links them and collects the uniform locations. A failed build is stored as null, and
 * For answers null entries with the fallback.
 */
#include "platform/sdl/GlShaders.h"

#include "platform/runtime/Log.h"
#include "platform/sdl/ShaderList.h"

namespace mh {

namespace {

// Kept in code so that drawing never depends on a file: used when an authored shader fails.
constexpr const char* kFallbackVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexel;
layout(location = 2) in vec4 aColor;
uniform vec4 uView;
uniform sampler2D uTexture;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition * uView.xy + uView.zw, 0.0, 1.0);
    vUv = aTexel / vec2(textureSize(uTexture, 0));
    vColor = aColor;
}
)";

constexpr const char* kFallbackFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// The compiler's log as one line.
std::string OneLine(std::string text) {
    // The buffer may end in the terminator GL counts and in the compiler's own newline, so "bad
    // token\n\0" comes out as "bad token".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// The compiler's or linker's message for a shader or program, on one line.
template <class GetIv, class GetLog>
std::string InfoLog(GLuint object, GetIv getiv, GetLog getlog) {
    // GL counts the terminating NUL in this length and reports 0 when there is no log. The buffer
    // still gets one byte then, which OneLine strips to an empty string.
    GLint length = 0;
    getiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 1 ? length : 1), '\0');
    getlog(object, length, nullptr, log.data());
    return OneLine(log);
}

// The caller owns a nonzero result and must delete it. On failure the shader is already deleted,
// and error is written only then.
GLuint CompileStage(GLenum stage, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = InfoLog(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// failedStage becomes "vertex", "fragment" or "link"; Build compares these exact words to decide
// which file its message names.
GLuint LinkProgram(const std::string& vertex, const std::string& fragment, std::string& error,
                   std::string& failedStage) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, error);
    if (!vs) {
        failedStage = "vertex";
        return 0;
    }
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        // The vertex stage did compile, so it has to be released before leaving.
        glDeleteShader(vs);
        failedStage = "fragment";
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // GL only marks an attached shader for deletion and frees it with the program, so from here
    // the program is the one handle to look after, even when linking failed.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = InfoLog(p, glGetProgramiv, glGetProgramInfoLog);
        failedStage = "link";
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A location is -1 when the linker found the uniform unused. The sampler's unit is stored in the
// program, so setting it to 0 once is enough, but glUniform1i acts on the current program, hence
// glUseProgram first. The program stays bound afterwards.
void FindCommonUniforms(GlProgram& p) {
    p.view = glGetUniformLocation(p.id, "uView");
    p.texture = glGetUniformLocation(p.id, "uTexture");
    glUseProgram(p.id);
    if (p.texture >= 0) glUniform1i(p.texture, 0);
}

}  // namespace

GlShaderCache::GlShaderCache() = default;

GlShaderCache::~GlShaderCache() {
    // Null entries mark failed shaders and own no GL object. The fallback is not in the map, so it
    // is deleted separately, once.
    for (auto& [name, program] : programs_)
        if (program) glDeleteProgram(program->id);
    if (fallback_.id) glDeleteProgram(fallback_.id);
}

bool GlShaderCache::Init(std::string& error) {
    std::string stage;
    fallback_.id = LinkProgram(kFallbackVertex, kFallbackFragment, error, stage);
    if (!fallback_.id) return false;
    FindCommonUniforms(fallback_);
    list_ = Assets::Load<ShaderList>(ShaderList::kAssetPath);
    return true;
}

// The reference stays good for the cache's life: entries are held by pointer and never erased, so
// later insertions do not move a program.
const GlProgram& GlShaderCache::For(std::string_view shaderName) {
    if (shaderName.empty()) shaderName = ShaderList::kDefaultShader;
    auto it = programs_.find(shaderName);
    if (it == programs_.end()) {
        const ShaderSource* source = list_ ? list_->Find(shaderName) : nullptr;
        std::unique_ptr<GlProgram> built;
        if (!source)
            Log::Error("Shader " + std::string(shaderName) + " is not in " + ShaderList::kAssetPath +
                       "; drawing with the fallback shader");
        else
            built = Build(*source);
        // A null result is inserted too; the next call finds it and neither reads the files nor
        // logs again.
        it = programs_.emplace(std::string(shaderName), std::move(built)).first;
    }
    return it->second ? *it->second : fallback_;
}

// The program keeps a pointer to source, so the table entry must outlive it.
std::unique_ptr<GlProgram> GlShaderCache::Build(const ShaderSource& source) {
    std::string vertex, fragment, error, stage;
    std::string failure;
    if (!Assets::ReadText(source.vertex, vertex, error)) {
        failure = source.vertex + " " + error;
    } else if (!Assets::ReadText(source.fragment, fragment, error)) {
        failure = source.fragment + " " + error;
    }
    GLuint id = 0;
    if (failure.empty()) {
        id = LinkProgram(vertex, fragment, error, stage);
        if (!id) {
            // Only a compile failure belongs to one file; for "link" the name chosen here is not
            // used.
            const std::string& file = stage == "vertex" ? source.vertex : source.fragment;
            failure = (stage == "link" ? "does not link" : file + " does not compile") + " (" + error + ")";
        }
    }
    if (!id) {
        Log::Error("Shader " + source.name + ": " + failure + "; drawing with the fallback shader");
        return nullptr;
    }
    auto p = std::make_unique<GlProgram>();
    p->id = id;
    p->source = &source;
    FindCommonUniforms(*p);
    // A property the shader does not use still adds its -1, so index i here matches
    // source.floats[i]; colors work the same way.
    for (const ShaderFloatProperty& f : source.floats)
        p->floatLocations.push_back(glGetUniformLocation(id, f.name.c_str()));
    for (const ShaderColorProperty& c : source.colors)
        p->colorLocations.push_back(glGetUniformLocation(id, c.name.c_str()));
    return p;
}

}  // namespace mh
