// A driver made from a settings tree the test builds, on a window host that records what the driver asks,
// over a Direct3D object whose adapter the test can shape (modes, samples, depth formats, failures).
#pragma once
#include "../drv_local.h"

#include <testing/mvu_frameReadBack.h>
#include <3d/mvu_settingsTree.h>
#include <dataBlock/mvu_dataBlock.h>
#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <memory>
#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Forwards to the real stand-in; every adapter the test lists is the stand-in's adapter 0.
class ShapedDirect3D final : public IDirect3D9
{
public:
  // Takes over the reference the caller holds on real: the last Release here gives it back, so the
  // caller must not release it as well.
  explicit ShapedDirect3D(IDirect3D9 *real) : real(real) {}

  std::vector<D3DDISPLAYMODE> modes;            // empty: the real modes
  std::vector<int> samples;                     // accepted sample counts; empty: the real answer
  int sampleQueries = 0;                        // CheckDeviceMultiSampleType calls
  std::vector<D3DFORMAT> depthFormats;          // accepted depth formats; empty: the real answer
  // The list's length is the adapter count and its order the adapter numbers, so an entry given
  // twice makes two adapters with the same identifier.
  std::vector<GUID> adapters = {real_guid()};   // identifiers of the adapters
  int createFailures = 0;                       // CreateDevice refusals before it forwards
  std::vector<DWORD> createFlags;               // behaviour flags of every CreateDevice
  D3DFORMAT displayFormat = D3DFMT_X8R8G8B8;

  static GUID real_guid() { return {0x4D565544u, 0x3344, 0x0009, {'d', '3', 'd', '9', 'o', 'v', 'g', 'l'}}; }

  ULONG AddRef() override { return ++refs; }
  // The last release drops the one reference held on the real object before freeing this one.
  // shaped_d3d is not cleared here, so read it only while the driver still holds the object.
  ULONG Release() override
  {
    if (--refs)
      return refs;
    real->Release();
    delete this;
    return 0;
  }
  UINT GetAdapterCount() override { return UINT(adapters.size()); }
  HRESULT GetAdapterIdentifier(UINT a, DWORD f, D3DADAPTER_IDENTIFIER9 *id) override
  {
    if (a >= adapters.size())
      return D3DERR_INVALIDCALL;
    // The real call fills the structure first and the identifier is then written over it; in the
    // other order the test's GUID would be lost.
    HRESULT hr = real->GetAdapterIdentifier(0, f, id);
    id->DeviceIdentifier = adapters[a];
    return hr;
  }
  UINT GetAdapterModeCount(UINT, D3DFORMAT f) override
  {
    if (modes.empty())
      return real->GetAdapterModeCount(0, f);
    // Counts only modes of format f, so the count agrees with the indices EnumAdapterModes accepts
    // for that format.
    return UINT(std::count_if(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE &m) { return m.Format == f; }));
  }
  HRESULT EnumAdapterModes(UINT, D3DFORMAT f, UINT i, D3DDISPLAYMODE *m) override
  {
    if (modes.empty())
      return real->EnumAdapterModes(0, f, i, m);
    // The && skips the decrement for modes of another format, so i counts matches only. With i = 1
    // over R5G6B5, X8R8G8B8, R5G6B5 the third entry is returned.
    for (const D3DDISPLAYMODE &mode : modes)
      if (mode.Format == f && i-- == 0)
      {
        *m = mode;
        return D3D_OK;
      }
    return D3DERR_INVALIDCALL;
  }
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE *m) override
  {
    HRESULT hr = real->GetAdapterDisplayMode(0, m);
    // Only the format is replaced; width, height and refresh rate stay the real desktop's.
    m->Format = displayFormat;
    return hr;
  }
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE t, D3DFORMAT af, D3DFORMAT bf, BOOL w) override
  {
    return real->CheckDeviceType(0, t, af, bf, w);
  }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE t, D3DFORMAT af, DWORD u, D3DRESOURCETYPE r, D3DFORMAT f) override
  {
    // The list governs depth-stencil queries alone. It can accept a format the real object cannot
    // make, which lets a test drive surface creation into failure.
    if ((u & D3DUSAGE_DEPTHSTENCIL) && !depthFormats.empty())
      return std::find(depthFormats.begin(), depthFormats.end(), f) != depthFormats.end() ? D3D_OK : D3DERR_NOTAVAILABLE;
    return real->CheckDeviceFormat(0, t, af, u, r, f);
  }
  HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE t, D3DFORMAT f, BOOL w, D3DMULTISAMPLE_TYPE ms, DWORD *q) override
  {
    // Counted before either answer is chosen, so the bound on the search also holds for tests that
    // leave samples empty.
    sampleQueries++;
    if (samples.empty())
      return real->CheckDeviceMultiSampleType(0, t, f, w, ms, q);
    bool ok = std::find(samples.begin(), samples.end(), int(ms)) != samples.end();
    if (q)
      *q = ok ? 1 : 0;
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE t, D3DFORMAT af, D3DFORMAT rf, D3DFORMAT df) override
  {
    // With a shaped list the real object is not asked, since it could turn down a format that the
    // list accepts.
    if (!depthFormats.empty())
      return D3D_OK;
    return real->CheckDepthStencilMatch(0, t, af, rf, df);
  }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE t, D3DCAPS9 *c) override { return real->GetDeviceCaps(0, t, c); }
  HRESULT CreateDevice(UINT, D3DDEVTYPE t, D3D9WindowHandle w, DWORD f, D3DPRESENT_PARAMETERS *pp,
    IDirect3DDevice9 **out) override
  {
    // Recorded before the refusal below, so failed attempts show too: four refusals and a success
    // leave five entries.
    createFlags.push_back(f);
    if (createFailures > 0)
    {
      createFailures--;
      return D3DERR_NOTAVAILABLE;
    }
    // Only the copy is changed, so the caller's parameters keep the fullscreen choice. Whatever
    // the real CreateDevice writes back stays in the copy as well.
    D3DPRESENT_PARAMETERS copy = *pp;
    copy.Windowed = TRUE; // the stand-in draws every mode into its hidden window
    return real->CreateDevice(0, t, w, f, &copy, out);
  }

