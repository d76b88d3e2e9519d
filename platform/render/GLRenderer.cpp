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

// The shaders are written once, in the common part of GLSL 3.30 and GLSL ES 3.00; the
// header picked at start-up (desktop or ES) goes in front of each.
const char* kDesktopHeader = "#version 330 core\n";
// In GLSL ES, fragment shaders have no default precision for float or sampler2DShadow, so the mesh
// shader would not compile without these lines. The #version line has to come first in the source,
// which is why compile() passes the header as the first string.
const char* kEsHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";

// Every mesh draw is instanced: the model and normal matrices come per instance.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec4 vLight;
void main() {
    vec4 w = aModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = aNormalMat * aNormal;
    // Lighting works in linear colour; converting per vertex keeps the pow off the pixels.
    vColor = vec4(pow(aColor.rgb, vec3(2.2)), aColor.a);
    vUv = aUv;
    vLight = uLightVP * w;
    gl_Position = uViewProj * w;
}
)";

// Light is summed in linear colour: ambient, sun and highlight, then balance, emission, exposure,
// shoulder and fog, and last the 1/2.2 power for display. Unlit surfaces skip the lighting but go
// through everything after it. A shadow strength of 0.6 leaves 40% of the direct light in full
// shade, while the highlight goes out completely. The shoulder turns a peak of 1 into 1 / 1.12 =
// 0.89. Fog from 100 to 300 at distance 150 gives f = 0.25, eased to 0.16; a range whose end is
// not past its start turns fog off.
const char* kMeshFs = R"(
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
uniform vec3 uBalance;
uniform float uLightsAlpha;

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
    // The balance is for reflected light; lamps and lit windows keep their own warmth.
    col = col * uBalance + uEmissive * vColor.rgb;
    col *= uExposure;
    // A soft shoulder on the brightest channel, the others scaled with it: bright paint
    // keeps its hue and saturation instead of clipping to white or drifting to yellow.
    float peak = max(max(col.r, col.g), col.b);
    if (peak > 0.0) col *= (1.0 / (1.0 + 0.12 * peak));
    if (uFog != 0 && uFogRange.y > uFogRange.x) {
        float f = clamp((length(vWorld - uCamPos) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        col = mix(col, uFogColor, f * f * (3.0 - 2.0 * f));
    }
    fragColor = vec4(pow(clamp(col, 0.0, 1.0), vec3(1.0 / 2.2)), base.a * uLightsAlpha);
}
)";

// Reads just the position and model matrix, at the same locations as the mesh program, so the
// shadow pass can draw with the vertex arrays that meshFor() builds.
const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * aModel * vec4(aPos, 1.0); }
)";

// Nothing to write: the shadow framebuffer has no colour attachment, and depth is stored without
// the shader's help.
const char* kDepthFs = R"(
void main() {}
)";

// The post filter: edges found from luma differences, each pixel blended along the edge
// direction (the well-known fast approximate scheme, in its small form). Reads the scene
// picture, writes the smoothed one.
const char* kPostVs = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Five luma samples find the edge. The contrast threshold is 0.0625 in the dark and 16.6% of the
// brightest sample above about 0.38. For a vertical edge, black left and white right, dir comes
// out as (0, -2), is scaled by 16 and clamped to 8 texels, so the taps lie 1.33 and 4 texels up
// and down the edge. The wide blend b is dropped for the narrow a when its luma leaves the local
// range, a sign that it reached across another edge.
const char* kPostFs = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform vec2 uTexel;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 m = texture(uScene, vUv).rgb;
    float lNW = luma(texture(uScene, vUv + vec2(-1.0, -1.0) * uTexel).rgb);
    float lNE = luma(texture(uScene, vUv + vec2(1.0, -1.0) * uTexel).rgb);
    float lSW = luma(texture(uScene, vUv + vec2(-1.0, 1.0) * uTexel).rgb);
    float lSE = luma(texture(uScene, vUv + vec2(1.0, 1.0) * uTexel).rgb);
    float lM = luma(m);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    // Flat areas stay untouched: no blur on textures, text-like detail or gradients.
    if (lMax - lMin < max(0.0625, lMax * 0.166)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * (0.25 * 0.125), 1.0 / 128.0);
    float rcpMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * rcpMin, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uScene, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(uScene, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
    float lB = luma(b);
    fragColor = vec4((lB < lMin || lB > lMax) ? a : b, 1.0);
}
)";

// The finished picture onto the window. A draw of our own rather than a framebuffer
// blit: Mesa's software driver builds its blit shader from scratch at every launch
// (tens of milliseconds on the first frame), while this one comes from its disk cache.
const char* kCopyFs = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uFrame;
void main() {
    fragColor = texture(uFrame, vUv);
}
)";

// Vertices 0, 1 and 2 land on (-1,-1), (3,-1) and (-1,3): one triangle that covers the whole
// viewport, with no vertex buffer. Depth is 1, the far plane and the value the depth buffer is
// cleared to, so the sky passes the LEQUAL test just where nothing was drawn.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray is the difference between the pixel unprojected at the near and the far plane.
// Below the horizon the ground colour is complete at d.y = -1/6. The sun is a tight disc (power
// 900) plus a wide halo (power 12). Stars light the direction cells whose hash reaches 0.997,
// roughly 3 in 1000, and fade in between d.y 0.05 and 0.3 so that none sit on the horizon. Colours
// are written as they arrive, with no exposure or display curve.
const char* kSkyFs = R"(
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

// Positions are in target pixels with the origin at the bottom left: (0, 0) maps to (-1, -1) with
// no flip of y. The mode travels as a float, and adding 0.5 before the cast keeps a value such as
// 1.9999 from becoming 1.
const char* k2dVs = R"(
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

// One shader serves the whole 2D list, so a change of mode needs no new batch. Mode 0 is a tinted
// texture, 1 a rounded box with an optional border, 2 a soft-edged box, 3 a distance field with an
// optional outline; other values give plain colour. In modes 1 and 2 vUv is the offset from the
// box centre, vParams.xy the half size and z the radius. With a border of 2, a pixel at d = -1
// takes vColor2 and one at d = -3 takes vColor; coverage falls from 1 to 0 between d = -0.5 and
// 0.5.
const char* k2dFs = R"(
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

