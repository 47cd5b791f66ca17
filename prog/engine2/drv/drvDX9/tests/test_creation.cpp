// Device creation from settings.blk: resolution forms, windowed and fullscreen modes, the multisample
// search, the depth-format choice, vertex-processing fallbacks, shader-model overrides and fatal texts.
#include "drvFixture.h"
#include "../drvSettings.h"
#include <climits>

TEST(DriverSettings, ResolutionForms)
{
  // The separator may be an x, with or without spaces, or a space alone. Zero, 5000 and a missing
  // second number are refused; w and h are compared only on success.
  struct Case
  {
    const char *text;
    bool ok;
    int w, h;
  } cases[] = {{"1024 x 768", true, 1024, 768}, {"1024x768", true, 1024, 768}, {"1024 768", true, 1024, 768},
    {"5000x768", false, 0, 0}, {"0x768", false, 0, 0}, {"1024", false, 0, 0}, {"", false, 0, 0}};
  for (const Case &c : cases)
  {
    int w = 0, h = 0;
    EXPECT_EQ(parse_resolution(c.text, w, h), c.ok) << c.text;
    if (c.ok)
    {
      EXPECT_EQ(w, c.w) << c.text;
      EXPECT_EQ(h, c.h) << c.text;
    }
  }
}

TEST(DriverSettings, AdapterGuidText)
{
  GUID g;
  // The form is 8-4-4-16 hex digits, 35 characters in all, in either case. The last 16 digits fill
  // Data4 two at a time in text order.
  ASSERT_TRUE(parse_adapter_guid("4d565544-3344-0009-6433643976676C6Z", g));
  EXPECT_EQ(g.Data1, 0x4D565544u);
  EXPECT_EQ(g.Data2, 0x3344);
  EXPECT_EQ(g.Data3, 0x0009);
  EXPECT_EQ(g.Data4[0], 0x64);
  EXPECT_EQ(g.Data4[7], 0x60); // "6Z": a non-digit counts as 0
  // One digit short, then the right length with a wrong separator: the layout is checked strictly
  // even though the digits are not.
  EXPECT_FALSE(parse_adapter_guid("4d565544-3344-0009-6433643976676C6", g));
  EXPECT_FALSE(parse_adapter_guid("4d565544+3344-0009-6433643976676C61", g));
}

TEST_F(DriverTest, WindowedDeviceOfTheRequestedSize)
{
  video()->setStr("resolution", "96 x 80");
  ASSERT_TRUE(start()) << lastError;
  EXPECT_TRUE(madeWindowed);
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  EXPECT_EQ(w, 96);
  EXPECT_EQ(h, 80);
  ASSERT_EQ(host.created.size(), 1u);
  // The client area is centred in the work area.
  EXPECT_EQ(host.created[0].left, (800 - 96) / 2);
  EXPECT_EQ(host.created[0].top, (600 - 80) / 2);
  EXPECT_EQ(host.styles[0], 0x80CA0000u);
  EXPECT_STREQ(Driver3d::get_driver_name(), "DirectX 9");
  // Direct3D 9 puts pixel centres on whole coordinates, hence an offset of half a pixel.
  EXPECT_EQ(Driver3d::get_driver_desc()->offsetX, 0.5f);
}

TEST_F(DriverTest, ResolutionOutOfRangeKeepsTheWorkArea)
{
  // A small work area that differs from both the fixture's 64x64 and the refused setting, so the
  // size found can only come from here.
  host.workArea = {0, 0, 120, 100};
  video()->setStr("resolution", "5000x768");
  ASSERT_TRUE(start()) << lastError;
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 100);
}

TEST_F(DriverTest, WindowedBackBufferIsCutToTheDesktop)
{
  shape_d3d = [](ShapedDirect3D &) {};
  video()->setStr("resolution", "4096x4096");
  ASSERT_TRUE(start()) << lastError;
  D3DDISPLAYMODE desktop;
  // The limit is read from the same adapter the driver asks, so the expected size follows the
  // machine's desktop instead of a fixed number.
  shaped_d3d->GetAdapterDisplayMode(0, &desktop);
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  EXPECT_EQ(w, int(std::min(4096u, desktop.Width)));
  EXPECT_EQ(h, int(std::min(4096u, desktop.Height)));
}