private:
  IDirect3D9 *real;
  ULONG refs = 1;
};

// Answers the desktop the test describes and records windows made and styles set.
class RecordingWindowHost final : public Driver3dWindowHost
{
public:
  Drv3dRect workArea = {0, 0, 800, 600};
  // Handed back by registerClass as its result; 0 means success.
  uint32_t registerError = 0;
  bool createFails = false;
  std::vector<Drv3dRect> created;
  // Gets the style of each created window and each later setStyle, in call order, so back() is the
  // latest style set on any window.
  std::vector<uint32_t> styles;
  // Only its address is used, as a window handle that is not null.
  int windowName = 0;

  uint32_t registerClass(const char *, HINSTANCE, void *, Drv3dWindowProc) override { return registerError; }
  HWND createWindow(const char *, const char *, uint32_t style, uint32_t, const Drv3dRect &r, HINSTANCE,
    uint32_t &error) override
  {
    if (createFails)
    {
      error = 0x57;
      return nullptr;
    }
    created.push_back(r);
    styles.push_back(style);
    return reinterpret_cast<HWND>(&windowName);
  }
  void showWindow(HWND, int) override {}
  void destroyWindow(HWND) override {}
  void setStyle(HWND, uint32_t s) override { styles.push_back(s); }
  bool getWorkArea(Drv3dRect &r) override
  {
    r = workArea;
    return true;
  }
  // Takes the right and bottom edges as the size, so it fits work areas that start at 0, 0.
  void getScreenSize(int &w, int &h) override
  {
    w = workArea.right;
    h = workArea.bottom;
  }
  // Leaves the rectangle as it is: no border is added, so created holds client rectangles that
  // tests can compute directly.
  void adjustRect(Drv3dRect &, uint32_t, uint32_t) override {}
  int clientX = 0;
  int messagesToDefault = 0;
  // Reports the driver's own back-buffer size, so the client area and the back buffer agree
  // whatever resolution a test chose.
  bool getClientArea(HWND, int &x, int &y, int &w, int &h) override
  {
    x = clientX;
    y = 0;
    w = drv.bb.w;
    h = drv.bb.h;
    return true;
  }
  bool cursorOverClient(HWND) override { return true; }
  void showCursor(bool) override {}
  void paint(HWND) override {}
  // The result is the running count of messages, so a caller can tell that a message came through
  // here.
  intptr_t defaultProc(HWND, unsigned, uintptr_t, intptr_t) override { return ++messagesToDefault; }
  SDL_Window *drawable(HWND) override { return nullptr; }
};

