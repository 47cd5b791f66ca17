// Material pools: equal stored materials shared per tag, released when only the pool holds them.
#include "elementFixture.h"

namespace
{
// Texture ids pass unchanged both ways, so the stored bytes differ only where the materials do.
struct Ids final : ITextureIdMapper, ITextureIdSaveMapper
{
  TextureId map(int stored) override { return stored; }
  int toStored(TextureId id) override { return id; }
};

std::vector<uint8_t> stored(ShaderMaterial &m)
{
  Ids ids;
  MemorySaveStream out;
  m.save(out, ids);
  return out.bytes();
}

ShaderMaterial *pooled(const std::vector<uint8_t> &bytes, int32_t tag)
{
  // The raw pointer that comes back carries no reference for the caller; the pool's own reference
  // keeps the material alive. Wrap it in a DObjectRef before any release if it is still needed.
  Ids ids;
  MemoryLoadStream in(bytes.data(), int(bytes.size()));
  return new_pooled_shader_material(in, ids, tag);
}
} // namespace

TEST_F(ElementTest, PoolsShareEqualMaterialsPerTag)
{
  ShaderMaterial &base = material("switched");
  const std::vector<uint8_t> a = stored(base);
  // Changing a flag after the first save gives a second byte form of the same class, which the
  // pool must keep apart from the first.
  base.setFlags(0x100, 0x100);
  const std::vector<uint8_t> flagged = stored(base);
  const int32_t other = 0x31323334;

  ShaderMaterial *first = pooled(a, SHADER_POOL_RSCN);
  EXPECT_EQ(pooled(a, SHADER_POOL_RSCN), first);
  EXPECT_EQ(first->getRefCount(), 1); // the pool's reference only
  ShaderMaterial *second = pooled(flagged, SHADER_POOL_RSCN);
  EXPECT_NE(second, first);
  // The same bytes under another tag make a separate material, since sharing stops at the pool's
  // border.
  EXPECT_NE(pooled(a, other), first);
  EXPECT_EQ(get_shader_material_pool(SHADER_POOL_RSCN).materials.size(), 2u);
  EXPECT_EQ(find_shader_material_pool(SHADER_POOL_RSCN, false), 0);
  EXPECT_EQ(find_shader_material_pool(other, false), 1);
  EXPECT_EQ(find_shader_material_pool(0x41414141, false), -1);

  // A material someone still holds survives the release and is found again.
  DObjectRef<ShaderMaterial> held(first);
  // first has two references, the pool's and held, and stays; second has only the pool's and goes.
  // The pool is not empty afterwards, so even true does not remove it.
  release_shader_material_pool(SHADER_POOL_RSCN, true);
  ASSERT_EQ(find_shader_material_pool(SHADER_POOL_RSCN, false), 0);
  EXPECT_EQ(get_shader_material_pool(SHADER_POOL_RSCN).materials.size(), 1u);
  EXPECT_EQ(pooled(a, SHADER_POOL_RSCN), first);
  held = nullptr;
  release_shader_material_pool(SHADER_POOL_RSCN, false);
  EXPECT_EQ(find_shader_material_pool(SHADER_POOL_RSCN, false), 0); // empty but kept
  release_shader_material_pool(SHADER_POOL_RSCN, true);
  EXPECT_EQ(find_shader_material_pool(SHADER_POOL_RSCN, false), -1);
  // Removing a pool moves the later ones down, here from 1 to 0, so an index must not be kept
  // across a release.
  EXPECT_EQ(find_shader_material_pool(other, false), 0);
  pooled(a, SHADER_POOL_RSCN);
  EXPECT_EQ(find_shader_material_pool(SHADER_POOL_RSCN, false), 1); // a new pool at the end
  release_shader_material_pool(0x41414141, true);                    // no pool: nothing

  DObjectRef<ShaderMaterial> kept(pooled(a, other));
  // Shutdown gives up the pools' references only, which leaves kept as the single owner.
  shutdown_shader_material_pools();
  EXPECT_EQ(shader_material_pool_count(), 0);
  EXPECT_EQ(kept->getRefCount(), 1);
}
