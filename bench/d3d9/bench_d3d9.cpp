// 5,000 draws of a small textured mesh per frame with render-state changes between draws: through the
// Direct3D 9 layer, and the same work issued straight to OpenGL, in alternating rounds; both sides present
// each frame. The ratio of the two is the layer's cost; run with GALLIUM_NOOP=1 to time submission alone.
#include "bench_rounds.h"
#include "glPeerContext.h"

#include "d3d9.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Draws the same 5,000 small quads through the Direct3D 9 layer and through plain OpenGL, and
// hands both to run_rounds for timing. LayerScene and GlScene each own a window and context and
// offer open(), enter() and frame(). The vertices, indices, offsets and colour factors come from
// shared helpers, so both sides submit the same data. A scene's enter() must come before its
// frame(), because the two contexts take turns on one thread.
constexpr int kDraws = 5000;
constexpr int kSize = 256;

// The field order is a contract with both sides: SetFVF expects position, diffuse, then texture
// coordinates, and the OpenGL attribute pointers use byte offsets 0, 12 and 16 with a stride of
// 24.
struct Vertex {
  float x, y, z;
  DWORD color;
  float u, v;
};

void quad(Vertex out[4], float size)
{
  // Corners run top left, top right, bottom left, bottom right. Texture v is flipped against y, so
  // the top left corner gets (0, 0) and the bottom right (1, 1).
  const float c[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  for (int i = 0; i < 4; i++)
    out[i] = {c[i][0] * size, c[i][1] * size, 0.5f, 0xFFFFFFFF, (c[i][0] + 1) / 2, (1 - c[i][1]) / 2};
}

// Both triangles wind clockwise on screen, which Direct3D's default culling keeps; OpenGL culls
// nothing unless asked.
const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};

// The offset sits in the fourth row, for row vectors. In memory those are elements 12 and 13,
// which OpenGL reads as the last column, so one matrix serves both sides.
D3DMATRIX translation(float x, float y)
{
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1;
  m._41 = x;
  m._42 = y;
  return m;
}

// Scatters the quads over the clip square: the remainder 0 to 96 maps to -1 up to about 0.98. Draw
// 1 lands at x = 13 / 48.5 - 1 = -0.73 and y = 7 / 48.5 - 1 = -0.86, and positions repeat after 97
// draws.
float offset(int i, int axis) { return float((i * (axis ? 7 : 13)) % 97) / 48.5f - 1.0f; }
// The product wraps at 32 bits and the shift leaves 24 bits of colour under an opaque alpha: draw
// 0 gives 0xFF000000, draw 1 gives 0xFF9E3779.
DWORD factor(int i) { return 0xFF000000u | DWORD(i * 2654435761u >> 8); }

// The layer's side: a device of its own window and context.
class LayerScene {
public:
  bool open()
  {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = pp.BackBufferHeight = kSize;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.Windowed = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Presents without waiting for the display's refresh, as the swap interval of 0 does on the
    // OpenGL side.
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (!d3d_ || d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev_) != D3D_OK)
      return false;
    // The device's context is current right after creation. It is remembered now because opening
    // the other scene makes a different one current.
    window_ = SDL_GL_GetCurrentWindow();
    context_ = SDL_GL_GetCurrentContext();
    dev_->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb_, nullptr);
    dev_->CreateIndexBuffer(sizeof(kIndices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib_, nullptr);
    dev_->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex_, nullptr);
    void *p = nullptr;
    vb_->Lock(0, 0, &p, 0);
    quad(static_cast<Vertex *>(p), 0.01f);
    vb_->Unlock();
    ib_->Lock(0, 0, &p, 0);
    std::memcpy(p, kIndices, sizeof(kIndices));
    ib_->Unlock();
    D3DLOCKED_RECT lr;
    tex_->LockRect(0, &lr, nullptr, 0);
    // Pitch is the real byte length of a row and may exceed 64 * 4, so the fill goes by it.
    std::memset(lr.pBits, 0xA0, size_t(lr.Pitch) * 64);
    tex_->UnlockRect(0);
    // With lighting on, the colour would come from lights and material, and these vertices carry
    // no normals.
    dev_->SetRenderState(D3DRS_LIGHTING, 0);
    dev_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    dev_->SetStreamSource(0, vb_, 0, sizeof(Vertex));
    dev_->SetIndices(ib_);
    dev_->SetTexture(0, tex_);
    // The first argument is left at its default, the texture, so a pixel is texture times factor.
    // The OpenGL shader also multiplies by the vertex colour, which is white and changes nothing.
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    dev_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    return true;
  }

  // Without a device, only the Direct3D object may need releasing. Otherwise the layer's context
  // is made current first, since the peer may have been the last to run, and resources go before
  // the device and the device before its creator.
  ~LayerScene()
  {
    if (!dev_) {
      if (d3d_)
        d3d_->Release();
      return;
    }
    enter();
    tex_->Release();
    vb_->Release();
    ib_->Release();
    dev_->Release();
    d3d_->Release();
  }

  void enter() { SDL_GL_MakeCurrent(window_, context_); }

  void frame()
  {
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev_->BeginScene();
    for (int i = 0; i < kDraws; i++) {
      D3DMATRIX world = translation(offset(i, 0), offset(i, 1));
      dev_->SetTransform(D3DTS_WORLD, &world);
      dev_->SetRenderState(D3DRS_TEXTUREFACTOR, factor(i));
      // Blending flips on every draw and depth writing on every second one, so the pair of states
      // repeats after four draws: off/off, on/off, off/on, on/on.
      dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, i & 1);
      dev_->SetRenderState(D3DRS_ZWRITEENABLE, (i >> 1) & 1);
      dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    }
    dev_->EndScene();
    dev_->Present(nullptr, nullptr, nullptr, nullptr);
    // Waits until the submitted work is finished, so a frame's time includes its execution and
    // none of it spills into the other side's turn.
    glFinish();
  }