// Returns 0 after logging the driver's message, so callers test the id and need not ask GL again.
// The name is there for the log alone.
GLuint compile(GLenum type, const char* header, const char* src, const char* name) {
    GLuint s = glCreateShader(type);
    const char* parts[2] = {header, src};
    // Null lengths mean that both strings are read up to their terminating zero.
    glShaderSource(s, 2, parts, nullptr);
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

// Builds a program from two sources that share one header, or returns 0 with nothing left
// allocated.
GLuint link(const char* header, const char* vs, const char* fs, const char* name) {
    // Both stages are compiled before either is checked, so one run logs the errors of both.
    GLuint v = compile(GL_VERTEX_SHADER, header, vs, name), f = compile(GL_FRAGMENT_SHADER, header, fs, name);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader that is still attached is just marked for deletion and goes away with the program,
    // so this leaves the program id as the one thing to free.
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

// Uses the same 2.2 power as the mesh shaders, so colours from uniforms and from vertices meet in
// one space: 0.5 becomes about 0.218. Alpha is dropped; a caller that needs it has to carry it
// over, as setLook() does.
Vec3 toLinear(Color c) {
    return glm::pow(Vec3(c), Vec3(2.2f));
}

// Divides out the balance colour while keeping the picture's brightness.
Vec3 whiteBalanceGain(Color balance) {
    // The floor keeps a balance colour with a zero channel from dividing by zero below.
    Vec3 b = glm::max(toLinear(balance), Vec3(1e-3f));
    float luma = glm::dot(b, Vec3(0.2126f, 0.7152f, 0.0722f));
    // White gives a gain of 1 in each channel. A warm (1, 0.9, 0.8) is (1, 0.793, 0.612) in linear
    // colour with luma 0.824, so the gains are 0.82, 1.04 and 1.35: red down, blue up.
    return Vec3(luma) / b;
}

// GPU copy of one mesh. A count of 0 marks an entry that drawGroups() skips, which is how a mesh
// with bad indices stays in the map without being checked and logged again on each draw.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    long lastUsed = 0;
};

// GPU copy of one bitmap, with the bitmap version, size limit and anisotropy it was made with.
// textureFor() compares these with what is wanted now to decide between reuse, a filter change and
// a new upload.
struct GpuTexture {
    GLuint tex = 0;
    uint32_t version = 0;
    int limit = -1;
    float anisotropy = -1.f;
    long lastUsed = 0;
};

// One frame buffer with a colour texture (or a multisampled colour buffer) and depth.
struct Target {
    // These are plain ids with no destructor behind them: copies share the same GL objects, and
    // assigning over a live target would leak them. Call release() first, as ensureTargets() does.
    GLuint fbo = 0, color = 0, depth = 0;
    bool colorIsTexture = false;
    // Textures and renderbuffers have separate id spaces, so colorIsTexture decides which delete
    // call is right. The reset to zero ids at the end makes a second release() harmless.
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (depth) glDeleteRenderbuffers(1, &depth);
        if (color) {
            if (colorIsTexture)
                glDeleteTextures(1, &color);
            else
                glDeleteRenderbuffers(1, &color);
        }
        *this = Target{};
    }
};

// Per-instance data, as the mesh and depth programs read it (locations 4..10).
struct Instance {
    // The layout is read directly by bindInstances(), column by column; a change of member type or
    // order has to be matched there and in the locations the shaders declare.
    Mat4 model;
    glm::mat3 normal;
};

// A frame is renderScene() followed by present(): the first fills final_ with the 3D picture, the
// second adds the 2D list, reads back and shows it. Both need the GL context current, as do init()
// and the destructor. The private draw methods lean on state left by one another:
// setFrameUniforms() selects the mesh program and texture unit 0, and setLook() and drawConfetti()
// then set uniforms on whatever program is current.
class GLRenderer final : public RenderSystem {
  public:
    explicit GLRenderer(Window& w) : window_(w) {}
    ~GLRenderer() override;
    bool init();

    const char* backendName() const override { return es_ ? "opengl es" : "opengl"; }
    Vec2 drawableSize() const override { return window_.drawableSize(); }
    AntiAliasing antiAliasingInUse() const override { return aaInUse_; }

  protected:
    void renderScene(World& world) override;
    void present(Draw2D& list, Bitmap* capture) override;
    // Frees nothing here; it just spoils the remembered sizes. Real sizes are at least 1, so -1
    // cannot match and the next renderScene() rebuilds the targets, while a shadow size of 0 makes
    // ensureShadowMap() allocate again.
    void qualityChanged() override {
        shadowSize_ = 0;
        targetW_ = -1;  // rebuild the frame targets for the new smoothing
    }
    // Nothing to do: textureFor() compares the limit a texture was uploaded with against the
    // current one on each use, and uploads again when they differ.
    void textureLimitChanged() override {}

  private:
    void ensureTargets(int w, int h);
    void ensureShadowMap(int size);
    GpuMesh& meshFor(const Mesh& m);
    GLuint textureFor(const Bitmap& b, bool mipmaps);
    void drawShadowPass(const Camera& cam);
    void drawCamera(Camera& cam, int vx, int vy, int vw, int vh);
    // Uploads the instances of `groups` and draws each group with one call.
    void drawGroups(size_t groupCount, bool depthOnly);
    void setLook(const RenderItem& it);
    void bindInstances(size_t first);
    void drawConfetti(bool overScene);
    void setFrameUniforms(const Camera& cam, const Mat4& viewProj);
    void prune();

