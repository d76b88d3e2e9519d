// The GL renderer. One off-screen target per drawable size and sample count; every
// camera draws into it, then the 2D list, then it is resolved, read back when a
// screenshot is pending (before the swap, rows flipped to top-first) and copied to the
// window. GPU copies of meshes and bitmaps are keyed by their ids and dropped once no
// frame has used them for a while.
#include "render/GLRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/GameObject.h"
#include "core/Log.h"
#include "render/RenderScene.h"

namespace bp {

namespace {

// ------------------------------------------------------------------ shaders

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec4 vLight;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    // Lighting works in linear colour; converting per vertex keeps the pow off the pixels.
    vColor = vec4(pow(aColor.rgb, vec3(2.2)), aColor.a);
    vUv = aUv;
    vLight = uLightVP * w;
    gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec4 vLight;
out vec4 fragColor;
uniform vec4 uBase;
uniform vec3 uEmissive;
uniform float uSpecular;
uniform float uShininess;
uniform int uUnlit;
uniform int uFog;
uniform int uTextured;
uniform int uReceive;
uniform sampler2D uTex;
uniform vec2 uTexScale;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uShadowStrength;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform int uShadowTaps;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uExposure;

float shadowAt(vec3 n) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, uSunDir), 0.0, 1.0);
    float bias = uShadowTexel * (0.6 + 2.0 * slope);
    // The comparison is filtered by the hardware (2x2); the higher levels add three more
    // taps for softer edges.
    if (uShadowTaps < 4) return texture(uShadowMap, vec3(p.xy, p.z - bias));
    float s = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 o = vec2(float(i & 1), float(i >> 1)) - 0.5;
        s += texture(uShadowMap, vec3(p.xy + o * uShadowTexel * 1.5, p.z - bias));
    }
    return s * 0.25;
}

void main() {
    vec4 base = uBase * vColor;  // uBase arrives linear
    if (uTextured != 0) {
        vec4 t = texture(uTex, vUv * uTexScale);
        base *= vec4(t.rgb * t.rgb, t.a);  // close enough to sRGB decoding for tiling detail
    }
    vec3 albedo = base.rgb;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 col;
    if (uUnlit != 0) {
        col = albedo;
    } else {
        float ndl = max(dot(n, uSunDir), 0.0);
        float sh = (uShadows != 0 && uReceive != 0 && ndl > 0.0) ? shadowAt(n) : 1.0;
        float lit = ndl * mix(1.0 - uShadowStrength, 1.0, sh);
        vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
        vec3 v = normalize(uCamPos - vWorld);
        vec3 h = normalize(v + uSunDir);
        float specular = ndl > 0.0 ? pow(max(dot(n, h), 0.0), uShininess) * uSpecular * sh : 0.0;
        col = albedo * (amb + uSunColor * lit) + uSunColor * specular;
    }
    col += uEmissive * vColor.rgb;
    col *= uExposure;
    // A soft shoulder keeps bright paint saturated instead of clipping to white.
    col = col / (1.0 + 0.12 * col);
    if (uFog != 0 && uFogRange.y > uFogRange.x) {
        float f = clamp((length(vWorld - uCamPos) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        col = mix(col, uFogColor, f * f * (3.0 - 2.0 * f));
    }
    fragColor = vec4(pow(clamp(col, 0.0, 1.0), vec3(1.0 / 2.2)), base.a);
}
)";

const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * uModel * vec4(aPos, 1.0); }
)";

const char* kDepthFs = R"(#version 330 core
void main() {}
)";

const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uStars;
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 col;
    if (d.y >= 0.0) col = mix(uHorizon, uTop, pow(d.y, 0.55));
    else col = mix(uHorizon, uGround, clamp(-d.y * 6.0, 0.0, 1.0));
    float s = max(dot(d, uSunDir), 0.0);
    col += uSunColor * (pow(s, 900.0) * 0.9 + pow(s, 12.0) * 0.18);
    if (uStars > 0.0 && d.y > 0.05) {
        vec3 cell = floor(d * 260.0);
        float h = hash(cell);
        col += vec3(step(0.997, h) * uStars * smoothstep(0.05, 0.3, d.y));
    }
    fragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
)";

