// OpenGL ES 2 renderer. Implemented: textured and coloured quads in the DrawList's batches,
// straight-alpha and additive blending, stencil clipping (mask with alpha threshold, normal and
// inverted test), lazy texture upload, offscreen render targets. Not implemented: mipmaps,
// rotated sheet frames, multiple contexts at once. Its null twin is engine/src/render/null.
#include "engine/render/gles2/gles2_renderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

#include "engine/base/log.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

constexpr const char* kTag = "gles2";
// 16-bit indices reach 65536 vertices: 16384 quads per draw call at most.
constexpr uint32_t kMaxQuadsPerDraw = 16384;

// u_transform holds the scale in xy and the offset in zw, and render computes them once per frame.
// Positions therefore stay in design points all the way to the GPU.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_transform;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_transform.xy + u_transform.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// Untextured quads run through this shader too: bindTexture gives them a white texel, and
// multiplying by it leaves the vertex colour unchanged.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// Writes only the stencil; texels at or below the threshold leave no mark.
const char* kMaskFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform float u_threshold;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    if (c.a <= u_threshold) discard;
    gl_FragColor = c;
}
)";

// A linked program with its uniform locations. A location of -1 means the uniform is absent, as
// u_threshold is in the main program; GL silently ignores writes to it.
struct Program {
    GLuint id = 0;
    GLint transform = -1, texture = -1, threshold = -1;
};

// Returns the shader without looking at its compile status. A failure surfaces later as a failed
// link, and reportLinkFailure then traces it back to the shader.
GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

// Logs why a program did not link: a shader that did not compile, or the link itself.
void reportLinkFailure(GLuint program, std::initializer_list<GLuint> shaders) {
    char log[512] = {};
    // A shader that failed to compile also makes the link fail, so the shaders are checked first
    // and the first broken one is reported. The program's own log is used when all of them
    // compiled.
    for (GLuint s : shaders) {
        GLint compiled = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            ELOGE(kTag, "shader does not compile: %s", log);
            return;
        }
    }
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    ELOGE(kTag, "shader program does not link: %s", log);
}

// Both programs, sharing the vertex shader. Every compile and link is issued before any status
// is asked for: a status query waits for its work, and a driver that compiles in parallel (a
// browser's GPU process) would otherwise finish each shader before it is given the next.
bool linkPrograms(Program& main, Program& mask) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    Program* programs[2] = {&main, &mask};
    GLuint fragments[2] = {compile(GL_FRAGMENT_SHADER, kFragmentShader),
                           compile(GL_FRAGMENT_SHADER, kMaskFragmentShader)};
    for (int i = 0; i < 2; ++i) {
        GLuint id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fragments[i]);
        // Fixed locations, so attribute set-up is the same for both programs.
        glBindAttribLocation(id, 0, "a_position");
        glBindAttribLocation(id, 1, "a_texCoord");
        glBindAttribLocation(id, 2, "a_color");
        // Attribute bindings take effect at link time, so they have to be made before this call.
        glLinkProgram(id);
        programs[i]->id = id;
    }
    bool linked = true;
    // Stops at the first program that failed, so one failure is logged even if both are broken.
    for (int i = 0; i < 2 && linked; ++i) {
        GLint ok = 0;
        glGetProgramiv(programs[i]->id, GL_LINK_STATUS, &ok);
        if (!ok) {
            reportLinkFailure(programs[i]->id, {vs, fragments[i]});
            linked = false;
        }
    }
    // Attached shaders go with their programs.
    glDeleteShader(vs);
    glDeleteShader(fragments[0]);
    glDeleteShader(fragments[1]);
    for (Program* p : programs) {
        // Both programs or neither: if one fails, the other is deleted as well and both structs go
        // back to their empty state, which lets init be tried again.
        if (!linked) {
            glDeleteProgram(p->id);
            *p = {};
            continue;
        }
        p->transform = glGetUniformLocation(p->id, "u_transform");
        p->texture = glGetUniformLocation(p->id, "u_texture");
        p->threshold = glGetUniformLocation(p->id, "u_threshold");
    }
    return linked;
}

