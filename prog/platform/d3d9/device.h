// The device: shadow state with dirty bits, applied to OpenGL at draw time; frames, targets and reset.
#pragma once

#include "device_state.h"
#include "fixed_function.h"
#include "frame_latency.h"
#include "gamma_ramp.h"
#include "include/d3d9.h"
#include "objects.h"
#include "programs.h"
#include "refcount.h"
#include "shaders.h"
#include "uniform_stream.h"

#include <SDL.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace d3d9gl {

class Direct3D9;

// Rows of a frame kept from the window (bottom first) into a front-buffer image (top first, opaque).
void copy_kept_frame(const std::vector<uint8_t> &kept, UINT width, UINT height, std::vector<uint8_t> &out,
                     UINT outWidth);
class Device;
class StateBlock;

class SwapChain final : public IDirect3DSwapChain9 {
public:
  explicit SwapChain(Device &device) : device_(device) {}
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Present(const RECT *src, const RECT *dst, D3D9WindowHandle window, const void *dirty, DWORD flags) override;
  HRESULT GetFrontBufferData(IDirect3DSurface9 *dest) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **surface) override;
  HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS *params) override;

private:
  Device &device_;
};

// std140 images of the D3DCommon block, which draws change most (transforms, factor), and the D3DStages
// block (glsl_common.cpp).
struct CommonUniforms {
  float posFix[4];
  float viewport[4];
  float fogParams[4];
  float fogColor[4];
  float tfactor[4];
  float alphaRef[4];
  float clipPlanes[6][4];
  float worldViewProj[16];
  float worldView[16];
  float world[16];
};

struct StageUniforms {
  float texMatrix[8][16];
  float stageConst[8][4];
  float bumpMat[8][4];
  float bumpLum[8][4]; // luminance scale and offset
  int vsInt[16][4];
  int vsBool[16][4];
};

// OpenGL state as the device last set it, so a draw issues only the calls whose values changed; kUnknown
// until first set.
// Stores the value and says whether it differs from what the cache held.
inline bool changed(uint64_t &cached, uint64_t value)
{
  if (cached == value)
    return false;
  cached = value;
  return true;
}

struct GlStateCache {
  static constexpr uint64_t kUnknown = ~0ull;
  uint64_t blend = kUnknown, blendEquation = kUnknown, blendFunc = kUnknown, blendColor = kUnknown;
  uint64_t colorMask = kUnknown, depthTest = kUnknown, depthFunc = kUnknown, depthMask = kUnknown;
  uint64_t stencilTest = kUnknown, clipDistances = kUnknown;
  uint64_t frontFace = kUnknown, cullFace = kUnknown, polygonMode = kUnknown, polygonOffset = kUnknown;
  uint64_t multisample = kUnknown;
};

class Device final : public IDirect3DDevice9, public RefCounted {
public:
  Device(Direct3D9 *d3d, SDL_Window *window, bool ownWindow, SDL_GLContext context, const D3DCAPS9 &caps);
  ~Device() override;
  // Builds the back buffer and depth buffer for the parameters.
  HRESULT initialise(const D3DPRESENT_PARAMETERS &params);