    // Held by reference, so the window has to outlive the renderer.
    Window& window_;
    bool es_ = false;
    bool softwareRasteriser_ = false;
    // Stays at 1 when the extension is missing or the rasteriser runs in software; textureFor()
    // then leaves the anisotropy parameter alone, which GL would reject without the extension.
    float maxAnisotropy_ = 1.f;
    int maxSamples_ = 0;
    GLuint meshProg_ = 0, depthProg_ = 0, skyProg_ = 0, uiProg_ = 0, postProg_ = 0, copyProg_ = 0;
    GLuint emptyVao_ = 0, uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0, particleVao_ = 0, particleVbo_ = 0;
    GLuint instanceVbo_ = 0;
    GLuint whiteTex_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    // True once this frame's shadow map has been drawn. It stops later cameras from drawing it
    // again and tells the mesh shader whether to sample it.
    bool shadowReady_ = false;
    // Set by drawShadowPass() and read by setFrameUniforms(), so the lookup uses the very matrix
    // the map was drawn with.
    Mat4 lightVP_{1.f};
    // The 3D passes draw into scene_ when edges are smoothed (multisampled, or a texture
    // the post filter reads); the final picture, the 2D list over it and the read-back
    // are in final_.
    Target sceneTarget_, final_;
    int targetW_ = -1, targetH_ = -1;
    // The method in use after Auto and hardware limits have been resolved, not the one asked for.
    AntiAliasing aaInUse_ = AntiAliasing::Off;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    RenderScene scene_;
    // Pointers into scene_.items, valid for the current frame: they are collected again for each
    // pass, after gather() has filled the scene.
    std::vector<const RenderItem*> visible_, blended_;
    // Reused between passes, and may hold more entries than the current pass filled; the count
    // that groupForDrawing() hands back says how many to read.
    std::vector<DrawGroup> groups_;
    std::vector<Instance> instances_;
    // For each group, the index of its first entry in instances_.
    std::vector<size_t> groupFirst_;
    std::unordered_map<std::string, GLint> loc_;  // mesh program uniforms
    // Counts renderScene() calls. It is the clock for lastUsed and prune(), so cached copies age
    // by frames and not by seconds.
    long frame_ = 0;
    int targetFps_ = -1;
    std::chrono::steady_clock::time_point lastPresent_{};
    std::vector<MeshVertex> particleVerts_;

    // Looks a uniform up once and then answers from the map. A name the linker dropped is cached
    // too, as -1, which glUniform calls ignore. The map belongs to the mesh program alone, so
    // other programs have to ask GL themselves.
    GLint U(const char* name) {
        auto it = loc_.find(name);
        if (it != loc_.end()) return it->second;
        GLint l = glGetUniformLocation(meshProg_, name);
        loc_.emplace(name, l);
        return l;
    }
};

// Needs the GL context still current. GL ignores id 0 in these delete calls, so the destructor
// also copes with an init() that stopped at a failed program and left the later ids at zero.
GLRenderer::~GLRenderer() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
    GLuint progs[] = {meshProg_, depthProg_, skyProg_, uiProg_, postProg_, copyProg_};
    for (GLuint p : progs)
        if (p) glDeleteProgram(p);
    GLuint vaos[] = {emptyVao_, uiVao_, particleVao_};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {uiVbo_, uiIbo_, particleVbo_, instanceVbo_};
    glDeleteBuffers(4, bufs);
    glDeleteTextures(1, &whiteTex_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    sceneTarget_.release();
    final_.release();
}

// Call with the vertex array and its vertex buffer bound: glVertexAttribPointer records the buffer
// bound at that moment. It describes the per-vertex half of the layout and leaves the instance
// pointers to bindInstances().
void setMeshAttribs() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    // Packed bytes, normalised on the way in: 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    // A mat4 attribute takes four locations (4 to 7) and a mat3 three (8 to 10). The divisor of 1
    // moves them on once per instance instead of once per vertex.
    for (GLuint l = 4; l <= 10; ++l) {
        glEnableVertexAttribArray(l);
        glVertexAttribDivisor(l, 1);
    }
}

// Searches for a known name anywhere in the string, since drivers add version details around it. A
// null string, which glGetString gives on an error, counts as hardware.
bool isSoftwareRasteriser(const char* renderer) {
    if (!renderer) return false;
    std::string r(renderer);
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "swrast", "Software Rasterizer"})
        if (r.find(name) != std::string::npos) return true;
    return false;
}

// Builds everything that does not depend on the window size; the targets and the shadow map wait
// for their first use. On false the renderer must not be drawn with, and createGLRenderer() throws
// it away.
bool GLRenderer::init() {
    es_ = !epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    // epoxy packs the version as major * 10 + minor, so 33 is 3.3, and the message below splits it
    // again with / and %.
    if (es_ ? version < 30 : version < 33) {
        logError("GL renderer: %s is required, the context offers %d.%d",
                 es_ ? "OpenGL ES 3.0" : "OpenGL 3.3", version / 10, version % 10);
        return false;
    }
    const char* header = es_ ? kEsHeader : kDesktopHeader;
    meshProg_ = link(header, kMeshVs, kMeshFs, "mesh");
    depthProg_ = link(header, kDepthVs, kDepthFs, "shadow");
    skyProg_ = link(header, kSkyVs, kSkyFs, "sky");
    uiProg_ = link(header, k2dVs, k2dFs, "2d");
    postProg_ = link(header, kPostVs, kPostFs, "post filter");
    copyProg_ = link(header, kPostVs, kCopyFs, "copy");
    if (!meshProg_ || !depthProg_ || !skyProg_ || !uiProg_ || !postProg_ || !copyProg_) return false;

    // Decides two things: Auto smoothing picks the post filter over multisampling, and anisotropy
    // is held at 1.
    softwareRasteriser_ = isSoftwareRasteriser((const char*)glGetString(GL_RENDERER));
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
    glGetError();  // a driver without the query leaves an error behind; the default stands
    // Mesa's rasteriser blurs magnified textures when anisotropy is on, and pays for
    // every extra tap on the CPU: trilinear mipmaps alone there.
    if (softwareRasteriser_) maxAnisotropy_ = 1.f;

    // A core profile refuses to draw without a vertex array bound, even when the shader builds its
    // vertices from gl_VertexID as the sky, post and copy passes do.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // The index buffer binding is stored in the vertex array, so it has to be made while uiVao_ is
    // bound; present() then finds it in place.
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
    // Confetti uses the mesh layout so that the mesh program can draw it. The attribute pointers
    // recorded here stay good when the buffer's contents are replaced later.
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    setMeshAttribs();
    glBindVertexArray(0);

    // One white pixel stands in where a 2D batch has no texture or a bitmap is empty: multiplying
    // by it leaves the vertex colour unchanged, and no second shader is needed.
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    // The default minifying filter expects mipmaps; without this the texture would be incomplete
    // and would not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Sampler units are stored in the program, so setting them once is enough. Unit 0 is for
    // colour textures and unit 1 for the shadow map: a plain and a shadow sampler may not share a
    // unit in a draw.
    glUseProgram(meshProg_);
    glUniform1i(U("uTex"), 0);
    glUniform1i(U("uShadowMap"), 1);
    glUseProgram(uiProg_);
    glUniform1i(glGetUniformLocation(uiProg_, "uTex"), 0);
    glUseProgram(postProg_);
    glUniform1i(glGetUniformLocation(postProg_, "uScene"), 0);
    glUseProgram(copyProg_);
    glUniform1i(glGetUniformLocation(copyProg_, "uFrame"), 0);
    glUseProgram(0);
    // Catches an error from the calls above; the earlier glGetError() cleared what the anisotropy
    // query may have left, so that cannot fail the set-up.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        logError("GL renderer: set-up failed (GL error 0x%x)", err);
        return false;
    }
    logInfo("GL renderer: %s, %s%s", (const char*)glGetString(GL_RENDERER),
            (const char*)glGetString(GL_VERSION),
            softwareRasteriser_ ? " (software: edges smoothed by the post filter)" : "");
    return true;
}

