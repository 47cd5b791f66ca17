// Direct3D 9 interfaces of our stand-in layer, implemented over OpenGL 3.3 core through SDL2 and libepoxy.
// Declares the objects and calls the engine's 3-D driver uses, with Direct3D's results and conventions;
// nothing else of Direct3D is offered. Headless (SDL "offscreen") the presented frame is kept for read-back.
#pragma once

#include "d3d9types.h"

// Named just through pointers below, so no SDL definition is needed here.
struct SDL_Window;

// Declared ahead because resources hand out their device while the device's methods in turn name
// the resource types.
class IDirect3DDevice9;

// Every object is reference counted; Release of the last reference destroys it.
class IDirect3DUnknown9 {
public:
  // Balance each AddRef, and each interface pointer received from a Create or Get call, with one
  // Release.
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  // Protected, so callers cannot delete through an interface pointer and have to go through
  // Release.
  virtual ~IDirect3DUnknown9() = default;
};

// Base of surfaces, textures and buffers. Shaders, declarations, state blocks, queries and swap
// chains derive from IDirect3DUnknown9 directly and so have no GetType or PreLoad.
class IDirect3DResource9 : public IDirect3DUnknown9 {
public:
  virtual HRESULT GetDevice(IDirect3DDevice9 **device) = 0;
  virtual void PreLoad() = 0;
  virtual D3DRESOURCETYPE GetType() = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
public:
  virtual HRESULT GetDesc(D3DSURFACE_DESC *desc) = 0;
  // Step from row to row by the returned pitch, not by width times pixel size. A null rect locks
  // the whole surface, and the pointer is good until UnlockRect.
  virtual HRESULT LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

// Common base that lets SetTexture, GetTexture and UpdateTexture take 2-D and cube textures alike.
class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
  virtual DWORD GetLevelCount() = 0;
  virtual void GenerateMipSubLevels() = 0;
};

// Each level halves the one above, with 1 as the floor: level 7 of a 256x64 texture is 2x1.
class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) = 0;
  // The surface is a view of the level rather than a copy, so writes through it change the
  // texture. The caller owns the reference it receives.
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9 **surface) = 0;
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
  // Widens the region that the next UpdateTexture from this texture has to carry over.
  virtual HRESULT AddDirtyRect(const RECT *rect) = 0;
};

// Faces are square, so creation takes one edge length. An image is named by face and level
// together, and an unlock must name the same pair as its lock.
class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) = 0;
  virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9 **surface) = 0;
  virtual HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT *locked, const RECT *rect,
                           DWORD flags) = 0;
  virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) = 0;
  virtual HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT *rect) = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
  // Offset and size are in bytes; both 0 lock the whole buffer. D3DLOCK_DISCARD gives up the old
  // contents, and D3DLOCK_NOOVERWRITE promises to leave alone data that pending draws may read.
  virtual HRESULT Lock(UINT offset, UINT size, void **data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC *desc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
public:
  // Offsets here are bytes, while draws count indices: index 100 lies at byte 200 in a 16-bit
  // buffer and at byte 400 in a 32-bit one.
  virtual HRESULT Lock(UINT offset, UINT size, void **data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC *desc) = 0;
};

class IDirect3DVertexDeclaration9 : public IDirect3DUnknown9 {
public:
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 *elements, UINT *count) = 0;
};

class IDirect3DVertexShader9 : public IDirect3DUnknown9 {
public:
  // Size is in bytes. Passing null data asks for the size alone, so the caller can allocate before
  // a second call.
  virtual HRESULT GetFunction(void *data, UINT *size) = 0;
};

class IDirect3DPixelShader9 : public IDirect3DUnknown9 {
public:
  virtual HRESULT GetFunction(void *data, UINT *size) = 0;
};

class IDirect3DStateBlock9 : public IDirect3DUnknown9 {
public:
  // Refreshes the values of the states the block already covers from the device; it does not add
  // states to the block. Apply writes those values back.
  virtual HRESULT Capture() = 0;
  virtual HRESULT Apply() = 0;
};

class IDirect3DQuery9 : public IDirect3DUnknown9 {
public:
  virtual D3DQUERYTYPE GetType() = 0;
  virtual DWORD GetDataSize() = 0;
  virtual HRESULT Issue(DWORD flags) = 0;
  // Answers S_FALSE while the result is still pending, so callers poll. D3DGETDATA_FLUSH pushes
  // queued commands out, without which a polling loop may wait on work not yet submitted.
  virtual HRESULT GetData(void *data, DWORD size, DWORD flags) = 0;
};

