#include "Files/Graphics_API/Linux/GR_DeviceGLM.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Graphics_API/GR_Device.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Platform/Console.h"

namespace {

SDL_Window* s_window = nullptr;

// Attribute locations of the built-in program, also bound in programs made from sources.
constexpr GLuint kAttribPosition = 0;
constexpr GLuint kAttribColour = 1;
constexpr GLuint kAttribTexCoord = 2;
constexpr GLuint kAttribNormal = 3;
constexpr GLuint kMaxAttributes = 16;  // OpenGL 3.3 guarantees this many

// Pixels come and go as BGRA in memory. The unsized internal format lets the
// driver store them in that order (eight bits a channel, as GL_RGBA8), so
// uploads, reads and copies move bytes as they are: with GL_RGBA8 the software
// renderer swapped every pixel's channels on the way in and out (a 2048x2048
// page took 6.6 ms to upload against 2.2).
constexpr GLint kTextureFormat = GL_RGBA;

// The fixed-function vertex stage, compiled per variant like the fragment
// stage below: lighting (Direct3D 9's, see SetLight in GR_Device.h) and flat
// shading (the colour of a primitive's first vertex) only where the states ask.
constexpr char kFixedVertex[] = R"(
layout(location = 0) in vec4 in_Position;
layout(location = 1) in vec4 in_Colour;
layout(location = 2) in vec2 in_TextureCoord;
layout(location = 3) in vec3 in_Normal;
uniform mat4 u_WorldViewProjection;
uniform float u_FlipY;
uniform vec2 u_PointLineShift;
uniform int u_FogEye;
#if FLAT
flat out vec4 v_Colour;
#else
out vec4 v_Colour;
#endif
out vec2 v_TextureCoord;
out float v_FogDepth;
#if LIGHTING
uniform mat4 u_World;
uniform vec4 u_LightAmbient;       // ambient render state x material ambient, plus emissive
uniform vec4 u_LightColour[8];     // diffuse colour; 0 while the light is off
uniform vec4 u_LightVector[8];     // w 0: unit vector towards the light; w 1: the light's position
uniform vec4 u_LightFalloff[8];    // attenuation 0, 1, 2 and the range of point lights
vec4 Lit(vec3 p, vec3 n, vec4 colour) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
        vec3 l = u_LightVector[i].xyz;
        float attenuation = 1.0;
        if (u_LightVector[i].w != 0.0) {
            vec3 to = l - p;
            float d = length(to);
            if (d > u_LightFalloff[i].w) continue;
            float k = u_LightFalloff[i].x + u_LightFalloff[i].y * d + u_LightFalloff[i].z * d * d;
            attenuation = k > 0.0 ? 1.0 / k : 0.0;
            l = d > 0.0 ? to / d : vec3(0.0);
        }
        sum += u_LightColour[i].rgb * max(dot(n, l), 0.0) * attenuation;
    }
    return vec4(clamp(u_LightAmbient.rgb + colour.rgb * sum, 0.0, 1.0), colour.a);
}
#endif
void main() {
    vec4 p = u_WorldViewProjection * vec4(in_Position.xyz, 1.0);
#if LIGHTING
    vec3 n = mat3(u_World) * in_Normal;
    float length_n = length(n);
    v_Colour = Lit((u_World * vec4(in_Position.xyz, 1.0)).xyz, length_n > 0.0 ? n / length_n : n, in_Colour);
#else
    v_Colour = in_Colour;
#endif
    v_TextureCoord = in_TextureCoord;
    v_FogDepth = u_FogEye == 1 ? p.w : p.z;
    p.xy += u_PointLineShift * p.w;
    gl_Position = vec4(p.x, p.y * u_FlipY, p.z * 2.0 - p.w, p.w);
}
)";

// The fixed-function fragment stage, compiled once per combination of the
// switches below (each program has only the work its states ask for: a
// uniform branch per pixel costs software rasterisers dearly).
constexpr char kFixedFragment[] = R"(
#if FLAT
flat in vec4 v_Colour;
#else
in vec4 v_Colour;
#endif
in vec2 v_TextureCoord;
in float v_FogDepth;
uniform sampler2D u_Texture;
uniform int u_AlphaFunc;
uniform float u_AlphaRef;
uniform vec4 u_FogColour;
uniform float u_FogStart;
uniform float u_FogEnd;
out vec4 out_Colour;
bool Passes(float a, float r) {
    if (u_AlphaFunc == 1) return false;
    if (u_AlphaFunc == 2) return a < r;
    if (u_AlphaFunc == 3) return a == r;
    if (u_AlphaFunc == 4) return a <= r;
    if (u_AlphaFunc == 5) return a > r;
    if (u_AlphaFunc == 6) return a != r;
    if (u_AlphaFunc == 7) return a >= r;
    return true;
}
void main() {
    vec4 c = v_Colour;
#if USE_TEXTURE
    vec4 t = texture(u_Texture, v_TextureCoord);
#if MODULATE
    c = t * c;
#else
    c = t;
#endif
#endif
#if ALPHA_TEST
    if (!Passes(floor(c.a * 255.0 + 0.5), u_AlphaRef)) discard;
#endif
#if FOG
    if (u_FogEnd != u_FogStart) {
        float f = clamp((u_FogEnd - v_FogDepth) / (u_FogEnd - u_FogStart), 0.0, 1.0);
        c.rgb = mix(u_FogColour.rgb, c.rgb, f);
    }
#endif
    out_Colour = c;
}
)";

// The switches of a fixed-function program variant.
constexpr uint32_t kFixedTexture = 1, kFixedModulate = 2, kFixedAlphaTest = 4, kFixedFog = 8;
constexpr uint32_t kFixedLighting = 16, kFixedFlat = 32;
constexpr uint32_t kFixedVariants = 64;
// What sprites, text and surfaces draw with: the variant made with the device.
constexpr uint32_t kFixedSprites = kFixedTexture | kFixedModulate;

// A stage's source for the variant: its switches as #defines before the body.
std::string FixedSource(uint32_t variant, const char* body) {
    std::string source = "#version 330 core\n";
    source += "#define USE_TEXTURE " + std::to_string((variant & kFixedTexture) != 0 ? 1 : 0) + "\n";
    source += "#define MODULATE " + std::to_string((variant & kFixedModulate) != 0 ? 1 : 0) + "\n";
    source += "#define ALPHA_TEST " + std::to_string((variant & kFixedAlphaTest) != 0 ? 1 : 0) + "\n";
    source += "#define FOG " + std::to_string((variant & kFixedFog) != 0 ? 1 : 0) + "\n";
    source += "#define LIGHTING " + std::to_string((variant & kFixedLighting) != 0 ? 1 : 0) + "\n";
    source += "#define FLAT " + std::to_string((variant & kFixedFlat) != 0 ? 1 : 0) + "\n";
    return source + body;
}

GLuint LinkFixedProgram(uint32_t variant, std::string* error);

struct Texture {
    GLuint name = 0;
    int32_t width = 0, height = 0;
    GLuint framebuffer = 0;   // render targets: their framebuffer with a depth-stencil buffer
    GLuint depthStencil = 0;
};

struct Program {
    GLuint name = 0;
    bool shader = false;       // a game's shader: attributes bound by position
    GLint flipLocation = -1;   // its clip-space wrapper's y flip
    std::vector<GRProgramUniform> uniforms;
};

// The uniform of the wrapper that ShaderVertexSource adds; scripts never see it.
constexpr char kShaderFlipUniform[] = "runner_FlipY";

// A game's vertex program with the device's clip-space rules after it: the
// runner's matrices give Direct3D's depth range 0 to 1 and rows counted
// downward, which OpenGL takes as -1 to 1 and, in render targets, upward. The
// program's own main is renamed and called first.
std::string ShaderVertexSource(const char* source) {
    std::string text = source;
    // After the #version line, which must come first; the program's own lines keep their numbers.
    size_t insert = 0;
    const size_t version = text.find("#version");
    if (version != std::string::npos) {
        const size_t end = text.find('\n', version);
        if (end == std::string::npos) text += '\n';
        insert = end == std::string::npos ? text.size() : end + 1;
    }
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(insert), '\n') + 1;
    text.insert(insert, "#define main runner_ShaderMain\n#line " + std::to_string(line) + "\n");
    text += "\n#undef main\nuniform float runner_FlipY;\nvoid main() {\n    runner_ShaderMain();\n"
            "    gl_Position = vec4(gl_Position.x, gl_Position.y * runner_FlipY,\n"
            "                       gl_Position.z * 2.0 - gl_Position.w, gl_Position.w);\n}\n";
    return text;
}

