// The display lists over a fake adapter: one text per size whatever the refresh rates, nothing below
// 640 wide, the supported multisample levels in order, the maximum anisotropy; no adapter gives empty
// lists and -1, and is asked again next time.
#include <displayModes.h>
#include <shop.h>
#include <d3d9.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>
#include <vector>

namespace
{
// Lives on the test's stack, so Release only counts the call and frees nothing.
class FakeAdapter final : public IDirect3D9
{
public:
  ULONG AddRef() override { return 1; }
  ULONG Release() override
  {
    released++;
    return 0;
  }
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9 *) override { return D3DERR_INVALIDCALL; }
  // Only X8R8G8B8 has modes; a count of 0 for other formats leaves nothing to enumerate there.
  UINT GetAdapterModeCount(UINT, D3DFORMAT f) override { return f == D3DFMT_X8R8G8B8 ? UINT(modes.size()) : 0; }
  HRESULT EnumAdapterModes(UINT, D3DFORMAT, UINT i, D3DDISPLAYMODE *m) override
  {
    *m = modes[i];
    return D3D_OK;
  }
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE *) override { return D3DERR_INVALIDCALL; }
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return D3D_OK; }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override { return D3D_OK; }
  HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL windowed, D3DMULTISAMPLE_TYPE t, DWORD *) override
  {
    // A windowed query fails at every level, so 2, 4 and 8 are found only by asking for full
    // screen.
    const bool ok = !windowed && (t == 2 || t == 4 || t == 8);
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return D3D_OK; }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9 *caps) override
  {
    caps->MaxAnisotropy = 16;
    return D3D_OK;
  }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, D3D9WindowHandle, DWORD, D3DPRESENT_PARAMETERS *, IDirect3DDevice9 **) override
  {
    return D3DERR_INVALIDCALL;
  }

  // 320 x 240 is too narrow to be listed, 800 x 600 comes at two refresh rates but must give one
  // text, and 640 x 480 stands last to show that the adapter's order is kept, not sorted.
  std::vector<D3DDISPLAYMODE> modes{{320, 240, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8},
    {800, 600, 75, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8}};
  int released = 0;
};

// Globals, because create_display_adapter is a plain function pointer and takes only lambdas
// without captures.
FakeAdapter *fake = nullptr;
int creations = 0;

class DisplayLists : public ::testing::Test
{
protected:
  void SetUp() override
  {
    reset_display_info();
    creations = 0;
    L = luaL_newstate();
    luaL_openlibs(L);
    register_lua_game_table(L);
  }
  void TearDown() override
  {
    lua_close(L);
    // Drops what was read from the fake, so that no later test sees its lists.
    reset_display_info();
    create_display_adapter = saved;
  }
  std::string run(const char *code)
  {
    lua_settop(L, 0);
    if (luaL_dostring(L, code) != 0)
      return std::string("error: ") + lua_tostring(L, -1);
    // Copied before the stack is cleared, as Lua's pointer holds only while the value is there.
    // Numbers become text, so 16 gives "16"; nil or a table gives "".
    std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return out;
  }
  lua_State *L = nullptr;
  // Read when the fixture is constructed, before the test body puts its own function in place.
  IDirect3D9 *(*saved)() = create_display_adapter;
};
} // namespace

TEST_F(DisplayLists, ModesLevelsAndAnisotropyOfTheAdapter)
{
  FakeAdapter adapter;
  fake = &adapter;
  create_display_adapter = [] { return creations++, static_cast<IDirect3D9 *>(fake); };
  EXPECT_EQ(run("return table.concat(game.getVideoResolutionsList(), ', ')"), "800 x 600, 1024 x 768, 640 x 480");
  EXPECT_EQ(run("return table.concat(game.getFsaaList(), ' ')"), "2 4 8");
  EXPECT_EQ(run("return game.getMaxAnisotropy()"), "16");
  // Three queries share one adapter: the first reads everything and the others use the kept
  // result.
  EXPECT_EQ(creations, 1);
  EXPECT_EQ(adapter.released, 1);
}

TEST_F(DisplayLists, NoAdapterGivesEmptyListsAndIsAskedAgain)
{
  create_display_adapter = [] { return creations++, static_cast<IDirect3D9 *>(nullptr); };
  EXPECT_EQ(run("return #game.getVideoResolutionsList() .. ' ' .. #game.getFsaaList()"), "0 0");
  EXPECT_EQ(run("return game.getMaxAnisotropy()"), "-1");
  // Failure is not kept: two list queries and one for anisotropy make 1 + 1 + 1 = 3 attempts.
  EXPECT_EQ(creations, 3);
}