TEST_F(DriverTest, FullscreenModeChoice)
{
  shape_d3d = [](ShapedDirect3D &d) {
    d.modes = {{200, 150, 60, D3DFMT_R5G6B5}, {96, 64, 60, D3DFMT_R5G6B5}, {96, 64, 75, D3DFMT_R5G6B5},
      {96, 64, 85, D3DFMT_R5G6B5}, {96, 64, 60, D3DFMT_X8R8G8B8}};
  };
  video()->setStr("resolution", "96x64");
  // Asks for a 16-bit mode, so the X8R8G8B8 entry is not chosen although its size fits exactly.
  video()->setBool("bits16", true);
  video()->setInt("screen_hz", 80);
  ASSERT_TRUE(start(false)) << lastError;
  EXPECT_FALSE(madeWindowed);
  // The exact size wins over the larger mode; among equal sizes 75 and 85 are equally near 80: the first.
  EXPECT_EQ(drv.pp.BackBufferWidth, 96u);
  EXPECT_EQ(drv.pp.FullScreen_RefreshRateInHz, 75u);
  EXPECT_EQ(drv.pp.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(host.styles[0], 0x80000000u);
}

TEST_F(DriverTest, FullscreenWithoutAMatchingModeFails)
{
  // The size is not what fails first here: the one mode is 32-bit, so the count for R5G6B5 is 0.
  // The 16 in the error text comes from bits16.
  shape_d3d = [](ShapedDirect3D &d) { d.modes = {{640, 480, 60, D3DFMT_A8R8G8B8}}; };
  video()->setStr("resolution", "96x64");
  video()->setBool("bits16", true);
  EXPECT_FALSE(start(false));
  EXPECT_EQ(error_text(), "No suitable mode found (96x64x16 requested)");
}

TEST_F(DriverTest, MultisampleSearch)
{
  // With maxaa 3 and {2}, 3 is refused and 2 taken. A count of 1 is no multisampling, so {1} gives
  // 0, as do limits of 1, 0 and -5. 17 and INT_MAX are cut to 16 before the search; an empty list
  // gets the real answer.
  struct Case
  {
    int maxaa;
    std::vector<int> accepted;
    int result;
  } cases[] = {{3, {2}, 2}, {3, {1}, 0}, {1, {2, 4}, 0}, {4, {2, 4}, 4}, {0, {2, 4}, 0}, {INT_MAX, {2, 4}, 4},
    {17, {2}, 2}, {INT_MAX, {}, 4}, {-5, {2}, 0}};
  for (const Case &c : cases)
  {
    // Static because the shaping lambda cannot capture; it is refilled for each case before start
    // runs the lambda.
    static std::vector<int> accepted;
    accepted = c.accepted;
    shape_d3d = [](ShapedDirect3D &d) { d.samples = accepted; };
    directx()->setInt("maxaa", c.maxaa);
    ASSERT_TRUE(start()) << lastError;
    EXPECT_EQ(Driver3d::get_max_aa(), c.result) << "maxaa " << c.maxaa;
    EXPECT_EQ(int(drv.msType), c.result);
    // The search runs from 16 samples down at most: one query per count 16..2.
    EXPECT_LE(shaped_d3d->sampleQueries, 15) << "maxaa " << c.maxaa;
    // The next start needs a driver that is not created, and gets a new Direct3D object whose
    // sampleQueries begins at 0.
    Driver3d::release_driver();
  }
}

// Notes each depth format it is offered and accepts those with wantStencil stencil bits;
// acceptDevice false turns every adapter down.
class ZFormatRecorder final : public Driver3dInitCallback
{
public:
  bool isDeviceAcceptable(const DriverDesc *) override { return acceptDevice; }
  int compareDevices(const DriverDesc *, const DriverDesc *) override { return 0; }
  // Clearing here means offers holds the latest search only, so one recorder can serve several
  // starts.
  void resetZFormatChoice() override { offers.clear(); }
  bool offerZFormat(int depth, int stencil) override
  {
    // Packs both numbers into one: 24 depth and 8 stencil bits become 2408, 15 and 1 become 1501.
    offers.push_back(depth * 100 + stencil);
    return stencil == wantStencil;
  }
  std::vector<int> offers;
  int wantStencil = 8;
  bool acceptDevice = true;
};

TEST_F(DriverTest, DepthFormatChoice)
{
  // Without a callback: the deepest format, fewer stencil bits among equal depth.
  ASSERT_TRUE(start()) << lastError;
  EXPECT_EQ(drv.bb.depthFmt, D3DFMT_D24X8);
  // Without stencil bits the mask is 3; the D24S8 case below has 8 of them and the mask gains the
  // bit 4.
  EXPECT_EQ(drv.clearMask, 3);
  Driver3d::release_driver();

  // The callback is offered every accepted row in table order and takes D24S8.
  shape_d3d = [](ShapedDirect3D &d) { d.depthFormats = {D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D24X8}; };
  ZFormatRecorder cb;
  ASSERT_TRUE(start(true, &cb)) << lastError;
  EXPECT_EQ(cb.offers, (std::vector<int>{2408, 1600, 2400}));
  EXPECT_EQ(drv.bb.depthFmt, D3DFMT_D24S8);
  EXPECT_EQ(drv.stencilBits, 8);
  EXPECT_EQ(drv.clearMask, 7);
  Driver3d::release_driver();

  // D32 comes first when the adapter offers it (the stand-in then cannot make the surface).
  shape_d3d = [](ShapedDirect3D &d) { d.depthFormats = {D3DFMT_D32, D3DFMT_D24S8}; };
  EXPECT_FALSE(start());
  EXPECT_EQ(lastError.substr(0, lastError.find('\n')), "Can't create z-buffer");
  // A start that fails in init_video leaves the driver created, and init_driver refuses a second
  // one, so it is released before the next case.
  Driver3d::release_driver();

  // With a 16-bit back buffer only the 16-bit rows are considered.
  shape_d3d = [](ShapedDirect3D &d) {
    d.displayFormat = D3DFMT_R5G6B5;
    d.depthFormats = {D3DFMT_D32, D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D16_LOCKABLE};
  };
  directx()->setBool("zbits_same_as_render", true);
  cb.wantStencil = 0; // a later acceptance replaces an earlier one
  ASSERT_TRUE(start(true, &cb)) << lastError;
  // D15S1 is offered as 1501 and refused, as its stencil count is 1. D16 and D16_LOCKABLE both
  // appear as 1600 and are accepted, and the later one stays.
  EXPECT_EQ(cb.offers, (std::vector<int>{1501, 1600, 1600}));
  EXPECT_EQ(drv.bb.depthFmt, D3DFMT_D16_LOCKABLE);
  Driver3d::release_driver();

  directx()->setBool("zbits_same_as_render", false);
  // This recorder still wants 8 stencil bits while D16 has none, so the only format is offered and
  // turned down.
  ZFormatRecorder refuse;
  shape_d3d = [](ShapedDirect3D &d) { d.depthFormats = {D3DFMT_D16}; };
  EXPECT_FALSE(start(true, &refuse));
  EXPECT_EQ(error_text(), "No suitable z-buffer format found");
}

TEST_F(DriverTest, RefusedAdapterAndMissingModes)
{
  ZFormatRecorder cb;
  cb.acceptDevice = false;
  EXPECT_FALSE(start(true, &cb));
  EXPECT_EQ(error_text(), "No valid device found");
  Driver3d::release_driver();
  // The same refusal ends in another text when fullscreen is asked for.
  EXPECT_FALSE(start(false, &cb));
  EXPECT_EQ(error_text(), "No suitable devices found");
}

TEST_F(DriverTest, DeviceCreationStepsDownTheVertexProcessing)
{
  // Four refusals make the fifth attempt the first to succeed, so createFlags shows the whole
  // sequence: three attempts with one flag value, then one with each of two others.
  shape_d3d = [](ShapedDirect3D &d) { d.createFailures = 4; };
  ASSERT_TRUE(start()) << lastError;
  EXPECT_EQ(shaped_d3d->createFlags, (std::vector<DWORD>{0x40, 0x40, 0x40, 0x80, 0x20}));
  Driver3d::release_driver();

  // More refusals than the driver has attempts, so it runs out of fallbacks.
  shape_d3d = [](ShapedDirect3D &d) { d.createFailures = 100; };
  EXPECT_FALSE(start());
  EXPECT_EQ(lastError.substr(0, lastError.find('\n')), "Can't create device");
  // 8876086A is D3DERR_NOTAVAILABLE, the code CreateDevice refused with; it stands on the line
  // after the message.
  EXPECT_NE(lastError.find("\n(Code 8876086A)"), std::string::npos);
}

TEST_F(DriverTest, ShaderModelOverride)
{
  video()->setStr("sm", "1.4");
  ASSERT_TRUE(start()) << lastError;
  // Shader model 1.4 pairs with vertex shader version 1.1, which Direct3D encodes as 0xFFFE0101.
  EXPECT_EQ(Driver3d::get_driver_desc()->vsVersion, 0xFFFE0101u);
  EXPECT_EQ(Driver3d::get_driver_desc()->psVersionMask, 7u);
  Driver3d::release_driver();

  video()->setStr("sm", "3.0");
  // An unsupported value is a fatal error, not a false result; fatal_text_of catches its text so
  // the test can go on.
  EXPECT_EQ(mvu::fatal_text_of([&] { start(); }).find("Invalid settings.blk/video/sm") != std::string::npos, true);
}

TEST_F(DriverTest, InitTwiceAndWindowFailures)
{
  ASSERT_TRUE(Driver3d::init_driver());
  // The refused second call leaves the first driver in place, which is why it is released
  // afterwards.
  EXPECT_FALSE(Driver3d::init_driver());
  EXPECT_EQ(error_text(), "Driver is already created");
  Driver3d::release_driver();

  host.registerError = 1410; // the class exists: ignored
  ASSERT_TRUE(start()) << lastError;
  Driver3d::release_driver();
  // Any other code than the ignored one stops the start; the text shows it as eight hex digits.
  host.registerError = 5;
  EXPECT_FALSE(start());
  EXPECT_EQ(error_text(), "Can't register window class (00000005)");
  Driver3d::release_driver();
  // Registration has to succeed again, or the start would end before it reaches createWindow.
  host.registerError = 0;
  host.createFails = true;
  EXPECT_FALSE(start());
  EXPECT_EQ(error_text(), "Can't create window (00000057)");
}

TEST_F(DriverTest, LastErrorAppendsThePositionOnEveryCall)
{
  Driver3d::set_error_pos("drv.cpp", 12);
  Driver3d::set_error_hr(int32_t(0x8876086C), "settm");
  EXPECT_STREQ(Driver3d::get_last_error(), "settm\n(Code 8876086C) in drv.cpp,12");
  // Reading the error changes the stored text, so take it once and keep the copy when it is needed
  // twice.
  EXPECT_STREQ(Driver3d::get_last_error(), "settm\n(Code 8876086C) in drv.cpp,12 in drv.cpp,12");
}

class PreferSecond final : public Driver3dInitCallback
{
public:
  bool isDeviceAcceptable(const DriverDesc *) override { return true; }
  // Decides by call number and ignores the descriptions: the first comparison gives -1, later ones
  // 1.
  int compareDevices(const DriverDesc *, const DriverDesc *) override { return ++compared == 1 ? -1 : 1; }
  void resetZFormatChoice() override {}
  bool offerZFormat(int, int stencil) override { return stencil == 0; }
  int compared = 0;
};

TEST_F(DriverTest, FullscreenAdapterChoice)
{
  // Static so that the lambda below can use it without a capture.
  static const GUID other = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
  shape_d3d = [](ShapedDirect3D &d) {
    // Adapters 0 and 2 share an identifier, so only adapter 1 can be named without doubt by its
    // GUID.
    d.adapters = {ShapedDirect3D::real_guid(), other, ShapedDirect3D::real_guid()};
    d.modes = {{64, 64, 60, D3DFMT_X8R8G8B8}};
  };
  // The callback's comparison takes adapter 1 over adapter 0 and keeps it against adapter 2.
  PreferSecond cb;
  ASSERT_TRUE(start(false, &cb)) << lastError;
  EXPECT_EQ(drv.adapter, 1);
  // Three adapters take two comparisons: 0 with 1, then the winner with 2.
  EXPECT_EQ(cb.compared, 2);
  Driver3d::release_driver();

  // adapter_guid names the adapter directly.
  directx()->setStr("adapter_guid", "11223344-5566-7788-0102030405060708");
  ASSERT_TRUE(start(false)) << lastError;
  EXPECT_EQ(drv.adapter, 1);
  Driver3d::release_driver();
  directx()->setStr("adapter_guid", "99999999-5566-7788-0102030405060708");
  ASSERT_TRUE(start(false)) << lastError;
  // A GUID that no adapter has is no error: the driver falls back to adapter 0.
  EXPECT_EQ(drv.adapter, 0);
}

TEST_F(DriverTest, WindowPlacementAndPresentSettings)
{
  host.workArea = {0, 0, 800, 600};
  // As tall as the work area, so there is no room left above the client area for a caption.
  video()->setStr("resolution", "320x600");
  video()->setBool("force_window_caption_visible", true);
  video()->setInt("min_target_size", 1024);
  directx()->setBool("novsync", false);
  ASSERT_TRUE(start()) << lastError;
  ASSERT_EQ(host.created.size(), 1u);
  // The client height becomes (600 + 0 + 3) rounded down to 16, the top -3, the bottom follows both.
  EXPECT_EQ(host.created[0].top, -3);
  // 600 + 3 = 603 rounds down to 592, and -3 + 592 = 589.
  EXPECT_EQ(host.created[0].bottom, 589);
  EXPECT_EQ(drv.pp.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
  // min_target_size enlarges the depth buffer to 1024 each way, though the window is only 320
  // wide.
  EXPECT_EQ(drv.bb.depthW, 1024);
  EXPECT_EQ(drv.bb.depthH, 1024);
  Driver3d::release_driver();

  // An existing window becomes the device window; the window found in the out handle is the focus window.
  ASSERT_TRUE(Driver3d::init_driver());
  bool windowed = false;
  int focusName = 0, deviceName = 0;
  HWND focus = reinterpret_cast<HWND>(&focusName), device = reinterpret_cast<HWND>(&deviceName);
  // The handle goes in holding the focus window. The test calls init_video itself because start
  // passes neither this nor a device window.
  HWND out = focus;
  // The settings still ask for 320x600, yet the start succeeds with just a 64x64 mode: a different
  // size alone does not rule a mode out.
  shape_d3d = [](ShapedDirect3D &d) { d.modes = {{64, 64, 60, D3DFMT_X8R8G8B8}}; };
  ASSERT_TRUE(Driver3d::init_video(nullptr, nullptr, windowed, nullptr, 1, out, device, nullptr, "t", nullptr, nullptr))
    << Driver3d::get_last_error();
  EXPECT_EQ(Driver3d::get_main_window(), focus);
  EXPECT_EQ(drv.pp.hDeviceWindow, device);
  ASSERT_FALSE(host.styles.empty());
  // styles still holds the entry of the window created earlier in this test, so only back() shows
  // the style set for this start.
  EXPECT_EQ(host.styles.back(), 0x90080000u);
}
