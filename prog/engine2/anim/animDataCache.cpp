// The clip cache: one clip per file name (any letter case), kept for the program's life.
#include <anim/mvu_animData.h>
#include <ioSys/mvu_fileIo.h>
#include <nameMap/mvu_nameMap.h>
#include <strings.h>

namespace
{
struct CacheEntry
{
  char *name;
  AnimData *clip; // one reference held by the cache
};

Tab<CacheEntry, 512> &cache()
{
  // Built on first use, so a clip may be requested while other static objects are still being
  // constructed.
  static Tab<CacheEntry, 512> entries(data_allocator);
  return entries;
}

struct CacheLife
{
  // Touching the cache here completes the table before this object, so it is destroyed later and
  // the destructor below can still use it.
  CacheLife() { anim_data_cache_init(); }
  ~CacheLife() { anim_data_cache_destroy(); }
} cache_life;
} // namespace

void anim_data_cache_init() { cache(); }

void anim_data_cache_destroy()
{
  Tab<CacheEntry, 512> &entries = cache();
  for (const CacheEntry &e : entries)
  {
    data_allocator->free(e.name);
    // Gives up only the cache's reference; a clip still held elsewhere lives on.
    e.clip->delRef();
  }
  entries.clear();
}

AnimData *AnimData::getByName(const char *file_name)
{
  Tab<CacheEntry, 512> &entries = cache();
  for (int i = entries.size() - 1; i >= 0; i--)
    if (strcasecmp(entries[i].name, file_name) == 0)
    {
      entries[i].clip->addRef();
      return entries[i].clip;
    }
  NamedFileLoadStream stream(file_name);
  if (!stream.fileHandle())
    return nullptr;
  DObjectRef<AnimData> clip(new AnimData);
  // A failed load is not recorded, so the next request for the name reads the file again.
  if (!clip->load(stream, data_allocator))
    return nullptr;
  clip->addRef(); // the cache's
  entries.append({clone_string(file_name, data_allocator), clip.get()});
  clip->addRef(); // the caller's
  return clip.get();
}

AnimData *AnimData::getFiltered(const char *file_name, const NameMap &nodes)
{
  AnimData *src = getByName(file_name);
  AnimData *copy = new AnimData(src, nodes, data_allocator);
  // Only after the copy is built, as the constructor reads from src. The copy is not entered in
  // the cache, so each call makes a new one.
  src->delRef();
  copy->addRef();
  return copy;
}
