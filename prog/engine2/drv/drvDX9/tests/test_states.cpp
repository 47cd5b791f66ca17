// Transform caches, render-state transitions (fog, cull), state blocks and the declaration token table.
#include "drvFixture.h"
#include "../drvStateCache.h"
#include "../drvVdecl.h"

// Compares what the driver's setters do with what the Direct3D device really holds. rs() reads a
// render state straight from the device, and poke() changes one without the driver knowing, so a
// poked value that survives a setter proves that the setter skipped the write. Other tests cover
// transform products, reuse of state block and declaration handles, and the conversion of
// declaration tokens, which needs no device.
class DriverStates : public DriverTest
{
protected:
  void SetUp() override
  {
    DriverTest::SetUp();
    ASSERT_TRUE(start()) << lastError;
  }
  DWORD rs(D3DRENDERSTATETYPE s)
  {
    DWORD v = 0;
    Driver3d::get_device()->GetRenderState(s, &v);
    return v;
  }
  void poke(D3DRENDERSTATETYPE s, DWORD v) { Driver3d::get_device()->SetRenderState(s, v); }
};

TEST_F(DriverStates, PerspectiveDataAndProducts)
{
  float wk, hk, zn, zf;
  ASSERT_TRUE(Driver3d::setpersp(1.5f, 2.f, 1.f, 101.f));
  ASSERT_TRUE(Driver3d::getpersp(wk, hk, zn, zf));
  EXPECT_EQ(wk, 1.5f);
  EXPECT_EQ(zf, 101.f);
  Matrix44 proj;
  ASSERT_TRUE(Driver3d::gettm(Driver3d::TM_PROJ, &proj));
  // With znear 1 and zfar 101, q = 101 / (101 - 1) = 1.01. The depth terms are q and -q * znear,
  // and the 1 in m[2][3] copies view z into w.
  EXPECT_FLOAT_EQ(proj.m[2][2], 101.f / 100.f);
  EXPECT_FLOAT_EQ(proj.m[3][2], -101.f / 100.f);
  EXPECT_EQ(proj.m[2][3], 1.f);

  // A projection set directly makes the perspective data unavailable.
  ASSERT_TRUE(Driver3d::settm(Driver3d::TM_PROJ, &Matrix44::IDENT));
  EXPECT_FALSE(Driver3d::getpersp(wk, hk, zn, zf));
  EXPECT_EQ(error_text(), "No perspective data available");
  EXPECT_FALSE(Driver3d::gettm(Driver3d::TM_VIEW, nullptr));
  EXPECT_EQ(error_text(), "NULL in gettm()");

  TMatrix world = TMatrix::IDENT, view = TMatrix::IDENT;
  // col[3] is the translation and the other columns are the images of the axes. World has to be
  // applied before view; the reverse order would give a different point.
  world.col[3] = Point3(1, 2, 3);
  view.col[0] = Point3(0, 0, 1); // rotation: x to z, z to -x
  view.col[2] = Point3(-1, 0, 0);
  ASSERT_TRUE(Driver3d::settm43(Driver3d::TM_WORLD, world));
  ASSERT_TRUE(Driver3d::settm43(Driver3d::TM_VIEW, view));
  TMatrix wv;
  Driver3d::get_world_view_tm(wv);
  Point3 p = wv * Point3(1, 0, 0); // world: (2, 2, 3); view: (-3, 2, 2)
  EXPECT_FLOAT_EQ(p.x, -3.f);
  EXPECT_FLOAT_EQ(p.y, 2.f);
  EXPECT_FLOAT_EQ(p.z, 2.f);

  // The cached product follows a later change of the world.
  world.col[3] = Point3(0, 0, 0);
  // The earlier query has already filled the cached product, so setting world must mark it stale.
  // Without the translation, (1, 0, 0) rotates to (0, 0, 1).
  ASSERT_TRUE(Driver3d::settm43(Driver3d::TM_WORLD, world));
  Driver3d::get_world_view_tm(wv);
  EXPECT_FLOAT_EQ((wv * Point3(1, 0, 0)).z, 1.f);

  ASSERT_TRUE(Driver3d::setpersp(2.f, 2.f, 1.f, 11.f));
  Matrix44 wvp;
  Point4 extent;
  Driver3d::get_world_view_proj_tm(wvp, &extent);
  Point3 clip = wvp.transformPoint(Point3(1, 0, 0)); // view (0, 0, 1): x 0, z q - q*znear = 0
  EXPECT_NEAR(clip.x, 0.f, 1e-6f);
  EXPECT_NEAR(clip.z, 0.f, 1e-6f);
  EXPECT_FLOAT_EQ(extent.x, 2.f);
  EXPECT_FLOAT_EQ(extent.w, 1.f);
}