// The shape of an OpenGL uniform type; false for one the shader layer does not set.
bool GLUniformShape(GLenum type, GRProgramUniform* u) {
    struct Shape {
        GLenum type;
        int32_t base, columns, rows;
    };
    static constexpr Shape kShapes[] = {
        {GL_FLOAT, GRUNIFORM_FLOAT, 1, 1},      {GL_FLOAT_VEC2, GRUNIFORM_FLOAT, 2, 1},
        {GL_FLOAT_VEC3, GRUNIFORM_FLOAT, 3, 1}, {GL_FLOAT_VEC4, GRUNIFORM_FLOAT, 4, 1},
        {GL_FLOAT_MAT2, GRUNIFORM_FLOAT, 2, 2}, {GL_FLOAT_MAT3, GRUNIFORM_FLOAT, 3, 3},
        {GL_FLOAT_MAT4, GRUNIFORM_FLOAT, 4, 4}, {GL_INT, GRUNIFORM_INT, 1, 1},
        {GL_INT_VEC2, GRUNIFORM_INT, 2, 1},     {GL_INT_VEC3, GRUNIFORM_INT, 3, 1},
        {GL_INT_VEC4, GRUNIFORM_INT, 4, 1},     {GL_BOOL, GRUNIFORM_BOOL, 1, 1},
        {GL_BOOL_VEC2, GRUNIFORM_BOOL, 2, 1},   {GL_BOOL_VEC3, GRUNIFORM_BOOL, 3, 1},
        {GL_BOOL_VEC4, GRUNIFORM_BOOL, 4, 1},   {GL_SAMPLER_2D, GRUNIFORM_SAMPLER, 1, 1},
    };
    for (const Shape& shape : kShapes)
        if (shape.type == type) {
            u->base = shape.base;
            u->columns = shape.columns;
            u->rows = shape.rows;
            return true;
        }
    return false;
}

// --- GL objects alive ---
// Every name the device makes or deletes goes through these, so that Counts
// reports what the driver holds, temporaries included.

enum GLObjectKind { kGLTextures, kGLFramebuffers, kGLRenderbuffers, kGLBuffers, kGLNamedKinds };
struct GLNameCalls {
    void (*make)(GLsizei, GLuint*);
    void (*remove)(GLsizei, const GLuint*);
};
const GLNameCalls kGLNameCalls[kGLNamedKinds] = {
    {glGenTextures, glDeleteTextures},
    {glGenFramebuffers, glDeleteFramebuffers},
    {glGenRenderbuffers, glDeleteRenderbuffers},
    {glGenBuffers, glDeleteBuffers},
};
int64_t s_liveNames[kGLNamedKinds] = {};
int64_t s_livePrograms = 0;

GLuint GL_MakeName(GLObjectKind kind) {
    GLuint name = 0;
    kGLNameCalls[kind].make(1, &name);
    if (name != 0) ++s_liveNames[kind];
    return name;
}

// Deletes the name (0 names nothing) and clears it.
void GL_DeleteName(GLObjectKind kind, GLuint* name) {
    if (*name == 0) return;
    kGLNameCalls[kind].remove(1, name);
    --s_liveNames[kind];
    *name = 0;
}

GLuint GL_MakeProgram() {
    const GLuint made = glCreateProgram();
    if (made != 0) ++s_livePrograms;
    return made;
}

void GL_DeleteProgram(GLuint* program) {
    if (*program == 0) return;
    glDeleteProgram(*program);
    --s_livePrograms;
    *program = 0;
}

GLenum GLCompareFunction(uint32_t v) { return v >= 1 && v <= 8 ? GL_NEVER + (v - 1) : GL_ALWAYS; }

GLenum GLBlendFactor(uint32_t v) {
    switch (v) {
        case 1: return GL_ZERO;
        case 2: return GL_ONE;
        case 3: return GL_SRC_COLOR;
        case 4: return GL_ONE_MINUS_SRC_COLOR;
        case 5: return GL_SRC_ALPHA;
        case 6: return GL_ONE_MINUS_SRC_ALPHA;
        case 7: return GL_DST_ALPHA;
        case 8: return GL_ONE_MINUS_DST_ALPHA;
        case 9: return GL_DST_COLOR;
        case 10: return GL_ONE_MINUS_DST_COLOR;
        case 11: return GL_SRC_ALPHA_SATURATE;
        // 12 and 13 (both source alpha, both inverse source alpha) set the
        // destination too: ApplyBlend handles them.
        case 12: return GL_SRC_ALPHA;
        case 13: return GL_ONE_MINUS_SRC_ALPHA;
        case 14: return GL_CONSTANT_COLOR;  // the blend factor: white, as Direct3D's default
        case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
        case 16: return GL_SRC1_COLOR;      // the second colour output of a dual-source program
        case 17: return GL_ONE_MINUS_SRC1_COLOR;
        default: return GL_ONE;
    }
}

// Source and destination factors; a source of 12 or 13 fixes the destination
// to its inverse whatever the destination state says.
void ApplyBlend(uint32_t source, uint32_t destination) {
    if (source == 12 || source == 13) {
        glBlendFunc(GLBlendFactor(source), GLBlendFactor(source == 12 ? 13 : 12));
        return;
    }
    glBlendFunc(GLBlendFactor(source), GLBlendFactor(destination));
}

GLenum GLStencilOperation(uint32_t v) {
    switch (v) {
        case 2: return GL_ZERO;
        case 3: return GL_REPLACE;
        case 4: return GL_INCR;
        case 5: return GL_DECR;
        case 6: return GL_INVERT;
        case 7: return GL_INCR_WRAP;
        case 8: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

GLenum PrimitiveMode(GRPrimitive kind) {
    switch (kind) {
        case GRPT_POINTLIST: return GL_POINTS;
        case GRPT_LINELIST: return GL_LINES;
        case GRPT_LINESTRIP: return GL_LINE_STRIP;
        case GRPT_TRIANGLELIST: return GL_TRIANGLES;
        case GRPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        default: return GL_TRIANGLE_FAN;
    }
}

GLuint CompileShader(GLenum stage, const char* source, std::string* error) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    if (error != nullptr) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        *error = log;
    }
    glDeleteShader(shader);
    return 0;
}

// Attribute names and the locations they are bound to (null: the built-in program's).
struct AttributeBinding {
    const char* const* names;
    int32_t count;
};

GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, std::string* error,
                   AttributeBinding attributes = {nullptr, 0}, int32_t* errorStage = nullptr) {
    if (errorStage != nullptr) *errorStage = 0;
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource, error);
    if (vs == 0) return 0;
    if (errorStage != nullptr) *errorStage = 1;
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = GL_MakeProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    if (attributes.names == nullptr) {
        glBindAttribLocation(program, kAttribPosition, "in_Position");
        glBindAttribLocation(program, kAttribColour, "in_Colour");
        glBindAttribLocation(program, kAttribTexCoord, "in_TextureCoord");
        glBindAttribLocation(program, kAttribNormal, "in_Normal");
    } else {
        for (int32_t i = 0; i < attributes.count; ++i)
            if (attributes.names[i] != nullptr && attributes.names[i][0] != '\0')
                glBindAttribLocation(program, static_cast<GLuint>(i), attributes.names[i]);
    }
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    if (error != nullptr) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        *error = log;
    }
    GL_DeleteProgram(&program);
    return 0;
}

GLuint LinkFixedProgram(uint32_t variant, std::string* error) {
    return LinkProgram(FixedSource(variant, kFixedVertex).c_str(), FixedSource(variant, kFixedFragment).c_str(), error);
}

class GRDeviceGL : public IGraphicsDevice {
public:
    const char* Name() const override { return "OpenGL 3.3 core"; }
    std::string AdapterDescription() const override {
        const auto* renderer = m_Context != nullptr ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
        return renderer != nullptr ? renderer : "";
    }

