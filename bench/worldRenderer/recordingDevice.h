// A Direct3D 9 device that passes every call on to the real one and, while it records, keeps the calls
// that make a frame (targets, clears, states, state-block applies, shaders and their constants,
// streams, draws) so that they can be issued again straight to the real device: the driver-only peer of
// an engine frame. Buffer and texture contents are not recorded: a replay draws what they hold then.
#pragma once
#include <d3d9.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Stands in for the real device behind the same interface. Calls that query, create, present or
// bracket a scene are forwarded inline and leave no trace in the list. Recorded calls are kept as
// functions that take a device, together with a count per method name and references on the
// objects they name. The flags recording and inStateBlock decide together whether a call belongs
// to the frame. The order of use is install before the driver opens, startRecording, the frame,
// stopRecording, then replay.
class RecordingDevice;

// The recording device of the device the driver creates after install_recording_device, or null.
RecordingDevice *recording_device();
// From now on the driver's device is a recording one (call before the driver opens).
void install_recording_device();

class RecordingDevice final : public IDirect3DDevice9
{
public:
  // The pointer is stored as given, without an AddRef here, and must not be null: the forwarding
  // methods use it unchecked.
  explicit RecordingDevice(IDirect3DDevice9 *real) : real(real) {}

  void startRecording();
  // Only lowers the flag. The calls, their counts and the references on their objects stay,
  // because replay needs them after recording has ended.
  void stopRecording() { recording = false; }
  // The recorded calls, in order, on the real device.
  void replay();
  int recordedCalls() const { return int(calls.size()); }
  // The recorded calls by the device method's name.
  const std::map<std::string, int> &recordedKinds() const { return kinds; }

  // Holders of this object are counted here and not on the real device, whose own count does not
  // move when the engine adds a reference.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override;

