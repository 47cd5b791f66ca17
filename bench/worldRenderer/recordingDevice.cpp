// The recording device, its state blocks and the Direct3D object that makes it.
#include "recordingDevice.h"

#include <3d/mvu_drv3d.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
// Puts a wrapper around Direct3D 9 that passes calls to the real driver and, while recording,
// keeps them as closures that can be run again without the caller. The installed factory makes a
// wrapped Direct3D object, whose CreateDevice makes the wrapped device and publishes it in this
// pointer. Each recorded device method takes references on the objects it is given, copies the
// data behind its pointers, and hands a closure to pass, which stores and runs it. State blocks
// are wrapped too, since applying one does not go through the device. The factory must be
// installed before the device is created.
RecordingDevice *current = nullptr;

// Takes over the caller's single reference to the real block and gives it back when its own count
// reaches zero. It takes no reference on the device, so the device must still exist whenever Apply
// is called.
class RecordedStateBlock final : public IDirect3DStateBlock9
{
public:
  RecordedStateBlock(RecordingDevice &device, IDirect3DStateBlock9 *real) : device(device), real(real) {}
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override
  {
    const ULONG left = --refs;
    if (!left)
    {
      real->Release();
      delete this;
    }
    return left;
  }
  HRESULT Capture() override { return real->Capture(); }
  HRESULT Apply() override
  {
    // Records the real block, not this wrapper, so a replay does not come back here and the
    // wrapper may be gone by then.
    device.recordApply(real);
    return real->Apply();
  }

private:
  RecordingDevice &device;
  IDirect3DStateBlock9 *real;
  ULONG refs = 1;
};

// Swaps the new block for its wrapper in the caller's own pointer; on failure the pointer and the
// result pass through untouched.
HRESULT wrap_block(RecordingDevice &device, HRESULT hr, IDirect3DStateBlock9 **block)
{
  if (hr == D3D_OK && block && *block)
    *block = new RecordedStateBlock(device, *block);
  return hr;
}

// Forwards every query unchanged; only CreateDevice adds something of its own.
class RecordingDirect3D final : public IDirect3D9
{
public:
  explicit RecordingDirect3D(IDirect3D9 *real) : real(real) {}
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override
  {
    const ULONG left = --refs;
    if (!left)
    {
      real->Release();
      delete this;
    }
    return left;
  }
  UINT GetAdapterCount() override { return real->GetAdapterCount(); }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9 *identifier) override
  {
    return real->GetAdapterIdentifier(adapter, flags, identifier);
  }
  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override { return real->GetAdapterModeCount(adapter, format); }
  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE *displayMode) override
  {
    return real->EnumAdapterModes(adapter, format, mode, displayMode);
  }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *displayMode) override
  {
    return real->GetAdapterDisplayMode(adapter, displayMode);
  }
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
    BOOL windowed) override
  {
    return real->CheckDeviceType(adapter, type, adapterFormat, backBufferFormat, windowed);
  }
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
    D3DRESOURCETYPE resourceType, D3DFORMAT format) override
  {
    return real->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType, format);
  }
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
    D3DMULTISAMPLE_TYPE multiSample, DWORD *qualityLevels) override
  {
    return real->CheckDeviceMultiSampleType(adapter, type, surfaceFormat, windowed, multiSample, qualityLevels);
  }
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
    D3DFORMAT depthStencilFormat) override
  {
    return real->CheckDepthStencilMatch(adapter, type, adapterFormat, renderTargetFormat, depthStencilFormat);
  }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9 *caps) override
  {
    return real->GetDeviceCaps(adapter, type, caps);
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, D3D9WindowHandle focusWindow, DWORD behaviorFlags,
    D3DPRESENT_PARAMETERS *params, IDirect3DDevice9 **device) override
  {
    const HRESULT hr = real->CreateDevice(adapter, type, focusWindow, behaviorFlags, params, device);
    // The wrapper takes over the reference that the driver returned. A later device replaces this
    // one as the current device.
    if (hr == D3D_OK && device && *device)
      *device = current = new RecordingDevice(*device);
    return hr;
  }

private:
  IDirect3D9 *real;
  ULONG refs = 1;
};

IDirect3D9 *make_recording_direct3d(UINT sdkVersion)
{
  IDirect3D9 *real = Direct3DCreate9(sdkVersion);
  // A failed creation stays null, so the caller sees the same failure as without the wrapper.
  return real ? new RecordingDirect3D(real) : nullptr;
}

// The count is in elements of T, not bytes. Null data gives an empty vector whatever the count
// says.
template <class T>
std::vector<T> copy_of(const T *data, size_t count)
{
  return data ? std::vector<T>(data, data + count) : std::vector<T>();
}
} // namespace

// Null until a device has been created, and again after the current one is released for the last
// time.
RecordingDevice *recording_device() { return current; }
void install_recording_device() { Driver3d::set_direct3d_factory(make_recording_direct3d); }