// Textures that hold a GL name, so a lost context can forget them all.
std::unordered_set<Texture*>& uploadedTextures() {
    // Allocated once and never deleted, so the set is still usable by textures destroyed during
    // static destruction.
    static auto* set = new std::unordered_set<Texture*>();
    return *set;
}
// Shared by the whole file: init sets it and contextLost clears it. Code that deletes GL objects
// outside shutdown checks it first, because names from a dead context must not be passed to GL.
bool g_contextAlive = false;

// Installed by init as the release hook of Texture. The pointer leaves the set whether or not the
// context is alive, otherwise contextLost or shutdown would later write through a dangling
// pointer. With the handle at 0, bindTexture creates a new name if the texture is drawn again.
void releaseTexture(Texture* t) {
    uploadedTextures().erase(t);
    if (g_contextAlive && t->handle) {
        GLuint name = t->handle;
        glDeleteTextures(1, &name);
    }
    t->handle = 0;
}

}  // namespace

namespace {

// A picture whose every pixel is grey (red, green and blue alike: font pages, text) samples the
// same from luminance and alpha as from four channels, and the driver keeps half the bytes (a
// quarter when it is opaque too); any other picture goes up as it is.
void uploadPixels(int w, int h, const std::vector<uint8_t>& rgba) {
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // The scan and the packing below index four bytes per pixel, so an empty picture or a buffer
    // of another size skips both and takes the four-channel path.
    bool grey = w > 0 && h > 0 && rgba.size() == n * 4;
    bool opaque = true;
    // Ends at the first coloured pixel. The value of opaque matters only when the scan reached the
    // end.
    for (size_t i = 0; grey && i < n; ++i) {
        const uint8_t* p = &rgba[i * 4];
        grey = p[0] == p[1] && p[1] == p[2];
        opaque = opaque && p[3] == 255;
    }
    if (!grey) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return;
    }
    // For example, the pixels (200,200,200,255) and (10,10,10,128) are not all opaque, so they
    // pack to 200,255,10,128. With both alphas at 255 they would pack to 200,10.
    const size_t channels = opaque ? 1 : 2;
    std::vector<uint8_t> packed(n * channels);
    for (size_t i = 0; i < n; ++i) {
        packed[i * channels] = rgba[i * 4];
        if (!opaque) packed[i * 2 + 1] = rgba[i * 4 + 3];
    }
    // GL expands luminance to equal red, green and blue, with alpha 1 when there is no alpha
    // channel, so the shaders need no special case. GLES2 requires the internal format and the
    // data format to be the same.
    const GLenum format = opaque ? GL_LUMINANCE : GL_LUMINANCE_ALPHA;
    glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, format, GL_UNSIGNED_BYTE, packed.data());
}

}  // namespace

// Everything the renderer keeps between frames. The GL names are valid while ready is true;
// contextLost zeroes them, but leaves the viewport, design width, clear colour and uploader as
// they were, so these survive a restore.
struct Gles2Renderer::Impl {
    Program main, mask;
    GLuint vbo = 0, ibo = 0, white = 0;
    int width = 1, height = 1;
    int originX = 0, originY = 0;
    float designWidth = 0;
    Color4F clear{0, 0, 0, 1};
    size_t lastDrawCalls = 0;
    bool ready = false;
    // Kept as a member so its storage is reused from frame to frame.
    std::vector<Texture*> pending;  // render's scratch list
    // Not owned. It has to stay alive until it is replaced or set to null.
    PictureUploader* uploader = nullptr;
    size_t picturesNotReady = 0;

    // Without an uploader, or for a texture that does not come from a file, the answer is
    // DecodeHere. Any other answer therefore implies that uploader is not null, and bindTexture
    // relies on this when it calls upload.
    PictureUploader::Picture pictureState(const Texture& t) const {
        return uploader && t.isFromFile() ? uploader->state(t)
                                          : PictureUploader::Picture::DecodeHere;
    }