// With samples above 0 the colour is a multisampled renderbuffer, which can only be resolved by a
// blit; with 0 it is a texture that the post and copy passes can sample. The new framebuffer stays
// bound on return. An incomplete target is logged and still returned.
Target makeTarget(int w, int h, int samples, bool depth) {
    Target t;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (samples > 0) {
        glGenRenderbuffers(1, &t.color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    } else {
        t.colorIsTexture = true;
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    }
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        // Zero samples means ordinary storage, so one call serves both kinds. The sample count has
        // to match the colour buffer's or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("GL renderer: the %dx%d off-screen target (%d samples) is incomplete", w, h, samples);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return t;
}

// Runs each frame and returns early unless the size or the smoothing method has changed. It first
// turns the requested smoothing into one the machine can do, then creates just the targets that
// method needs.
void GLRenderer::ensureTargets(int w, int h) {
    RenderQuality q = qualityForLevel(qualityLevel());
    AntiAliasing aa = antiAliasing();
    // A quality level without smoothing overrules Auto but not an explicit choice by the user of
    // the setting.
    if (!q.antiAliasing && aa == AntiAliasing::Auto) aa = AntiAliasing::Off;
    if (aa == AntiAliasing::Auto)
        aa = softwareRasteriser_ || maxSamples_ < 2 ? AntiAliasing::PostFilter : AntiAliasing::Multisample;
    if (aa == AntiAliasing::Multisample && maxSamples_ < 2) aa = AntiAliasing::PostFilter;
    // The sample count is not compared here; a change of quality level gets past this test because
    // qualityChanged() has set targetW_ to -1.
    if (targetW_ == w && targetH_ == h && aa == aaInUse_ && final_.fbo) return;
    sceneTarget_.release();
    final_.release();
    targetW_ = w, targetH_ = h, aaInUse_ = aa;
    if (aa == AntiAliasing::Multisample) {
        // No count from the quality level means 4. The upper bound is at least 2 here, since a
        // lower one was turned into the post filter above, and std::clamp needs its bounds in
        // order. A wish for 8 on a driver that stops at 4 gives 4.
        int samples = std::clamp(q.msaaSamples > 0 ? q.msaaSamples : 4, 2, maxSamples_);
        sceneTarget_ = makeTarget(w, h, samples, true);
    } else if (aa == AntiAliasing::PostFilter) {
        sceneTarget_ = makeTarget(w, h, 0, true);
    }
    // Depth is needed here only with smoothing off, when the 3D passes draw straight into this
    // target. Otherwise it receives a finished picture, the 2D list or plain clears, none of which
    // need depth.
    final_ = makeTarget(w, h, 0, aa == AntiAliasing::Off);
}

// Keeps one texture and framebuffer for the renderer's lifetime and gives the texture new storage
// when the size changes. The shadow framebuffer is left bound after a change, so callers bind what
// they want next.
void GLRenderer::ensureShadowMap(int size) {
    if (shadowTex_ && shadowSize_ == size) return;
    if (!shadowTex_) {
        glGenTextures(1, &shadowTex_);
        glGenFramebuffers(1, &shadowFbo_);
    }
    shadowSize_ = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // Unsigned ints: the one depth upload type both GL 3.3 and GLES 3.0 take for 24 bits.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a sampler2DShadow lookup returns how much of the spot is lit: 1 where
    // the tested depth is at or before the stored one. The linear filter then blends four such
    // results, not four depths.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // There is no colour attachment, so drawing and reading of colour are switched off.
    // glDrawBuffers takes a list because GLES has no single-buffer form of the call.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

// Returns the GPU copy and marks it used this frame. Vertices go up on the first call for an id
// and are not compared later, so changed geometry needs a new id to be seen. The reference
// survives later insertions, as unordered_map does not move its elements, but not an erase by
// prune().
GpuMesh& GLRenderer::meshFor(const Mesh& m) {
    auto [it, fresh] = meshes_.try_emplace(m.id());
    GpuMesh& g = it->second;
    g.lastUsed = frame_;
    // Also the path for a rejected mesh: its entry exists with a count of 0, so the index check
    // does not run again.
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
    // Unbound before anything else can bind an index buffer and have it recorded in this mesh's
    // vertex array.
    glBindVertexArray(0);
    g.count = GLsizei(m.indices.size());
    return g;
}

// Returns a texture id ready to sample, uploading on first use, on a new bitmap version or on
// another size limit. The mipmaps flag separates scene textures (repeat, mipmaps, anisotropy, size
// limit) from 2D ones (clamped edges, full size). An upload binds to the active unit but a plain
// hit binds nothing, so callers bind the result themselves.
GLuint GLRenderer::textureFor(const Bitmap& b, bool mipmaps) {
    if (b.empty()) return whiteTex_;
    auto [it, fresh] = textures_.try_emplace(b.id());
    GpuTexture& t = it->second;
    t.lastUsed = frame_;
    // The texture limit shrinks scene textures only; the interface stays sharp.
    int limit = mipmaps ? textureLimit() : 0;
    // Ground seen at a grazing angle blurs to grey with trilinear filtering alone, and
    // stripes shimmer without mipmaps; anisotropy keeps the asphalt and the corrugation.
    float aniso = mipmaps ? std::min(qualityForLevel(qualityLevel()).anisotropy, maxAnisotropy_) : 1.f;
    if (!fresh && t.version == b.version() && t.limit == limit) {
        // A change of anisotropy is just a sampling parameter, so the pixels need not be sent
        // again.
        if (t.anisotropy != aniso && maxAnisotropy_ > 1.f) {
            glBindTexture(GL_TEXTURE_2D, t.tex);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso);
            t.anisotropy = aniso;
        }
        return t.tex;
    }
    // An existing id is kept and its storage replaced, so a changed bitmap does not leave an old
    // texture behind.
    if (!t.tex) glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (limit > 0) {
        // The reduced copy can go at the end of this block, because glTexImage2D has read the
        // pixels by the time it returns.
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
        // Scene textures tile: the mesh shader multiplies the coordinates by uTexScale, which can
        // take them past 1.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        if (maxAnisotropy_ > 1.f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso);
    } else {
        // No mipmaps were made, so a filter that asks for them would leave the texture incomplete.
        // Clamping keeps the opposite edge from bleeding in at the border.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    t.version = b.version();
    t.limit = limit;
    t.anisotropy = aniso;
    return t.tex;
}

// Runs on frames divisible by 120, so the real lifetime is a little over the limit: a copy last
// used in frame 100 survives frame 360 (260 unused) and goes in frame 480 (380). Something needed
// again after that is simply uploaded again by meshFor() or textureFor().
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

// Produces the 3D picture in final_ for present() to finish. The order is targets, gather, shadow
// map, cameras, smoothing; the clean-up of old GPU copies comes last, when this frame's uses have
// been marked.
void GLRenderer::renderScene(World& world) {
    ++frame_;
    targetFps_ = world.time().targetFrameRate;
    Vec2 size = drawableSize();
    // A minimised window can report a zero size; one pixel keeps the targets valid and the aspect
    // ratio finite.
    int w = std::max(1, int(size.x)), h = std::max(1, int(size.y));
    ensureTargets(w, h);
    scene_.gather(world);
    stats_.particles = scene_.particleCount;
    // A frame of camera clears alone (the splash screens) has no edge to smooth: it goes
    // straight into the final target, without the smoothing pass and its shader.
    bool flat = scene_.items.empty() && scene_.confetti.empty();
    for (const Camera* cam : scene_.cameras)
        if (cam->clear == CameraClear::Sky && scene_.hasAtmosphere) flat = false;
    // Without smoothing there is no scene target, and its id of 0 selects final_ here as well.
    const GLuint target3d = sceneTarget_.fbo && !flat ? sceneTarget_.fbo : final_.fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, target3d);
    glViewport(0, 0, w, h);
    // glClear obeys the scissor box and the depth mask, so both are opened before the whole target
    // is cleared. Parts that no camera's viewport covers stay black.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    shadowReady_ = false;
    for (Camera* cam : scene_.cameras) {
        // Viewports are fractions of the target: (0.5, 0, 0.5, 1) at 1280x720 becomes 640, 0, 640,
        // 720. The lower bound of 1 keeps the height from being a zero divisor in drawCamera().
        int vx = int(cam->viewport.x * float(w)), vy = int(cam->viewport.y * float(h));
        int vw = std::max(1, int(cam->viewport.z * float(w))),
            vh = std::max(1, int(cam->viewport.w * float(h)));
        ++stats_.cameras;
        // The first camera's view places the shadow map, and later cameras reuse it. When the pass
        // finds nothing to do it leaves the flag false and costs the next camera just a few tests.
        if (!shadowReady_ && !flat) drawShadowPass(*cam);
        // Needed again in the loop because the shadow pass binds its own framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, target3d);
        drawCamera(*cam, vx, vy, vw, vh);
    }
    glBindVertexArray(0);

    // The smoothed picture into the final target, where the 2D list goes on top.
    const bool smooth = target3d != final_.fbo;
    if (smooth && aaInUse_ == AntiAliasing::Multisample) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, final_.fbo);
        // Averages the samples of each pixel. Source and destination rectangles are the same size,
        // as a multisample resolve needs, and the scissor test, which would cut a blit too, is off
        // by now.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else if (smooth && aaInUse_ == AntiAliasing::PostFilter) {
        glBindFramebuffer(GL_FRAMEBUFFER, final_.fbo);
        glViewport(0, 0, w, h);
        // A single triangle over the whole target: depth, blending or culling left on by the last
        // camera could drop or mix it.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(postProg_);
        glUniform2f(glGetUniformLocation(postProg_, "uTexel"), 1.f / float(w), 1.f / float(h));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneTarget_.color);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }
    if (frame_ % 120 == 0) prune();
}