const char* k2dVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aColor2;
layout(location = 4) in vec4 aParams;
layout(location = 5) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vColor2;
out vec4 vParams;
flat out int vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vColor2 = aColor2;
    vParams = aParams;
    vMode = int(aMode + 0.5);
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* k2dFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vColor2;
in vec4 vParams;
flat in int vMode;
out vec4 fragColor;
uniform sampler2D uTex;
float roundedBox(vec2 p, vec2 half_, float r) {
    vec2 q = abs(p) - half_ + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    if (vMode == 0) {
        fragColor = texture(uTex, vUv) * vColor;
    } else if (vMode == 1) {
        float d = roundedBox(vUv, vParams.xy, vParams.z);
        float cover = clamp(0.5 - d, 0.0, 1.0);
        vec4 c = vColor;
        if (vParams.w > 0.0) c = mix(vColor2, vColor, clamp(0.5 - (d + vParams.w), 0.0, 1.0));
        fragColor = vec4(c.rgb, c.a * cover);
    } else if (vMode == 2) {
        float d = roundedBox(vUv, vParams.xy, vParams.z);
        float a = 1.0 - smoothstep(-vParams.w * 0.5, vParams.w, d);
        fragColor = vec4(vColor.rgb, vColor.a * a);
    } else if (vMode == 3) {
        float dist = (texture(uTex, vUv).a - 0.5) * vParams.w * vParams.x;
        float soft = max(vParams.z, 0.5);
        float fill = clamp(dist / soft + 0.5, 0.0, 1.0);
        float outer = clamp((dist + vParams.y) / soft + 0.5, 0.0, 1.0);
        vec4 c = vParams.y > 0.0 ? mix(vColor2, vColor, fill) : vColor;
        float a = vParams.y > 0.0 ? outer * c.a : fill * c.a;
        fragColor = vec4(c.rgb, a);
    } else {
        fragColor = vColor;
    }
}
)";

GLuint compile(GLenum type, const char* src, const char* name) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        logError("GL renderer: shader '%s' failed to compile: %s", name, log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs, const char* name) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, name), f = compile(GL_FRAGMENT_SHADER, fs, name);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        logError("GL renderer: program '%s' failed to link: %s", name, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

Vec3 toLinear(Color c) {
    return glm::pow(Vec3(c), Vec3(2.2f));
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    long lastUsed = 0;
};

struct GpuTexture {
    GLuint tex = 0;
    uint32_t version = 0;
    int limit = -1;
    long lastUsed = 0;
};

struct Target {
    GLuint fbo = 0, color = 0, depth = 0;  // draw target (multisampled when samples > 0)
    GLuint resolveFbo = 0, resolveColor = 0;
    int w = 0, h = 0, samples = -1;
};

class GLRenderer final : public RenderSystem {
  public:
    explicit GLRenderer(Window& w) : window_(w) {}
    ~GLRenderer() override;
    bool init();

    const char* backendName() const override { return "opengl"; }
    Vec2 drawableSize() const override { return window_.drawableSize(); }

  protected:
    void renderScene(World& world) override;
    void present(Draw2D& list, Bitmap* capture) override;
    void qualityChanged() override { shadowSize_ = 0; }
    void textureLimitChanged() override {}

  private:
    void ensureTarget(int w, int h);
    void ensureShadowMap(int size);
    GpuMesh& meshFor(const Mesh& m);
    GLuint textureFor(const Bitmap& b, bool mipmaps);
    void drawShadowPass(const Camera& cam);
    void drawCamera(Camera& cam, int vx, int vy, int vw, int vh);
    void drawItem(const RenderItem& it);
    void drawConfetti();
    void setFrameUniforms(const Camera& cam, const Mat4& viewProj);
    void prune();

    Window& window_;
    GLuint meshProg_ = 0, depthProg_ = 0, skyProg_ = 0, uiProg_ = 0;
    GLuint emptyVao_ = 0, uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0, particleVao_ = 0, particleVbo_ = 0;
    GLuint whiteTex_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    bool shadowReady_ = false;
    Mat4 lightVP_{1.f};
    Target target_;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    RenderScene scene_;
    std::unordered_map<std::string, GLint> loc_;  // mesh program uniforms
    long frame_ = 0;
    int targetFps_ = -1;
    std::chrono::steady_clock::time_point lastPresent_{};
    std::vector<MeshVertex> particleVerts_;

    GLint U(const char* name) {
        auto it = loc_.find(name);
        if (it != loc_.end()) return it->second;
        GLint l = glGetUniformLocation(meshProg_, name);
        loc_.emplace(name, l);
        return l;
    }
};

GLRenderer::~GLRenderer() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
    GLuint progs[] = {meshProg_, depthProg_, skyProg_, uiProg_};
    for (GLuint p : progs)
        if (p) glDeleteProgram(p);
    GLuint vaos[] = {emptyVao_, uiVao_, particleVao_};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {uiVbo_, uiIbo_, particleVbo_};
    glDeleteBuffers(3, bufs);
    glDeleteTextures(1, &whiteTex_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (target_.fbo) {
        glDeleteFramebuffers(1, &target_.fbo);
        glDeleteRenderbuffers(1, &target_.color);
        glDeleteRenderbuffers(1, &target_.depth);
    }
    if (target_.resolveFbo) {
        glDeleteFramebuffers(1, &target_.resolveFbo);
        glDeleteRenderbuffers(1, &target_.resolveColor);
    }
}

void setMeshAttribs() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
}