ULONG RecordingDevice::Release()
{
  // The count is kept in a local because the member is gone after the delete.
  const ULONG left = --refs;
  if (!left)
  {
    // The held objects belong to the real device, so their references are dropped before the
    // device's own.
    clear();
    real->Release();
    // Another device may have become current since, and its pointer must survive this release.
    if (current == this)
      current = nullptr;
    delete this;
  }
  return left;
}

// Starts from nothing, so a second recording replaces the first instead of adding to it.
void RecordingDevice::startRecording()
{
  clear();
  recording = true;
}

// Runs the closures on the real device, in recorded order, so nothing is recorded again and the
// list can be replayed many times. Results are ignored. Textures and buffers are kept by reference
// only, so a replay draws with whatever they contain at that moment.
void RecordingDevice::replay()
{
  for (const auto &call : calls)
    call(*real);
}

// Keeps an object alive for replay, as the closures carry only raw pointers. An object bound ten
// times is held ten times, and clear releases it as often. Null, which unbinds a slot, needs no
// reference.
void RecordingDevice::hold(IDirect3DUnknown9 *object)
{
  if (!object || !recordingFrame())
    return;
  object->AddRef();
  held.push_back(object);
}

void RecordingDevice::clear()
{
  // The closures go first, so that none is left pointing at an object released below.
  calls.clear();
  kinds.clear();
  for (IDirect3DUnknown9 *o : held)
    o->Release();
  held.clear();
}

// The stored closure is the same one that runs now, so the recorded frame and its replay make
// identical calls. A call is stored before its result is known, so failed calls are replayed too.
template <class Call>
HRESULT RecordingDevice::pass(Call call, const char *kind)
{
  if (recordingFrame())
  {
    calls.push_back(call);
    kinds[kind]++;
  }
  return call(*real);
}

// Only records; the wrapper applies the block itself afterwards. The closure ignores the device it
// is given, because a state block already belongs to one.
void RecordingDevice::recordApply(IDirect3DStateBlock9 *block)
{
  hold(block);
  if (recordingFrame())
  {
    calls.push_back([block](IDirect3DDevice9 &) { return block->Apply(); });
    kinds["StateBlock::Apply"]++;
  }
}

HRESULT RecordingDevice::StretchRect(IDirect3DSurface9 *source, const RECT *sourceRect, IDirect3DSurface9 *dest,
  const RECT *destRect, D3DTEXTUREFILTERTYPE filter)
{
  hold(source);
  hold(dest);
  // A null rectangle means the whole surface, which an empty RECT does not, so the closure
  // remembers which of them were null.
  const bool hasSource = sourceRect, hasDest = destRect;
  const RECT s = hasSource ? *sourceRect : RECT{}, d = hasDest ? *destRect : RECT{};
  return pass([=](IDirect3DDevice9 &dev) {
    return dev.StretchRect(source, hasSource ? &s : nullptr, dest, hasDest ? &d : nullptr, filter);
  });
}

HRESULT RecordingDevice::SetRenderTarget(DWORD index, IDirect3DSurface9 *surface)
{
  hold(surface);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetRenderTarget(index, surface); });
}

HRESULT RecordingDevice::SetDepthStencilSurface(IDirect3DSurface9 *surface)
{
  hold(surface);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetDepthStencilSurface(surface); });
}

HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
  const std::vector<D3DRECT> r = copy_of(rects, count);
  // With no rectangles the whole target is cleared. The null is restored explicitly because an
  // empty vector's data() need not be null.
  return pass([=](IDirect3DDevice9 &dev) { return dev.Clear(count, r.empty() ? nullptr : r.data(), flags, color, z, stencil); });
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix)
{
  // The matrix is copied because the caller may change or free it before the replay; it must not
  // be null.
  const D3DMATRIX m = *matrix;
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetTransform(state, &m); });
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT9 *viewport)
{
  const D3DVIEWPORT9 v = *viewport;
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetViewport(&v); });
}

HRESULT RecordingDevice::SetClipPlane(DWORD index, const float *plane)
{
  // A plane is four floats; the array lets the closure capture them by value.
  std::array<float, 4> p;
  std::memcpy(p.data(), plane, sizeof(p));
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetClipPlane(index, p.data()); });
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetRenderState(state, value); });
}

// Creating a block is not recorded: a replay applies the block that already exists.
HRESULT RecordingDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9 **block)
{
  return wrap_block(*this, real->CreateStateBlock(type, block), block);
}

HRESULT RecordingDevice::BeginStateBlock()
{
  const HRESULT hr = real->BeginStateBlock();
  // Until EndStateBlock, state calls are gathered into the block instead of acting on the device.
  // The flag marks that span, and only if the driver really began it.
  inStateBlock = hr == D3D_OK;
  return hr;
}

HRESULT RecordingDevice::EndStateBlock(IDirect3DStateBlock9 **block)
{
  // Cleared whatever the driver answers, so a failed end does not leave the flag set.
  inStateBlock = false;
  return wrap_block(*this, real->EndStateBlock(block), block);
}

HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9 *texture)
{
  hold(texture);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetTexture(stage, texture); });
}

HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetTextureStageState(stage, type, value); });
}

