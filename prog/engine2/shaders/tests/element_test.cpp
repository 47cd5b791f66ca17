// Shader elements on the recording driver: the variable block and its texture references over an
// element's life, drawing pass by pass from recorded state blocks, the dynamic variant chosen per
// draw, and the state-block table.
#include "elementFixture.h"

#include <testing/mvu_testing.h>

#include <cmath>
#include <cstring>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::Not;

namespace
{
// The block's id and the texture the element holds for the variable.
ShaderTexVar tex_var(const ShaderElement &e, int ofs)
{
  // Copied out bytewise, because the block is raw bytes and an offset such as 52 need not suit the
  // type's alignment. Only the id is read from the block; the texture is looked up by the same
  // offset in the element's own state.
  StcodeTexVar t;
  memcpy(&t, e.varBlock() + ofs, sizeof(t));
  return {t.id, stcode_block_texture(e.stc, ofs)};
}
template <class T>
T block_value(const ShaderElement &e, int ofs)
{
  T v;
  memcpy(&v, e.varBlock() + ofs, sizeof(T));
  return v;
}
} // namespace

// Follows one reference through creation, replacement and destruction. The element holds one
// reference for its texture variable, and each replacement has to drop the old one and take the
// new one.
TEST_F(ElementTest, TextureReferencesStayBalancedOverAnElementsLife)
{
  const TextureId a = texture("elem_a"), b = texture("elem_b"), missing = texmgr_add("tex/missing");
  // Other holders may already count on this shared texture, so the checks at the end compare with
  // this starting value instead of zero.
  const int before = texmgr_get_refcount(missing);
  {
    MaterialData data;
    data.setClassName("textured");
    data.textures[0] = a;
    DObjectRef<ShaderMaterial> m(new_shader_material(data));
    ShaderElement *e = m->makeElem();
    EXPECT_EQ(m->makeElem(), e); // cached, no reference for the caller
    EXPECT_EQ(e->getRefCount(), 1);
    EXPECT_EQ(texmgr_get_refcount(a), 1);
    EXPECT_TRUE(e->hasTexture(a));
    ASSERT_EQ(e->texCount(), 1);
    EXPECT_EQ(e->texOffsets(0), 0);
    EXPECT_EQ(tex_var(*e, 0).id, a);
    // Acquiring is used here only to learn the texture's address, and it adds a reference. The
    // release on the next line restores the count, without which the later check for zero would
    // fail.
    EXPECT_EQ(tex_var(*e, 0).tex, texmgr_acquire(a));
    texmgr_release(a);
    // The texture takes 8 bytes: the colour follows it at 8.
    EXPECT_EQ(e->stc.variant->varBlockSize, 24);
    EXPECT_EQ(block_value<Color4>(*e, 8), (Color4{1, 1, 1, 1}));

    // This draw records the state block that the replacement below must delete. Without it there
    // would be no handle to delete and the check would prove nothing.
    e->render(0, 4, -1, 2);
    EXPECT_FALSE(called("delete_state_block"));
    EXPECT_TRUE(m->replaceTexture(a, b));
    EXPECT_EQ(texmgr_get_refcount(a), 0);
    EXPECT_EQ(texmgr_get_refcount(b), 1);
    EXPECT_TRUE(called("delete_state_block")); // the texture was part of the recorded block
    drv.calls.clear();
    e->render(0, 4, -1, 2);
    EXPECT_TRUE(called("begin_state_block"));
    EXPECT_TRUE(e->replaceTexture(b, b)); // the same id: still invalidated
    EXPECT_EQ(texmgr_get_refcount(b), 1);
    // No variable holds `a` any longer, so there is nothing to replace and the answer is false.
    EXPECT_FALSE(e->replaceTexture(a, b));
  }
  // The material went out of scope with its element, which gave back the last reference to `b`.
  EXPECT_EQ(texmgr_get_refcount(b), 0);

  ShaderElement &plain = element("textured"); // an empty slot draws "tex/missing"
  EXPECT_EQ(tex_var(plain, 0).id, missing);
  EXPECT_EQ(texmgr_get_refcount(missing), before + 1);
  materials.clear();
  EXPECT_EQ(texmgr_get_refcount(missing), before);
}