  D3D9GL_REFCOUNT_METHODS

  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override;
  HRESULT GetDeviceCaps(D3DCAPS9 *caps) override;
  HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9 **swapChain) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS *params) override;
  HRESULT Present(const RECT *src, const RECT *dst, D3D9WindowHandle window, const void *dirtyRegion) override;
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **surface) override;
  void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP *ramp) override;

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9 **texture, HANDLE *shared) override;
  HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DCubeTexture9 **texture, HANDLE *shared) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9 **buffer,
                             HANDLE *shared) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9 **buffer,
                            HANDLE *shared) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD quality,
                             BOOL lockable, IDirect3DSurface9 **surface, HANDLE *shared) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    DWORD quality, BOOL discard, IDirect3DSurface9 **surface, HANDLE *shared) override;
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9 **surface, HANDLE *shared) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture9 *source, IDirect3DBaseTexture9 *dest) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9 *renderTarget, IDirect3DSurface9 *dest) override;
  HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9 *dest) override;
  HRESULT StretchRect(IDirect3DSurface9 *source, const RECT *sourceRect, IDirect3DSurface9 *dest, const RECT *destRect,
                      D3DTEXTUREFILTERTYPE filter) override;

  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9 *surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9 **surface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9 *surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9 **surface) override;

  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX *matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9 *viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9 *viewport) override;
  HRESULT SetClipPlane(DWORD index, const float *plane) override;
  HRESULT GetClipPlane(DWORD index, float *plane) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD *value) override;

  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9 **block) override;
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(IDirect3DStateBlock9 **block) override;

  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9 *texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9 **texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD *value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD *value) override;

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minVertex, UINT numVertices,
                               UINT startIndex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void *vertices, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertex, UINT numVertices, UINT primitiveCount,
                                 const void *indices, D3DFORMAT indexFormat, const void *vertices,
                                 UINT stride) override;

  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **decl) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9 *decl) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9 **decl) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT GetFVF(DWORD *fvf) override;

  HRESULT CreateVertexShader(const DWORD *function, IDirect3DVertexShader9 **shader) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9 *shader) override;
  HRESULT GetVertexShader(IDirect3DVertexShader9 **shader) override;
  HRESULT SetVertexShaderConstantF(UINT start, const float *data, UINT count) override;
  HRESULT GetVertexShaderConstantF(UINT start, float *data, UINT count) override;
  HRESULT SetVertexShaderConstantI(UINT start, const int *data, UINT count) override;
  HRESULT SetVertexShaderConstantB(UINT start, const BOOL *data, UINT count) override;

  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9 *buffer, UINT offset, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9 **buffer, UINT *offset, UINT *stride) override;
  HRESULT SetStreamSourceFreq(UINT stream, UINT setting) override;
  HRESULT GetStreamSourceFreq(UINT stream, UINT *setting) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9 *buffer) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9 **buffer) override;

  HRESULT CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9 *shader) override;
  HRESULT GetPixelShader(IDirect3DPixelShader9 **shader) override;
  HRESULT SetPixelShaderConstantF(UINT start, const float *data, UINT count) override;
  HRESULT GetPixelShaderConstantF(UINT start, float *data, UINT count) override;

  HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9 **query) override;

  // Layer internals.
  void registerChild(DeviceChild *child) { children_.insert(child); }
  void unregisterChild(DeviceChild *child) { children_.erase(child); }
  void makeLost() { lost_ = LOST; }
  bool isLost() const { return lost_ != OPERATIONAL; }
  HRESULT present(DWORD flags);
  HRESULT copyFrontBuffer(Surface *dest);
  Surface *backBuffer() const { return backBuffer_; }
  const D3DPRESENT_PARAMETERS &presentParameters() const { return params_; }
  // Binds a scratch framebuffer reading from a surface (for read-back and copies); restores nothing.
  void bindReadSurface(Surface *surface);
  void bindDrawSurface(Surface *surface);
  void restoreFramebuffer() { dirty_ |= DIRTY_TARGETS; }
  // A surface whose image lives in the window goes away.
  void forgetWindowSurface(Surface *surface);
  // Binds a texture on unit 0 for an upload; the next draw binds its own textures again.
  void bindScratchTexture(GLenum target, GLuint name);
  // A deleted texture name may come back for a new texture: units holding it must bind again.
  void forgetTextureName(GLuint name);
  // The same for a deleted buffer bound as the vertex array's index buffer.
  void forgetBufferName(GLuint name);
  // A texture sampled by later draws needs work first (mip-maps to build), or built them and may be
  // drawn into again.
  void texturesNeedPreparing() { dirty_ |= DIRTY_TEXTURES; }
  void mipsRebuilt() { targetsMarked_ = false; }
  // Reads the masked states into a block (StateBlock::Capture); Apply goes through the setters.
  void captureState(DeviceState &into, const StateMask &mask);
  const FrameLatency &frameLatency() const { return frameLatency_; }
  // A buffer's data moved within its storage: streams drawing from it point there again.
  void bufferMoved(const BufferBase *buffer);
  void releaseState(DeviceState &state, const StateMask &mask);
  bool recording() const { return recording_ != nullptr; }
  void forgetStateBlock(StateBlock *block) { stateBlocks_.erase(block); }