    // Binds the texture for the next draw and first brings its GL copy up to date. A null texture
    // selects the white texel. This is where textures get their GL names, so those that are never
    // drawn cost no GL memory.
    void bindTexture(Texture* t) {
        if (!t) {
            glBindTexture(GL_TEXTURE_2D, white);
            return;
        }
        if (!t->handle) {
            GLuint name = 0;
            glGenTextures(1, &name);
            t->handle = name;
            // A new name has no image yet, so the version is reset to make the comparison below
            // see it as out of date.
            t->uploadedVersion = 0;
            uploadedTextures().insert(t);
        }
        glBindTexture(GL_TEXTURE_2D, t->handle);
        // Changed pixels are uploaded again under the same name. The filter is set here as well,
        // so a change to smooth alone has no effect until the next upload.
        if (t->uploadedVersion != t->version()) {
            // Non-power-of-two sizes are legal in GLES2 only with clamping and without mipmaps.
            GLint filter = t->smooth ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Rows are tightly packed. With GL's default alignment of 4, a luminance picture 3
            // pixels wide would be read as 4 bytes per row and come out skewed.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            const PictureUploader::Picture picture = pictureState(*t);
            if (picture == PictureUploader::Picture::NotYet) {
                // Blank until it is decoded; not marked as uploaded, so the next frame asks again.
                static const uint8_t clear[4] = {0, 0, 0, 0};
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
                // Counts binds, not distinct pictures: a picture used by two draw commands in a
                // frame adds two.
                ++picturesNotReady;
                return;
            }
            // The upload is attempted only for a picture that is Ready. If it fails, the pixels
            // are taken from the texture itself, as for DecodeHere.
            if (picture != PictureUploader::Picture::Ready || !uploader->upload(*t))
                uploadPixels(t->pixelsWide(), t->pixelsHigh(), t->pixels());
            t->uploadedVersion = t->version();
            // The driver holds its own copy now; a picture that can decode again frees ours.
            t->releasePixels();
        }
    }

    // The index buffer starts at vertex 0 and GLES2 has no base-vertex draw, so a draw reaches
    // later quads by moving the attribute offsets instead. The offsets refer to the buffer bound
    // to GL_ARRAY_BUFFER, so the vertex buffer must be bound first.
    void pointAttributes(uint32_t firstQuad) {
        const uintptr_t base = static_cast<uintptr_t>(firstQuad) * sizeof(Quad);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(base + offsetof(Vertex, x)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(base + offsetof(Vertex, u)));
        // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(base + offsetof(Vertex, color)));
    }
};

// Makes no GL calls; the renderer can be constructed before a context exists, and init does the GL
// work.
Gles2Renderer::Gles2Renderer() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is a complete type. It makes no GL calls: GL objects are released by
// shutdown, while the context is still current.
Gles2Renderer::~Gles2Renderer() = default;