void GLRenderer::bindInstances(size_t first) {
    // Points the bound VAO's instance attributes at this group's run in the buffer
    // (base-instance drawing is not in GL 3.3 or GLES 3.0).
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Assuming packed floats, an instance is 64 + 36 = 100 bytes. A group that starts at instance
    // 3 has base 300, its model columns at 300, 316, 332 and 348 and its normal columns at 364,
    // 376 and 388.
    const size_t base = first * sizeof(Instance);
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(GLuint(4 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              (void*)(base + offsetof(Instance, model) + sizeof(Vec4) * size_t(c)));
    for (int c = 0; c < 3; ++c)
        glVertexAttribPointer(GLuint(8 + c), 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              (void*)(base + offsetof(Instance, normal) + sizeof(Vec3) * size_t(c)));
}

// Draws the first groupCount entries of groups_, which must each hold at least one item. The
// instances of the whole pass go up in one buffer and each group then draws its own run of it.
// Mesh and look are taken from the first item, so the items of a group have to agree on them;
// depthOnly leaves the material alone. In a colour pass the mesh program must already be current.
void GLRenderer::drawGroups(size_t groupCount, bool depthOnly) {
    instances_.clear();
    groupFirst_.clear();
    for (size_t g = 0; g < groupCount; ++g) {
        // The inverse transpose keeps normals at right angles to surfaces under uneven scale:
        // stretching x by 2 halves a normal's x part. The fragment shader restores the length.
        groupFirst_.push_back(instances_.size());
        for (const RenderItem* it : groups_[g].items)
            instances_.push_back({it->model, glm::transpose(glm::inverse(glm::mat3(it->model)))});
    }
    if (instances_.empty()) return;
    // Fresh storage on each call: draws already issued keep the data they were given, so this can
    // run several times in a frame, as the blended pass does.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
    for (size_t g = 0; g < groupCount; ++g) {
        const DrawGroup& group = groups_[g];
        const RenderItem& first = *group.items.front();
        // A first use uploads the mesh here and leaves other buffers bound, which is why the
        // vertex array and the instance pointers are set after it.
        GpuMesh& m = meshFor(*first.mesh);
        if (m.count == 0) continue;
        if (!depthOnly) setLook(first);
        glBindVertexArray(m.vao);
        bindInstances(groupFirst_[g]);
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, GLsizei(group.items.size()));
        ++stats_.drawCalls;
        if (!depthOnly) stats_.triangles += long(first.mesh->triangleCount()) * long(group.items.size());
    }
}