  HRESULT TestCooperativeLevel() override { return real->TestCooperativeLevel(); }
  UINT GetAvailableTextureMem() override { return real->GetAvailableTextureMem(); }
  HRESULT GetDeviceCaps(D3DCAPS9 *caps) override { return real->GetDeviceCaps(caps); }
  HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9 **swapChain) override { return real->GetSwapChain(index, swapChain); }
  // Under Direct3D 9's rules a reset fails while default-pool resources or state blocks are still
  // alive, and the references in held keep such objects alive. A recording that names them has to
  // be dropped before a reset.
  HRESULT Reset(D3DPRESENT_PARAMETERS *params) override { return real->Reset(params); }
  // Not recorded, so a replay has no frame end of its own from the list.
  HRESULT Present(const RECT *src, const RECT *dst, D3D9WindowHandle window, const void *dirtyRegion) override
  {
    return real->Present(src, dst, window, dirtyRegion);
  }
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **surface) override
  {
    return real->GetBackBuffer(swapChain, index, type, surface);
  }
  void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP *ramp) override { real->SetGammaRamp(swapChain, flags, ramp); }

  // The created object is handed out unwrapped. The pointer that a later SetTexture receives is
  // therefore one the real device knows, in the live call as well as in a replay. The creation
  // itself is not in the list, so a replay needs the object to be still alive. The other Create
  // methods that are forwarded inline work the same way.
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
    IDirect3DTexture9 **texture, HANDLE *shared) override
  {
    return real->CreateTexture(width, height, levels, usage, format, pool, texture, shared);
  }
  HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
    IDirect3DCubeTexture9 **texture, HANDLE *shared) override
  {
    return real->CreateCubeTexture(edge, levels, usage, format, pool, texture, shared);
  }
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9 **buffer,
    HANDLE *shared) override
  {
    return real->CreateVertexBuffer(length, usage, fvf, pool, buffer, shared);
  }
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9 **buffer,
    HANDLE *shared) override
  {
    return real->CreateIndexBuffer(length, usage, format, pool, buffer, shared);
  }
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD quality,
    BOOL lockable, IDirect3DSurface9 **surface, HANDLE *shared) override
  {
    return real->CreateRenderTarget(width, height, format, multiSample, quality, lockable, surface, shared);
  }
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
    DWORD quality, BOOL discard, IDirect3DSurface9 **surface, HANDLE *shared) override
  {
    return real->CreateDepthStencilSurface(width, height, format, multiSample, quality, discard, surface, shared);
  }
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
    IDirect3DSurface9 **surface, HANDLE *shared) override
  {
    return real->CreateOffscreenPlainSurface(width, height, format, pool, surface, shared);
  }
  // Forwarded only, which matters when a texture changes within the frame: if it is updated
  // between draw A and draw B, a replay runs both draws with the content that B saw, or with
  // whatever was uploaded later still.
  HRESULT UpdateTexture(IDirect3DBaseTexture9 *source, IDirect3DBaseTexture9 *dest) override
  {
    return real->UpdateTexture(source, dest);
  }
  HRESULT GetRenderTargetData(IDirect3DSurface9 *renderTarget, IDirect3DSurface9 *dest) override
  {
    return real->GetRenderTargetData(renderTarget, dest);
  }
  HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9 *dest) override
  {
    return real->GetFrontBufferData(swapChain, dest);
  }
  HRESULT StretchRect(IDirect3DSurface9 *source, const RECT *sourceRect, IDirect3DSurface9 *dest, const RECT *destRect,
    D3DTEXTUREFILTERTYPE filter) override;

  // Direct3D 9 sets the viewport back to the full surface when target 0 changes, so the order of
  // this call and SetViewport has to survive in a recording.
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9 *surface) override;
  // The getters ask the real device, and no shadow copy of its state is kept here. Their answers
  // are right only because the setters reach the real device during recording too.
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9 **surface) override { return real->GetRenderTarget(index, surface); }
  HRESULT SetDepthStencilSurface(IDirect3DSurface9 *surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9 **surface) override { return real->GetDepthStencilSurface(surface); }

  // The scene bracket is forwarded and stays out of the list, while Direct3D 9 expects draws to be
  // issued between these two calls.
  HRESULT BeginScene() override { return real->BeginScene(); }
  HRESULT EndScene() override { return real->EndScene(); }
  HRESULT Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX *matrix) override { return real->GetTransform(state, matrix); }
  HRESULT SetViewport(const D3DVIEWPORT9 *viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9 *viewport) override { return real->GetViewport(viewport); }
  HRESULT SetClipPlane(DWORD index, const float *plane) override;
  HRESULT GetClipPlane(DWORD index, float *plane) override { return real->GetClipPlane(index, plane); }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD *value) override { return real->GetRenderState(state, value); }

  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9 **block) override;
  // From here to EndStateBlock, Direct3D 9 stores state calls in the block and does not apply
  // them. Taken as calls of the frame, they would change the device's state in a replay, which
  // they did not do live.
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(IDirect3DStateBlock9 **block) override;

  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9 *texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9 **texture) override { return real->GetTexture(stage, texture); }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD *value) override
  {
    return real->GetTextureStageState(stage, type, value);
  }
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD *value) override
  {
    return real->GetSamplerState(sampler, type, value);
  }

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minVertex, UINT numVertices, UINT startIndex,
    UINT primitiveCount) override;
  // Direct3D 9 reads the caller's vertices during the call only, so the bare pointer is not enough
  // to issue this draw again later. The same goes for the indices and vertices of
  // DrawIndexedPrimitiveUP.
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void *vertices, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertex, UINT numVertices, UINT primitiveCount,
    const void *indices, D3DFORMAT indexFormat, const void *vertices, UINT stride) override;

  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **decl) override
  {
    return real->CreateVertexDeclaration(elements, decl);
  }
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9 *decl) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9 **decl) override { return real->GetVertexDeclaration(decl); }
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT GetFVF(DWORD *fvf) override { return real->GetFVF(fvf); }

  HRESULT CreateVertexShader(const DWORD *function, IDirect3DVertexShader9 **shader) override
  {
    return real->CreateVertexShader(function, shader);
  }
  HRESULT SetVertexShader(IDirect3DVertexShader9 *shader) override;
  HRESULT GetVertexShader(IDirect3DVertexShader9 **shader) override { return real->GetVertexShader(shader); }
  // count is in registers of four floats, so 3 registers are 12 floats or 48 bytes. The integer
  // constants also take four values per register, the boolean ones a single BOOL.
  HRESULT SetVertexShaderConstantF(UINT start, const float *data, UINT count) override;
  HRESULT GetVertexShaderConstantF(UINT start, float *data, UINT count) override
  {
    return real->GetVertexShaderConstantF(start, data, count);
  }
  HRESULT SetVertexShaderConstantI(UINT start, const int *data, UINT count) override;
  HRESULT SetVertexShaderConstantB(UINT start, const BOOL *data, UINT count) override;

  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9 *buffer, UINT offset, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9 **buffer, UINT *offset, UINT *stride) override
  {
    return real->GetStreamSource(stream, buffer, offset, stride);
  }
  HRESULT SetStreamSourceFreq(UINT stream, UINT setting) override;
  HRESULT GetStreamSourceFreq(UINT stream, UINT *setting) override { return real->GetStreamSourceFreq(stream, setting); }
  HRESULT SetIndices(IDirect3DIndexBuffer9 *buffer) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9 **buffer) override { return real->GetIndices(buffer); }

  HRESULT CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **shader) override
  {
    return real->CreatePixelShader(function, shader);
  }
  HRESULT SetPixelShader(IDirect3DPixelShader9 *shader) override;
  HRESULT GetPixelShader(IDirect3DPixelShader9 **shader) override { return real->GetPixelShader(shader); }
  HRESULT SetPixelShaderConstantF(UINT start, const float *data, UINT count) override;
  HRESULT GetPixelShaderConstantF(UINT start, float *data, UINT count) override
  {
    return real->GetPixelShaderConstantF(start, data, count);
  }

  HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9 **query) override { return real->CreateQuery(type, query); }

  // A state block's apply, recorded like the device's own calls.
  void recordApply(IDirect3DStateBlock9 *block);

