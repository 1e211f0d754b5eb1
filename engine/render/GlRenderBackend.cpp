/*
 * Uploads scene resources to OpenGL and turns render queues and UI batches into draw calls. A
 * frame runs through DrawFrame: it frees queued GL names, uploads the UI vertices, then for a
 * queue clears its viewport, draws the sky, uploads the dynamic vertices and draws opaque items
 * before transparent ones; screen UI comes last. Meshes and textures carry their own GL handles,
 * stamped with a context generation and an uploaded version, so PrepareMesh, BindTexture and
 * CubeTexture upload only what is new or changed. Cached blend, cull and program values skip
 * repeated calls, so code that changes that GL state directly must reset or update the cache.
 */
#include "engine/render/GlRenderBackend.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstring>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GpuGarbage.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

// Counts up from 1, so two backends created in one process get different numbers. A handle stamped
// with another number belongs to a different context, even if its GL name happens to match one in
// use here.
uint64_t NextGeneration() {
    static uint64_t g = 0;
    return ++g;
}

// GLSL wants #version ahead of any other statement, so this text must stay first in the joined
// source. The ES branch also sets a float precision, because ES fragment shaders have no default
// for it.
std::string Preamble(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump "
                  "samplerCube;\n"
                : "#version 330 core\n";
}

// Returns a shader object that the caller must delete. On failure the object is deleted here
// before the throw, so the caller has nothing to release.
uint32_t Compile(GLenum type, const std::string& src, const char* name) {
    GLuint s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        // The size passed is one less than the zeroed buffer, so the text stays terminated even
        // when a long driver log is cut off.
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("Shader \"") + name + "\" (" +
                                 (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 ") does not compile: " + log);
    }
    return s;
}

}  // namespace

// Both stages get the same preamble, and the fragment stage also gets the shared fragment code
// ahead of its own body. The caller owns the returned program. It needs a current context, and a
// compile or link failure leaves no GL object from this call behind.
uint32_t GlRenderBackend::BuildProgram(bool gles, const char* vertexBody, const char* fragmentBody,
                                       const char* name) {
    std::string pre = Preamble(gles);
    GLuint vs = Compile(GL_VERTEX_SHADER, pre + vertexBody, name);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, pre + internal::shaders::kCommonFragment + fragmentBody, name);
    } catch (...) {
        // The vertex shader already exists when the fragment shader fails, so it is deleted before
        // the exception travels on.
        glDeleteShader(vs);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it once the program is deleted. Doing it
    // before the link check covers success and failure alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("Shader \"") + name + "\" does not link: " + log);
    }
    return p;
}

// Looks up one shared set of uniform names in whichever program is passed. A name the program does
// not use gives -1, which later code tests to skip the upload.
void GlRenderBackend::Load(Program& p) {
    auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.model = u("u_model");
    p.viewProj = u("u_viewProj");
    p.normalMatrix = u("u_normalMatrix");
    p.uvTransform = u("u_uvTransform");
    p.texture = u("u_texture");
    p.color = u("u_color");
    p.emission = u("u_emission");
    p.lightDir = u("u_lightDir");
    p.lightColor = u("u_lightColor");
    p.ambient = u("u_ambient");
    p.lit = u("u_lit");
    p.fogFade = u("u_fogFade");
    p.useFog = u("u_useFog");
    p.cameraPos = u("u_cameraPos");
    p.fogColor = u("u_fogColor");
    p.fog = u("u_fog");
    p.screen = u("u_screen");
    p.invViewProj = u("u_invViewProj");
    p.mode = u("u_mode");
    p.top = u("u_top");
    p.horizon = u("u_horizon");
    p.bottom = u("u_bottom");
    p.exponent = u("u_exponent");
    p.exposure = u("u_exposure");
    p.rotation = u("u_rotation");
    p.cube = u("u_cube");
    p.panorama = u("u_panorama");
    p.alphaTexture = u("u_alphaTexture");
    // Sampler units are stored in the program, so they are set once here and must match the units
    // used when binding: 0 for ordinary textures, 1 for the cube map in CubeTexture, 2 for the
    // panorama in DrawSky. The cube and 2D samplers need separate units because GL rejects a draw
    // where two sampler types share one.
    glUseProgram(p.id);
    if (p.texture >= 0) glUniform1i(p.texture, 0);
    if (p.cube >= 0) glUniform1i(p.cube, 1);
    if (p.panorama >= 0) glUniform1i(p.panorama, 2);
    glUseProgram(0);
}