    bool Create(const GRPresentParams& params) override {
        if (s_window == nullptr) return false;
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, params.depthStencilBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, params.depthStencilBits >= 24 ? 8 : 0);
        m_Context = SDL_GL_CreateContext(s_window);
        if (m_Context == nullptr) {
            TraceConsole->Output("OpenGL context: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(s_window, m_Context);
        TraceConsole->Output("OpenGL: %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                             reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        m_KeepByReadBack = GR_DeviceGL_DrawsInMemory(renderer);
        // Where the swap is a copy in memory anyway, the copy that keeps the back buffer costs no more.
        m_PresentByCopy = GR_DeviceGL_SwapsByCopying(renderer) && GR_DeviceGL_CanPresentByCopy(s_window);
        std::string error;
        // The variant nearly every frame draws with, linked now so that a
        // driver that cannot build the fixed-function stage fails here. (The
        // one with every switch on took 5 ms of the start to link, mostly for
        // its eight lights, which few games turn on.)
        m_FixedPrograms[kFixedSprites] = LinkFixedProgram(kFixedSprites, &error);
        if (m_FixedPrograms[kFixedSprites] == 0) {
            TraceConsole->Output("OpenGL fixed-function program: %s\n", error.c_str());
            Release();
            return false;
        }
        glGenVertexArrays(1, &m_VertexArray);
        glBindVertexArray(m_VertexArray);
        glGenSamplers(kGRSamplerStages, m_Samplers);
        for (int32_t stage = 0; stage < kGRSamplerStages; ++stage) {
            glBindSampler(static_cast<GLuint>(stage), m_Samplers[stage]);
            for (GRDeviceSamplerState state : {GRSAMP_MAGFILTER, GRSAMP_MINFILTER})
                SetSamplerState(stage, state, kGRFilterPoint);
            for (GRDeviceSamplerState state : {GRSAMP_ADDRESSU, GRSAMP_ADDRESSV})
                SetSamplerState(stage, state, kGRAddressWrap);
        }
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &m_MaxDrawBuffers);
        glEnable(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes a primitive's first vertex, as Direct3D
        m_Params = params;
        ApplySwapInterval();
        for (GRMatrix& m : m_Transforms) m = GR_Matrix_Identity();
        SetViewport(GRViewport{0, 0, params.width, params.height, 0.0f, 1.0f});
        return true;
    }

    bool Reset(const GRPresentParams& params) override {
        if (m_Context == nullptr) return false;
        // The window already has its new size, but some drivers (Mesa's software
        // ones) look at it only when a frame is presented: one black frame now
        // gives the default framebuffer that size before the next frame is drawn.
        SDL_GL_MakeCurrent(s_window, m_Context);
        MakeMultisampleTarget(0);  // made again below at the new size and sample count
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask((m_ColourWrite & 1) != 0, (m_ColourWrite & 2) != 0, (m_ColourWrite & 4) != 0,
                    (m_ColourWrite & 8) != 0);
        SDL_GL_SwapWindow(s_window);
        m_Params = params;
        ApplySwapInterval();
        MakeMultisampleTarget(params.multisample);
        return true;
    }

    GRDeviceStatus TestCooperativeLevel() override { return GRDEVICE_OK; }

    void Release() override {
        if (m_Context == nullptr) return;
        for (auto& entry : m_Textures) DeleteTexture(entry.second);
        m_Textures.clear();
        DeleteTexture(m_KeptFrame);
        m_KeptPixels.clear();
        for (Texture& copy : m_TargetCopies) DeleteTexture(copy);
        m_BackBufferLost = false;
        for (auto& entry : m_Buffers) GL_DeleteName(kGLBuffers, &entry.second);
        m_Buffers.clear();
        for (auto& entry : m_IndexBuffers) GL_DeleteName(kGLBuffers, &entry.second.name);
        m_IndexBuffers.clear();
        m_Indices = 0;
        for (auto& entry : m_Programs) GL_DeleteProgram(&entry.second.name);
        m_Programs.clear();
        m_Declarations.clear();
        for (GLuint& fixed : m_FixedPrograms) GL_DeleteProgram(&fixed);
        for (bool& failed : m_FixedFailed) failed = false;
        MakeMultisampleTarget(0);
        if (m_VertexArray != 0) glDeleteVertexArrays(1, &m_VertexArray);
        glDeleteSamplers(kGRSamplerStages, m_Samplers);
        m_VertexArray = 0;
        SDL_GL_MakeCurrent(s_window, nullptr);
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
    }

    GRDeviceCaps Caps() const override {
        GRDeviceCaps caps;
        caps.simultaneousRenderTargets = m_MaxDrawBuffers > 0 ? m_MaxDrawBuffers : 1;
        return caps;
    }

    // A multisampled back buffer is a framebuffer of the device's own that
    // Present resolves into the window: as many samples as its renderbuffers take.
    bool CheckMultiSample(int32_t samples) override {
        if (m_Context == nullptr || samples < 2) return false;
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        return samples <= most;
    }
    bool InVerticalBlank() override { return true; }

    GRDeviceCounts Counts() const override {
        GRDeviceCounts counts;
        counts.textures = s_liveNames[kGLTextures];
        counts.framebuffers = s_liveNames[kGLFramebuffers];
        counts.renderbuffers = s_liveNames[kGLRenderbuffers];
        counts.buffers = s_liveNames[kGLBuffers];
        counts.programs = s_livePrograms;
        counts.sameSizeTargetRebuilds = m_Rebuilds.rebuilds;
        return counts;
    }

    bool BeginScene() override { return m_Context != nullptr; }
    void EndScene() override {}

    // The back buffer keeps what was presented, as a copying swap keeps it:
    // presented by a copy that leaves it so where the driver offers one;
    // otherwise (OpenGL leaves it undefined after a swap) the frame is copied
    // aside first and put back before anything next draws into or reads the
    // window without clearing all of it.
    bool Present() override {
        if (m_Context == nullptr || s_window == nullptr) return false;
        GR_TargetRebuildWatch_Presented(&m_Rebuilds);
        if (m_Multisample.framebuffer != 0) {
            // The multisampled target outlives the swap: it keeps the frame itself.
            ResolveMultisample();
            SDL_GL_SwapWindow(s_window);
            glBindFramebuffer(GL_FRAMEBUFFER, BoundName());
            return true;
        }
        if (m_PresentByCopy) {
            RestoreFrame();  // after a swap, when nothing has been drawn since
            if (GR_DeviceGL_PresentByCopy(s_window)) return true;
        }
        KeepFrame();
        SDL_GL_SwapWindow(s_window);
        m_BackBufferLost = m_KeptFrame.framebuffer != 0;
        return true;
    }

    void Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override {
        if (m_Context == nullptr) return;
        GLbitfield mask = 0;
        if ((flags & kGRClearTarget) != 0) {
            mask |= GL_COLOR_BUFFER_BIT;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                         ((colour >> 24) & 0xFF) / 255.0f);
        }
        if ((flags & kGRClearDepth) != 0) {
            mask |= GL_DEPTH_BUFFER_BIT;
            glDepthMask(GL_TRUE);
            glClearDepth(z);
        }
        if ((flags & kGRClearStencil) != 0) {
            mask |= GL_STENCIL_BUFFER_BIT;
            glStencilMask(0xFFFFFFFFu);
            glClearStencil(static_cast<GLint>(stencil));
        }
        // A clear covers the viewport, as the runner's targets expect.
        if (m_BoundFramebuffer == 0) {
            int width = 0, height = 0;
            GR_DeviceGL_DrawableSize(s_window, &width, &height);
            const bool whole = (flags & kGRClearTarget) != 0 && m_Viewport.x <= 0 && m_Viewport.y <= 0 &&
                               m_Viewport.x + m_Viewport.width >= width && m_Viewport.y + m_Viewport.height >= height;
            if (whole) m_BackBufferLost = false;
            else RestoreFrame();
        }
        glEnable(GL_SCISSOR_TEST);
        glClear(mask);
        glDisable(GL_SCISSOR_TEST);
        glColorMask((m_ColourWrite & 1) != 0, (m_ColourWrite & 2) != 0, (m_ColourWrite & 4) != 0,
                    (m_ColourWrite & 8) != 0);
        glDepthMask(m_DepthWrite ? GL_TRUE : GL_FALSE);
        glStencilMask(m_StencilWriteMask);
    }

    void SetViewport(const GRViewport& v) override {
        m_Viewport = v;
        if (m_Context == nullptr) return;
        // Render targets lie top-down; the window's framebuffer counts rows from the bottom.
        const int32_t y = m_TargetFlipped ? v.y : TargetHeight() - v.y - v.height;
        glViewport(v.x, y, v.width, v.height);
        glScissor(v.x, y, v.width, v.height);
        glDepthRange(v.minZ, v.maxZ);
    }

    void SetRenderState(GRDeviceRenderState state, uint32_t value) override {
        switch (state) {
            case GRRS_ZENABLE: Enable(GL_DEPTH_TEST, value != 0); break;
            case GRRS_FILLMODE: glPolygonMode(GL_FRONT_AND_BACK, value == 1 ? GL_POINT : value == 2 ? GL_LINE : GL_FILL); break;
            case GRRS_ZWRITEENABLE:
                m_DepthWrite = value != 0;
                glDepthMask(m_DepthWrite ? GL_TRUE : GL_FALSE);
                break;
            case GRRS_ALPHATESTENABLE: m_AlphaTest = value != 0; break;
            case GRRS_SRCBLEND: m_SrcBlend = value; ApplyBlend(m_SrcBlend, m_DestBlend); break;
            case GRRS_DESTBLEND: m_DestBlend = value; ApplyBlend(m_SrcBlend, m_DestBlend); break;
            case GRRS_CULLMODE: m_CullMode = value; ApplyCulling(); break;
            case GRRS_ZFUNC: glDepthFunc(GLCompareFunction(value)); break;
            case GRRS_ALPHAREF: m_AlphaRef = value & 0xFFu; break;
            case GRRS_ALPHAFUNC: m_AlphaFunc = value; break;
            case GRRS_ALPHABLENDENABLE: Enable(GL_BLEND, value != 0); break;
            case GRRS_FOGENABLE: m_Fog = value != 0; break;
            case GRRS_FOGCOLOR: m_FogColour = value; break;
            case GRRS_FOGSTART: std::memcpy(&m_FogStart, &value, sizeof value); break;
            case GRRS_FOGEND: std::memcpy(&m_FogEnd, &value, sizeof value); break;
            case GRRS_STENCILENABLE: Enable(GL_STENCIL_TEST, value != 0); break;
            case GRRS_STENCILFAIL: m_StencilFail = value; ApplyStencilOps(); break;
            case GRRS_STENCILZFAIL: m_StencilZFail = value; ApplyStencilOps(); break;
            case GRRS_STENCILPASS: m_StencilPass = value; ApplyStencilOps(); break;
            case GRRS_STENCILFUNC: m_StencilFunc = value; ApplyStencilFunc(); break;
            case GRRS_STENCILREF: m_StencilRef = value; ApplyStencilFunc(); break;
            case GRRS_STENCILMASK: m_StencilMask = value; ApplyStencilFunc(); break;
            case GRRS_STENCILWRITEMASK: m_StencilWriteMask = value; glStencilMask(value); break;
            case GRRS_COLORWRITEENABLE:
                m_ColourWrite = value;
                glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
                break;
            case GRRS_SHADEMODE: m_Flat = value == kGRShadeFlat; break;
            case GRRS_LIGHTING: m_Lighting = value != 0; break;
            case GRRS_AMBIENT: m_Ambient = value; break;
            // Range fog, table and vertex fog modes: the built-in program fogs linearly.
            default: break;
        }
    }

    void SetSamplerState(int32_t stage, GRDeviceSamplerState state, uint32_t value) override {
        if (stage < 0 || stage >= kGRSamplerStages || m_Context == nullptr) return;
        const GLuint sampler = m_Samplers[stage];
        switch (state) {
            case GRSAMP_MAGFILTER:
                glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, value == kGRFilterLinear ? GL_LINEAR : GL_NEAREST);
                break;
            case GRSAMP_MINFILTER:
                glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, value == kGRFilterLinear ? GL_LINEAR : GL_NEAREST);
                break;
            case GRSAMP_ADDRESSU:
                glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, value == kGRAddressClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
                break;
            case GRSAMP_ADDRESSV:
                glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, value == kGRAddressClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
                break;
        }
    }

    void SetTextureStageOps(bool modulate) override { m_Modulate = modulate; }

    void SetLight(int32_t index, const GRLight& light) override {
        if (index >= 0 && index < kGRLights) m_Lights[index] = light;
    }
    void LightEnable(int32_t index, bool on) override {
        if (index >= 0 && index < kGRLights) m_LightOn[index] = on;
    }
    void SetMaterial(const GRMaterial& material) override { m_Material = material; }

    void SetTransform(GRTransform kind, const GRMatrix& matrix) override {
        if (kind >= GRT_VIEW && kind <= GRT_WORLD) m_Transforms[kind] = matrix;
    }

    GRHandle CreateTexture(int32_t width, int32_t height, bool renderTarget, const uint32_t* pixels) override {
        if (m_Context == nullptr || width <= 0 || height <= 0) return 0;
        Texture t;
        t.width = width;
        t.height = height;
        t.name = GL_MakeName(kGLTextures);
        glBindTexture(GL_TEXTURE_2D, t.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, kTextureFormat, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        if (renderTarget) {
            t.framebuffer = GL_MakeName(kGLFramebuffers);
            t.depthStencil = GL_MakeName(kGLRenderbuffers);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depthStencil);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depthStencil);
            const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            if (complete) {
                // A new target starts transparent black, not with what the driver's memory held.
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                glColorMask((m_ColourWrite & 1) != 0, (m_ColourWrite & 2) != 0, (m_ColourWrite & 4) != 0,
                            (m_ColourWrite & 8) != 0);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, BoundName());
            if (!complete) {
                DeleteTexture(t);
                return 0;
            }
        }
        if (renderTarget) GR_TargetRebuildWatch_Made(&m_Rebuilds, width, height);
        const GRHandle handle = m_NextHandle++;
        m_Textures[handle] = t;
        return handle;
    }

    bool UpdateTexture(GRHandle texture, int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels,
                       int32_t pitch) override {
        const auto found = m_Textures.find(texture);
        if (found == m_Textures.end() || pixels == nullptr) return false;
        const Texture& t = found->second;
        if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > t.width || y + height > t.height) return false;
        glBindTexture(GL_TEXTURE_2D, t.name);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return true;
    }

    void ReleaseTexture(GRHandle texture) override {
        const auto found = m_Textures.find(texture);
        if (found == m_Textures.end()) return;
        if (found->second.framebuffer == m_BoundFramebuffer && m_BoundFramebuffer != 0) SetRenderTarget(0, 0);
        if (found->second.framebuffer != 0)
            GR_TargetRebuildWatch_Released(&m_Rebuilds, found->second.width, found->second.height);
        DeleteTexture(found->second);
        m_Textures.erase(found);
        for (GRHandle& bound : m_StageTextures)
            if (bound == texture) bound = 0;
    }

    void SetTexture(int32_t stage, GRHandle texture) override {
        if (stage >= 0 && stage < kGRSamplerStages) m_StageTextures[stage] = texture;
    }

    bool SetRenderTarget(int32_t index, GRHandle texture) override {
        if (m_Context == nullptr || index < 0 || index >= 4) return false;
        if (index > 0) {
            // Extra targets share target 0's framebuffer.
            if (m_BoundFramebuffer == 0) return texture == 0;
            const auto found = m_Textures.find(texture);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D,
                                   found != m_Textures.end() ? found->second.name : 0, 0);
            m_ExtraTargets[index] = found != m_Textures.end();
            m_ExtraTargetNames[index] = found != m_Textures.end() ? found->second.name : 0;
            ApplyDrawBuffers();
            return true;
        }
        if (texture == 0) {
            m_BoundFramebuffer = 0;
            m_TargetFlipped = false;
            m_TargetHeight = 0;
        } else {
            const auto found = m_Textures.find(texture);
            if (found == m_Textures.end() || found->second.framebuffer == 0) return false;
            m_BoundFramebuffer = found->second.framebuffer;
            m_TargetFlipped = true;
            m_TargetHeight = found->second.height;
        }
        for (bool& extra : m_ExtraTargets) extra = false;
        glBindFramebuffer(GL_FRAMEBUFFER, BoundName());
        if (m_BoundFramebuffer != 0) ApplyDrawBuffers();
        ApplyCulling();
        SetViewport(m_Viewport);
        return true;
    }

    bool ReadTexture(GRHandle texture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out,
                     int32_t pitch) override {
        const Texture* t = Inside(texture, x, y, width, height);
        if (t == nullptr || out == nullptr || pitch < width) return false;
        // Texture rows are kept top-down (row 0 is the picture's top), so no flip.
        const GLuint temporary = BindForReading(*t);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, pitch);
        glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        EndReading(temporary);
        return glGetError() == GL_NO_ERROR;
    }

    bool CopyTexture(GRHandle destination, int32_t dx, int32_t dy, GRHandle source, int32_t sx, int32_t sy,
                     int32_t width, int32_t height) override {
        const Texture* to = Inside(destination, dx, dy, width, height);
        const Texture* from = Inside(source, sx, sy, width, height);
        if (to == nullptr || from == nullptr) return false;
        if (destination == source) {
            // A texture cannot be read through a framebuffer while it is written:
            // the rectangle goes through memory.
            std::vector<uint32_t> rect(static_cast<size_t>(width) * static_cast<size_t>(height));
            return ReadTexture(source, sx, sy, width, height, rect.data(), width) &&
                   UpdateTexture(destination, dx, dy, width, height, rect.data(), width);
        }
        const GLuint temporary = BindForReading(*from);
        glBindTexture(GL_TEXTURE_2D, to->name);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, dx, dy, sx, sy, width, height);
        EndReading(temporary);
        return glGetError() == GL_NO_ERROR;
    }

    GRHandle CreateVertexBuffer(uint32_t bytes) override {
        if (m_Context == nullptr || bytes == 0) return 0;
        const GLuint name = GL_MakeName(kGLBuffers);
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
        const GRHandle handle = m_NextHandle++;
        m_Buffers[handle] = name;
        m_BufferSizes[handle] = bytes;
        return handle;
    }

    bool UpdateVertexBuffer(GRHandle buffer, uint32_t offset, const void* data, uint32_t bytes) override {
        const auto found = m_Buffers.find(buffer);
        if (found == m_Buffers.end() || data == nullptr) return false;
        const uint32_t size = m_BufferSizes[buffer];
        if (offset > size || bytes > size - offset) return false;
        glBindBuffer(GL_ARRAY_BUFFER, found->second);
        glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, data);
        return true;
    }

    bool StreamVertexBuffer(GRHandle buffer, uint32_t offset, const void* data, uint32_t bytes) override {
        const auto found = m_Buffers.find(buffer);
        if (found == m_Buffers.end() || data == nullptr) return false;
        const uint32_t size = m_BufferSizes[buffer];
        if (offset > size || bytes > size - offset) return false;
        if (bytes == 0) return true;
        glBindBuffer(GL_ARRAY_BUFFER, found->second);
        // At the start the old store is orphaned: draws still reading it keep
        // it, and the writer gets fresh memory without a stall. Further on the
        // range is written unsynchronised: no queued draw reads it.
        if (offset == 0) glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_STREAM_DRAW);
        const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
        void* target = glMapBufferRange(GL_ARRAY_BUFFER, offset, bytes, access);
        if (target == nullptr) {
            glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, data);
            return true;
        }
        std::memcpy(target, data, bytes);
        return glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
    }

    void ReleaseVertexBuffer(GRHandle buffer) override {
        const auto found = m_Buffers.find(buffer);
        if (found == m_Buffers.end()) return;
        GL_DeleteName(kGLBuffers, &found->second);
        m_Buffers.erase(found);
        m_BufferSizes.erase(buffer);
        if (m_StreamBuffer == buffer) m_StreamBuffer = 0;
    }

    GRHandle CreateIndexBuffer(const uint16_t* indices, uint32_t count) override {
        if (m_Context == nullptr || indices == nullptr || count == 0) return 0;
        const GLuint name = GL_MakeName(kGLBuffers);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 2, indices, GL_STATIC_DRAW);
        const GRHandle handle = m_NextHandle++;
        m_IndexBuffers[handle] = IndexBuffer{name, count};
        return handle;
    }

    void ReleaseIndexBuffer(GRHandle buffer) override {
        const auto found = m_IndexBuffers.find(buffer);
        if (found == m_IndexBuffers.end()) return;
        GL_DeleteName(kGLBuffers, &found->second.name);
        m_IndexBuffers.erase(found);
        if (m_Indices == buffer) m_Indices = 0;
    }

    void SetIndices(GRHandle buffer) override { m_Indices = buffer; }

    GRHandle CreateVertexDeclaration(const GRVertexElement* elements) override {
        std::vector<GRVertexElement> list;
        for (const GRVertexElement* e = elements; e != nullptr && e->stream != 0xFF; ++e) list.push_back(*e);
        const GRHandle handle = m_NextHandle++;
        m_Declarations[handle] = list;
        return handle;
    }

    void ReleaseVertexDeclaration(GRHandle declaration) override {
        m_Declarations.erase(declaration);
        if (m_Declaration == declaration) m_Declaration = 0;
    }

    void SetVertexDeclaration(GRHandle declaration) override { m_Declaration = declaration; }

    void SetStreamSource(GRHandle buffer, uint32_t offset, uint32_t stride) override {
        m_StreamBuffer = buffer;
        m_StreamOffset = offset;
        m_StreamStride = stride;
    }

    GRHandle CreateProgram(const char* vertexSource, const char* fragmentSource, std::string* error) override {
        if (m_Context == nullptr || vertexSource == nullptr || fragmentSource == nullptr) return 0;
        const GLuint name = LinkProgram(vertexSource, fragmentSource, error);
        if (name == 0) return 0;
        const GRHandle handle = m_NextHandle++;
        m_Programs[handle] = Program{name, false, -1, {}};
        return handle;
    }

    void ReleaseProgram(GRHandle program) override {
        const auto found = m_Programs.find(program);
        if (found == m_Programs.end()) return;
        GL_DeleteProgram(&found->second.name);
        m_Programs.erase(found);
        if (m_Program == program) m_Program = 0;
    }

    GRHandle CreateShaderProgram(const char* vertexSource, const char* fragmentSource, const char* const* attributes,
                                 int32_t attributeCount, std::string* error, int32_t* errorStage) override {
        if (m_Context == nullptr || vertexSource == nullptr || fragmentSource == nullptr) return 0;
        const std::string vertex = ShaderVertexSource(vertexSource);
        const GLuint name = LinkProgram(vertex.c_str(), fragmentSource, error, {attributes, attributeCount}, errorStage);
        if (name == 0) return 0;
        Program made{name, true, glGetUniformLocation(name, kShaderFlipUniform), {}};
        glUseProgram(name);
        GLint active = 0;
        glGetProgramiv(name, GL_ACTIVE_UNIFORMS, &active);
        int32_t stages = 0;
        for (GLint i = 0; i < active; ++i) {
            char text[256] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(name, static_cast<GLuint>(i), sizeof text, nullptr, &size, &type, text);
            GRProgramUniform u;
            u.name = text;
            if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0) u.name.resize(u.name.size() - 3);
            if (u.name == kShaderFlipUniform || u.name.compare(0, 3, "gl_") == 0 || !GLUniformShape(type, &u)) continue;
            u.location = glGetUniformLocation(name, u.name.c_str());
            u.elements = size > 0 ? size : 1;
            if (u.base == GRUNIFORM_SAMPLER) {
                u.samplerStage = stages < kGRSamplerStages ? stages++ : -1;
                glUniform1i(u.location, u.samplerStage >= 0 ? u.samplerStage : 0);
            }
            made.uniforms.push_back(u);
        }
        const GRHandle handle = m_NextHandle++;
        m_Programs[handle] = made;
        return handle;
    }

    std::vector<GRProgramUniform> ProgramUniforms(GRHandle program) override {
        const auto found = m_Programs.find(program);
        return found != m_Programs.end() ? found->second.uniforms : std::vector<GRProgramUniform>{};
    }

    void SetProgramUniformF(int32_t location, int32_t columns, int32_t count, const float* values) override {
        if (m_Context == nullptr || values == nullptr || count <= 0) return;
        glUseProgram(CurrentProgram());
        switch (columns) {
            case 1: glUniform1fv(location, count, values); break;
            case 2: glUniform2fv(location, count, values); break;
            case 3: glUniform3fv(location, count, values); break;
            case 4: glUniform4fv(location, count, values); break;
            default: break;
        }
    }

    void SetProgramUniformI(int32_t location, int32_t columns, int32_t count, const int32_t* values) override {
        if (m_Context == nullptr || values == nullptr || count <= 0) return;
        glUseProgram(CurrentProgram());
        switch (columns) {
            case 1: glUniform1iv(location, count, values); break;
            case 2: glUniform2iv(location, count, values); break;
            case 3: glUniform3iv(location, count, values); break;
            case 4: glUniform4iv(location, count, values); break;
            default: break;
        }
    }

    // Row-major matrices go in as they are: a program reading them as column
    // vectors' matrices (M * v) gets the runner's row-vector transform (v x M).
    void SetProgramUniformMatrix(int32_t location, int32_t size, int32_t count, const float* values) override {
        if (m_Context == nullptr || values == nullptr || count <= 0) return;
        glUseProgram(CurrentProgram());
        switch (size) {
            case 2: glUniformMatrix2fv(location, count, GL_FALSE, values); break;
            case 3: glUniformMatrix3fv(location, count, GL_FALSE, values); break;
            case 4: glUniformMatrix4fv(location, count, GL_FALSE, values); break;
            default: break;
        }
    }

    void SetProgram(GRHandle program) override { m_Program = m_Programs.count(program) != 0 ? program : 0; }

    void SetProgramConstant(const char* name, const float* values, int32_t count) override {
        if (m_Context == nullptr || name == nullptr || values == nullptr) return;
        const GLuint program = CurrentProgram();
        glUseProgram(program);
        const GLint location = glGetUniformLocation(program, name);
        if (location < 0) return;
        switch (count) {
            case 1: glUniform1fv(location, 1, values); break;
            case 2: glUniform2fv(location, 1, values); break;
            case 3: glUniform3fv(location, 1, values); break;
            case 4: glUniform4fv(location, 1, values); break;
            case 16: glUniformMatrix4fv(location, 1, GL_FALSE, values); break;
            default: break;
        }
    }

    void DrawPrimitive(GRPrimitive kind, uint32_t startVertex, uint32_t primitiveCount) override {
        const uint32_t vertices = GR_PrimitiveVertexCount(kind, primitiveCount);
        if (vertices == 0 || !PrepareDraw(kind)) return;
        glDrawArrays(PrimitiveMode(kind), static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    }

    void DrawIndexedPrimitive(GRPrimitive kind, uint32_t startIndex, uint32_t primitiveCount) override {
        const uint32_t count = GR_PrimitiveVertexCount(kind, primitiveCount);
        const auto indices = m_IndexBuffers.find(m_Indices);
        if (count == 0 || indices == m_IndexBuffers.end() || startIndex > indices->second.count ||
            count > indices->second.count - startIndex || !PrepareDraw(kind))
            return;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->second.name);
        glDrawElements(PrimitiveMode(kind), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * 2));
    }

    // Program, uniforms, vertex attributes and textures for a draw; false
    // when there is nothing to draw with.
    bool PrepareDraw(GRPrimitive kind) {
        const auto declaration = m_Declarations.find(m_Declaration);
        const auto buffer = m_Buffers.find(m_StreamBuffer);
        if (m_Context == nullptr || declaration == m_Declarations.end() || buffer == m_Buffers.end()) return false;
        const GLuint program = CurrentProgram();
        glUseProgram(program);
        const auto shader = m_Programs.find(m_Program);
        const bool byPosition = shader != m_Programs.end() && shader->second.shader;
        if (shader == m_Programs.end()) SetFixedUniforms(program, kind);
        if (byPosition) glUniform1f(shader->second.flipLocation, m_TargetFlipped ? -1.0f : 1.0f);
        if (m_BoundFramebuffer == 0) RestoreFrame();
        glBindBuffer(GL_ARRAY_BUFFER, buffer->second);
        BindAttributes(declaration->second, byPosition);
        for (int32_t stage = 0; stage < kGRSamplerStages; ++stage) {
            const auto texture = m_Textures.find(m_StageTextures[stage]);
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
            GLuint name = texture != m_Textures.end() ? texture->second.name : 0;
            if (name != 0 && IsBoundTarget(texture->second)) name = CopyOfTarget(stage, texture->second);
            glBindTexture(GL_TEXTURE_2D, name);
        }
        glActiveTexture(GL_TEXTURE0);
        return true;
    }

    bool ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out) override {
        if (m_Context == nullptr || out == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0) return false;
        const int32_t targetHeight = TargetHeight();
        if (y + height > targetHeight) return false;
        if (m_BoundFramebuffer == 0) {
            ResolveMultisample();  // the window's pixels are read resolved
            RestoreFrame();
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_BoundFramebuffer);
        if (m_BoundFramebuffer == 0) glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        const int32_t glY = m_TargetFlipped ? y : targetHeight - y - height;
        glReadPixels(x, glY, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
        if (!m_TargetFlipped) {  // the window's rows come bottom-up
            std::vector<uint32_t> row(static_cast<size_t>(width));
            for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
                uint32_t* a = out + static_cast<size_t>(top) * static_cast<size_t>(width);
                uint32_t* b = out + static_cast<size_t>(bottom) * static_cast<size_t>(width);
                std::memcpy(row.data(), a, row.size() * 4);
                std::memcpy(a, b, row.size() * 4);
                std::memcpy(b, row.data(), row.size() * 4);
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, BoundName());
        return glGetError() == GL_NO_ERROR;
    }

private:
    // --- the multisampled back buffer ---
    // While the window is the target, drawing goes into it; Present and the
    // window's read-back resolve it into the window's own back buffer.
    struct MultisampleTarget {
        GLuint framebuffer = 0, colour = 0, depthStencil = 0;
        int32_t width = 0, height = 0;
    };

    // The framebuffer that drawing binds: a surface's, or for the window the
    // multisampled one when there is one.
    GLuint BoundName() const { return m_BoundFramebuffer != 0 ? m_BoundFramebuffer : m_Multisample.framebuffer; }

    // Samples 0 (or a count the driver refuses) leaves the window's own back buffer.
    void MakeMultisampleTarget(int32_t samples) {
        MultisampleTarget& m = m_Multisample;
        GL_DeleteName(kGLFramebuffers, &m.framebuffer);
        GL_DeleteName(kGLRenderbuffers, &m.colour);
        GL_DeleteName(kGLRenderbuffers, &m.depthStencil);
        m = MultisampleTarget{};
        int width = 0, height = 0;
        if (samples >= 2 && CheckMultiSample(samples)) GR_DeviceGL_DrawableSize(s_window, &width, &height);
        if (width > 0 && height > 0) {
            m.colour = GL_MakeName(kGLRenderbuffers);
            glBindRenderbuffer(GL_RENDERBUFFER, m.colour);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
            m.depthStencil = GL_MakeName(kGLRenderbuffers);
            glBindRenderbuffer(GL_RENDERBUFFER, m.depthStencil);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
            m.framebuffer = GL_MakeName(kGLFramebuffers);
            glBindFramebuffer(GL_FRAMEBUFFER, m.framebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m.colour);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m.depthStencil);
            m.width = width;
            m.height = height;
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                TraceConsole->Output("OpenGL: no multisampled back buffer of %d samples\n", samples);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                MakeMultisampleTarget(0);
                return;
            }
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT);
            glColorMask((m_ColourWrite & 1) != 0, (m_ColourWrite & 2) != 0, (m_ColourWrite & 4) != 0,
                        (m_ColourWrite & 8) != 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, BoundName());
    }

    // The multisampled pixels into the window's back buffer (scissor off: all of it).
    void ResolveMultisample() {
        const MultisampleTarget& m = m_Multisample;
        if (m.framebuffer == 0) return;
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, BoundName());
    }

    // --- the presented frame, kept across the swap ---

    // The window's back buffer into the kept frame (made or remade at the window's size).
    // A driver that draws in memory has it read into memory instead: a copy on
    // the GPU is a drawing program there, compiled on first use at the cost of
    // several frames, and then a slower copy each frame than a read. (On a GPU
    // the read would wait for the frame to be drawn, every frame.)
    void KeepFrame() {
        int width = 0, height = 0;
        GR_DeviceGL_DrawableSize(s_window, &width, &height);
        if (width <= 0 || height <= 0) return;
        if (m_KeptFrame.width != width || m_KeptFrame.height != height) {
            DeleteTexture(m_KeptFrame);
            m_KeptPixels.clear();
            if (!MakeColourTarget(width, height, &m_KeptFrame)) return;
            if (m_KeepByReadBack) m_KeptPixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        }
        if (m_BackBufferLost) return;  // nothing was drawn since the last swap: the kept frame still holds it
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        if (m_KeepByReadBack) {
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, m_KeptPixels.data());
            m_KeptPixelsCurrent = true;
            glBindFramebuffer(GL_FRAMEBUFFER, BoundName());
            return;
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_KeptFrame.framebuffer);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, BoundName());
    }

    // Before the first use of the window's back buffer after a swap: what was presented goes back in.
    void RestoreFrame() {
        if (!m_BackBufferLost) return;
        m_BackBufferLost = false;
        int width = 0, height = 0;
        GR_DeviceGL_DrawableSize(s_window, &width, &height);
        if (m_KeptFrame.framebuffer == 0 || m_KeptFrame.width != width || m_KeptFrame.height != height) return;
        if (m_KeptPixelsCurrent) {  // read into memory: into the kept frame's texture first
            m_KeptPixelsCurrent = false;
            glBindTexture(GL_TEXTURE_2D, m_KeptFrame.name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                            m_KeptPixels.data());
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_KeptFrame.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, BoundName());
    }

    // A colour texture with a framebuffer of its own (no depth); false leaves `t` empty.
    bool MakeColourTarget(int32_t width, int32_t height, Texture* t) {
        t->width = width;
        t->height = height;
        t->name = GL_MakeName(kGLTextures);
        glBindTexture(GL_TEXTURE_2D, t->name);
        glTexImage2D(GL_TEXTURE_2D, 0, kTextureFormat, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        t->framebuffer = GL_MakeName(kGLFramebuffers);
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->name, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, BoundName());
        if (!complete) DeleteTexture(*t);
        return complete;
    }

    // --- textures drawn into themselves ---

    // Whether the texture is one the current draw writes (target 0 or an extra target).
    bool IsBoundTarget(const Texture& t) const {
        if (m_BoundFramebuffer == 0 || t.framebuffer == 0) return false;
        if (t.framebuffer == m_BoundFramebuffer) return true;
        for (int i = 1; i < 4; ++i)
            if (m_ExtraTargets[i] && m_ExtraTargetNames[i] == t.name) return true;
        return false;
    }

    // A draw reads the texture it writes: it reads a copy of it taken now, as
    // a render target's texture is a copy of what was drawn into it before.
    GLuint CopyOfTarget(int32_t stage, const Texture& t) {
        Texture& copy = m_TargetCopies[stage];
        if (copy.width != t.width || copy.height != t.height) {
            DeleteTexture(copy);
            if (!MakeColourTarget(t.width, t.height, &copy)) return t.name;
        }
        GLuint source = GL_MakeName(kGLFramebuffers);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy.framebuffer);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, BoundName());
        GL_DeleteName(kGLFramebuffers, &source);
        return copy.name;
    }

    int32_t TargetHeight() const {
        if (m_TargetFlipped) return m_TargetHeight;
        int width = 0, height = 0;
        GR_DeviceGL_DrawableSize(s_window, &width, &height);
        return height;
    }

    GLuint CurrentProgram() {
        const auto found = m_Programs.find(m_Program);
        return found != m_Programs.end() ? found->second.name : FixedProgram();
    }

    // The fixed-function variant for the current states, linked on first use.
    GLuint FixedProgram() {
        uint32_t variant = 0;
        if (m_Textures.count(m_StageTextures[0]) != 0) variant |= kFixedTexture;
        if (m_Modulate) variant |= kFixedModulate;
        if (m_AlphaTest) variant |= kFixedAlphaTest;
        if (m_Fog) variant |= kFixedFog;
        if (m_Lighting) variant |= kFixedLighting;
        if (m_Flat) variant |= kFixedFlat;
        GLuint& program = m_FixedPrograms[variant];
        if (program == 0 && !m_FixedFailed[variant]) {
            std::string error;
            program = LinkFixedProgram(variant, &error);
            m_FixedFailed[variant] = program == 0;
            if (program == 0) TraceConsole->Output("OpenGL fixed-function program %u: %s\n", variant, error.c_str());
        }
        return program != 0 ? program : m_FixedPrograms[kFixedSprites];
    }

    void Enable(GLenum capability, bool on) {
        if (on) glEnable(capability);
        else glDisable(capability);
    }

    void ApplySwapInterval() {
        // Waiting for the vertical blank is asked for; a driver that cannot do it presents at once.
        SDL_GL_SetSwapInterval(m_Params.presentInterval == GRPRESENT_IMMEDIATE ? 0 : 1);
    }

    // The runner culls by the winding seen on the screen, y downward; OpenGL
    // judges it with y upward, and a flipped render target turns it once more.
    void ApplyCulling() {
        if (m_CullMode != 2 && m_CullMode != 3) {
            glDisable(GL_CULL_FACE);
            return;
        }
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        const bool cullClockwise = m_CullMode == 2;
        glFrontFace(cullClockwise != m_TargetFlipped ? GL_CW : GL_CCW);
    }

    void ApplyStencilOps() {
        glStencilOp(GLStencilOperation(m_StencilFail), GLStencilOperation(m_StencilZFail),
                    GLStencilOperation(m_StencilPass));
    }

    void ApplyStencilFunc() {
        glStencilFunc(GLCompareFunction(m_StencilFunc), static_cast<GLint>(m_StencilRef), m_StencilMask);
    }

    void ApplyDrawBuffers() {
        GLenum buffers[4] = {GL_COLOR_ATTACHMENT0, GL_NONE, GL_NONE, GL_NONE};
        GLsizei count = 1;
        for (int i = 1; i < 4; ++i)
            if (m_ExtraTargets[i]) {
                buffers[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
                count = i + 1;
            }
        glDrawBuffers(count, buffers);
    }

    void SetFixedUniforms(GLuint p, GRPrimitive kind) {
        GRMatrix worldView, wvp;
        GR_Matrix_Multiply(&worldView, m_Transforms[GRT_WORLD], m_Transforms[GRT_VIEW]);
        GR_Matrix_Multiply(&wvp, worldView, m_Transforms[GRT_PROJECTION]);
        glUniformMatrix4fv(glGetUniformLocation(p, "u_WorldViewProjection"), 1, GL_FALSE, &wvp.m[0][0]);
        glUniform1f(glGetUniformLocation(p, "u_FlipY"), m_TargetFlipped ? -1.0f : 1.0f);
        // Direct3D 9 puts pixel centres on whole coordinates and OpenGL half a
        // pixel further on. Triangles cover the same pixels either way (their
        // edges move with the projection's half-pixel shift), but points and
        // lines pick their pixel by where they lie: they move half a pixel up
        // and left, so a point at a pixel's corner lands in the same pixel.
        const bool pointOrLine = kind == GRPT_POINTLIST || kind == GRPT_LINELIST || kind == GRPT_LINESTRIP;
        const float shiftX = pointOrLine && m_Viewport.width > 0 ? -1.0f / static_cast<float>(m_Viewport.width) : 0.0f;
        const float shiftY = pointOrLine && m_Viewport.height > 0 ? 1.0f / static_cast<float>(m_Viewport.height) : 0.0f;
        glUniform2f(glGetUniformLocation(p, "u_PointLineShift"), shiftX, shiftY);
        // A projection with w taken from z (perspective) fogs by eye distance, others by depth.
        glUniform1i(glGetUniformLocation(p, "u_FogEye"), m_Transforms[GRT_PROJECTION].m[3][3] == 0.0f ? 1 : 0);
        glUniform1i(glGetUniformLocation(p, "u_Texture"), 0);
        glUniform1i(glGetUniformLocation(p, "u_AlphaFunc"), static_cast<GLint>(m_AlphaFunc));
        glUniform1f(glGetUniformLocation(p, "u_AlphaRef"), static_cast<float>(m_AlphaRef));
        glUniform4f(glGetUniformLocation(p, "u_FogColour"), ((m_FogColour >> 16) & 0xFF) / 255.0f,
                    ((m_FogColour >> 8) & 0xFF) / 255.0f, (m_FogColour & 0xFF) / 255.0f, 1.0f);
        glUniform1f(glGetUniformLocation(p, "u_FogStart"), m_FogStart);
        glUniform1f(glGetUniformLocation(p, "u_FogEnd"), m_FogEnd);
        if (m_Lighting) SetLightUniforms(p);
    }

    // The lights as the lighting variant reads them: a directional light as
    // the unit vector towards it (none for a zero direction), a point light
    // as its position with its attenuation and range.
    void SetLightUniforms(GLuint p) {
        float colour[kGRLights][4] = {}, vector[kGRLights][4] = {}, falloff[kGRLights][4] = {};
        for (int32_t i = 0; i < kGRLights; ++i) {
            const GRLight& l = m_Lights[i];
            if (!m_LightOn[i] || (l.type != GRLIGHT_DIRECTIONAL && l.type != GRLIGHT_POINT)) continue;
            // The vertex colour is the diffuse material (Direct3D's default source for it).
            colour[i][0] = l.diffuse.r;
            colour[i][1] = l.diffuse.g;
            colour[i][2] = l.diffuse.b;
            if (l.type == GRLIGHT_POINT) {
                for (int32_t c = 0; c < 3; ++c) vector[i][c] = l.position[c];
                vector[i][3] = 1.0f;
                falloff[i][0] = l.attenuation0;
                falloff[i][1] = l.attenuation1;
                falloff[i][2] = l.attenuation2;
                falloff[i][3] = l.range;
                continue;
            }
            const float length = std::sqrt(l.direction[0] * l.direction[0] + l.direction[1] * l.direction[1] +
                                           l.direction[2] * l.direction[2]);
            for (int32_t c = 0; c < 3 && length > 0.0f; ++c) vector[i][c] = -l.direction[c] / length;
        }
        const float ambient[4] = {
            ((m_Ambient >> 16) & 0xFF) / 255.0f * m_Material.ambient.r + m_Material.emissive.r,
            ((m_Ambient >> 8) & 0xFF) / 255.0f * m_Material.ambient.g + m_Material.emissive.g,
            (m_Ambient & 0xFF) / 255.0f * m_Material.ambient.b + m_Material.emissive.b, 1.0f};
        glUniformMatrix4fv(glGetUniformLocation(p, "u_World"), 1, GL_FALSE, &m_Transforms[GRT_WORLD].m[0][0]);
        glUniform4fv(glGetUniformLocation(p, "u_LightAmbient"), 1, ambient);
        glUniform4fv(glGetUniformLocation(p, "u_LightColour"), kGRLights, &colour[0][0]);
        glUniform4fv(glGetUniformLocation(p, "u_LightVector"), kGRLights, &vector[0][0]);
        glUniform4fv(glGetUniformLocation(p, "u_LightFalloff"), kGRLights, &falloff[0][0]);
    }

    // The built-in program reads elements by usage; a game's shader reads element i as attribute i.
    void BindAttributes(const std::vector<GRVertexElement>& elements, bool byPosition) {
        bool used[kMaxAttributes] = {};
        for (size_t i = 0; i < elements.size(); ++i) {
            const GRVertexElement& e = elements[i];
            GLint location = -1;
            if (byPosition) location = i < kMaxAttributes ? static_cast<GLint>(i) : -1;
            else if ((e.usage == GRDECLUSAGE_POSITION || e.usage == GRDECLUSAGE_POSITIONT) && e.usageIndex == 0)
                location = kAttribPosition;
            else if (e.usage == GRDECLUSAGE_COLOR && e.usageIndex == 0) location = kAttribColour;
            else if (e.usage == GRDECLUSAGE_TEXCOORD && e.usageIndex == 0) location = kAttribTexCoord;
            else if (e.usage == GRDECLUSAGE_NORMAL && e.usageIndex == 0) location = kAttribNormal;
            if (location < 0) continue;
            const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(m_StreamOffset + e.offset));
            const GLuint l = static_cast<GLuint>(location);
            switch (e.type) {
                case GRDECLTYPE_D3DCOLOR: glVertexAttribPointer(l, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, m_StreamStride, offset); break;
                case GRDECLTYPE_UBYTE4: glVertexAttribPointer(l, 4, GL_UNSIGNED_BYTE, GL_FALSE, m_StreamStride, offset); break;
                default: glVertexAttribPointer(l, e.type + 1, GL_FLOAT, GL_FALSE, m_StreamStride, offset); break;
            }
            glEnableVertexAttribArray(l);
            used[location] = true;
        }
        for (GLuint l = 0; l < kMaxAttributes; ++l) {
            if (used[l]) continue;
            glDisableVertexAttribArray(l);
            if (l == kAttribColour) glVertexAttrib4f(l, 1.0f, 1.0f, 1.0f, 1.0f);  // no colour: white
            else glVertexAttrib4f(l, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }

    // The texture's rectangle, or null when it does not lie inside.
    const Texture* Inside(GRHandle texture, int32_t x, int32_t y, int32_t width, int32_t height) const {
        const auto found = m_Textures.find(texture);
        if (m_Context == nullptr || found == m_Textures.end()) return nullptr;
        const Texture& t = found->second;
        if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > t.width - width || y > t.height - height) return nullptr;
        return &t;
    }

    // The texture as the read framebuffer: its own when it is a render
    // target, else a temporary one that EndReading deletes.
    GLuint BindForReading(const Texture& t) {
        GLuint temporary = 0;
        if (t.framebuffer != 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
        } else {
            temporary = GL_MakeName(kGLFramebuffers);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, temporary);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
        }
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return temporary;
    }

    void EndReading(GLuint temporary) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, BoundName());
        GL_DeleteName(kGLFramebuffers, &temporary);
    }

    void DeleteTexture(Texture& t) {
        GL_DeleteName(kGLFramebuffers, &t.framebuffer);
        GL_DeleteName(kGLRenderbuffers, &t.depthStencil);
        GL_DeleteName(kGLTextures, &t.name);
        t = Texture{};
    }

    SDL_GLContext m_Context = nullptr;
    GRPresentParams m_Params;
    GLuint m_FixedPrograms[kFixedVariants] = {};
    bool m_FixedFailed[kFixedVariants] = {};  // linked once in vain: not tried at every draw
    GLuint m_VertexArray = 0;
    GLuint m_Samplers[kGRSamplerStages] = {};
    GLint m_MaxDrawBuffers = 1;
    GRHandle m_NextHandle = 1;
    std::unordered_map<GRHandle, Texture> m_Textures;
    std::unordered_map<GRHandle, GLuint> m_Buffers;
    std::unordered_map<GRHandle, uint32_t> m_BufferSizes;
    struct IndexBuffer {
        GLuint name = 0;
        uint32_t count = 0;
    };
    std::unordered_map<GRHandle, IndexBuffer> m_IndexBuffers;
    GRHandle m_Indices = 0;
    std::unordered_map<GRHandle, std::vector<GRVertexElement>> m_Declarations;
    std::unordered_map<GRHandle, Program> m_Programs;
    GRHandle m_StageTextures[kGRSamplerStages] = {};
    GRHandle m_Declaration = 0, m_StreamBuffer = 0, m_Program = 0;
    uint32_t m_StreamOffset = 0, m_StreamStride = 0;
    GLuint m_BoundFramebuffer = 0;  // 0: the window
    MultisampleTarget m_Multisample;
    bool m_TargetFlipped = false;
    int32_t m_TargetHeight = 0;
    bool m_ExtraTargets[4] = {};
    GLuint m_ExtraTargetNames[4] = {};
    Texture m_KeptFrame;                        // the last presented frame
    bool m_KeepByReadBack = false;              // the driver draws in memory: the frame is read back
    bool m_PresentByCopy = false;               // frames go to the window by a copy that keeps them
    std::vector<uint32_t> m_KeptPixels;         // read back: the last presented frame, rows bottom up
    bool m_KeptPixelsCurrent = false;           // m_KeptPixels is newer than the kept frame's texture
    bool m_BackBufferLost = false;              // swapped since the window was last drawn or cleared whole
    Texture m_TargetCopies[kGRSamplerStages];   // what a draw reads of its own target
    GRTargetRebuildWatch m_Rebuilds;
    GRViewport m_Viewport;
    GRMatrix m_Transforms[3];
    bool m_DepthWrite = true, m_AlphaTest = false, m_Fog = false, m_Modulate = true;
    bool m_Lighting = false, m_Flat = false;
    uint32_t m_Ambient = 0;
    GRLight m_Lights[kGRLights];
    bool m_LightOn[kGRLights] = {};
    GRMaterial m_Material;
    uint32_t m_SrcBlend = 5, m_DestBlend = 6, m_CullMode = 1, m_AlphaRef = 0, m_AlphaFunc = 8, m_FogColour = 0;
    float m_FogStart = 0.0f, m_FogEnd = 1.0f;
    uint32_t m_ColourWrite = 15, m_StencilFail = 1, m_StencilZFail = 1, m_StencilPass = 1, m_StencilFunc = 8;
    uint32_t m_StencilRef = 0, m_StencilMask = 0xFFFFFFFFu, m_StencilWriteMask = 0xFFFFFFFFu;
};

}  // namespace

void GR_DeviceGL_PrepareWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

void GR_DeviceGL_SetWindow(SDL_Window* window) { s_window = window; }

bool GR_DeviceGL_DrawsInMemory(const char* renderer) {
    if (renderer == nullptr) return false;
    for (const char* name : {"llvmpipe", "softpipe", "SWR", "Software Rasterizer"})
        if (std::strstr(renderer, name) != nullptr) return true;
    return false;
}

bool GR_DeviceGL_SwapsByCopying(const char* renderer) {
    return GR_DeviceGL_DrawsInMemory(renderer) && std::strncmp(renderer, "zink", 4) != 0;
}

IGraphicsDevice* GR_DeviceGL_Make() { return new GRDeviceGL(); }