// The object made by the latest factory call. It is owned by its references, not by this pointer.
inline ShapedDirect3D *shaped_d3d = nullptr;
// Called by the factory before the driver sees the object. A plain function pointer takes only
// lambdas without captures, so tests pass data through statics.
inline void (*shape_d3d)(ShapedDirect3D &) = nullptr;

class DriverTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    settings.reset(new DataBlock);
    current_settings = settings.get();
    // The lambda captures nothing, so the tree is reached through the static current_settings.
    get_settings_tree = [] { return current_settings; };
    Driver3d::set_window_host(&host);
    Driver3d::set_direct3d_factory([](UINT v) -> IDirect3D9 * {
      IDirect3D9 *real = Direct3DCreate9(v);
      // A failed Direct3DCreate9 is passed on as null rather than wrapped.
      if (!real)
        return nullptr;
      shaped_d3d = new ShapedDirect3D(real);
      if (shape_d3d)
        shape_d3d(*shaped_d3d);
      return shaped_d3d;
    });
    video()->setStr("resolution", "64x64");
  }

  // The driver goes first, while its window host and settings still exist. A failed ASSERT leaves
  // a test early, so the release cannot be left to the test bodies.
  void TearDown() override
  {
    if (Driver3d::is_driver_created())
      Driver3d::release_driver();
    Driver3d::set_direct3d_factory(nullptr);
    Driver3d::set_window_host(nullptr);
    get_settings_tree = nullptr;
    shape_d3d = nullptr;
    shaped_d3d = nullptr;
  }

  DataBlock *video() { return block("video"); }
  DataBlock *directx() { return block("directx"); }
  // Adds the block on first use, so tests can set values without building the tree. The pointer
  // belongs to settings.
  DataBlock *block(const char *name)
  {
    DataBlock *b = settings->getBlockByName(name);
    return b ? b : settings->addBlock(name);
  }

  // init_driver and init_video; false with the error text kept in lastError.
  bool start(bool windowed = true, Driver3dInitCallback *cb = nullptr)
  {
    if (!Driver3d::init_driver())
      return false;
    bool w = windowed;
    HWND window = nullptr;
    bool ok = Driver3d::init_video(nullptr, nullptr, w, "MorvuWClass", 1, window, nullptr, nullptr, "test", cb, nullptr);
    madeWindowed = w;
    // Copied into a string once, because each get_last_error call appends the position again.
    // After a failure here the driver can still be created, so release it before the next start.
    if (!ok)
      lastError = Driver3d::get_last_error();
    return ok;
  }

  // Text of the last error without the " in file,line" the error model appends.
  static std::string error_text()
  {
    // Cuts at the first position marker, which removes repeated ones too. Without a marker, find
    // gives npos and the whole text stays.
    std::string e = Driver3d::get_last_error();
    return e.substr(0, e.find(" in drv/"));
  }

  // The last error's first line (a Direct3D code follows on the next).
  static std::string lastErrorLine()
  {
    std::string e = error_text();
    return e.substr(0, e.find('\n'));
  }

  // Copies the render target into a system-memory surface that can be locked, and returns its
  // texels row after row. It assumes four bytes per texel; the height is the vector's size divided
  // by w.
  std::vector<uint32_t> readBackBuffer(int &w)
  {
    IDirect3DDevice9 *d = Driver3d::get_device();
    IDirect3DSurface9 *bb = nullptr, *copy = nullptr;
    EXPECT_EQ(d->GetRenderTarget(0, &bb), D3D_OK);
    D3DSURFACE_DESC desc;
    bb->GetDesc(&desc);
    // GetRenderTargetData needs a target of the same size and format, hence the values from desc.
    EXPECT_EQ(d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    EXPECT_EQ(d->GetRenderTargetData(bb, copy), D3D_OK);
    D3DLOCKED_RECT lr;
    copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    std::vector<uint32_t> px(size_t(desc.Width) * desc.Height);
    // Rows are copied one by one because Pitch may be larger than Width * 4.
    for (UINT y = 0; y < desc.Height; y++)
      memcpy(&px[y * desc.Width], static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch, desc.Width * 4);
    copy->UnlockRect();
    copy->Release();
    bb->Release();
    w = int(desc.Width);
    return px;
  }

  static constexpr RgbMatch near_rgb{3};

  inline static DataBlock *current_settings = nullptr;
  std::unique_ptr<DataBlock> settings;
  RecordingWindowHost host;
  bool madeWindowed = true;
  std::string lastError;
};