private:
  enum LostState { OPERATIONAL, LOST, NOT_RESET };

  DeviceState &target();
  StateMask *recordMask();
  bool createSwapBuffers();
  bool resettable() const;
  void flipBeforeWriting(const Surface *target);
  void loseAfterFailedReset();
  void releaseSwapBuffers();
  void resetState();
  void unbindAll(DeviceState &state);

  // Drawing straight into the window (window_target.cpp): where the swap effect allows, the back buffer's
  // image and that of one depth surface of the window's size live in the window's own buffers, and Present
  // only swaps. Other target sets move them into their renderbuffers, and back when the window is drawn again.
  void queryWindowFramebuffer();
  void chooseWindowTarget();
  bool fitsWindowDepth(const Surface *depth) const;
  bool bindWindowTargets(bool backBufferDiscarded);
  bool depthUsed() const;
  bool depthBesideWindow() const;
  bool windowStillFits();
  bool framesTakeTurns() const;
  bool depthImageNeeded(const Surface *depth);
  void leaveWindow(Surface *depth);
  bool clearCovers(DWORD count, const D3DRECT *rects, UINT width, UINT height) const;
  void keepPresentedFrame();
  void copyWindowImage(Surface *surface, bool intoWindow, GLenum windowBuffer);
  void moveOutOfWindow(Surface *surface);
  void refreshFromWindow(Surface *surface);
  void makeWindowOpaque();
  // The gamma ramp over the presented image (gamma_ramp.h): the back buffer where it is, or a copy.
  void applyGamma(Surface *surface);
  void applyGammaToWindow(GLsizei width, GLsizei height);
  void restoreAfterGamma();
  void noteWindowClear(bool opaque, bool whole);
  GLint targetRow(LONG top, LONG bottom) const;

  // Draw-time application of the shadow state.
  bool prepareDraw();
  void applyTargets();
  void applyBlend();
  void applyDepth();
  void applyStencil();
  void applyRaster();
  void applyViewport();
  void applyTextures();
  void applySampler(UINT sampler);
  bool applyProgram();
  void applyUniforms();
  void applyStageUniforms();
  void applyVertexInput(GLuint upBuffer, UINT upStride);
  FixedVertexKey fixedVertexKey() const;
  FixedPixelKey fixedPixelKey() const;
  PixelEpilogue pixelEpilogue() const;
  uint8_t flatColors() const;
  const CompiledStage &fixedVertexStage();
  const CompiledStage &fixedPixelStage();
  UINT instanceCount() const;
  // Once per set of targets: a texture target's mip-maps go stale at its first draw, not again at the next.
  void markRenderTargetsDrawn();
  void bindIndexBuffer(GLuint name);

  Direct3D9 *d3d_;
  SDL_Window *window_;
  bool ownWindow_;
  SDL_GLContext context_;
  D3DCAPS9 caps_;
  D3DPRESENT_PARAMETERS params_ = {};
  SwapChain swapChain_;
  LostState lost_ = OPERATIONAL;
  bool inScene_ = false;

  DeviceState state_;
  StateBlock *recording_ = nullptr;
  uint32_t dirty_ = DIRTY_ALL;
  uint32_t dirtySamplers_ = 0xFFFF;

  Surface *renderTargets_[kRenderTargets] = {};
  Surface *depthStencil_ = nullptr;
  Surface *backBuffer_ = nullptr;
  Surface *autoDepth_ = nullptr;
  // The last presented frame: a renderbuffer like the back buffer's. Present leaves the frame in the back
  // buffer, where callers read it back (screen shots); the first write into the back buffer after it
  // exchanges the two renderbuffers instead of copying.
  Surface *frontBuffer_ = nullptr;
  bool framePresented_ = false;
  bool flipPending_ = false;
  // The default framebuffer as the device found it, and whether the back buffer is drawn there now.
  bool windowTarget_ = false;
  bool flipY_ = false; // rows of the bound target are stored bottom first (the window's)
  FrameLatency frameLatency_;
  bool shortRowShift_ = false; // the back buffer is bound where it can live in the window (applyUniforms)
  bool doubleBuffered_ = false;
  bool presentedInFront_ = false;   // the window's front buffer holds the frame the back buffer still shows
  bool presentedUntouched_ = false; // nothing drawn on the back buffer since it was presented in the window
  bool frontHeld_ = false;          // keptFrame_ holds the presented frame
  // Frames taking turns in the window and in the back buffer's renderbuffer (framesTakeTurns): the window
  // keeps the presented frame while the next one is drawn beside it; or that frame, presented where it was
  // drawn, is the front buffer (the front renderbuffer once flipped).
  bool windowHoldsFront_ = false;
  bool frontOffWindow_ = false;
  // The clear under way covers the whole bound depth surface's depth, and its stencil; a stencil it keeps is
  // written again with its one value when the image moved without a copy.
  // A clear under way that touches the depth surface at all needs its image where it is drawn.
  struct ClearUnderWay {
    bool depth = false, stencil = false, restoreStencil = false;
    bool active = false, touchesDepth = false;
  } clearing_;
  bool stencilWrites_ = false; // draws with the stencil state applied last may change the stencil
  std::vector<uint8_t> keptFrame_;  // B8G8R8A8 rows, the bottom one first
  GLenum windowBuffer_ = GL_BACK;
  GLint windowBits_[6] = {}; // red, green, blue, alpha, depth, stencil
  bool windowSeeThrough_ = true; // the window's alpha may be below 1 somewhere
  Surface *windowDepth_ = nullptr;

  std::unordered_set<DeviceChild *> children_;
  std::unordered_set<StateBlock *> stateBlocks_; // handed to the caller
  std::unordered_map<DWORD, VertexDeclaration *> fvfDeclarations_;

  GLuint vao_ = 0;
  GLuint drawFramebuffer_ = 0, readFramebuffer_ = 0, scratchFramebuffer_ = 0, windowCopyFramebuffer_ = 0;
  UniformStream uniformStream_;
  GLuint upVertexBuffer_ = 0, upIndexBuffer_ = 0;
  static constexpr GLuint kUnknownBuffer = ~0u;
  GLuint boundIndexBuffer_ = kUnknownBuffer; // the vertex array's
  bool targetsMarked_ = false;
  // World times view, and times projection, as the common block holds them.
  D3DMATRIX worldView_ = {}, worldViewProj_ = {};
  GLuint samplers_[kSamplers] = {};
  GLuint boundTextures_[kSamplers] = {};
  GLenum boundTargets_[kSamplers] = {};
  ProgramCache programs_;
  ShaderCache shaders_;
  std::unordered_map<FixedVertexKey, CompiledStage, KeyHash<FixedVertexKey>, KeyEqual<FixedVertexKey>> fixedVertex_;
  std::unordered_map<FixedPixelKey, CompiledStage, KeyHash<FixedPixelKey>, KeyEqual<FixedPixelKey>> fixedPixel_;
  const LinkedProgram *program_ = nullptr;
  // The block images bound last; a block is streamed again only when its image changes.
  // The bound image and the one the next draw builds; they trade places when they differ.
  CommonUniforms commonImages_[2] = {};
  int commonBoundImage_ = 0;
  StageUniforms stageImage_ = {};
  bool commonBound_ = false, stagesBound_ = false;
  GlStateCache gl_;
  GammaRamp gamma_;
};

}