private:
  // The forwarding target; creation, queries and state reads go straight to it.
  IDirect3DDevice9 *real;
  // Starts at one, the reference of whoever created the object.
  ULONG refs = 1;
  // Off until a recording is started, so loading and warm-up frames pass through without being
  // kept.
  bool recording = false;
  bool inStateBlock = false; // calls between BeginStateBlock and EndStateBlock go into the block
  // Each entry gets the device as its argument, so one list can be issued to a device other than
  // this wrapper. Going through the wrapper would run the recording logic again.
  std::vector<std::function<HRESULT(IDirect3DDevice9 &)>> calls;
  // Keyed by the name that pass receives. The keys are strings, so equal names from different call
  // sites share one count.
  std::map<std::string, int> kinds;
  // The engine may release a texture or buffer between the recording and the replay. Without these
  // references the recorded calls would then hold dangling pointers.
  std::vector<IDirect3DUnknown9 *> held; // what the recorded calls name, one reference each

  // Both conditions are needed: with recording on, a SetRenderState inside BeginStateBlock and
  // EndStateBlock still gives false, since it defines a block and is not a step of the frame.
  bool recordingFrame() const { return recording && !inStateBlock; }
  void hold(IDirect3DUnknown9 *object);
  void clear();
  // A default argument is evaluated where the call is made, so kind becomes the name of the method
  // that calls pass, for example "SetTexture". Calling it through a helper or from inside a lambda
  // would file the call under that function's name unless kind is given.
  template <class Call>
  HRESULT pass(Call call, const char *kind = __builtin_FUNCTION());
};