// Draws the opaque casters as seen from the sun into the shadow map and leaves the matrix in
// lightVP_. It must run before setFrameUniforms(), which passes on the matrix and the flag. With
// no sun, no shadows at this quality or no light, it clears the flag and draws nothing.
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
    // A floor of 5 units keeps a zero or negative distance from collapsing the projection.
    float extent = std::max(sun->shadowDistance, 5.f);
    // Centre the map on the ground in front of the camera, where the player looks.
    Vec3 camPos = cam.transform().position(), fwd = cam.transform().forward();
    // A camera that looks straight up or down has no direction along the ground to normalise, so
    // +Z is used instead.
    Vec3 flat =
        glm::length(Vec2(fwd.x, fwd.z)) > 1e-3f ? glm::normalize(Vec3(fwd.x, 0, fwd.z)) : Vec3(0, 0, 1);
    // The centre is moved forward by 0.3 of the extent because what lies behind the camera matters
    // less. With a distance of 60 and the sun overhead, the map reaches from 12 units behind the
    // camera to 48 in front.
    Vec3 center = Vec3(camPos.x, 0.f, camPos.z) + flat * extent * 0.3f;
    // lookAt() breaks down when up is parallel to the view direction, as it is for a sun straight
    // overhead.
    Vec3 up = std::fabs(d.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // The light's eye stands 150 units back from the centre. With depth running from 1 to 320,
    // casters up to 149 units towards the sun and surfaces up to 170 beyond the centre fit in.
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
    // Both sides of a surface cast, so a thin single-sided wall throws a shadow whichever way it
    // faces.
    glDisable(GL_CULL_FACE);
    glUseProgram(depthProg_);
    glUniformMatrix4fv(glGetUniformLocation(depthProg_, "uLightVP"), 1, GL_FALSE, glm::value_ptr(lightVP_));
    // Culls against the light's volume and not the camera's: something out of view can still throw
    // a shadow into it.
    Frustum f = Frustum::fromMatrix(lightVP_);
    visible_.clear();
    for (const RenderItem& it : scene_.items) {
        const MeshRenderer& mr = *it.renderer;
        // Depth has no half-transparent values, so blended materials would cast solid shadows;
        // they are left out.
        if (!mr.castShadows || mr.material.blend != BlendMode::Opaque) continue;
        if (!f.sphereVisible(it.center, it.radius)) continue;
        visible_.push_back(&it);
    }
    size_t n = 0;
    groupForDrawing(visible_, true, groups_, n);
    drawGroups(n, true);
}

// Sets what stays the same for one camera: matrices, sun, ambient, fog, exposure and balance. It
// leaves the mesh program current and texture unit 0 active, and setLook(), textureFor() and
// drawConfetti() count on both.
void GLRenderer::setFrameUniforms(const Camera& cam, const Mat4& viewProj) {
    const AtmosphereSettings& air = scene_.air;
    DirectionalLight* sun = scene_.sun;
    glUseProgram(meshProg_);
    glUniformMatrix4fv(U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(U("uLightVP"), 1, GL_FALSE, glm::value_ptr(lightVP_));
    // The shader wants the direction towards the sun, the reverse of the way the light points.
    // Without a sun it gets straight up and a black colour, so only ambient light remains.
    Vec3 sunDir = sun ? -glm::normalize(sun->transform().forward()) : Vec3(0, 1, 0);
    Vec3 sunColor = sun ? toLinear(sun->color) * std::max(sun->intensity, 0.f) : Vec3(0.f);
    glUniform3fv(U("uSunDir"), 1, glm::value_ptr(sunDir));
    glUniform3fv(U("uSunColor"), 1, glm::value_ptr(sunColor));
    glUniform1f(U("uShadowStrength"), sun ? Clamp01(sun->shadowStrength) : 0.f);
    glUniform1i(U("uShadows"), shadowReady_ ? 1 : 0);
    // One texel as a fraction of the map, the unit for both the depth bias and the spread of the
    // soft taps; both shrink as the map gets larger.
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
    glUniform3fv(U("uBalance"), 1, glm::value_ptr(whiteBalanceGain(air.whiteBalance)));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowReady_ ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);
}