private:
  IDirect3D9 *d3d_ = nullptr;
  IDirect3DDevice9 *dev_ = nullptr;
  IDirect3DVertexBuffer9 *vb_ = nullptr;
  IDirect3DIndexBuffer9 *ib_ = nullptr;
  IDirect3DTexture9 *tex_ = nullptr;
  SDL_Window *window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

const char *kVertexGlsl = "#version 330 core\n"
                          "layout(location = 0) in vec3 pos; layout(location = 1) in vec4 color;\n"
                          "layout(location = 2) in vec2 uv;\n"
                          "uniform mat4 world; uniform vec4 factor;\n"
                          "out vec4 c; out vec2 t;\n"
                          "void main() { c = color * factor; t = uv; gl_Position = world * vec4(pos, 1.0); }\n";
const char *kFragmentGlsl = "#version 330 core\n"
                            "in vec4 c; in vec2 t; uniform sampler2D tex; out vec4 o;\n"
                            "void main() { o = texture(tex, t) * c; }\n";

GLuint compile(GLenum type, const char *text)
{
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

// The peer: the same draws straight to OpenGL, into its window's back buffer (colour, alpha, 24-bit depth,
// 8-bit stencil like the layer's), swapped at the end of each frame as the layer presents its own.
class GlScene {
public:
  bool open()
  {
    // The lambda captures nothing, so it converts to the plain function pointer that open() takes.
    // It runs before the window is created, when SDL still heeds these attributes.
    if (!context_.open(kSize, kSize, [] {
          SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
          SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
          SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
          SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        }))
      return false;
    SDL_GL_SetSwapInterval(0);
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexGlsl), fs = compile(GL_FRAGMENT_SHADER, kFragmentGlsl);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glUseProgram(program);
    worldLoc_ = glGetUniformLocation(program, "world");
    factorLoc_ = glGetUniformLocation(program, "factor");
    GLuint vao, buffers[2], tex;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    Vertex v[4];
    quad(v, 0.01f);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(v), v, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    // A 0xAARRGGBB value lies in little-endian memory as B, G, R, A, which GL_BGRA puts back in
    // order. Normalizing maps 255 to 1.0.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void *>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void *>(16));
    for (GLuint i = 0; i < 3; i++)
      glEnableVertexAttribArray(i);
    std::vector<uint8_t> pixels(64 * 64 * 4, 0xA0);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    // The default minifying filter reads mipmaps, and with just one level uploaded the texture
    // would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glViewport(0, 0, kSize, kSize);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
  }

  void enter() { context_.enter(); }

  void frame()
  {
    // glClear obeys the depth mask, and the last draw's mask carries over from the previous frame.
    // Draw 4999 happens to leave it on, but a count of 5001 would end with it off and the depth
    // buffer would not be cleared.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < kDraws; i++) {
      D3DMATRIX world = translation(offset(i, 0), offset(i, 1));
      // No transpose is asked for; see translation() for why the memory order already fits.
      glUniformMatrix4fv(worldLoc_, 1, GL_FALSE, &world.m[0][0]);
      DWORD f = factor(i);
      // Unpacks red, green and blue to 0..1, so 0x9E becomes 158 / 255 = 0.62. Alpha is passed as
      // 1 because factor() always sets it to 255.
      glUniform4f(factorLoc_, float((f >> 16) & 255) / 255, float((f >> 8) & 255) / 255, float(f & 255) / 255, 1);
      if (i & 1)
        glEnable(GL_BLEND);
      else
        glDisable(GL_BLEND);
      glDepthMask((i >> 1) & 1 ? GL_TRUE : GL_FALSE);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
    SDL_GL_SwapWindow(context_.window());
    glFinish();
  }

private:
  GlPeerContext context_;
  GLint worldLoc_ = -1, factorLoc_ = -1;
};

void layer_against_gl_draws(benchmark::State &state)
{
  // The 0 keeps a driver already chosen in the environment. It has to be set before open() starts
  // SDL's video.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  LayerScene layer;
  GlScene gl;
  if (!layer.open() || !gl.open()) {
    state.SkipWithError("no device");
    return;
  }
  BenchSide project{"layer", [&] { layer.enter(); }, [&] { layer.frame(); }};
  BenchSide peer{"gl", [&] { gl.enter(); }, [&] { gl.frame(); }};
  // 9 rounds of 10 frames make 90 timed frames, or 450,000 draws, per side.
  run_rounds(state, project, peer, 9, 10);
  state.counters["draws"] = kDraws;
}

}

// One iteration already holds the warm-up and the rounds of both sides, so the reported time is
// their sum; the figures to compare are in the counters.
BENCHMARK(layer_against_gl_draws)->Iterations(1)->Unit(benchmark::kMillisecond);