bool GLRenderer::init() {
    if (epoxy_gl_version() < 33) {
        logError("GL renderer: OpenGL 3.3 is required, the context offers %d.%d", epoxy_gl_version() / 10,
                 epoxy_gl_version() % 10);
        return false;
    }
    meshProg_ = link(kMeshVs, kMeshFs, "mesh");
    depthProg_ = link(kDepthVs, kDepthFs, "shadow");
    skyProg_ = link(kSkyVs, kSkyFs, "sky");
    uiProg_ = link(k2dVs, k2dFs, "2d");
    if (!meshProg_ || !depthProg_ || !skyProg_ || !uiProg_) return false;

    glGenVertexArrays(1, &emptyVao_);

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    using V = Draw2D::Vertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), (void*)offsetof(V, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), (void*)offsetof(V, color2));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, params));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, mode));

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    setMeshAttribs();
    glBindVertexArray(0);

    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glUseProgram(meshProg_);
    glUniform1i(U("uTex"), 0);
    glUniform1i(U("uShadowMap"), 1);
    glUseProgram(uiProg_);
    glUniform1i(glGetUniformLocation(uiProg_, "uTex"), 0);
    glUseProgram(0);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        logError("GL renderer: set-up failed (GL error 0x%x)", err);
        return false;
    }
    logInfo("GL renderer: %s, %s", (const char*)glGetString(GL_RENDERER),
            (const char*)glGetString(GL_VERSION));
    return true;
}