// Draws one camera into the bound framebuffer: clear, opaque things, sky, confetti, blended
// things, and last the confetti that lies over the scene. The opaque pass has to fill the depth
// buffer first, since the sky and the blended items are tested against it.
void GLRenderer::drawCamera(Camera& cam, int vx, int vy, int vw, int vh) {
    glViewport(vx, vy, vw, vh);
    // The viewport does not limit glClear; without the scissor box a second camera would wipe the
    // first one's picture.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    Mat4 view = cam.viewMatrix(), proj = cam.projectionMatrix(float(vw) / float(vh));
    Mat4 viewProj = proj * view;
    const AtmosphereSettings& air = scene_.air;
    glDepthMask(GL_TRUE);
    bool sky = cam.clear == CameraClear::Sky && scene_.hasAtmosphere;
    // A depth-only camera draws over the colours already there. A sky camera needs no colour clear
    // either, as the sky fills each pixel that the opaque pass leaves open.
    if (cam.clear == CameraClear::DepthOnly || sky) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        glClearColor(cam.background.r, cam.background.g, cam.background.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    // LEQUAL lets the sky through at exactly the cleared depth of 1; with the default LESS it
    // would not appear.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // the mirrored camera space, see Camera.h
    setFrameUniforms(cam, viewProj);

    Frustum f = Frustum::fromMatrix(viewProj);
    Vec3 eye = cam.transform().position();
    visible_.clear();
    blended_.clear();
    const bool lightsOn = air.lightsOn > 0.f;
    for (const RenderItem& it : scene_.items) {
        // Skipped before the frustum test, so these items count neither as drawn nor as culled.
        if (it.renderer->material.lightsOnly && !lightsOn) continue;
        if (!f.sphereVisible(it.center, it.radius)) {
            ++stats_.objectsCulled;
            continue;
        }
        ++stats_.objectsDrawn;
        (it.renderer->material.blend == BlendMode::Opaque ? visible_ : blended_).push_back(&it);
    }
    // Near things first: the software rasteriser then skips most hidden pixels early.
    auto nearFirst = [&](const RenderItem* a, const RenderItem* b) {
        // Compares the near side of the bounding spheres: an object at 10 with radius 4 starts at
        // 6 and sorts before one at 7 with radius 0.5, which starts at 6.5.
        return glm::length(a->center - eye) - a->radius < glm::length(b->center - eye) - b->radius;
    };
    std::sort(visible_.begin(), visible_.end(), nearFirst);
    glDisable(GL_BLEND);
    size_t n = 0;
    groupForDrawing(visible_, false, groups_, n);
    drawGroups(n, false);
    if (sky) {
        // The sky goes in after the opaque pass, at the far plane, so it only shades the
        // pixels nothing covered.
        glDepthMask(GL_FALSE);
        // The full-screen triangle could be culled under the winding or culling state that the
        // meshes left behind.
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
        // Back to the mesh program, since the confetti and the blended items set their uniforms on
        // the current one.
        glUseProgram(meshProg_);
    }
    // Pieces that belong in the scene go in before the blended items, so that glass or glows in
    // front of them blend over them.
    drawConfetti(false);
    if (!blended_.empty()) {
        // Sorted by centre, farthest first, because alpha blending takes what is already there as
        // the background.
        std::sort(blended_.begin(), blended_.end(), [&](const RenderItem* a, const RenderItem* b) {
            return glm::length(a->center - eye) > glm::length(b->center - eye);
        });
        glEnable(GL_BLEND);
        // Still tested against depth but not written, so a blended item hides behind walls without
        // cutting holes in other blended items.
        glDepthMask(GL_FALSE);
        // Alpha-blended things draw one by one, back to front; additive ones add up in
        // any order, so each run of them between two alpha ones is drawn instanced.
        size_t i = 0;
        std::vector<const RenderItem*> run;
        while (i < blended_.size()) {
            const RenderItem* it = blended_[i];
            if (it->renderer->material.blend == BlendMode::Additive) {
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                run.clear();
                // Takes in neighbours until an alpha item or the end. The order additive,
                // additive, alpha, additive gives three runs: two instanced together, one alone,
                // one alone.
                while (i < blended_.size() && blended_[i]->renderer->material.blend == BlendMode::Additive)
                    run.push_back(blended_[i++]);
                groupForDrawing(run, false, groups_, n);
            } else {
                // Colour blends as usual, while alpha is combined as coverage: over an opaque
                // background it stays 1 instead of dropping, which the read-back of the picture
                // would otherwise show.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                run.assign(1, it);
                ++i;
                groupForDrawing(run, false, groups_, n);
            }
            drawGroups(n, false);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // Confetti over the scene is meant to show in front of everything, whatever its distance, so
    // it is not tested against depth.
    glDisable(GL_DEPTH_TEST);
    drawConfetti(true);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
}

// Sets the uniforms, culling and texture for one material. Each value is written on every call,
// with nothing carried over from the previous group, which is also why drawConfetti() can change
// them without restoring.
void GLRenderer::setLook(const RenderItem& it) {
    const Material& m = it.renderer->material;
    const float lightsOn = Clamp01(scene_.air.lightsOn);
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    Color base(toLinear(m.baseColor), m.baseColor.a);
    glUniform4fv(U("uBase"), 1, glm::value_ptr(base));
    // Emission is a steady part plus one that follows the lights: strengths 0.2 and 1 with the
    // lights at 0.5 give 0.7. A lights-only material is scaled once more, to 0.35, and its alpha
    // fades along with it.
    float glow = std::max(m.emissiveStrength, 0.f) + std::max(m.emissiveLightsOn, 0.f) * lightsOn;
    if (m.lightsOnly) glow *= lightsOn;
    glUniform3fv(U("uEmissive"), 1, glm::value_ptr(toLinear(m.emissive) * glow));
    glUniform1f(U("uLightsAlpha"), m.lightsOnly ? lightsOn : 1.f);
    glUniform1f(U("uSpecular"), Clamp01(m.specular));
    // The lower bound matters: GLSL leaves pow(0, 0) undefined, which a shininess of 0 could
    // reach.
    glUniform1f(U("uShininess"), Clamp(m.shininess, 1.f, 256.f));
    glUniform1i(U("uUnlit"), m.unlit ? 1 : 0);
    glUniform1i(U("uFog"), m.fog ? 1 : 0);
    glUniform1i(U("uReceive"), it.renderer->receiveShadows ? 1 : 0);
    if (m.texture && !m.texture->empty()) {
        glUniform1i(U("uTextured"), 1);
        // Unit 0 is active here, so an upload inside textureFor() and this bind go to the same
        // place.
        glUniform2fv(U("uTexScale"), 1, glm::value_ptr(m.textureScale));
        glBindTexture(GL_TEXTURE_2D, textureFor(*m.texture, true));
    } else {
        glUniform1i(U("uTextured"), 0);
    }
}

// Rebuilds the pieces of the matching emitters as world-space quads and draws them in one call. It
// bypasses setLook(), so it sets a fixed look itself, and it relies on the caller for blending
// off, the depth test and the mesh program with its frame uniforms.
void GLRenderer::drawConfetti(bool overScene) {
    if (scene_.confetti.empty()) return;
    particleVerts_.clear();
    for (const ConfettiEmitter* e : scene_.confetti) {
        if (e->overScene != overScene) continue;
        for (const Particle& p : e->particles()) {
            // Pieces shrink away over their last half second rather than fading, so they
            // can be drawn opaque with the rest.
            float k = Clamp01((p.life - p.age) / 0.5f);
            // angleAxis() expects an axis of unit length; another length would distort the piece.
            Quat q = glm::angleAxis(p.angle, p.spinAxis);
            // Half extents along the turned axes, scaled by the shrink factor: a piece that lives
            // 3 seconds has k = 0.5 at age 2.75 and is half its size in both directions.
            Vec3 ax = q * Vec3(p.size.x * 0.5f * k, 0, 0), ay = q * Vec3(0, p.size.y * 0.5f * k, 0);
            Vec3 n = q * Vec3(0, 0, 1);
            uint32_t c = packRgba8(p.color);
            Vec3 corners[4] = {p.position - ax - ay, p.position + ax - ay, p.position + ax + ay,
                               p.position - ax + ay};
            // Two triangles over the four corners, six vertices to a piece. The quads are seen
            // from both sides: culling is off, and the shader turns the normal towards the viewer.
            for (int i : {0, 1, 2, 0, 2, 3}) particleVerts_.push_back({corners[i], n, c, Vec2(0.f)});
        }
    }
    if (particleVerts_.empty()) return;
    glDisable(GL_CULL_FACE);
    // The vertices are in world space already, but the mesh shader still reads instance matrices,
    // so a single identity instance is supplied. Overwriting the shared buffer is fine, because
    // drawGroups() fills it anew each time.
    const Instance one{Mat4(1.f), glm::mat3(1.f)};
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof one, &one, GL_STREAM_DRAW);
    glBindVertexArray(particleVao_);
    bindInstances(0);
    // bindInstances() leaves the instance buffer bound; without this line the vertices would be
    // written over the identity matrices.
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleVerts_.size() * sizeof(MeshVertex)),
                 particleVerts_.data(), GL_STREAM_DRAW);
    glUniform4f(U("uBase"), 1.f, 1.f, 1.f, 1.f);
    glUniform3f(U("uEmissive"), 0.08f, 0.08f, 0.08f);
    glUniform1f(U("uLightsAlpha"), 1.f);
    glUniform1f(U("uSpecular"), 0.5f);
    glUniform1f(U("uShininess"), 16.f);
    glUniform1i(U("uUnlit"), 0);
    glUniform1i(U("uFog"), 1);
    glUniform1i(U("uReceive"), 0);
    glUniform1i(U("uTextured"), 0);
    glDrawArraysInstanced(GL_TRIANGLES, 0, GLsizei(particleVerts_.size()), 1);
    ++stats_.drawCalls;
    stats_.triangles += long(particleVerts_.size() / 3);
}