// Needs a current context, since it builds the programs and vertex arrays straight away. A shader
// that fails to build makes the constructor throw.
GlRenderBackend::GlRenderBackend(bool gles) : _gles(gles), _generation(NextGeneration()) {
    _mesh.id = BuildProgram(gles, internal::shaders::kMeshVertex, internal::shaders::kMeshFragment, "mesh");
    _dynamic.id =
        BuildProgram(gles, internal::shaders::kDynamicVertex, internal::shaders::kDynamicFragment, "dynamic");
    _sky.id = BuildProgram(gles, internal::shaders::kSkyVertex, internal::shaders::kSkyFragment, "sky");
    _ui.id = BuildProgram(gles, internal::shaders::kUiVertex, internal::shaders::kUiFragment, "ui");
    for (Program* p : {&_mesh, &_dynamic, &_sky, &_ui}) Load(*p);

    // Position, uv and colour at attribute locations 0, 1 and 2 (the dynamic and UI shaders).
    auto streamVao = [](GLuint& vao, GLuint& vbo, GLint positionSize, GLsizei stride, size_t position,
                        size_t uv, size_t color) {
        // glVertexAttribPointer records the buffer bound at that moment in the vertex array, so
        // the VBO must be bound first. The buffers stay empty here; they can be given new storage
        // later without repeating this setup, because the buffer name stays the same.
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, positionSize, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(uv));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(color));
    };
    // Dynamic vertices have three position components and UI vertices two. For the two-component
    // layout GL fills in z = 0 and w = 1, which lets DrawItems draw UI vertices with the dynamic
    // program.
    streamVao(_dynamicVao, _dynamicVbo, 3, sizeof(DynamicVertex), offsetof(DynamicVertex, position),
              offsetof(DynamicVertex, uv), offsetof(DynamicVertex, color));
    streamVao(_uiVao, _uiVbo, 2, sizeof(UiVertex), offsetof(UiVertex, position), offsetof(UiVertex, uv),
              offsetof(UiVertex, color));

    glGenVertexArrays(1, &_skyVao);  // the sky triangle is made from gl_VertexID
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    SS_LOG_INFO("Renderer ready: {}", Name());
}

// The context must still be current here. Queued mesh and texture names are released first, while
// this generation can still be matched to them.
GlRenderBackend::~GlRenderBackend() {
    CollectGarbage();
    for (Program* p : {&_mesh, &_dynamic, &_sky, &_ui})
        if (p->id) glDeleteProgram(p->id);
    GLuint vaos[] = {_dynamicVao, _uiVao, _skyVao};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {_dynamicVbo, _uiVbo};
    glDeleteBuffers(2, bufs);
}

// Deletes GL objects whose owners have queued them, at a point where the context is current.
// Entries from another generation are dropped without a delete, because the same number may now
// name an unrelated object in this context.
void GlRenderBackend::CollectGarbage() {
    auto& q = internal::GpuGarbage::Queue();
    for (const auto& n : q) {
        if (n.contextGeneration != _generation) continue;  // names of a context that is gone
        if (n.vao) glDeleteVertexArrays(1, &n.vao);
        if (n.vbo) glDeleteBuffers(1, &n.vbo);
        if (n.ibo) glDeleteBuffers(1, &n.ibo);
        if (n.texture) glDeleteTextures(1, &n.texture);
    }
    q.clear();
}