TEST_F(DriverStates, FogTransitions)
{
  // Right after a reset the cached mode is unset: vertex fog disables table fog, enables fog, sets the formula.
  Driver3d::reset_state_cache();
  ASSERT_TRUE(Driver3d::set_fog_formula(D3DFOG_LINEAR));
  // Both states are poked to the opposite of what is expected, so the checks below pass only if
  // set_fog_mode really writes them.
  poke(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
  poke(D3DRS_FOGENABLE, FALSE);
  ASSERT_TRUE(Driver3d::set_fog_mode(1));
  EXPECT_EQ(rs(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_NONE));
  EXPECT_EQ(rs(D3DRS_FOGENABLE), DWORD(TRUE));
  EXPECT_EQ(rs(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_LINEAR));
  // A second call sets only the formula.
  poke(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
  poke(D3DRS_FOGENABLE, FALSE);
  ASSERT_TRUE(Driver3d::set_fog_mode(1));
  // The mode was already 1, so the poked table mode and enable flag stay as they are.
  EXPECT_EQ(rs(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_EXP));
  EXPECT_EQ(rs(D3DRS_FOGENABLE), DWORD(FALSE));
  // Puts the device back in step with the driver, which still takes fog to be enabled from the
  // first call.
  poke(D3DRS_FOGENABLE, TRUE);

  // Vertex to pixel: the vertex mode goes, the table mode takes the formula; the formula follows the mode.
  ASSERT_TRUE(Driver3d::set_fog_mode(2));
  EXPECT_EQ(rs(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_NONE));
  EXPECT_EQ(rs(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_LINEAR));
  // The formula goes to the table mode here because pixel fog is active; in mode 1 it went to the
  // vertex mode.
  ASSERT_TRUE(Driver3d::set_fog_formula(D3DFOG_EXP2));
  EXPECT_EQ(rs(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_EXP2));
  ASSERT_TRUE(Driver3d::set_fog_mode(0));
  EXPECT_EQ(rs(D3DRS_FOGENABLE), DWORD(FALSE));
  EXPECT_EQ(rs(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_NONE));
  EXPECT_EQ(Driver3d::get_fog_mode(), 0);

  // A device without vertex fog refuses it and keeps the cached mode.
  uint32_t caps = drv.desc.caps;
  // The capability bit is cleared in the driver's own record to imitate a weaker device, and
  // restored before the last check.
  drv.desc.caps &= ~DDCAPS_VERTEX_FOG;
  EXPECT_FALSE(Driver3d::set_fog_mode(1));
  EXPECT_EQ(error_text(), "Vertex fog not supported");
  EXPECT_EQ(Driver3d::get_fog_mode(), 0);
  drv.desc.caps = caps;
  // 0xFF is the value that a cache reset stores as the fog mode. Passing it succeeds but leaves
  // the current mode at 0.
  EXPECT_TRUE(Driver3d::set_fog_mode(0xFF));
  EXPECT_EQ(Driver3d::get_fog_mode(), 0);
}

TEST_F(DriverStates, CullMirroring)
{
  ASSERT_TRUE(Driver3d::set_cull(D3DCULL_CW));
  EXPECT_EQ(rs(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
  ASSERT_TRUE(Driver3d::toggle_cull_invert());
  // Toggling rewrites the device state at once, without waiting for the next set_cull.
  // get_cull_mode keeps returning the mode that was asked for, not the mirrored one on the device.
  EXPECT_EQ(rs(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
  EXPECT_EQ(Driver3d::get_cull_mode(), D3DCULL_CW);
  ASSERT_TRUE(Driver3d::set_cull(D3DCULL_NONE));
  EXPECT_EQ(rs(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
  // Inversion is still on after the switch through D3DCULL_NONE, so counter-clockwise reaches the
  // device as clockwise.
  ASSERT_TRUE(Driver3d::set_cull(D3DCULL_CCW));
  EXPECT_EQ(rs(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
  ASSERT_TRUE(Driver3d::toggle_cull_invert());
  EXPECT_EQ(rs(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
}

TEST_F(DriverStates, SettersAndCaches)
{
  ASSERT_TRUE(Driver3d::set_stencil_func_mask(D3DCMP_EQUAL, 3, 0xF0));
  // Setting the stencil function also turns the stencil test on, just as set_blend below turns
  // alpha blending on.
  EXPECT_EQ(rs(D3DRS_STENCILENABLE), DWORD(TRUE));
  EXPECT_EQ(rs(D3DRS_STENCILMASK), 0xF0u);
  ASSERT_TRUE(Driver3d::set_blend(D3DBLEND_ONE, D3DBLEND_ZERO));
  EXPECT_EQ(rs(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
  EXPECT_EQ(rs(D3DRS_DESTBLEND), DWORD(D3DBLEND_ZERO));
  ASSERT_TRUE(Driver3d::set_fill_mode(true));
  EXPECT_EQ(rs(D3DRS_FILLMODE), DWORD(D3DFILL_WIREFRAME));
  ASSERT_TRUE(Driver3d::set_z_enable(true));
  EXPECT_EQ(rs(D3DRS_ZENABLE), DWORD(D3DZB_TRUE));

  Driver3d::set_error("kept");
  uint32_t caps2 = drv.desc.caps2;
  drv.desc.caps2 &= ~DDCAPS2_SLOPE_DEPTH_BIAS;
  // An unsupported slope bias returns false without replacing the last error.
  EXPECT_FALSE(Driver3d::set_slope_depth_bias(1.f));
  drv.desc.caps2 = caps2;
  EXPECT_EQ(lastErrorLine().substr(0, 4), "kept");

  Driver3d::reset_state_cache();
  EXPECT_EQ(drv_cache.samplers[15].borderColor, 0xDEAFBABEu);
  EXPECT_EQ(drv_cache.samplers[3].bytes[5], 0xFF);
  // Each stage starts with its own number as coordinate index, which is also the Direct3D 9
  // default.
  EXPECT_EQ(drv_cache.stages[6].texCoordIndex, 6);
  EXPECT_EQ(drv_cache.fogMode, 0xFF);
}

TEST_F(DriverStates, StateBlockHandles)
{
  ASSERT_TRUE(Driver3d::begin_state_block());
  // The refused nested call does not end the open recording: the z function set next is still
  // recorded, and the block gets handle 0.
  EXPECT_FALSE(Driver3d::begin_state_block());
  EXPECT_EQ(error_text(), "StateBlock in StateBlock");
  Driver3d::set_z_func(D3DCMP_ALWAYS);
  int a = Driver3d::end_state_block();
  ASSERT_TRUE(Driver3d::begin_state_block());
  // A block with nothing recorded in it still receives a handle.
  int b = Driver3d::end_state_block();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(rs(D3DRS_ZFUNC), DWORD(D3DCMP_LESSEQUAL)); // recording did not change the device
  ASSERT_TRUE(Driver3d::apply_state_block(a));
  EXPECT_EQ(rs(D3DRS_ZFUNC), DWORD(D3DCMP_ALWAYS));
  EXPECT_FALSE(Driver3d::apply_state_block(9));
  EXPECT_EQ(error_text(), "invalid state block num in apply");
  Driver3d::delete_state_block(a);
  EXPECT_FALSE(Driver3d::apply_state_block(a));
  EXPECT_EQ(error_text(), "invalid state block in apply");
  ASSERT_TRUE(Driver3d::begin_state_block());
  EXPECT_EQ(Driver3d::end_state_block(), a); // the freed handle comes back first
  Driver3d::delete_state_block(a);
  Driver3d::delete_state_block(a); // deleting twice gives the handle back once
  ASSERT_TRUE(Driver3d::begin_state_block());
  EXPECT_EQ(Driver3d::end_state_block(), a);
  ASSERT_TRUE(Driver3d::begin_state_block());
  // Handle 0 is in use again and 1 was never freed, so the next is 2. Had the double deletion
  // queued 0 twice, 0 would come back here.
  EXPECT_EQ(Driver3d::end_state_block(), 2);
}

TEST(DriverVdecl, TokenTable)
{
  // Appends the end token itself, so the token lists below leave it out, and copies the result
  // into a vector that the checks can index.
  auto convert = [](std::initializer_list<uint32_t> tokens) {
    std::vector<uint32_t> t(tokens);
    t.push_back(0xFFFFFFFF);
    Tab<D3DVERTEXELEMENT9> e(main_allocator);
    convert_vsd_to_vdecl(t.data(), e);
    return std::vector<D3DVERTEXELEMENT9>(e.begin(), e.end());
  };
  // Puts the type from bit 16 upwards and the register in the low bits: register 3 with type 2 is
  // 0x40020003.
  auto reg = [](uint32_t r, uint32_t type) { return 0x40000000u | (type << 16) | r; };
  auto same = [](const D3DVERTEXELEMENT9 &e, int stream, int offset, int type, int usage, int index) {
    return e.Stream == stream && e.Offset == offset && e.Type == type && e.Method == 0 && e.Usage == usage &&
           e.UsageIndex == index;
  };
  std::vector<D3DVERTEXELEMENT9> e = convert({0x20000000, reg(0, 2), reg(3, 2), reg(7, 1)});
  ASSERT_EQ(e.size(), 4u);
  EXPECT_TRUE(same(e[0], 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0));
  EXPECT_TRUE(same(e[1], 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0));
  EXPECT_TRUE(same(e[2], 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0));
  // The closing entry is the standard Direct3D 9 end marker, with stream 0xFF and an unused type.
  // It accounts for the fourth element from three registers.
  EXPECT_TRUE(same(e[3], 0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0));

  // A skip of 2 moves the next register 8 bytes; a stream token restarts the offset.
  e = convert({reg(0, 2), 0x50020000, reg(6, 4), 0x20000001, reg(1, 0), reg(2, 5)});
  ASSERT_EQ(e.size(), 5u);
  // The offset is 12 bytes for the float3 plus 2 * 4 skipped, so 20. No stream token precedes
  // these registers, and they land in stream 0.
  EXPECT_TRUE(same(e[1], 0, 20, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1));
  EXPECT_TRUE(same(e[2], 1, 0, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_BLENDWEIGHT, 0));
  EXPECT_TRUE(same(e[3], 1, 4, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0));

  // Texture coordinate numbers do not run straight through: 14 gives 7, 18 gives 8 and 24 gives
  // 14. Register 17 takes the 15 left out there, and 25 goes on from 16.
  struct Reg
  {
    uint32_t reg;
    int usage, index;
  } regs[] = {{4, D3DDECLUSAGE_PSIZE, 0}, {5, D3DDECLUSAGE_COLOR, 0}, {14, D3DDECLUSAGE_TEXCOORD, 7},
    {15, D3DDECLUSAGE_POSITION, 1}, {16, D3DDECLUSAGE_NORMAL, 1}, {17, D3DDECLUSAGE_TEXCOORD, 15},
    {18, D3DDECLUSAGE_TEXCOORD, 8}, {24, D3DDECLUSAGE_TEXCOORD, 14}, {25, D3DDECLUSAGE_TEXCOORD, 16},
    {31, D3DDECLUSAGE_TEXCOORD, 22}};
  for (const Reg &r : regs)
  {
    e = convert({reg(r.reg, 3)});
    EXPECT_TRUE(same(e[0], 0, 0, D3DDECLTYPE_FLOAT4, r.usage, r.index)) << "register " << r.reg;
  }
  // Type 9 is not a known type: its entry keeps the usage but is marked unused and takes no space,
  // so the next register also starts at offset 0.
  e = convert({reg(0, 9), reg(3, 0)});
  EXPECT_TRUE(same(e[0], 0, 0, D3DDECLTYPE_UNUSED, D3DDECLUSAGE_POSITION, 0));
  EXPECT_EQ(e[1].Offset, 0);
}

TEST_F(DriverStates, DeclarationHandles)
{
  EXPECT_EQ(Driver3d::create_vdecl(nullptr), -1);
  EXPECT_EQ(error_text(), "NULL in create_vdecl(VSD)");
  const uint32_t tokens[] = {0x20000000, 0x40020000, 0xFFFFFFFF};
  // Equal token lists are not shared. Each call gets its own handle, so deleting a leaves b
  // usable, as the last check shows.
  int a = Driver3d::create_vdecl(tokens), b = Driver3d::create_vdecl(tokens);
  EXPECT_EQ(b, a + 1);
  Driver3d::delete_vdecl(a);
  EXPECT_FALSE(Driver3d::setvdecl(a));
  EXPECT_EQ(error_text(), "Bad VDECL");
  // The freed handle is given out again, so an old copy of a would now refer to the new
  // declaration.
  EXPECT_EQ(Driver3d::create_vdecl(tokens), a);
  EXPECT_TRUE(Driver3d::setvdecl(b));
}