class IDirect3DSwapChain9 : public IDirect3DUnknown9 {
public:
  virtual HRESULT Present(const RECT *src, const RECT *dst, D3D9WindowHandle window, const void *dirtyRegion,
                          DWORD flags) = 0;
  virtual HRESULT GetFrontBufferData(IDirect3DSurface9 *dest) = 0;
  virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **surface) = 0;
  virtual HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS *params) = 0;
};

// A state machine: what the Set calls leave in place holds for later draws until it is replaced,
// so the order of calls decides what a draw sees.
class IDirect3DDevice9 : public IDirect3DUnknown9 {
public:
  // A frame loop acts on the answer: D3DERR_DEVICELOST means wait and ask again,
  // D3DERR_DEVICENOTRESET means call Reset, and success means draw.
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual UINT GetAvailableTextureMem() = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS9 *caps) = 0;
  virtual HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9 **swapChain) = 0;
  // Default-pool resources and state blocks have to be released first, or the call fails. Device
  // states return to their defaults, so callers must set theirs again.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS *params) = 0;
  virtual HRESULT Present(const RECT *src, const RECT *dst, D3D9WindowHandle window, const void *dirtyRegion) = 0;
  virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **surface) = 0;
  // Shows from the presented image on; drawing and blending into the back buffer still work with
  // the colours before the ramp.
  virtual void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP *ramp) = 0;

  // Zero levels ask for the full chain down to 1x1: 256x64 gives 9 levels.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9 **texture, HANDLE *shared) = 0;
  virtual HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9 **texture, HANDLE *shared) = 0;
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9 **buffer,
                                     HANDLE *shared) = 0;
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9 **buffer, HANDLE *shared) = 0;
  virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                     DWORD quality, BOOL lockable, IDirect3DSurface9 **surface, HANDLE *shared) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                            IDirect3DSurface9 **surface, HANDLE *shared) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9 **surface, HANDLE *shared) = 0;
  // Copies from a system-memory texture to a default-pool one of the same kind and format.
  virtual HRESULT UpdateTexture(IDirect3DBaseTexture9 *source, IDirect3DBaseTexture9 *dest) = 0;
  // Reads back into a system-memory surface of equal size and format. The processor must wait for
  // the drawing to finish, so calling it each frame is costly.
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9 *renderTarget, IDirect3DSurface9 *dest) = 0;
  virtual HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9 *dest) = 0;
  virtual HRESULT StretchRect(IDirect3DSurface9 *source, const RECT *sourceRect, IDirect3DSurface9 *dest,
                              const RECT *destRect, D3DTEXTUREFILTERTYPE filter) = 0;

  // Setting target 0 also resets the viewport to the whole surface, so SetViewport belongs after
  // it.
  virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9 *surface) = 0;
  virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9 **surface) = 0;
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9 *surface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9 **surface) = 0;

  // Draw calls belong between BeginScene and EndScene; pairs do not nest.
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // With no rectangles the whole viewport is cleared, not the whole target. The flags choose which
  // of colour, depth and stencil are written, and the values for the others are ignored.
  virtual HRESULT Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;

  // Matrices follow Direct3D's row-vector order, world then view then projection. They feed the
  // fixed-function pipeline; a vertex shader sees just its constants.
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX *matrix) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT9 *viewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT9 *viewport) = 0;
  // Four floats a, b, c, d keep points where ax + by + cz + dw is at least 0. A plane acts once
  // its bit in D3DRS_CLIPPLANEENABLE is set, and is taken in world space for fixed function but in
  // clip space with a vertex shader.
  virtual HRESULT SetClipPlane(DWORD index, const float *plane) = 0;
  virtual HRESULT GetClipPlane(DWORD index, float *plane) = 0;
  // States that are floats travel as their bit pattern: 1.0f is passed as 0x3F800000, not as 1.
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD *value) = 0;

  virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9 **block) = 0;
  // Until EndStateBlock, the state calls are recorded into the new block instead of changing the
  // device.
  virtual HRESULT BeginStateBlock() = 0;
  virtual HRESULT EndStateBlock(IDirect3DStateBlock9 **block) = 0;

  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9 *texture) = 0;
  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9 **texture) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD *value) = 0;
  // Filtering and addressing apply with pixel shaders too, unlike the colour and alpha operations
  // among the stage states.
  virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
  virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD *value) = 0;

  // Counts primitives, not vertices: 10 triangles read 30 vertices as a list and 12 as a strip.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
  // baseVertex is added to each index, so index 5 with base 100 fetches vertex 105. minVertex and
  // numVertices describe the range of indices before that addition.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minVertex, UINT numVertices,
                                       UINT startIndex, UINT primitiveCount) = 0;
  // Vertices come from the caller's memory during the call. Afterwards stream 0 is unset, and the
  // indexed form also unsets the index buffer, so both must be bound again for buffered draws.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void *vertices, UINT stride) = 0;
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertex, UINT numVertices,
                                         UINT primitiveCount, const void *indices, D3DFORMAT indexFormat,
                                         const void *vertices, UINT stride) = 0;

  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **decl) = 0;
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9 *decl) = 0;
  virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9 **decl) = 0;
  // An FVF code and a vertex declaration replace each other; the later of the two calls decides
  // the layout.
  virtual HRESULT SetFVF(DWORD fvf) = 0;
  virtual HRESULT GetFVF(DWORD *fvf) = 0;

  virtual HRESULT CreateVertexShader(const DWORD *function, IDirect3DVertexShader9 **shader) = 0;
  // Null returns to fixed-function vertex processing, as SetPixelShader with null does for pixels.
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9 *shader) = 0;
  virtual HRESULT GetVertexShader(IDirect3DVertexShader9 **shader) = 0;
  // Start and count are in registers of four floats: start 4 with count 2 reads 8 floats into c4
  // and c5.
  virtual HRESULT SetVertexShaderConstantF(UINT start, const float *data, UINT count) = 0;
  virtual HRESULT GetVertexShaderConstantF(UINT start, float *data, UINT count) = 0;
  virtual HRESULT SetVertexShaderConstantI(UINT start, const int *data, UINT count) = 0;
  // One BOOL per register, unlike the float and integer calls, which read four values for each.
  virtual HRESULT SetVertexShaderConstantB(UINT start, const BOOL *data, UINT count) = 0;

  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9 *buffer, UINT offset, UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9 **buffer, UINT *offset, UINT *stride) = 0;
  // Drives instancing: stream 0 carries D3DSTREAMSOURCE_INDEXEDDATA with the instance count, and
  // per-instance streams carry D3DSTREAMSOURCE_INSTANCEDATA. A setting of 1 restores ordinary
  // drawing.
  virtual HRESULT SetStreamSourceFreq(UINT stream, UINT setting) = 0;
  virtual HRESULT GetStreamSourceFreq(UINT stream, UINT *setting) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9 *buffer) = 0;
  virtual HRESULT GetIndices(IDirect3DIndexBuffer9 **buffer) = 0;

  virtual HRESULT CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **shader) = 0;
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9 *shader) = 0;
  virtual HRESULT GetPixelShader(IDirect3DPixelShader9 **shader) = 0;
  virtual HRESULT SetPixelShaderConstantF(UINT start, const float *data, UINT count) = 0;
  virtual HRESULT GetPixelShaderConstantF(UINT start, float *data, UINT count) = 0;

  // A null query pointer asks whether the type is supported without creating anything.
  virtual HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9 **query) = 0;
};