// Finishes the frame that renderScene() left in final_: 2D list, optional read-back, copy to the
// window, swap, then the wait for the target frame rate. It uses the size of the targets, so
// renderScene() must have run before.
void GLRenderer::present(Draw2D& list, Bitmap* capture) {
    int w = targetW_, h = targetH_;
    glBindFramebuffer(GL_FRAMEBUFFER, final_.fbo);
    glViewport(0, 0, w, h);
    if (!list.empty()) {
        // The 2D list is painted in list order, later things over earlier ones, so depth plays no
        // part.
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
                // Clip rectangles count from the bottom left like the vertex positions, so they go
                // to glScissor without a flip.
                glScissor(int(std::floor(b.clip.x)), int(std::floor(b.clip.y)), int(std::ceil(b.clip.w)),
                          int(std::ceil(b.clip.h)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            // Asked for without mipmaps, so the texture size limit does not soften the interface.
            glBindTexture(GL_TEXTURE_2D, b.texture ? textureFor(*b.texture, false) : whiteTex_);
            // The last argument is a byte offset into the bound index buffer: a batch that starts
            // at index 6 starts at byte 24.
            glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                           (void*)(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
        }
        // A clip from the last batch would otherwise cut the copy to the window.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
    }
    if (capture) {
        *capture = Bitmap(w, h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, final_.fbo);
        // Rows are packed without padding, to match the bitmap's four bytes per pixel.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, capture->pixels().data());
        capture->flipVertically();
        capture->touch();
        // A GL error recorded by this point hands back an empty bitmap, so the caller can tell
        // failure by empty().
        if (glGetError() != GL_NO_ERROR) *capture = Bitmap();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Asked for again because the window may have changed size since renderScene(); the picture is
    // then stretched for that frame by the texture's linear filter.
    Vec2 win = window_.drawableSize();
    glViewport(0, 0, int(win.x), int(win.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(copyProg_);
    glActiveTexture(GL_TEXTURE0);
    // final_ is made with zero samples in each mode, so its colour is a texture that can be
    // sampled here.
    glBindTexture(GL_TEXTURE_2D, final_.color);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    window_.swap();

    // The frame-rate target: sleep off what is left of this frame's share.
    auto now = std::chrono::steady_clock::now();
    if (targetFps_ > 0) {
        auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / targetFps_));
        auto due = lastPresent_ + period;
        // The first frame has no predecessor to measure from, and a frame that is already late
        // does not wait.
        if (lastPresent_.time_since_epoch().count() != 0 && now < due) {
            std::this_thread::sleep_until(due);
            // Counts from the planned time, not from the wake-up, so a sleep that overruns by 1 ms
            // does not lengthen the next frame as well. At 60 fps the deadlines stay 16.7 ms
            // apart. A late frame keeps its real time, so later frames do not rush to catch up.
            now = due;
        }
    }
    lastPresent_ = now;
}

}  // namespace

// Needs a current GL context for the window. A null result means that init() failed and has logged
// the reason, leaving the caller free to choose something else.
std::unique_ptr<RenderSystem> createGLRenderer(Window& window) {
    auto r = std::make_unique<GLRenderer>(window);
    if (!r->init()) return nullptr;
    return r;
}

}  // namespace bp