// Checks that setting a material variable writes through to an element that already exists, and
// that each such change marks its prepared state stale, which shows as generation -1.
TEST_F(ElementTest, StaticVariablesReachEveryElementAndMakePreparedStatesStale)
{
  ShaderMaterial &m = material("switched");
  ShaderElement &e = *m.makeElem();
  // Offsets follow from the bind order: the 4-byte `level` at 0, `detail` aligned up to 8, the
  // 16-byte `color` at 16 and `lm` at 32.
  EXPECT_EQ(block_value<float>(e, 0), 1.f);
  EXPECT_EQ(block_value<Color4>(e, 16), (Color4{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(block_value<Color4>(e, 80), (Color4{0.5f, 0.25f, 1, 1})); // the diffuse colour from the init code
  EXPECT_EQ(block_value<int16_t>(e, 32), -1);                          // the lightmap index

  PreparedState ps;
  ASSERT_TRUE(e.prepareState(ps, 0, 0));
  EXPECT_GE(e.preparedGeneration(), 0);
  ASSERT_TRUE(m.setRealVariable(var("level"), 7));
  EXPECT_EQ(block_value<float>(e, 0), 7.f);
  EXPECT_EQ(e.preparedGeneration(), -1);
  // Prepared again so that the generation is valid before the next change. Otherwise the -1 left
  // by `level` would make the check on `spare` pass by itself.
  ASSERT_TRUE(e.prepareState(ps, 0, 0));
  ASSERT_TRUE(m.setIntVariable(var("spare"), 3)); // not in the block: only stale
  EXPECT_EQ(e.preparedGeneration(), -1);

  const TextureId d1 = texture("detail_1"), d2 = texture("detail_2");
  ASSERT_TRUE(m.setTextureVariable(var("detail"), d1));
  EXPECT_EQ(tex_var(e, 8).id, d1);
  EXPECT_EQ(texmgr_get_refcount(d1), 1);
  // Setting the same texture twice must not add a second reference, so the count stays at 1.
  ASSERT_TRUE(m.setTextureVariable(var("detail"), d1));
  EXPECT_EQ(texmgr_get_refcount(d1), 1);
  ASSERT_TRUE(m.setTextureVariable(var("detail"), d2));
  EXPECT_EQ(texmgr_get_refcount(d1), 0);
  EXPECT_EQ(texmgr_get_refcount(d2), 1);
  materials.clear();
  EXPECT_EQ(texmgr_get_refcount(d2), 0);
}

TEST_F(ElementTest, AnInitTextureIsATextureVariableOfTheBlock)
{
  // A 60-byte block whose last 8 bytes hold the texture of slot 0, read by the block program.
  const TextureId a = texture("elem_init");
  {
    MaterialData data;
    data.setClassName("init_textured");
    data.textures[0] = a;
    DObjectRef<ShaderMaterial> m(new_shader_material(data));
    ShaderElement *e = m->makeElem();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->stc.variant->varBlockSize, 60);
    EXPECT_EQ(tex_var(*e, 52).id, a);
    EXPECT_TRUE(e->hasTexture(a));
    EXPECT_EQ(texmgr_get_refcount(a), 1);
    // Drops the calls made so far, so the `settex` found below can only come from this draw.
    drv.calls.clear();
    e->render(0, 4, -1, 2);
    EXPECT_TRUE(called("settex 0 tex"));
  }
  EXPECT_EQ(texmgr_get_refcount(a), 0);
}

// Runs a program that has to be altered on its first run, then compares the loaded image byte for
// byte with what was loaded. The altered word must live in a copy, and so must the shader handles,
// whose tables overlap that program here.
TEST_F(ElementTest, DrawingNeverWritesIntoTheLoadedImage)
{
  // Both shader-handle tables lie over the array program, whose count its first run completes.
  const char *source = R"(registers:i=16
vertexShader{ name:t="vs_flat"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="mov oPos, v0"; }
pixelShader{ name:t="ps_flat"; asm:t="ps_2_0"; asm:t="mov oC0, c0"; }
class{ name:t="array"; variant{ dyn{ pass{ vs:t="vs_flat"; ps:t="ps_flat"
  draw{ op:t="VPR_ARRAY: reg=8 count=0"; op:t="CULL: val=1"; } } } } }
)";
  const std::vector<uint8_t> bytes = overlap_shader_handle_tables(compile_shader_dump(source));
  // The fixture has already loaded its own dump, which has to go before this one takes its place.
  shader_dump.clear();
  ASSERT_TRUE(load_dump_bytes(bytes));
  ShaderElement &e = element("array");
  // The first round creates the shaders and completes the array count. The second must find both
  // handles again and still run the program correctly, so it creates nothing.
  for (int round = 0; round < 2; round++)
  {
    drv.calls.clear();
    e.render(0, 4, -1, 2);
    EXPECT_EQ(called("create_vertex_shader"), round == 0);
    EXPECT_EQ(called("create_pixel_shader"), round == 0);
    EXPECT_TRUE(called("set_cull 1")) << "the program after the array still runs";
  }
  // The source gives count 0 from register 8, and the first run turns that into the rest of 256
  // registers: 256 - 8 = 248.
  const ShaderStcode &draw = shader_dump.stcode.data[e.curVariant()->pass[0]->drawStcode];
  EXPECT_EQ(stcode_b(draw.words[0]), 256 - 8); // completed in the program's own copy
  // The size is asserted first, so the comparison below never reads past the shorter of the two
  // buffers.
  ASSERT_EQ(shader_dump.imageSize, int(bytes.size()));
  EXPECT_EQ(memcmp(shader_dump.image, bytes.data(), bytes.size()), 0);
}

// Pins the exact order of calls per pass: record the block if needed, apply it, run the draw
// program, then draw. Constants come after the apply because they belong to the draw program,
// which runs for every draw and is not part of the block.
TEST_F(ElementTest, RenderDrawsPassByPassFromRecordedBlocks)
{
  ShaderElement &e = element("two_pass");
  EXPECT_EQ(e.passCount(), 2);
  // An index start of -1 draws without indices, giving "draw 4 3 2" with first vertex 3 and 2
  // primitives. Handles share one counter in the recording driver: the shaders take 0 and 1, so
  // the blocks become 2 and 3. The second pass reuses both shaders and creates none.
  e.render(3, 4, -1, 2);
  const std::vector<std::string> first = take_calls();
  EXPECT_THAT(first, ElementsAre("begin_state_block", "create_vertex_shader", "set_vertex_shader 0", "create_pixel_shader",
                       "set_pixel_shader 1", "set_z_enable 0", "set_z_write 0", "set_cull 1", "set_alpha_blend 0",
                       "end_state_block 2", "apply_state_block 2", "set_ps_const 0 1: 1 0 0 1", "draw 4 3 2",
                       "begin_state_block", "set_vertex_shader 0", "set_pixel_shader 1", "set_z_enable 0", "set_cull 1",
                       "set_blend 2 2", "end_state_block 3", "apply_state_block 3", "set_ps_const 0 1: 0 1 0 1", "draw 4 3 2"));
  // Nothing is recorded this time; both blocks are just applied. An index start of 6 selects the
  // indexed call, and the last argument replaces the default primitive type 4 with 5.
  e.render(0, 4, 6, 2, 5);
  EXPECT_THAT(take_calls(), ElementsAre("apply_state_block 2", "set_ps_const 0 1: 1 0 0 1", "drawind 5 0 4 6 2",
                              "apply_state_block 3", "set_ps_const 0 1: 0 1 0 1", "drawind 5 0 4 6 2"));
  // With false as second argument the block is applied but the draw program is not run, so no
  // constant is set. Pass 2 lies beyond the two passes and is refused.
  EXPECT_TRUE(e.setStatesForPass(1, false));
  EXPECT_THAT(take_calls(), ElementsAre("apply_state_block 3"));
  EXPECT_FALSE(e.setStatesForPass(2, true));

  drv.failDraws = true;
  EXPECT_THAT(mvu::fatal_text_of([&] { e.render(0, 4, -1, 2); }), EndsWith("Driver3d error:\nrecorded driver error"));
  // Cleared before the draws below, which would otherwise end in the same fatal error.
  drv.failDraws = false;

  // Without recording every draw runs the block program again.
  ShaderElement &direct = element("textured");
  // Left off at the end of the test; the fixture's `SetUp` turns recording on again for the next
  // one.
  set_shaders_use_state_blocks(false);
  for (int round = 0; round < 2; round++)
  {
    drv.calls.clear();
    direct.render(0, 4, -1, 2);
    EXPECT_FALSE(called("begin_state_block"));
    EXPECT_FALSE(called("apply_state_block"));
    EXPECT_TRUE(called("set_cull 1"));
    EXPECT_TRUE(called("settex 0 tex"));
  }
  // In place of a driver handle the table keeps -2 minus the block's id, which marks a block that
  // is run directly. Block 0 would read -2 and block 3 would read -5.
  EXPECT_EQ(shader_state_block_handle(direct.passBlock(0, 0)), -2 - direct.passBlock(0, 0));
}

// The selector counts the bounds that the value has reached, and the map turns that count into a
// variant. With bounds 0.5 and 2, the value 1.9 gives 1, while 2 gives the third entry, 65534,
// which means no variant.
TEST_F(ElementTest, DynamicVariantFollowsAGlobal)
{
  ShaderElement &e = element("switched");
  const int mode = var("mode");
  const struct
  {
    float mode;
    // A bound belongs to the range above it, so 0.5 already selects 1. NaN reaches no bound and,
    // like -5, falls into the first range.
    int variant;
  } cases[] = {{0, 0}, {0.5f, 1}, {1.9f, 1}, {2, -1}, {NAN, 0}, {-5, 0}};
  for (const auto &c : cases)
  {
    ASSERT_TRUE(set_shader_global_real(mode, c.mode));
    EXPECT_EQ(e.chooseDynVariant(), c.variant) << c.mode;
    EXPECT_EQ(e.curVariantIndex(), c.variant);
  }
  // The map's "no variant" draws nothing and prepares nothing, without an error.
  ASSERT_TRUE(set_shader_global_real(mode, 3));
  // Emptied so that the check after the draw covers that draw alone and would show even a single
  // state change.
  drv.calls.clear();
  e.render(0, 4, -1, 2);
  EXPECT_TRUE(drv.calls.empty());
  PreparedState ps;
  EXPECT_FALSE(e.prepareState(ps, 0, 0));
  EXPECT_FALSE(ps.variant);
  EXPECT_FALSE(e.setStatesForPass(0, true));
  // A class without any dynamic variants has to behave like the "no variant" entry: no prepared
  // state, no driver calls and no error.
  EXPECT_FALSE(element("no_dyn").prepareState(ps, 0, 0));
  drv.calls.clear();
  element("no_dyn").render(0, 4, -1, 2);
  EXPECT_TRUE(drv.calls.empty());
}

// Two selectors add up to one index: `level` contributes 0, 3 or 6 and `detail` contributes 0 or
// 1. A level of 2.0 reaches both bounds and gives 2 * 3 = 6 while `detail` is empty.
TEST_F(ElementTest, SelectionByMaterialVariablesAndMaps)
{
  ShaderMaterial &m = material("by_material");
  ShaderElement &e = *m.makeElem();
  const struct
  {
    float level;
    int variant;
  } levels[] = {{0.4f, 0}, {0.5f, 3}, {1.9f, 3}, {2.0f, 6}, {NAN, 0}};
  for (const auto &c : levels)
  {
    ASSERT_TRUE(m.setRealVariable(var("level"), c.level));
    EXPECT_EQ(e.chooseDynVariant(), c.variant) << c.level;
  }
  // Puts the level part back to 0, so the index below shows the contribution of `detail` alone.
  ASSERT_TRUE(m.setRealVariable(var("level"), 0));
  // A texture counts only with both an id and a texture.
  struct NoTexture final : TextureFactory
  {
    BaseTexture *createTexture(TextureId) override { return nullptr; }
    void releaseTexture(BaseTexture *, TextureId) override {}
  } none;
  // The id is valid but the factory yields no texture, so the selector sees 0. The next texture
  // really exists and raises the index to 1.
  ASSERT_TRUE(m.setTextureVariable(var("detail"), texmgr_add_with_factory("never_made", &none)));
  EXPECT_EQ(e.chooseDynVariant(), 0);
  ASSERT_TRUE(m.setTextureVariable(var("detail"), texture("made")));
  EXPECT_EQ(e.chooseDynVariant(), 1);

  ShaderElement &exact = element("exact"), &interval = element("interval");
  const int count = var("count");
  const struct
  {
    ShaderElement *e;
    // `exact` needs a key equal to the value, so 6 fails between the keys 5 and 9. `interval`
    // takes the range holding the value: 3 lies in 0 to 4 and gives 1, 4 opens the next range and
    // gives 2. The last key still belongs to that range, so 8 gives 2 and 9 is not found.
    int count, variant; // -1: not found
  } maps[] = {{&exact, 5, 8}, {&exact, 2, 7}, {&exact, 9, 9}, {&exact, 6, -1}, {&exact, 1, -1}, {&interval, 3, 1},
    {&interval, 4, 2}, {&interval, 8, 2}, {&interval, 0, 1}, {&interval, 9, -1}};
  for (const auto &c : maps)
  {
    ASSERT_TRUE(set_shader_global_int(count, c.count));
    const char *cls = c.e == &exact ? "exact" : "interval";
    // A miss is fatal here, unlike the 65534 entry, which silently draws nothing. The message
    // names the value looked up, which equals `count` because the bounds run from 1 to 10.
    if (c.variant >= 0)
      EXPECT_EQ(c.e->chooseDynVariant(), c.variant) << cls << " " << c.count;
    else
      EXPECT_THAT(mvu::fatal_text_of([&] { c.e->chooseDynVariant(); }),
        EndsWith(".dynamic variant " + std::to_string(c.count) + " not found (shader " + cls + "/0)"));
  }
}

// Names are resolved while the element is made, so a missing variable, an unbound one and a
// missing global all fail in `makeElem`. A variable of an unusable type does resolve, and it fails
// only when a variant is chosen and its value is read.
TEST_F(ElementTest, UnresolvableSelectionsAreFatal)
{
  const struct
  {
    const char *cls, *text;
  } cases[] = {
    {"bad_var", "[ERROR] variable 'ghost' not found in shader element"},
    {"bad_bind", "[ERROR] value of variable 'loose' not found in shader element"},
    {"bad_global", "[ERROR] global variable 'ghost' not found in shader element"},
  };
  for (const auto &c : cases)
  {
    ShaderMaterial &m = material(c.cls);
    EXPECT_THAT(mvu::fatal_text_of([&] { m.makeElem(); }), EndsWith(c.text)) << c.cls;
  }
  ShaderElement &colour = element("bad_type");
  EXPECT_THAT(mvu::fatal_text_of([&] { colour.chooseDynVariant(); }), EndsWith("[ERROR] illegal variable type! (type=2 name=?]"));
}

// Walks one table entry through its states: not recorded, which reads as -7, recorded under a
// driver handle, and run directly, which reads as -2 minus its id.
TEST_F(ElementTest, StateBlockTable)
{
  ShaderElement &owner = element("textured");
  // A pass without shaders or state of its own, so recording it produces just the begin and end
  // calls.
  static const ShaderPassCode bare = {0xFFFF, 0xFFFF, 0, 0};
  const int a = create_shader_state_block(&bare, &owner);
  EXPECT_EQ(shader_state_block_handle(a), -7);
  drv.calls.clear();
  const int h = get_shader_state_block(a);
  EXPECT_THAT(take_calls(), ElementsAre("begin_state_block", "end_state_block " + std::to_string(h))); // no shader change
  // A second request returns the stored handle without touching the driver.
  EXPECT_EQ(get_shader_state_block(a), h);
  EXPECT_TRUE(drv.calls.empty());
  release_shader_state_block(a);
  EXPECT_THAT(take_calls(), ElementsAre("delete_state_block " + std::to_string(h)));
  EXPECT_EQ(create_shader_state_block(&bare, &owner), a); // the released id again, not recorded
  EXPECT_EQ(shader_state_block_handle(a), -7);
  // Ids outside the table, below 0 or equal to the count, answer -1 instead of reading an entry.
  EXPECT_EQ(get_shader_state_block(-1), -1);
  EXPECT_EQ(get_shader_state_block(shader_state_block_count()), -1);

  // Recording leaves the owner's array flag as it was.
  for (uint32_t flag : {0u, uint32_t(SHELEM_VPR_ARRAY_SENT)})
  {
    owner.stc.flags = flag;
    // Forces the next line to record again; a block that is already recorded would just return its
    // handle and leave the flag untested.
    invalidate_shader_state_block(a);
    get_shader_state_block(a);
    EXPECT_EQ(owner.stc.flags, flag);
  }

  // Flushing re-records on next use, but only while recording is on.
  drv.calls.clear();
  flush_shader_state_blocks();
  EXPECT_TRUE(called("delete_state_block"));
  EXPECT_EQ(shader_state_block_handle(a), -7);
  set_shaders_use_state_blocks(false);
  EXPECT_EQ(get_shader_state_block(a), -2 - a);
  drv.calls.clear();
  // While recording is off there is no driver block to delete, so flushing makes no call and the
  // direct marker stays.
  flush_shader_state_blocks();
  EXPECT_TRUE(drv.calls.empty());
  EXPECT_EQ(shader_state_block_handle(a), -2 - a);
  set_shaders_use_state_blocks(true);

  drv.failBeginStateBlock = true;
  invalidate_shader_state_block(a);
  // A fresh entry has never been recorded, so asking for it must reach the failing begin call.
  const int b = create_shader_state_block(&bare, &owner);
  EXPECT_THAT(mvu::fatal_text_of([&] { get_shader_state_block(b); }), EndsWith("Driver3d error:\nrecorded driver error"));
  // Restored before the two releases that give the ids back to the table.
  drv.failBeginStateBlock = false;
  release_shader_state_block(b);
  release_shader_state_block(a);
}

// A failed creation is not remembered: two requests make two attempts. A successful handle is
// kept, so the two requests after it add just one attempt, for three in all.
TEST_F(ElementTest, ShaderHandlesAreMadeOnFirstUseAndRetriedAfterAFailure)
{
  drv.failShaderCreation = true;
  EXPECT_EQ(get_shader_vprog_handle(0, ""), -1);
  EXPECT_EQ(get_shader_vprog_handle(0, ""), -1);
  EXPECT_EQ(std::count(drv.calls.begin(), drv.calls.end(), "create_vertex_shader"), 2);
  drv.failShaderCreation = false;
  const int h = get_shader_vprog_handle(0, "");
  EXPECT_GE(h, 0);
  EXPECT_EQ(get_shader_vprog_handle(0, ""), h);
  EXPECT_EQ(std::count(drv.calls.begin(), drv.calls.end(), "create_vertex_shader"), 3);
  // Indices one past the end and below zero are refused with -1.
  EXPECT_EQ(get_shader_fsh_handle(shader_dump.fsh.count, ""), -1);
  EXPECT_EQ(get_shader_vprog_handle(-1, ""), -1);
}

// Checks that the pools and the block table each release just what they hold: pools delete the
// blocks of their own elements, and the table deletes whatever is left.
TEST_F(ElementTest, PoolsAndTheTableAreReleasedAtShutdown)
{
  MaterialData data;
  data.setClassName("two_pass");
  DObjectRef<ShaderMaterial> m(new_shader_material(data));
  MemorySaveStream out;
  // Ids pass through unchanged in both directions, since the copy is loaded in the same process.
  struct Ids final : ITextureIdMapper, ITextureIdSaveMapper
  {
    TextureId map(int stored) override { return stored; }
    int toStored(TextureId id) override { return id; }
  } ids;
  m->save(out, ids);
  MemoryLoadStream in(out.bytes().data(), int(out.bytes().size()));
  ShaderMaterial *pooled = new_pooled_shader_material(in, ids, SHADER_POOL_RSCN);
  // This draw creates shaders 0 and 1 and then records blocks 2 and 3, the two handles the pool
  // shutdown must delete. The pool owns the material, so `pooled` must not be used after that
  // shutdown.
  pooled->makeElem()->render(0, 4, -1, 2);
  drv.calls.clear();
  shutdown_shader_material_pools();
  EXPECT_EQ(shader_material_pool_count(), 0);
  EXPECT_THAT(take_calls(), ElementsAre("delete_state_block 2", "delete_state_block 3"));
  // The material outside the pool survives and records new blocks, which leaves the table
  // something to delete at its own shutdown.
  m->makeElem()->render(0, 4, -1, 2);
  shutdown_shader_state_blocks(true);
  EXPECT_EQ(shader_state_block_count(), 0);
  EXPECT_TRUE(called("delete_state_block"));
  m = nullptr; // its element's ids are gone from the table: nothing more to delete
}