HRESULT RecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetSamplerState(sampler, type, value); });
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
  return pass([=](IDirect3DDevice9 &dev) { return dev.DrawPrimitive(type, startVertex, primitiveCount); });
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minVertex, UINT numVertices,
  UINT startIndex, UINT primitiveCount)
{
  return pass([=](IDirect3DDevice9 &dev) {
    return dev.DrawIndexedPrimitive(type, baseVertex, minVertex, numVertices, startIndex, primitiveCount);
  });
}

HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void *vertices, UINT stride)
{
  // Outside a recording the call goes straight through, which saves copying the vertices.
  if (!recordingFrame())
    return real->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
  // The vertex count of the primitive type, for the copy of the caller's vertices.
  const UINT counts[] = {0, primitiveCount, primitiveCount * 2, primitiveCount + 1, primitiveCount * 3,
    primitiveCount + 2, primitiveCount + 2};
  // The table is indexed by the primitive type's value, 1 to 6 from point list to triangle fan;
  // any other type copies nothing. A strip of 2 triangles has 4 vertices, so a stride of 24 copies
  // 96 bytes.
  const UINT n = type >= 1 && type <= 6 ? counts[type] : 0;
  const std::vector<uint8_t> v = copy_of(static_cast<const uint8_t *>(vertices), size_t(n) * stride);
  return pass([=](IDirect3DDevice9 &dev) { return dev.DrawPrimitiveUP(type, primitiveCount, v.data(), stride); });
}

HRESULT RecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertex, UINT numVertices,
  UINT primitiveCount, const void *indices, D3DFORMAT indexFormat, const void *vertices, UINT stride)
{
  if (!recordingFrame())
    return real->DrawIndexedPrimitiveUP(type, minVertex, numVertices, primitiveCount, indices, indexFormat, vertices,
      stride);
  // Ten triangles take 30 indices as a list but 12 as a strip or fan.
  const UINT indexCount = type == D3DPT_TRIANGLELIST ? primitiveCount * 3 : type == D3DPT_LINELIST ? primitiveCount * 2
                                                                                                     : primitiveCount + 2;
  const size_t indexBytes = size_t(indexCount) * (indexFormat == D3DFMT_INDEX32 ? 4 : 2);
  const std::vector<uint8_t> i = copy_of(static_cast<const uint8_t *>(indices), indexBytes);
  // Indices count from the start of the vertex array, so the vertices below minVertex are copied
  // too: minVertex 4, numVertices 8 and stride 20 give 240 bytes.
  const std::vector<uint8_t> v = copy_of(static_cast<const uint8_t *>(vertices), size_t(minVertex + numVertices) * stride);
  return pass([=](IDirect3DDevice9 &dev) {
    return dev.DrawIndexedPrimitiveUP(type, minVertex, numVertices, primitiveCount, i.data(), indexFormat, v.data(), stride);
  });
}

HRESULT RecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9 *decl)
{
  hold(decl);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetVertexDeclaration(decl); });
}

HRESULT RecordingDevice::SetFVF(DWORD fvf)
{
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetFVF(fvf); });
}

HRESULT RecordingDevice::SetVertexShader(IDirect3DVertexShader9 *shader)
{
  hold(shader);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetVertexShader(shader); });
}

HRESULT RecordingDevice::SetVertexShaderConstantF(UINT start, const float *data, UINT count)
{
  // The count is in registers of four floats: 3 registers copy 12 floats.
  const std::vector<float> c = copy_of(data, size_t(count) * 4);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetVertexShaderConstantF(start, c.data(), count); });
}

HRESULT RecordingDevice::SetVertexShaderConstantI(UINT start, const int *data, UINT count)
{
  const std::vector<int> c = copy_of(data, size_t(count) * 4);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetVertexShaderConstantI(start, c.data(), count); });
}

HRESULT RecordingDevice::SetVertexShaderConstantB(UINT start, const BOOL *data, UINT count)
{
  // A boolean register is a single BOOL, so the count is not multiplied by four here.
  const std::vector<BOOL> c = copy_of(data, count);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetVertexShaderConstantB(start, c.data(), count); });
}

HRESULT RecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9 *buffer, UINT offset, UINT stride)
{
  // The reference keeps the buffer alive, but its vertices are not copied.
  hold(buffer);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetStreamSource(stream, buffer, offset, stride); });
}

HRESULT RecordingDevice::SetStreamSourceFreq(UINT stream, UINT setting)
{
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetStreamSourceFreq(stream, setting); });
}

HRESULT RecordingDevice::SetIndices(IDirect3DIndexBuffer9 *buffer)
{
  hold(buffer);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetIndices(buffer); });
}

HRESULT RecordingDevice::SetPixelShader(IDirect3DPixelShader9 *shader)
{
  hold(shader);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetPixelShader(shader); });
}

HRESULT RecordingDevice::SetPixelShaderConstantF(UINT start, const float *data, UINT count)
{
  // Four floats a register, as for the vertex shader; the copy lets the caller reuse its array at
  // once.
  const std::vector<float> c = copy_of(data, size_t(count) * 4);
  return pass([=](IDirect3DDevice9 &dev) { return dev.SetPixelShaderConstantF(start, c.data(), count); });
}