// Needs a current GL context. Calling it again when ready does nothing; if the programs fail to
// link it returns false before creating any buffer, and render stays a no-op.
bool Gles2Renderer::init() {
    Impl& m = *impl_;
    if (m.ready) return true;
    if (!linkPrograms(m.main, m.mask)) return false;

    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    std::vector<uint16_t> indices(kMaxQuadsPerDraw * 6);
    // The pattern is the same for each quad, so one static buffer serves all draws. Quad 1 gives
    // 4,5,6 and 6,5,7; the last quad ends at index 65535, the largest a 16-bit index can hold.
    for (uint32_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        // Corners bottom-left, bottom-right, top-left, top-right: two triangles.
        uint16_t b = static_cast<uint16_t>(q * 4);
        uint16_t* i = &indices[q * 6];
        i[0] = b;
        i[1] = static_cast<uint16_t>(b + 1);
        i[2] = static_cast<uint16_t>(b + 2);
        i[3] = static_cast<uint16_t>(b + 2);
        i[4] = static_cast<uint16_t>(b + 1);
        i[5] = static_cast<uint16_t>(b + 3);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m.white);
    glBindTexture(GL_TEXTURE_2D, m.white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // This asks the framebuffer bound at the moment. Too few bits only produce a warning, and
    // drawing goes on.
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    if (stencilBits < 8)
        ELOGW(kTag, "the framebuffer has %d stencil bits; clipping needs 8", stencilBits);

    g_contextAlive = true;
    Texture::setReleaseHook(&releaseTexture);
    m.ready = true;
    return true;
}

bool Gles2Renderer::isReady() const {
    return impl_->ready;
}

// Clamped to at least 1 because render divides by both sizes, and a minimised window may report 0.
void Gles2Renderer::setViewport(int w, int h) {
    impl_->width = std::max(1, w);
    impl_->height = std::max(1, h);
}

// In GL window coordinates: pixels from the lower left corner of the framebuffer.
void Gles2Renderer::setViewportOrigin(int x, int y) {
    impl_->originX = x;
    impl_->originY = y;
}

int Gles2Renderer::viewportOriginX() const {
    return impl_->originX;
}
int Gles2Renderer::viewportOriginY() const {
    return impl_->originY;
}
int Gles2Renderer::viewportWidth() const {
    return impl_->width;
}
int Gles2Renderer::viewportHeight() const {
    return impl_->height;
}
// Zero or a negative value makes render use the design width of the draw list.
void Gles2Renderer::setDesignWidth(float points) {
    impl_->designWidth = points;
}
void Gles2Renderer::setClearColor(Color4F c) {
    impl_->clear = c;
}
void Gles2Renderer::setPictureUploader(PictureUploader* uploader) {
    impl_->uploader = uploader;
}
// Counts glDrawElements calls, so a command with more than kMaxQuadsPerDraw quads counts more than
// once.
size_t Gles2Renderer::lastDrawCalls() const {
    return impl_->lastDrawCalls;
}
size_t Gles2Renderer::lastPicturesNotReady() const {
    return impl_->picturesNotReady;
}

// Draws into whatever framebuffer is bound. The order is: clear, upload all quads at once, set the
// uniforms, decode pending pictures, then replay the commands in list order while skipping GL
// state that is already set. The counters are reset before the ready check, so a renderer that is
// not ready reports zeros.
void Gles2Renderer::render(const DrawList& list) {
    Impl& m = *impl_;
    m.lastDrawCalls = 0;
    m.picturesNotReady = 0;
    if (!m.ready) return;

    glViewport(m.originX, m.originY, m.width, m.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // glClear obeys the scissor test, the colour mask and the stencil mask, so all three are reset
    // before it. It ignores the viewport, so the area outside the viewport is cleared too.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(m.clear.r, m.clear.g, m.clear.b, m.clear.a);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The clear above has already happened, so an empty list gives a blank frame and not the
    // previous one.
    if (list.quadCount() == 0) return;

    glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.quads().size() * sizeof(Quad)),
                 list.quads().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glActiveTexture(GL_TEXTURE0);

    // One pixels-per-point factor serves both axes, so shapes are not stretched. With an 800x600
    // viewport and a design width of 400, a point is 2 pixels; x = 400 maps to 400 * 4/800 - 1 =
    // 1, the right edge, and the top edge lies at y = 300.
    float design = m.designWidth > 0 ? m.designWidth : list.designWidth();
    float pixelsPerPoint = static_cast<float>(m.width) / design;
    const float transform[4] = {2 * pixelsPerPoint / static_cast<float>(m.width),
                                2 * pixelsPerPoint / static_cast<float>(m.height), -1, -1};
    // Uniform values belong to a program, so each of the two needs its own copy. Sampler 0 matches
    // the texture unit activated above.
    for (Program* p : {&m.main, &m.mask}) {
        glUseProgram(p->id);
        glUniform4fv(p->transform, 1, transform);
        glUniform1i(p->texture, 0);
    }

    // Pictures this frame uploads for the first time are decoded together. With one decoding
    // thread each decodes as it is uploaded instead, and is freed before the next decodes.
    m.pending.clear();
    if (Texture::decodeThreads() > 1) {
        for (const DrawCommand& c : list.commands())
            if (c.texture &&
                (!c.texture->handle || c.texture->uploadedVersion != c.texture->version()) &&
                !c.texture->hasDecodedPixels() &&
                m.pictureState(*c.texture) == PictureUploader::Picture::DecodeHere)
                m.pending.push_back(c.texture);
        // A lone picture is left for bindTexture to handle when its command is reached.
        if (m.pending.size() > 1) Texture::decodeTogether(m.pending);
    }

    // The null program and the blend of -1 stand for nothing set yet, so the first quad command
    // sets its state without relying on what was left in the context.
    const Program* program = nullptr;
    int blend = -1;
    StencilState stencil;
    bool stencilKnown = false;  // false: the GL stencil state must be set before the next draw
    bool stencilOn = false;
    for (const DrawCommand& c : list.commands()) {
        if (c.kind == DrawCommand::Kind::ClearStencil) {
            // The stencil mask limits the clear to these bits. Clearing bit 2 for a nested clip
            // thus keeps the marks its parent made in bit 1.
            glStencilMask(c.clearBits);
            glClear(GL_STENCIL_BUFFER_BIT);
            stencilKnown = false;  // the write mask changed
            continue;
        }
        bool wantMask = c.stencil.writeBit != 0;
        const Program* want = wantMask ? &m.mask : &m.main;
        if (want != program) {
            glUseProgram(want->id);
            program = want;
        }
        // The threshold uniform is written to the current program, so this has to come after the
        // program switch above.
        if (!stencilKnown || !(c.stencil == stencil)) {
            if (wantMask) {
                glEnable(GL_STENCIL_TEST);
                // Each fragment that is not discarded replaces the stencil value with writeBit,
                // and the write mask confines this to that one bit, so marks of other levels
                // survive. Colour writes are off, which keeps the mask shape itself invisible.
                glStencilFunc(GL_ALWAYS, c.stencil.writeBit, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
                glStencilMask(c.stencil.writeBit);
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                // A threshold of 1 or more counts every covered pixel, transparent ones too.
                glUniform1f(m.mask.threshold,
                            c.stencil.alphaThreshold >= 1 ? -1.0f : c.stencil.alphaThreshold);
                stencilOn = true;
            } else if (c.stencil.testMask) {
                glEnable(GL_STENCIL_TEST);
                // A pixel passes when its tested bits equal testRef. With a normal clip on bit 1
                // and an inverted one on bit 2, testMask is 3 and testRef is 1: the pixel must be
                // marked by the first and not by the second.
                glStencilFunc(GL_EQUAL, c.stencil.testRef, c.stencil.testMask);
                glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
                glStencilMask(0);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                stencilOn = true;
            } else {
                if (stencilOn) glDisable(GL_STENCIL_TEST);
                // A preceding mask command may have switched colour writes off, so they are
                // restored even when no clip is active.
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                stencilOn = false;
            }
            stencil = c.stencil;
            stencilKnown = true;
        }
        int wantBlend = static_cast<int>(c.blend);
        if (wantBlend != blend) {
            // Alpha is accumulated as "over", so an opaque target stays opaque.
            if (c.blend == BlendMode::Additive) {
                // Colour becomes source times its alpha plus the target, and the target's alpha is
                // kept. In the other branch, alpha 0.5 drawn over 1 gives 0.5 + 1 * 0.5 = 1.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            } else {
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
            }
            blend = wantBlend;
        }
        m.bindTexture(c.texture);
        // Splits a command at the reach of the 16-bit indices: 40000 quads become draws of 16384,
        // 16384 and 7232.
        for (uint32_t done = 0; done < c.quadCount; done += kMaxQuadsPerDraw) {
            uint32_t n = std::min(kMaxQuadsPerDraw, c.quadCount - done);
            m.pointAttributes(c.firstQuad + done);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, nullptr);
            ++m.lastDrawCalls;
        }
    }
    // The list may end on a mask or a clipped command. Without this reset, colour writes or
    // stencil writes could stay off for whatever uses the context next.
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
#ifndef NDEBUG
    // glGetError also clears the error it returns. The static counter limits the log to five
    // reports per process, so a fault that repeats in each frame does not flood it.
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        static int reported = 0;
        if (reported++ < 5) ELOGE(kTag, "GL error 0x%04x after a frame", err);
    }
#endif
}

