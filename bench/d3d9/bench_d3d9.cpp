// 5,000 draws of a small textured mesh per frame with render-state changes between draws: through the
// Direct3D 9 layer, and the same work issued straight to OpenGL. The ratio of the two is the layer's cost.
#include "d3d9.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kDraws = 5000;
constexpr int kSize = 256;

struct Vertex {
  float x, y, z;
  DWORD color;
  float u, v;
};

void quad(Vertex out[4], float size)
{
  const float c[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  for (int i = 0; i < 4; i++)
    out[i] = {c[i][0] * size, c[i][1] * size, 0.5f, 0xFFFFFFFF, (c[i][0] + 1) / 2, (1 - c[i][1]) / 2};
}

const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};

D3DMATRIX translation(float x, float y)
{
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1;
  m._41 = x;
  m._42 = y;
  return m;
}

float offset(int i, int axis) { return float((i * (axis ? 7 : 13)) % 97) / 48.5f - 1.0f; }

void layer_frames(benchmark::State &state)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = pp.BackBufferHeight = kSize;
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;
  pp.Windowed = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice9 *dev = nullptr;
  if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev) != D3D_OK) {
    state.SkipWithError("no device");
    return;
  }
  IDirect3DVertexBuffer9 *vb = nullptr;
  IDirect3DIndexBuffer9 *ib = nullptr;
  IDirect3DTexture9 *tex = nullptr;
  dev->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr);
  dev->CreateIndexBuffer(sizeof(kIndices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
  dev->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
  void *p = nullptr;
  vb->Lock(0, 0, &p, 0);
  quad(static_cast<Vertex *>(p), 0.01f);
  vb->Unlock();
  ib->Lock(0, 0, &p, 0);
  std::memcpy(p, kIndices, sizeof(kIndices));
  ib->Unlock();
  D3DLOCKED_RECT lr;
  tex->LockRect(0, &lr, nullptr, 0);
  std::memset(lr.pBits, 0xA0, size_t(lr.Pitch) * 64);
  tex->UnlockRect(0);
  dev->SetRenderState(D3DRS_LIGHTING, 0);
  dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  dev->SetStreamSource(0, vb, 0, sizeof(Vertex));
  dev->SetIndices(ib);
  dev->SetTexture(0, tex);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  for (auto _ : state) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->BeginScene();
    for (int i = 0; i < kDraws; i++) {
      D3DMATRIX world = translation(offset(i, 0), offset(i, 1));
      dev->SetTransform(D3DTS_WORLD, &world);
      dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u | DWORD(i * 2654435761u >> 8));
      dev->SetRenderState(D3DRS_ALPHABLENDENABLE, i & 1);
      dev->SetRenderState(D3DRS_ZWRITEENABLE, (i >> 1) & 1);
      dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    }
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    glFinish();
  }
  state.counters["draws/s"] = benchmark::Counter(double(kDraws) * double(state.iterations()), benchmark::Counter::kIsRate);
  tex->Release();
  vb->Release();
  ib->Release();
  dev->Release();
  d3d->Release();
}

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

void direct_gl_frames(benchmark::State &state)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window *window = SDL_CreateWindow("gl", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    state.SkipWithError("no context");
    return;
  }
  GLuint program = glCreateProgram();
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexGlsl), fs = compile(GL_FRAGMENT_SHADER, kFragmentGlsl);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glUseProgram(program);
  GLint worldLoc = glGetUniformLocation(program, "world"), factorLoc = glGetUniformLocation(program, "factor");
  GLuint vao, buffers[2], tex, fbo, rb[2];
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
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void *>(12));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void *>(16));
  for (GLuint i = 0; i < 3; i++)
    glEnableVertexAttribArray(i);
  std::vector<uint8_t> pixels(64 * 64 * 4, 0xA0);
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // The same render target set-up as the layer's back buffer.
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(2, rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
  glViewport(0, 0, kSize, kSize);
  glEnable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (auto _ : state) {
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < kDraws; i++) {
      D3DMATRIX world = translation(offset(i, 0), offset(i, 1));
      glUniformMatrix4fv(worldLoc, 1, GL_FALSE, &world.m[0][0]);
      DWORD f = 0xFF000000u | DWORD(i * 2654435761u >> 8);
      glUniform4f(factorLoc, float((f >> 16) & 255) / 255, float((f >> 8) & 255) / 255, float(f & 255) / 255, 1);
      if (i & 1)
        glEnable(GL_BLEND);
      else
        glDisable(GL_BLEND);
      glDepthMask((i >> 1) & 1 ? GL_TRUE : GL_FALSE);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
  }
  state.counters["draws/s"] = benchmark::Counter(double(kDraws) * double(state.iterations()), benchmark::Counter::kIsRate);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}

BENCHMARK(direct_gl_frames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(layer_frames)->Unit(benchmark::kMillisecond)->UseRealTime();
