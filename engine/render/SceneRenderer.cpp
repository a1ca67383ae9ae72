#include "engine/render/SceneRenderer.h"

#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/GpuMeshCache.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextureCache.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <glm/gtc/type_ptr.hpp>

namespace Engine {

namespace {

// The light is worked out per vertex and interpolated: the surfaces are diffuse only (no
// highlight to lose between vertices), and on the software rasteriser the painting stage's 3D
// layer took about 2.4 times as long with the light worked out per pixel.
const char* LitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModelViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 vLit;
out vec2 vUv;
void main() {
    float facing = max(dot(normalize(uNormalMatrix * aNormal), uToLight), 0.0);
    vLit = vec4(uColor.rgb * (uAmbient + uLightColor * facing), uColor.a);
    vUv = aUv;
    gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
}
)";

// highp: a phone's mediump cannot address every texel of a large painted texture.
const char* LitFragment = R"(#version 300 es
precision highp float;
in vec4 vLit;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vLit * texture(uTexture, vUv);
}
)";

// The same light without a texture read: for untextured surfaces (most of a room), where the
// white texture would multiply by one.
const char* UntexturedFragment = R"(#version 300 es
precision mediump float;
in vec4 vLit;
out vec4 fragColor;
void main() {
    fragColor = vLit;
}
)";

const char* ParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec3 aCorner;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec3 vCorner;
void main() {
    vColor = aColor;
    vCorner = aCorner;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* ParticleFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec3 vCorner; // x, y in [-1, 1] across the quad; z is 1 for a soft round puff
out vec4 fragColor;
void main() {
    float puff = 1.0 - smoothstep(0.15, 1.0, length(vCorner.xy));
    fragColor = vec4(vColor.rgb, vColor.a * mix(1.0, puff, vCorner.z));
}
)";

constexpr int ParticleFloats = 10; // position, colour, corner

} // namespace

struct SceneRenderer::Item {
    const GpuMesh* mesh = nullptr;
    Matrix4 model{1.0f};
    Color color;
    unsigned texture = 0; // 0: untextured
    float depth = 0.0f;
};

bool SceneRenderer::LitProgram::Build(const char* name, const char* vertex, const char* fragment) {
    if (!program.Build(name, vertex, fragment)) return false;
    modelViewProjection = program.Uniform("uModelViewProjection");
    normalMatrix = program.Uniform("uNormalMatrix");
    color = program.Uniform("uColor");
    texture = program.Uniform("uTexture");
    toLight = program.Uniform("uToLight");
    lightColor = program.Uniform("uLightColor");
    ambient = program.Uniform("uAmbient");
    return true;
}

SceneRenderer::~SceneRenderer() {
    Destroy();
}