// Makes no GL calls, since the names died with their context. Textures drop their handle and
// version, so each one uploads again when it is next drawn.
void Gles2Renderer::contextLost() {
    Impl& m = *impl_;
    for (Texture* t : uploadedTextures()) {
        t->handle = 0;
        t->uploadedVersion = 0;
    }
    uploadedTextures().clear();
    g_contextAlive = false;
    m.main = {};
    m.mask = {};
    m.vbo = m.ibo = m.white = 0;
    m.ready = false;
}

// The order matters: init returns at once while ready is still true, so the old state has to be
// dropped first. The result of init is not returned; isReady tells whether it succeeded.
void Gles2Renderer::restoreGraphics() {
    contextLost();
    init();
}

// Needs the context to be current, because it deletes the GL objects. contextLost comes last, as
// it zeroes the names used here; it also clears ready, so a second call does nothing.
void Gles2Renderer::shutdown() {
    Impl& m = *impl_;
    if (!m.ready) return;
    for (Texture* t : uploadedTextures()) {
        GLuint name = t->handle;
        glDeleteTextures(1, &name);
    }
    if (m.main.id) glDeleteProgram(m.main.id);
    if (m.mask.id) glDeleteProgram(m.mask.id);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteTextures(1, &m.white);
    contextLost();
}

