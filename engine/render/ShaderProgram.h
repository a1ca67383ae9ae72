#pragma once
// A linked GLSL ES program. Needs a current GL context, for its destruction too.
#include <string>

namespace Engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links; false, after logging the compiler's words, when that fails.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    void Destroy();
    bool IsValid() const { return _program != 0; }
    void Use() const;
    /// -1 when the program has no such uniform (the GL ignores setting that).
    int Uniform(const char* name) const;

private:
    unsigned _program = 0;
};

} // namespace Engine
