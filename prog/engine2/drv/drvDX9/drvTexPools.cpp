// Texture pools: default-pool textures of one size and format made ahead, each with a system-memory
// copy of its last content, handed out by DDS creation and refilled from the copies after a reset.
#include "drvTex_local.h"

#include <osApiWrappers/mvu_strCase.h>

#include <list>

// One premade texture with its system-memory twin. It has no destructor, so whoever erases an
// entry must call release_pool_entry first.
struct TexturePoolEntry
{
  uint8_t used = 0;
  IDirect3DTexture9 *texture = nullptr;
  TexObj *staging = nullptr;
  // Only a marker that a texture existed before the reset. Its reference is already dropped, so it
  // may be tested for null but not used.
  IDirect3DTexture9 *saved = nullptr;
};

namespace
{
struct TexturePool
{
  int width, height, levels;
  D3DFORMAT format;
  // Entries stay where they are while texture objects point at them.
  std::list<TexturePoolEntry> entries;
};
std::list<TexturePool> pools;

struct PoolFormat
{
  const char *name;
  D3DFORMAT fmt;
  int blockShift;
};
const PoolFormat pool_formats[] = {{"A8R8G8B8", D3DFMT_A8R8G8B8, 4}, {"DXT1", D3DFMT_DXT1, 3},
  {"DXT3", D3DFMT_DXT3, 4}, {"DXT5", D3DFMT_DXT5, 4}};

void release_pool_entry(TexturePoolEntry &e)
{
  if (e.texture)
    e.texture->Release();
  e.texture = nullptr;
  delete e.staging; // never listed in the driver table
  e.staging = nullptr;
}

// Expects an entry that is already in the pool's list. The staging object lives in system memory,
// as UpdateTexture requires of its source, and matches the default-pool texture in size, levels
// and format.
bool fill_entry(TexturePool &p, const PoolFormat &f, TexturePoolEntry &e)
{
  e.staging = new TexObj(0);
  e.staging->format = p.format;
  e.staging->levels = uint16_t(p.levels);
  e.staging->width = uint16_t(p.width);
  e.staging->height = uint16_t(p.height);
  e.staging->blockShift = f.blockShift;
  IDirect3DTexture9 *sys = nullptr;
  // The comma expression gives the first texture to the staging object before the second is
  // created, so it has an owner even if that second creation fails.
  if (drv.device->CreateTexture(UINT(p.width), UINT(p.height), UINT(p.levels), 0, p.format, D3DPOOL_SYSTEMMEM, &sys,
        nullptr) != D3D_OK ||
      (e.staging->setTexture(sys),
        drv.device->CreateTexture(UINT(p.width), UINT(p.height), UINT(p.levels), 0, p.format, D3DPOOL_DEFAULT,
          &e.texture, nullptr) != D3D_OK))
  {
    // The entry stays in the list and still counts towards the pool's size.
    e.used = 1; // never handed out
    return false;
  }
  return true;
}
} // namespace

bool Driver3d::add_texture_pool(int width, int height, int levels, const char *format, int count)
{
  const PoolFormat *f = nullptr;
  for (const PoolFormat &pf : pool_formats)
    if (format && compare_strings_nocase(format, pf.name) == 0)
      f = &pf;
  if (!f)
    return false;
  if (!levels)
  {
    // Zero levels asks for the full chain, sized by the larger side: 256 by 64 stops at n = 8 and
    // gives 9 levels, from 256 down to 1.
    int n = 0;
    while ((1 << n) < width || (1 << n) < height)
      n++;
    levels = n + 1;
  }
  TexturePool *pool = nullptr;
  for (TexturePool &p : pools)
    if (p.width == width && p.height == height && p.levels == levels && p.format == f->fmt)
      pool = &p;
  if (!pool)
    pool = &pools.emplace_back(TexturePool{width, height, levels, f->fmt, {}});
  // Shrinks by dropping free entries only. Entries in use stay, so the pool can remain larger than
  // count.
  while (int(pool->entries.size()) > count)
  {
    auto it = pool->entries.begin();
    while (it != pool->entries.end() && it->used)
      ++it;
    if (it == pool->entries.end())
      break;
    release_pool_entry(*it);
    pool->entries.erase(it);
  }
  while (int(pool->entries.size()) < count)
    if (!fill_entry(*pool, *f, pool->entries.emplace_back()))
      return false;
  return true;
}

// Only finds a free entry and does not reserve it: until mark_pool_entry is called, another
// request of the same shape gets the same one. Null when no pool matches or all its entries are in
// use.
TexturePoolEntry *Driver3d::take_pool_entry(int w, int h, int levels, D3DFORMAT fmt)
{
  for (TexturePool &p : pools)
    if (p.width == w && p.height == h && p.levels == levels && p.format == fmt)
      for (TexturePoolEntry &e : p.entries)
        if (!e.used)
          return &e;
  return nullptr;
}

TexObj *Driver3d::pool_entry_staging(TexturePoolEntry *e) { return e->staging; }
IDirect3DTexture9 *Driver3d::pool_entry_texture(TexturePoolEntry *e) { return e->texture; }
void Driver3d::mark_pool_entry(TexturePoolEntry *e, bool used) { e->used = used; }

// Default-pool textures must be gone before a device reset. The staging copies stay, since system
// memory survives it, and recreate_pool_textures fills the new textures from them.
void Driver3d::release_pool_textures()
{
  for (TexturePool &p : pools)
    for (TexturePoolEntry &e : p.entries)
    {
      e.saved = e.texture;
      if (e.texture)
        e.texture->Release();
      e.texture = nullptr;
    }
}

bool Driver3d::recreate_pool_textures()
{
  for (TexturePool &p : pools)
    for (TexturePoolEntry &e : p.entries)
    {
      if (!e.saved)
        continue;
      if (drv.device->CreateTexture(UINT(p.width), UINT(p.height), UINT(p.levels), 0, p.format, D3DPOOL_DEFAULT,
            &e.texture, nullptr) != D3D_OK)
      {
        e.texture = nullptr;
        e.used = 1;
        continue;
      }
      // UpdateTexture copies only the regions marked dirty, and an earlier upload may have cleared
      // those marks. Marking the whole level makes the full content go to the new texture.
      e.staging->texture->AddDirtyRect(nullptr);
      drv.device->UpdateTexture(e.staging->texture, e.texture);
      // Texture objects hold their own pointer to the pool texture, so the one using this entry
      // must be moved to the new texture.
      for (DriverTex *t : texture_table())
        if (t && t->getTex() && t->getTex()->poolEntry == &e)
          t->getTex()->setTexture(e.texture);
    }
  return true;
}

void Driver3d::free_texture_pools()
{
  // Clearing the list alone would free no Direct3D object. Pointers to entries are invalid
  // afterwards.
  for (TexturePool &p : pools)
    for (TexturePoolEntry &e : p.entries)
      release_pool_entry(e);
  pools.clear();
}