// --- render target ---

Gles2RenderTarget::~Gles2RenderTarget() {
    destroy();
}

// Replaces any earlier target, which is gone even when the new size is rejected. On success the
// new framebuffer is left bound; if it is incomplete, everything is freed and framebuffer 0 is
// bound.
bool Gles2RenderTarget::create(int w, int h) {
    destroy();
    if (w <= 0 || h <= 0) return false;
    width_ = w;
    height_ = h;
    GLuint tex = 0, fbo = 0, rb = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null data allocates the storage but leaves its contents undefined until something clears or
    // draws into it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    // A stencil-only buffer is core GLES2; some drivers insist on a packed depth-stencil one.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
#ifdef GL_DEPTH24_STENCIL8_OES
    // Second attempt with the same renderbuffer: it is detached, given packed storage, and
    // attached as both depth and stencil.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
#endif
    // Stored before the status is judged, so that destroy can free all three objects on failure.
    fbo_ = fbo;
    color_ = tex;
    stencil_ = rb;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ELOGE(kTag, "offscreen target %dx%d is incomplete (0x%04x)", w, h, status);
        destroy();
        unbind();
        return false;
    }
    return true;
}

// Does nothing if there is no target, leaving the current binding in place. The viewport is not
// touched, so the renderer's must be set to match the target's size.
void Gles2RenderTarget::bind() {
    if (fbo_) glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

void Gles2RenderTarget::unbind() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns tightly packed RGBA with the top row first, or an empty vector if there is no target.
// glReadPixels waits for pending drawing to finish. The previous framebuffer binding is put back,
// so this can be called in the middle of other rendering.
std::vector<uint8_t> Gles2RenderTarget::readPixels() const {
    std::vector<uint8_t> rgba;
    if (!fbo_) return rgba;
    rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
    // GL counts rows from the bottom; pictures count them from the top.
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and then 1 and 3 change
    // places, and the middle row stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height_ - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    return rgba;
}

// Can be called repeatedly, since the names are zeroed at the end. Without a live context the
// names are just forgotten. GL falls back to framebuffer 0 if the deleted one was bound.
void Gles2RenderTarget::destroy() {
    if (!fbo_ && !color_ && !stencil_) return;
    if (g_contextAlive) {
        GLuint f = fbo_, t = color_, r = stencil_;
        if (f) glDeleteFramebuffers(1, &f);
        if (t) glDeleteTextures(1, &t);
        if (r) glDeleteRenderbuffers(1, &r);
    }
    fbo_ = color_ = stencil_ = 0;
}

}  // namespace engine