// The starting point: adapters, modes and formats are examined here before CreateDevice makes the
// device that does the drawing.
class IDirect3D9 : public IDirect3DUnknown9 {
public:
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9 *identifier) = 0;
  virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
  // Modes run from 0 to GetAdapterModeCount for the same format, less one.
  virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE *displayMode) = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *displayMode) = 0;
  virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                                  BOOL windowed) = 0;
  // Asks about one format in one role; a format fit for texturing may still be refused with a
  // render-target usage.
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT format) = 0;
  // Valid quality values run from 0 to one below the returned level count.
  virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                             D3DMULTISAMPLE_TYPE multiSample, DWORD *qualityLevels) = 0;
  virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                         D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9 *caps) = 0;
  // params works both ways: a back-buffer size given as 0 in windowed mode comes back filled in.
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, D3D9WindowHandle focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS *params, IDirect3DDevice9 **device) = 0;
};

// The factory; null for any SDK version other than D3D_SDK_VERSION, or when SDL's video cannot start.
IDirect3D9 *Direct3DCreate9(UINT sdkVersion);

// Lets the window layer say which SDL window a handle names (an OpenGL-capable one). Without it, or when it
// answers null, the device draws into a hidden window of its own and presents nowhere.
void d3d9_set_window_lookup(SDL_Window *(*lookup)(D3D9WindowHandle window));

// Test hook: the device behaves as lost (the next TestCooperativeLevel answers D3DERR_DEVICELOST, the ones after
// it D3DERR_DEVICENOTRESET) until Reset succeeds.
void d3d9_make_device_lost(IDirect3DDevice9 *device);