// Makes the mesh's buffers match its current version. When nothing changed it returns without
// binding anything, so the caller has to bind the vertex array itself before drawing.
void GlRenderBackend::PrepareMesh(const Mesh* m) {
    Mesh::GpuHandle& h = m->Gpu();
    // A handle from another context is forgotten rather than deleted, which sends the mesh through
    // the full creation path below.
    if (h.contextGeneration != _generation) h = Mesh::GpuHandle{};
    if (h.vao && h.uploadedVersion == m->Version()) return;
    if (!h.vao) {
        glGenVertexArrays(1, &h.vao);
        glGenBuffers(1, &h.vbo);
        glGenBuffers(1, &h.ibo);
        h.contextGeneration = _generation;
        // The vertex array must be bound before the index buffer, because the element buffer
        // binding is stored in the vertex array. That is also why the other branch binds only the
        // array and the vertex buffer: the index buffer comes back with the array.
        glBindVertexArray(h.vao);
        glBindBuffer(GL_ARRAY_BUFFER, h.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, h.ibo);
        GLsizei s = sizeof(Mesh::Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s,
                              reinterpret_cast<void*>(offsetof(Mesh::Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s,
                              reinterpret_cast<void*>(offsetof(Mesh::Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s,
                              reinterpret_cast<void*>(offsetof(Mesh::Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, s,
                              reinterpret_cast<void*>(offsetof(Mesh::Vertex, color)));
    } else {
        glBindVertexArray(h.vao);
        glBindBuffer(GL_ARRAY_BUFFER, h.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->Vertices().size() * sizeof(Mesh::Vertex)),
                 m->Vertices().data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->Indices().size() * sizeof(uint32_t)),
                 m->Indices().data(), GL_STATIC_DRAW);
    h.uploadedVersion = m->Version();
}

// Binds a texture to a unit, creating and uploading it on first use or after a version change;
// null is replaced by the white texture. If alphaUniform is given, the program that owns it must
// already be in use, because glUniform1f writes to the current program.
void GlRenderBackend::BindTexture(const Texture* t, int unit, int alphaUniform) {
    if (!t) t = Texture::White();
    Texture::GpuHandle& h = t->Gpu();
    if (h.contextGeneration != _generation) h = Texture::GpuHandle{};
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    if (!h.name) {
        glGenTextures(1, &h.name);
        h.contextGeneration = _generation;
    }
    glBindTexture(GL_TEXTURE_2D, h.name);
    if (h.uploadedVersion != t->Version()) {
        // GL assumes rows padded to 4 bytes by default. A one-byte texture 5 pixels wide has
        // 5-byte rows, which GL would otherwise read as 8 bytes apart, skewing the image.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // One-byte textures go up as R8: ES 3.0 and WebGL 2 have no alpha-only sized format and no
        // swizzle, so the programs read the coverage from red (u_alphaTexture).
        const bool alpha = t->GetFormat() == Texture::Format::Alpha8;
        glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, t->Width(), t->Height(), 0,
                     alpha ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, t->Pixels().data());
        // Neither filter uses mipmaps. Only level 0 is uploaded, and GL's default minifying filter
        // would treat such a texture as incomplete. Filter and wrap are applied only along with an
        // upload, so they follow the texture's version.
        GLint filter = t->GetFilter() == Texture::Filter::Nearest ? GL_NEAREST : GL_LINEAR;
        GLint wrap = t->GetWrap() == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        h.uploadedVersion = t->Version();
    }
    if (alphaUniform >= 0) glUniform1f(alphaUniform, t->GetFormat() == Texture::Format::Alpha8 ? 1.0f : 0.0f);
}

// Returns the cube map's name, left bound on unit 1, or 0 when the material does not have six
// square faces of equal size. DrawSky takes 0 as a sign to keep mode 0.
uint32_t GlRenderBackend::CubeTexture(const Material* m) {
    const auto& faces = m->CubeFaces();
    if (faces.size() != 6) return 0;
    // Re-upload when any face changed: the sum of the faces' versions and the material's.
    uint64_t version = m->CubeVersion();
    int size = 0;
    for (const auto& f : faces) {
        const Texture* t = f.Get();
        // The first face sets the size and the others must match it: 256, 256, 128 stops at the
        // third face. This runs before the GL handle is touched, so a rejected set creates
        // nothing.
        if (!t || t->Width() != t->Height() || (size && t->Width() != size)) return 0;
        size = t->Width();
        // Multiplying by 31 makes the result depend on face order. Starting from 0, contributions
        // of 7 then 9 give 7 * 31 + 9 = 226, while 9 then 7 give 286, so swapping two faces also
        // triggers an upload. The serial number tells apart different textures that share a
        // version.
        version = version * 31 + t->Version() + static_cast<uint64_t>(t->SerialNumber());
    }
    Texture::GpuHandle& h = m->CubeGpu();
    if (h.contextGeneration != _generation) h = Texture::GpuHandle{};
    if (!h.name) {
        glGenTextures(1, &h.name);
        h.contextGeneration = _generation;
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, h.name);
    if (h.uploadedVersion != version) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Face i goes to the target at POSITIVE_X + i, so the material's faces must be in GL
        // order: +X, -X, +Y, -Y, +Z, -Z.
        for (int i = 0; i < 6; ++i)
            glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i), 0, GL_RGBA8, size, size, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, faces[static_cast<size_t>(i)].Get()->Pixels().data());
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        h.uploadedVersion = version;
    }
    return h.name;
}

// Applies blending, depth writes and culling, skipping what the cache says is already set. A
// cached -1 matches no real value and forces the calls.
void GlRenderBackend::SetMaterialState(const Material* m) {
    int blend = static_cast<int>(m->Blend());
    if (blend != _blend) {
        if (m->Blend() == Material::BlendMode::Opaque) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            // Blended surfaces are still depth tested but write no depth, so one does not hide
            // another drawn after it. For a source of 0.8 with alpha 0.5 over 0.2, additive gives
            // 0.4 + 0.2 = 0.6 and the other mode 0.4 + 0.1 = 0.5.
            glDepthMask(GL_FALSE);
            if (m->Blend() == Material::BlendMode::Additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        _blend = blend;
    }
    int cull = m->DoubleSided() ? 0 : 1;
    if (cull != _cull) {
        if (cull)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        _cull = cull;
    }
}

// Switches program and sends the camera, fog and light values. Uniforms belong to a program, so
// this has to run again on a switch between programs and for a new camera.
void GlRenderBackend::SetFrameUniforms(const Program& p, const RenderQueue& q, const FrameLighting& l) {
    glUseProgram(p.id);
    _boundProgram = p.id;
    if (p.viewProj >= 0) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(q.viewProjection));
    if (p.cameraPos >= 0) glUniform3fv(p.cameraPos, 1, glm::value_ptr(q.position));
    if (p.fogColor >= 0) glUniform4f(p.fogColor, l.fogColor.r, l.fogColor.g, l.fogColor.b, 1);
    // The third component is an on/off flag for fog; DrawItems overwrites this uniform for the
    // mesh program as materials change.
    if (p.fog >= 0) glUniform3f(p.fog, l.fogStart, l.fogEnd, l.fog ? 1.0f : 0.0f);
    if (p.lightDir >= 0) glUniform3fv(p.lightDir, 1, glm::value_ptr(l.lightDirection));
    if (p.lightColor >= 0) glUniform3f(p.lightColor, l.lightColor.r, l.lightColor.g, l.lightColor.b);
    if (p.ambient >= 0) glUniform3f(p.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
}

// Draws the background for one camera, after the clear and before the scene. It writes no depth,
// so scene geometry drawn later covers it.
void GlRenderBackend::DrawSky(const RenderQueue& q) {
    const Material* m = q.sky;
    int mode = 0;
    // CubeTexture uploads and binds as a side effect, and the && keeps it from running for other
    // shader kinds. Mode stays 0 when the cube faces are unusable or the panorama is null.
    if (m->Shader() == Material::ShaderKind::SkyCube && CubeTexture(m)) mode = 1;
    if (m->Shader() == Material::ShaderKind::SkyPanoramic && m->Panorama()) {
        BindTexture(m->Panorama(), 2);
        mode = 2;
    }
    Matrix4x4 viewRot = q.view;
    // Column 3 of a glm matrix holds the translation. Clearing it leaves only the camera's
    // rotation, so the inverse turns clip positions into directions and the sky does not shift as
    // the camera moves.
    viewRot[3] = Vector4(0, 0, 0, 1);
    Matrix4x4 inv = glm::inverse(q.projection * viewRot);
    glUseProgram(_sky.id);
    _boundProgram = _sky.id;
    glUniformMatrix4fv(_sky.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform1i(_sky.mode, mode);
    Color top = m->SkyTopColor(), hor = m->SkyHorizonColor(), bot = m->SkyBottomColor();
    glUniform4f(_sky.top, top.r, top.g, top.b, top.a);
    glUniform4f(_sky.horizon, hor.r, hor.g, hor.b, hor.a);
    glUniform4f(_sky.bottom, bot.r, bot.g, bot.b, bot.a);
    glUniform1f(_sky.exponent, m->SkyExponent());
    glUniform1f(_sky.exposure, m->Exposure());
    glUniform1f(_sky.rotation, glm::radians(m->SkyRotation()));
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Blending and culling were just changed behind the cache, so both are marked unknown and the
    // next material sets them again.
    _blend = _cull = -1;
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    // A core profile needs a vertex array bound for a draw, even though this one has no attributes
    // enabled.
    glBindVertexArray(_skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_drawCalls;
    glDepthMask(GL_TRUE);
}

// Writes one queue's vertices at the start of the shared buffer. Storage grows to the larger of
// the request and double the old capacity: from 1000 bytes, a request for 1200 gives 2000 and one
// for 5000 gives 5000. An empty upload must be kept out by the caller, as DrawFrame does.
void GlRenderBackend::UploadDynamic(const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, _dynamicVbo);
    if (bytes > _dynamicCapacity) {
        _dynamicCapacity = std::max(bytes, _dynamicCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_dynamicCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Draws the items in the order given, without sorting. Depth and blending results therefore depend
// on how the queue was built. Matrices, materials and meshes are reached through pointers and must
// outlive the call.
void GlRenderBackend::DrawItems(const std::vector<DrawItem>& items, const RenderQueue& q, const UiBatch& ui,
                                const FrameLighting& l) {
    const Material* lastMaterial = nullptr;
    for (const DrawItem& d : items) {
        if (d.kind == DrawItem::Kind::Mesh) {
            const Mesh* mesh = d.mesh;
            if (d.subMesh >= mesh->SubMeshes().size()) continue;
            const Mesh::SubMesh& sm = mesh->SubMeshes()[d.subMesh];
            if (sm.indexCount == 0) continue;
            // A program switch also clears lastMaterial, because SetFrameUniforms has just
            // replaced the fog value that the material block adjusts.
            if (_boundProgram != _mesh.id) {
                SetFrameUniforms(_mesh, q, l);
                lastMaterial = nullptr;
            }
            PrepareMesh(mesh);
            glBindVertexArray(mesh->Gpu().vao);
            const Material* m = d.material;
            // Consecutive items with the same material pointer skip this block and reuse the
            // uniforms and the texture on unit 0. Anything new that disturbs those between mesh
            // draws must reset lastMaterial.
            if (m != lastMaterial) {
                SetMaterialState(m);
                Color c = m->GetColor(), e = m->Emission();
                glUniform4f(_mesh.color, c.r, c.g, c.b, c.a);
                glUniform3f(_mesh.emission, e.r, e.g, e.b);
                glUniform1f(_mesh.lit, m->Shader() == Material::ShaderKind::Lit ? 1.0f : 0.0f);
                glUniform1f(_mesh.fogFade, m->Blend() == Material::BlendMode::Additive ? 0.0f : 1.0f);
                glUniform4f(_mesh.uvTransform, m->Tiling().x, m->Tiling().y, m->Offset().x, m->Offset().y);
                // Both branches must write the uniform, since the previous material may have
                // switched fog off in the same program.
                if (!m->ReceivesFog())
                    glUniform3f(_mesh.fog, 0, 0, 0);
                else
                    glUniform3f(_mesh.fog, l.fogStart, l.fogEnd, l.fog ? 1.0f : 0.0f);
                BindTexture(m->MainTexture(), 0, _mesh.alphaTexture);
                lastMaterial = m;
            }
            glUniformMatrix4fv(_mesh.model, 1, GL_FALSE, glm::value_ptr(*d.model));
            // Normals need the inverse transpose to stay perpendicular under uneven scaling. With
            // a scale of (2, 1, 1), the normal direction (1, 1, 0) becomes (0.5, 1, 0), not (2, 1,
            // 0).
            glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(*d.model)));
            glUniformMatrix3fv(_mesh.normalMatrix, 1, GL_FALSE, glm::value_ptr(nm));
            // The last argument is a byte offset into the bound index buffer: firstIndex 36
            // becomes 36 * 4 = 144.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(sm.firstIndex) * sizeof(uint32_t)));
            ++_drawCalls;
            continue;
        }
        // Dynamic geometry and world-space canvases share one program.
        if (_boundProgram != _dynamic.id) {
            SetFrameUniforms(_dynamic, q, l);
            lastMaterial = nullptr;
        }
        if (d.kind == DrawItem::Kind::Dynamic) {
            const Material* m = d.material;
            SetMaterialState(m);
            Color c = m->GetColor();
            glUniform4f(_dynamic.color, c.r, c.g, c.b, c.a);
            glUniform1f(_dynamic.fogFade, m->Blend() == Material::BlendMode::Additive ? 0.0f : 1.0f);
            glUniform1f(_dynamic.useFog, m->ReceivesFog() && l.fog ? 1.0f : 0.0f);
            // The model matrix is reset to identity because a canvas item may have left its own in
            // this program; dynamic vertices are used as they were uploaded.
            glUniformMatrix4fv(_dynamic.model, 1, GL_FALSE, glm::value_ptr(Matrix4x4(1.0f)));
            BindTexture(m->MainTexture(), 0, _dynamic.alphaTexture);
            glBindVertexArray(_dynamicVao);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(d.firstVertex),
                         static_cast<GLsizei>(d.vertexCount));
        } else {
            // Canvas items have no material here, so the blend, depth and cull state is set by
            // hand and the cache is marked unknown.
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            _blend = _cull = -1;
            glUniform4f(_dynamic.color, 1, 1, 1, 1);
            glUniform1f(_dynamic.useFog, 0);
            glUniformMatrix4fv(_dynamic.model, 1, GL_FALSE, glm::value_ptr(*d.model));
            BindTexture(d.texture, 0, _dynamic.alphaTexture);
            glBindVertexArray(_uiVao);
            if (d.hasScissor) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(d.scissor.x, d.scissor.y, d.scissor.width, d.scissor.height);
            }
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(d.firstVertex),
                         static_cast<GLsizei>(d.vertexCount));
            if (d.hasScissor) {
                // The scissor test stays on for the whole queue, so only the rectangle is put
                // back. Without this, later items would be clipped to the canvas's rectangle
                // instead of the camera's viewport.
                glScissor(q.viewport.x, q.viewport.y, q.viewport.width, q.viewport.height);
            }
        }
        (void)ui;
        ++_drawCalls;
        // Dynamic and canvas items bind their own texture on unit 0 and may change state, so the
        // next mesh must apply its material in full.
        lastMaterial = nullptr;
    }
}

// Draws the batches not marked as world on top of the finished scene, in batch order and across
// the whole drawable. World batches are skipped because they are drawn from the queues in
// DrawItems. The UI vertices must already be in the buffer.
void GlRenderBackend::DrawScreenUi(const UiBatch& ui, Vector2Int size) {
    bool any = false;
    for (const auto& b : ui.Batches()) any = any || !b.world;
    if (!any) return;
    glViewport(0, 0, size.x, size.y);
    // With the depth test off GL neither tests nor writes depth, so order alone decides what is on
    // top. It is turned on again at the end.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _blend = _cull = -1;
    glUseProgram(_ui.id);
    _boundProgram = _ui.id;
    glUniform2f(_ui.screen, static_cast<float>(size.x), static_cast<float>(size.y));
    glBindVertexArray(_uiVao);
    for (const auto& b : ui.Batches()) {
        if (b.world) continue;
        if (b.hasScissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.scissor.x, b.scissor.y, b.scissor.width, b.scissor.height);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        BindTexture(b.texture, 0, _ui.alphaTexture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++_drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
}

// Draws one complete frame into the framebuffer that is currently bound. Queues are drawn in the
// order given, so a later camera lands on top of an earlier one where viewports overlap.
void GlRenderBackend::DrawFrame(const std::vector<RenderQueue>& queues, const UiBatch& ui,
                                const FrameLighting& lighting, Vector2Int size) {
    CollectGarbage();
    _drawCalls = 0;
    // Other code may have changed GL state since the last frame, so nothing cached is carried over
    // and the fixed state is set again below.
    _blend = _cull = _depthWrite = -1;
    _boundProgram = 0;
    glFrontFace(GL_CW);  // the scene's triangles run clockwise seen from their front
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, size.x, size.y);
    if (queues.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // UI vertices go up once; world canvases and the screen UI draw from the same buffer.
    if (!ui.Vertices().empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
        size_t bytes = ui.Vertices().size() * sizeof(UiVertex);
        if (bytes > _uiCapacity) {
            _uiCapacity = std::max(bytes, _uiCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_uiCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), ui.Vertices().data());
    }
    for (const RenderQueue& q : queues) {
        if (q.viewport.width <= 0 || q.viewport.height <= 0) continue;
        glViewport(q.viewport.x, q.viewport.y, q.viewport.width, q.viewport.height);
        // glClear ignores the viewport but obeys the scissor rectangle, so this is what keeps one
        // camera's clear from wiping the areas of the others.
        glEnable(GL_SCISSOR_TEST);
        glScissor(q.viewport.x, q.viewport.y, q.viewport.width, q.viewport.height);
        Camera::ClearFlags flags = q.camera ? q.camera->GetClearFlags() : Camera::ClearFlags::SolidColor;
        Color bg = q.camera ? q.camera->BackgroundColor() : Color::Black();
        // glClear also obeys the depth mask. If it were left off by blended items, the depth
        // buffer would not be cleared.
        glDepthMask(GL_TRUE);
        // Skybox clears the colour too, so the background colour shows if the queue has no sky
        // material. The Nothing flag matches neither branch and keeps both colour and depth.
        if (flags == Camera::ClearFlags::Skybox || flags == Camera::ClearFlags::SolidColor) {
            glClearColor(bg.r, bg.g, bg.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (flags == Camera::ClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        if (q.sky) DrawSky(q);
        // Each queue overwrites the same buffer from offset 0, so an item's firstVertex counts
        // within its own queue. Draws already issued for an earlier queue are unaffected, because
        // GL keeps command order.
        if (!q.dynamicVertices.empty())
            UploadDynamic(q.dynamicVertices.data(), q.dynamicVertices.size() * sizeof(DynamicVertex));
        // Forces SetFrameUniforms for this queue even if the same program was used last; otherwise
        // the previous camera's matrices would remain.
        _boundProgram = 0;
        DrawItems(q.opaque, q, ui, lighting);
        DrawItems(q.transparent, q, ui, lighting);
        glDepthMask(GL_TRUE);
        // The depth mask was just changed without SetMaterialState, which ties it to the blend
        // mode, so the cached blend mode no longer describes the real state.
        _blend = -1;
        glDisable(GL_SCISSOR_TEST);
    }
    DrawScreenUi(ui, size);
    glBindVertexArray(0);
    _hasFrame = true;
    _frameSize = size;
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        static int reported = 0;
        // The counter is static, so at most five warnings are logged over the whole process rather
        // than one per frame.
        if (reported++ < 5) SS_LOG_WARN("GL error 0x{:x} after the frame", static_cast<unsigned>(err));
    }
}

// Returns false before the first frame or for an empty drawable, leaving the outputs untouched. It
// reads the currently bound framebuffer, so on a double-buffered window it belongs before the
// swap, after which the back buffer's content is undefined.
bool GlRenderBackend::ReadPixels(std::vector<uint8_t>& out, int& width, int& height) {
    if (!_hasFrame || _frameSize.x <= 0 || _frameSize.y <= 0) return false;
    width = _frameSize.x;
    height = _frameSize.y;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    out.resize(raw.size());
    size_t row = static_cast<size_t>(width) * 4;
    // GL returns the bottom row first, so rows are copied in reverse: with height 3, output row 0
    // comes from raw row 2 and output row 2 from raw row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * row,
                    raw.data() + static_cast<size_t>(height - 1 - y) * row, row);
    // Alpha is the fourth byte of a pixel, at 3, 7, 11 and so on. Blending can leave other values
    // there, which would show up as transparency in a saved image.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

bool GlRenderBackend::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!ReadPixels(px, w, h)) {
        SS_LOG_ERROR("Cannot save the screenshot {}: no frame has been drawn yet", path);
        return false;
    }
    std::vector<uint8_t> png;
    // The encoder may deliver the PNG in several pieces, so the callback appends each piece to the
    // vector passed as context.
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (!stbi_write_png_to_func(sink, &png, w, h, 4, px.data(), w * 4)) {
        SS_LOG_ERROR("Cannot encode the screenshot {}", path);
        return false;
    }
    SDL_RWops* f = SDL_RWFromFile(path.c_str(), "wb");
    if (!f) {
        SS_LOG_ERROR("Cannot write the screenshot {}: {}", path, SDL_GetError());
        return false;
    }
    bool ok = SDL_RWwrite(f, png.data(), 1, png.size()) == png.size();
    // The close stands on the left of && so that it runs even after a short write. Its result
    // counts too, because buffered data may only fail to reach the disk at that point.
    ok = SDL_RWclose(f) == 0 && ok;
    if (!ok) {
        SS_LOG_ERROR("Cannot write the screenshot {}: {}", path, SDL_GetError());
        return false;
    }
    SS_LOG_INFO("Screenshot saved: {} ({}x{})", path, w, h);
    return true;
}

}  // namespace engine