bool SceneRenderer::Initialize() {
    if (!_textured.Build("lit", LitVertex, LitFragment) ||
        !_untextured.Build("lit untextured", LitVertex, UntexturedFragment) ||
        !_particles.Build("particles", ParticleVertex, ParticleFragment))
        return false;
    _uParticleViewProjection = _particles.Uniform("uViewProjection");

    glGenVertexArrays(1, &_particleArray);
    glGenBuffers(1, &_particleBuffer);
    glBindVertexArray(_particleArray);
    glBindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ParticleFloats * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ParticleFloats * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, ParticleFloats * sizeof(float),
                          reinterpret_cast<const void*>(7 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::Destroy() {
    _textured.program.Destroy();
    _untextured.program.Destroy();
    _particles.Destroy();
    if (_particleArray) glDeleteVertexArrays(1, &_particleArray);
    if (_particleBuffer) glDeleteBuffers(1, &_particleBuffer);
    _particleArray = _particleBuffer = 0;
}

void SceneRenderer::Draw(const Scene& scene, const Camera& camera, float aspect,
                         const RenderSettings& settings, GpuMeshCache& meshes, TextureCache& textures,
                         RenderStats& stats) {
    Matrix4 view = camera.ViewMatrix();
    Matrix4 projection = camera.ProjectionMatrix();
    // The camera assumes the shared screen's shape; the picture has the viewport's.
    projection[0][0] *= Camera::Aspect() / aspect;
    Matrix4 viewProjection = projection * view;

    // Gather (and upload what changed) before drawing, so uploads and draws are timed apart.
    std::vector<Item> opaque, translucent;
    for (MeshRenderer* renderer : _meshRenderers.Get(scene)) {
        if (!renderer->IsActiveAndEnabled()) continue;
        auto* filter = renderer->GetComponent<MeshFilter>();
        if (!filter) continue;
        std::shared_ptr<const Mesh> mesh = filter->GetMesh();
        const GpuMesh* gpu = mesh ? meshes.Get(*mesh, stats) : nullptr;
        if (!gpu) continue;
        Item item;
        item.mesh = gpu;
        item.model = renderer->GetTransform().LocalToWorldMatrix();
        Ref<Material> material = renderer->MaterialAt(0);
        item.color = material ? material->color : Color::White();
        auto* paintable = renderer->GetComponent<PaintableTexture>();
        if (paintable && paintable->IsEnabled()) item.texture = textures.Painted(*paintable, stats);
        if (!item.texture && material && !material->texture.empty()) {
            if (const GpuTexture* file = textures.File(material->texture, stats)) item.texture = file->id;
        }

        Vector4 centre = view * item.model * Vector4(mesh->Bounds().Center(), 1.0f);
        item.depth = centre.z;
        stats.meshTriangles += static_cast<size_t>(gpu->indexCount / 3);
        (item.color.a < 1.0f ? translucent : opaque).push_back(item);
    }
    std::stable_sort(translucent.begin(), translucent.end(),
                     [](const Item& a, const Item& b) { return a.depth > b.depth; });
    // Opaque near to far, so the depth test rejects hidden pixels before they are shaded.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Item& a, const Item& b) { return a.depth < b.depth; });
    _settings = &settings;

    auto start = std::chrono::steady_clock::now();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE0);
    _current = nullptr;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawItems(opaque, viewProjection);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawItems(translucent, viewProjection);
    stats.meshDraws += static_cast<int>(opaque.size() + translucent.size());

    glDisable(GL_CULL_FACE);
    if (settings.drawParticles) DrawParticles(scene, view, viewProjection, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    stats.drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SceneRenderer::UseLit(const LitProgram& lit, const RenderSettings& settings) {
    if (_current == &lit) return;
    _current = &lit;
    lit.program.Use();
    if (lit.texture >= 0) glUniform1i(lit.texture, 0);
    Vector3 toLight = -glm::normalize(settings.lightDirection);
    if (!std::isfinite(toLight.x)) toLight = Vector3(0.0f, 1.0f, 0.0f);
    glUniform3f(lit.toLight, toLight.x, toLight.y, toLight.z);
    glUniform3f(lit.lightColor, settings.lightColor.r, settings.lightColor.g, settings.lightColor.b);
    glUniform3f(lit.ambient, settings.ambientColor.r, settings.ambientColor.g, settings.ambientColor.b);
}

void SceneRenderer::DrawItems(const std::vector<Item>& items, const Matrix4& viewProjection) {
    // State the previous item set is not set again: each GL call costs (in a browser, a trip
    // through JavaScript and the command buffer).
    GLenum frontFace = 0; // not known: the first item sets it
    const LitProgram* colored = nullptr;
    Vector4 color(-1.0f);
    unsigned texture = 0;
    unsigned vertexArray = 0;
    for (const Item& item : items) {
        const LitProgram& lit = item.texture ? _textured : _untextured;
        UseLit(lit, *_settings);
        Matrix4 modelViewProjection = viewProjection * item.model;
        glm::mat3 linear(item.model);
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        // A mirroring transform turns the winding round.
        if (GLenum face = glm::determinant(linear) < 0.0f ? GL_CCW : GL_CW; face != frontFace) {
            frontFace = face;
            glFrontFace(face);
        }
        glUniformMatrix4fv(lit.modelViewProjection, 1, GL_FALSE, glm::value_ptr(modelViewProjection));
        glUniformMatrix3fv(lit.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        if (colored != &lit || Vector4(item.color.r, item.color.g, item.color.b, item.color.a) != color) {
            colored = &lit;
            color = Vector4(item.color.r, item.color.g, item.color.b, item.color.a);
            glUniform4f(lit.color, color.r, color.g, color.b, color.a);
        }
        if (item.texture && item.texture != texture) {
            texture = item.texture;
            glBindTexture(GL_TEXTURE_2D, item.texture);
        }
        if (item.mesh->vertexArray != vertexArray) {
            vertexArray = item.mesh->vertexArray;
            glBindVertexArray(vertexArray);
        }
        glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    if (frontFace != 0 && frontFace != GL_CW) glFrontFace(GL_CW);
}

void SceneRenderer::DrawParticles(const Scene& scene, const Matrix4& view, const Matrix4& viewProjection,
                                  RenderStats& stats) {
    struct Sprite {
        const Particle* particle;
        const ParticleSystem* system;
        float depth;
    };
    std::vector<Sprite> sprites;
    for (ParticleSystem* system : _particleSystems.Get(scene)) {
        if (!system->IsActiveAndEnabled()) continue;
        for (const Particle& particle : system->Particles()) {
            float depth = (view * Vector4(particle.position, 1.0f)).z;
            if (depth > 0.0f && particle.size > 0.0f) sprites.push_back({&particle, system, depth});
        }
    }
    if (sprites.empty()) return;
    // Translucent quads blend correctly only far to near.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });

    // The camera's right and up in world space are the view matrix's first two rows.
    Vector3 right(view[0][0], view[1][0], view[2][0]);
    Vector3 up(view[0][1], view[1][1], view[2][1]);
    _particleVertices.clear();
    _particleVertices.reserve(sprites.size() * 6 * ParticleFloats);
    for (const Sprite& sprite : sprites) {
        const Particle& p = *sprite.particle;
        const ParticleSystem& system = *sprite.system;
        float life = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
        float size = p.size * (1.0f + (std::max(system.growth, 0.0f) - 1.0f) * life);
        float alpha = p.color.a * (system.fade ? 1.0f - life : 1.0f);
        float soft = system.soft ? 1.0f : 0.0f;
        Vector3 r = right * (size * 0.5f), u = up * (size * 0.5f);
        const Vector2 corners[6] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        for (const Vector2& corner : corners) {
            Vector3 at = p.position + r * corner.x + u * corner.y;
            _particleVertices.insert(_particleVertices.end(), {at.x, at.y, at.z, p.color.r, p.color.g,
                                                               p.color.b, alpha, corner.x, corner.y, soft});
        }
    }
    _particles.Use();
    glUniformMatrix4fv(_uParticleViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(_particleArray);
    glBindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_particleVertices.size() * sizeof(float)),
                 _particleVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size() * 6));
    stats.particleQuads += static_cast<int>(sprites.size());
}

} // namespace Engine