void GLRenderer::ensureTarget(int w, int h) {
    int samples = qualityForLevel(qualityLevel()).msaaSamples;
    if (samples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::min(samples, int(maxSamples));
    }
    if (target_.fbo && target_.w == w && target_.h == h && target_.samples == samples) return;
    if (target_.fbo) {
        glDeleteFramebuffers(1, &target_.fbo);
        glDeleteRenderbuffers(1, &target_.color);
        glDeleteRenderbuffers(1, &target_.depth);
    }
    if (target_.resolveFbo) {
        glDeleteFramebuffers(1, &target_.resolveFbo);
        glDeleteRenderbuffers(1, &target_.resolveColor);
        target_.resolveFbo = target_.resolveColor = 0;
    }
    target_.w = w, target_.h = h, target_.samples = samples;
    glGenFramebuffers(1, &target_.fbo);
    glGenRenderbuffers(1, &target_.color);
    glGenRenderbuffers(1, &target_.depth);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glBindRenderbuffer(GL_RENDERBUFFER, target_.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target_.color);
    glBindRenderbuffer(GL_RENDERBUFFER, target_.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target_.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("GL renderer: the %dx%d off-screen target is incomplete", w, h);
    if (samples > 0) {
        glGenFramebuffers(1, &target_.resolveFbo);
        glGenRenderbuffers(1, &target_.resolveColor);
        glBindFramebuffer(GL_FRAMEBUFFER, target_.resolveFbo);
        glBindRenderbuffer(GL_RENDERBUFFER, target_.resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  target_.resolveColor);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

void GLRenderer::ensureShadowMap(int size) {
    if (shadowTex_ && shadowSize_ == size) return;
    if (!shadowTex_) {
        glGenTextures(1, &shadowTex_);
        glGenFramebuffers(1, &shadowFbo_);
    }
    shadowSize_ = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

GpuMesh& GLRenderer::meshFor(const Mesh& m) {
    auto [it, fresh] = meshes_.try_emplace(m.id());
    GpuMesh& g = it->second;
    g.lastUsed = frame_;
    if (!fresh) return g;
    // A hand-made mesh with a stray index would have the GPU read past its buffer.
    for (uint32_t i : m.indices)
        if (i >= m.vertices.size()) {
            logError("GL renderer: mesh '%s' has index %u past its %zu vertices; not drawn", m.name.c_str(),
                     i, m.vertices.size());
            return g;
        }
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    setMeshAttribs();
    glBindVertexArray(0);
    g.count = GLsizei(m.indices.size());
    return g;
}

GLuint GLRenderer::textureFor(const Bitmap& b, bool mipmaps) {
    if (b.empty()) return whiteTex_;
    auto [it, fresh] = textures_.try_emplace(b.id());
    GpuTexture& t = it->second;
    t.lastUsed = frame_;
    // The texture limit shrinks scene textures only; the interface stays sharp.
    int limit = mipmaps ? textureLimit() : 0;
    if (!fresh && t.version == b.version() && t.limit == limit) return t.tex;
    if (!t.tex) glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (limit > 0) {
        Bitmap small = b.downsampled(limit);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, small.width(), small.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     small.pixels().data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, b.width(), b.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     b.pixels().data());
    }
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    t.version = b.version();
    t.limit = limit;
    return t.tex;
}

void GLRenderer::prune() {
    // Anything unused for five seconds at 60 fps belongs to a level that is gone.
    const long keep = 300;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > keep) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > keep) {
            glDeleteTextures(1, &it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GLRenderer::renderScene(World& world) {
    ++frame_;
    targetFps_ = world.time().targetFrameRate;
    Vec2 size = drawableSize();
    int w = std::max(1, int(size.x)), h = std::max(1, int(size.y));
    ensureTarget(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    scene_.gather(world);
    stats_.particles = scene_.particleCount;
    shadowReady_ = false;
    for (Camera* cam : scene_.cameras) {
        int vx = int(cam->viewport.x * float(w)), vy = int(cam->viewport.y * float(h));
        int vw = std::max(1, int(cam->viewport.z * float(w))),
            vh = std::max(1, int(cam->viewport.w * float(h)));
        ++stats_.cameras;
        if (!shadowReady_) drawShadowPass(*cam);
        glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
        drawCamera(*cam, vx, vy, vw, vh);
    }
    glBindVertexArray(0);
    if (frame_ % 120 == 0) prune();
}

void GLRenderer::drawShadowPass(const Camera& cam) {
    RenderQuality q = qualityForLevel(qualityLevel());
    DirectionalLight* sun = scene_.sun;
    shadowReady_ = true;
    if (!sun || !sun->shadows || !q.shadows || sun->intensity <= 0) {
        lightVP_ = Mat4(1.f);
        shadowReady_ = false;
        return;
    }
    ensureShadowMap(q.shadowMapSize);
    Vec3 d = glm::normalize(sun->transform().forward());
    float extent = std::max(sun->shadowDistance, 5.f);
    // Centre the map on the ground in front of the camera, where the player looks.
    Vec3 camPos = cam.transform().position(), fwd = cam.transform().forward();
    Vec3 flat =
        glm::length(Vec2(fwd.x, fwd.z)) > 1e-3f ? glm::normalize(Vec3(fwd.x, 0, fwd.z)) : Vec3(0, 0, 1);
    Vec3 center = Vec3(camPos.x, 0.f, camPos.z) + flat * extent * 0.3f;
    Vec3 up = std::fabs(d.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAt(center - d * 150.f, center, up);
    float half = extent * 0.5f;
    // Whole-texel steps keep shadow edges from crawling as the camera moves.
    Vec4 lc = view * Vec4(center, 1.f);
    float texel = extent / float(q.shadowMapSize);
    Vec2 snap = Vec2(std::floor(lc.x / texel) * texel, std::floor(lc.y / texel) * texel) - Vec2(lc.x, lc.y);
    Mat4 proj = glm::ortho(-half - snap.x, half - snap.x, -half - snap.y, half - snap.y, 1.f, 320.f);
    lightVP_ = proj * view;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, q.shadowMapSize, q.shadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(depthProg_);
    glUniformMatrix4fv(glGetUniformLocation(depthProg_, "uLightVP"), 1, GL_FALSE, glm::value_ptr(lightVP_));
    GLint modelLoc = glGetUniformLocation(depthProg_, "uModel");
    Frustum f = Frustum::fromMatrix(lightVP_);
    for (const RenderItem& it : scene_.items) {
        const MeshRenderer& mr = *it.renderer;
        if (!mr.castShadows || mr.material.blend != BlendMode::Opaque) continue;
        if (!f.sphereVisible(it.center, it.radius)) continue;
        GpuMesh& g = meshFor(*it.mesh);
        if (g.count == 0) continue;
        glUniformMatrix4fv(modelLoc, 1, GL_FALSE, glm::value_ptr(it.model));
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
    }
}

void GLRenderer::setFrameUniforms(const Camera& cam, const Mat4& viewProj) {
    const AtmosphereSettings& air = scene_.air;
    DirectionalLight* sun = scene_.sun;
    glUseProgram(meshProg_);
    glUniformMatrix4fv(U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(U("uLightVP"), 1, GL_FALSE, glm::value_ptr(lightVP_));
    Vec3 sunDir = sun ? -glm::normalize(sun->transform().forward()) : Vec3(0, 1, 0);
    Vec3 sunColor = sun ? toLinear(sun->color) * std::max(sun->intensity, 0.f) : Vec3(0.f);
    glUniform3fv(U("uSunDir"), 1, glm::value_ptr(sunDir));
    glUniform3fv(U("uSunColor"), 1, glm::value_ptr(sunColor));
    glUniform1f(U("uShadowStrength"), sun ? Clamp01(sun->shadowStrength) : 0.f);
    glUniform1i(U("uShadows"), shadowReady_ ? 1 : 0);
    glUniform1f(U("uShadowTexel"), shadowSize_ > 0 ? 1.f / float(shadowSize_) : 0.f);
    glUniform1i(U("uShadowTaps"), qualityLevel() >= 4 ? 4 : 1);
    Vec3 amb = Vec3(std::max(air.ambientIntensity, 0.f));
    glUniform3fv(U("uAmbSky"), 1, glm::value_ptr(toLinear(air.ambientSky) * amb));
    glUniform3fv(U("uAmbGround"), 1, glm::value_ptr(toLinear(air.ambientGround) * amb));
    Vec3 camPos = cam.transform().position();
    glUniform3fv(U("uCamPos"), 1, glm::value_ptr(camPos));
    // Fog mixes after the lighting's display curve, so it takes the sRGB colour as is.
    glUniform3fv(U("uFogColor"), 1, glm::value_ptr(glm::pow(Vec3(air.fogColor), Vec3(2.2f))));
    glUniform2f(U("uFogRange"), air.fogStart, air.fogEnd);
    glUniform1f(U("uExposure"), std::max(air.exposure, 0.f));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowReady_ ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);
}

void GLRenderer::drawCamera(Camera& cam, int vx, int vy, int vw, int vh) {
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    Mat4 view = cam.viewMatrix(), proj = cam.projectionMatrix(float(vw) / float(vh));
    Mat4 viewProj = proj * view;
    const AtmosphereSettings& air = scene_.air;
    glDepthMask(GL_TRUE);
    bool sky = cam.clear == CameraClear::Sky && scene_.hasAtmosphere;
    if (cam.clear == CameraClear::DepthOnly || sky) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        glClearColor(cam.background.r, cam.background.g, cam.background.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // the mirrored camera space, see Camera.h
    setFrameUniforms(cam, viewProj);

    Frustum f = Frustum::fromMatrix(viewProj);
    Vec3 eye = cam.transform().position();
    std::vector<const RenderItem*> opaque, blended;
    for (const RenderItem& it : scene_.items) {
        if (!f.sphereVisible(it.center, it.radius)) {
            ++stats_.objectsCulled;
            continue;
        }
        ++stats_.objectsDrawn;
        (it.renderer->material.blend == BlendMode::Opaque ? opaque : blended).push_back(&it);
    }
    // Near things first: the software rasteriser then skips most hidden pixels early.
    auto nearFirst = [&](const RenderItem* a, const RenderItem* b) {
        return glm::length(a->center - eye) - a->radius < glm::length(b->center - eye) - b->radius;
    };
    std::sort(opaque.begin(), opaque.end(), nearFirst);
    glDisable(GL_BLEND);
    for (const RenderItem* it : opaque) drawItem(*it);
    if (sky) {
        // The sky goes in after the opaque pass, at the far plane, so it only shades the
        // pixels nothing covered.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(skyProg_);
        Mat4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(glGetUniformLocation(skyProg_, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
        glUniform3fv(glGetUniformLocation(skyProg_, "uTop"), 1, glm::value_ptr(Vec3(air.skyTop)));
        glUniform3fv(glGetUniformLocation(skyProg_, "uHorizon"), 1, glm::value_ptr(Vec3(air.skyHorizon)));
        glUniform3fv(glGetUniformLocation(skyProg_, "uGround"), 1, glm::value_ptr(Vec3(air.skyGround)));
        Vec3 sunDir = scene_.sun ? -glm::normalize(scene_.sun->transform().forward()) : Vec3(0, 1, 0);
        Vec3 sunColor = scene_.sun ? Vec3(scene_.sun->color) * Clamp01(scene_.sun->intensity) : Vec3(0.f);
        glUniform3fv(glGetUniformLocation(skyProg_, "uSunDir"), 1, glm::value_ptr(sunDir));
        glUniform3fv(glGetUniformLocation(skyProg_, "uSunColor"), 1, glm::value_ptr(sunColor));
        glUniform1f(glGetUniformLocation(skyProg_, "uStars"), air.stars);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        glUseProgram(meshProg_);
    }
    drawConfetti();
    if (!blended.empty()) {
        std::sort(blended.begin(), blended.end(), [&](const RenderItem* a, const RenderItem* b) {
            return glm::length(a->center - eye) > glm::length(b->center - eye);
        });
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        for (const RenderItem* it : blended) {
            if (it->renderer->material.blend == BlendMode::Additive)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            drawItem(*it);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_SCISSOR_TEST);
}

void GLRenderer::drawItem(const RenderItem& it) {
    GpuMesh& g = meshFor(*it.mesh);
    if (g.count == 0) return;
    const Material& m = it.renderer->material;
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glUniformMatrix4fv(U("uModel"), 1, GL_FALSE, glm::value_ptr(it.model));
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
    glUniformMatrix3fv(U("uNormalMat"), 1, GL_FALSE, glm::value_ptr(nm));
    Color base(toLinear(m.baseColor), m.baseColor.a);
    glUniform4fv(U("uBase"), 1, glm::value_ptr(base));
    glUniform3fv(U("uEmissive"), 1, glm::value_ptr(toLinear(m.emissive) * std::max(m.emissiveStrength, 0.f)));
    glUniform1f(U("uSpecular"), Clamp01(m.specular));
    glUniform1f(U("uShininess"), Clamp(m.shininess, 1.f, 256.f));
    glUniform1i(U("uUnlit"), m.unlit ? 1 : 0);
    glUniform1i(U("uFog"), m.fog ? 1 : 0);
    glUniform1i(U("uReceive"), it.renderer->receiveShadows ? 1 : 0);
    if (m.texture && !m.texture->empty()) {
        glUniform1i(U("uTextured"), 1);
        glUniform2fv(U("uTexScale"), 1, glm::value_ptr(m.textureScale));
        glBindTexture(GL_TEXTURE_2D, textureFor(*m.texture, true));
    } else {
        glUniform1i(U("uTextured"), 0);
    }
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += long(it.mesh->triangleCount());
}

void GLRenderer::drawConfetti() {
    if (scene_.confetti.empty()) return;
    particleVerts_.clear();
    for (const ConfettiEmitter* e : scene_.confetti) {
        for (const Particle& p : e->particles()) {
            // Pieces shrink away over their last half second rather than fading, so they
            // can be drawn opaque with the rest.
            float k = Clamp01((p.life - p.age) / 0.5f);
            Quat q = glm::angleAxis(p.angle, p.spinAxis);
            Vec3 ax = q * Vec3(p.size.x * 0.5f * k, 0, 0), ay = q * Vec3(0, p.size.y * 0.5f * k, 0);
            Vec3 n = q * Vec3(0, 0, 1);
            uint32_t c = packRgba8(p.color);
            Vec3 corners[4] = {p.position - ax - ay, p.position + ax - ay, p.position + ax + ay,
                               p.position - ax + ay};
            for (int i : {0, 1, 2, 0, 2, 3}) particleVerts_.push_back({corners[i], n, c, Vec2(0.f)});
        }
    }
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleVerts_.size() * sizeof(MeshVertex)),
                 particleVerts_.data(), GL_STREAM_DRAW);
    Mat4 id(1.f);
    glm::mat3 nm(1.f);
    glUniformMatrix4fv(U("uModel"), 1, GL_FALSE, glm::value_ptr(id));
    glUniformMatrix3fv(U("uNormalMat"), 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4f(U("uBase"), 1.f, 1.f, 1.f, 1.f);
    glUniform3f(U("uEmissive"), 0.08f, 0.08f, 0.08f);
    glUniform1f(U("uSpecular"), 0.5f);
    glUniform1f(U("uShininess"), 16.f);
    glUniform1i(U("uUnlit"), 0);
    glUniform1i(U("uFog"), 1);
    glUniform1i(U("uReceive"), 0);
    glUniform1i(U("uTextured"), 0);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(particleVerts_.size()));
    ++stats_.drawCalls;
    stats_.triangles += long(particleVerts_.size() / 3);
}

void GLRenderer::present(Draw2D& list, Bitmap* capture) {
    int w = target_.w, h = target_.h;
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glViewport(0, 0, w, h);
    if (!list.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(uiProg_);
        glUniform2f(glGetUniformLocation(uiProg_, "uScreen"), float(w), float(h));
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices().size() * sizeof(Draw2D::Vertex)),
                     list.vertices().data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices().size() * sizeof(uint32_t)),
                     list.indices().data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        for (const Draw2D::Batch& b : list.batches()) {
            if (b.indexCount == 0) continue;
            if (b.clipped) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(int(std::floor(b.clip.x)), int(std::floor(b.clip.y)), int(std::ceil(b.clip.w)),
                          int(std::ceil(b.clip.h)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, b.texture ? textureFor(*b.texture, false) : whiteTex_);
            glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                           (void*)(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
    }
    GLuint readFbo = target_.fbo;
    if (target_.resolveFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_.resolveFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        readFbo = target_.resolveFbo;
    }
    if (capture) {
        *capture = Bitmap(w, h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, capture->pixels().data());
        capture->flipVertically();
        capture->touch();
        if (glGetError() != GL_NO_ERROR) *capture = Bitmap();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    Vec2 win = window_.drawableSize();
    glBlitFramebuffer(0, 0, w, h, 0, 0, int(win.x), int(win.y), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    window_.swap();

    // The frame-rate target: sleep off what is left of this frame's share.
    auto now = std::chrono::steady_clock::now();
    if (targetFps_ > 0) {
        auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / targetFps_));
        auto due = lastPresent_ + period;
        if (lastPresent_.time_since_epoch().count() != 0 && now < due) {
            std::this_thread::sleep_until(due);
            now = due;
        }
    }
    lastPresent_ = now;
}

}  // namespace

std::unique_ptr<RenderSystem> createGLRenderer(Window& window) {
    auto r = std::make_unique<GLRenderer>(window);
    if (!r->init()) return nullptr;
    return r;
}

}  // namespace bp
