/*
 * Compiles a vertex and a fragment shader, links them and owns the resulting GL program. Build
 * works on local names and stores the program only once linking has succeeded, so _program is
 * either usable or 0. Use and Uniform read that one field.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/services/Log.h"

#include <GLES3/gl3.h>

#include <vector>

namespace Engine {

namespace {

// The reported length includes the closing null, so 1 means an empty log.
std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return "no details";
    std::vector<char> text(static_cast<size_t>(length));
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

// Returns 0 after logging a failure, with the shader object already deleted; otherwise the caller
// must delete it.
GLuint Compile(const std::string& name, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        Log::Error("ShaderProgram '" + name + "': the " +
                   (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                   " shader does not compile: " + InfoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

ShaderProgram::~ShaderProgram() {
    Destroy();
}

bool ShaderProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    // The old program goes first, so a failed rebuild leaves none, and locations fetched earlier
    // no longer apply.
    Destroy();
    GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = vertex ? Compile(name, GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked here; the GL frees them together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        Log::Error("ShaderProgram '" + name + "' does not link: " + InfoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    _program = program;
    return true;
}

void ShaderProgram::Destroy() {
    if (_program) glDeleteProgram(_program);
    // Zeroing makes repeated calls harmless.
    _program = 0;
}

void ShaderProgram::Use() const {
    glUseProgram(_program);
}

int ShaderProgram::Uniform(const char* name) const {
    return _program ? glGetUniformLocation(_program, name) : -1;
}

} // namespace Engine
