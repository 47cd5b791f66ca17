// The managed texture table: names to records, records to factories and counted textures.
#include <3d/mvu_texMgr.h>
#include <debug/mvu_fatal.h>
#include <generic/mvu_dynArray.h>
#include <osApiWrappers/mvu_path.h>
#include <osApiWrappers/mvu_strCase.h>
#include <set>
#include <string_view>
#include <unordered_map>

namespace
{
struct ManagedTexture
{
  char *name; // null or empty: a free record
  TextureFactory *factory;
  BaseTexture *texture;
  int refCount;
};

// Records are never moved to close gaps: a TextureId is an index. The table owns its names, so
// they go with it at exit (a program does not evict every name before it ends). Beside it, an index
// of its names (each unique) and its free records, lowest first, as a scan of every record would find.
struct RecordTable : Tab<ManagedTexture, 32>
{
  using Tab::Tab;
  ~RecordTable()
  {
    for (ManagedTexture &r : *this)
      string_allocator->free(r.name);
  }
  std::unordered_map<std::string_view, TextureId> byName; // views of the records' own names
  std::set<TextureId> freeIds;
};

RecordTable &records()
{
  static RecordTable table(global_allocator);
  return table;
}

TextureFactory *default_factory = nullptr;

class StubFactory final : public TextureFactory
{
public:
  BaseTexture *createTexture(TextureId) override { return nullptr; }
  void releaseTexture(BaseTexture *, TextureId) override {}
};

bool is_free(const ManagedTexture &r) { return !r.name || !r.name[0]; }

ManagedTexture *live_record(TextureId id)
{
  if (id < 0 || id >= records().size() || is_free(records()[id]))
    return nullptr;
  return &records()[id];
}

// The common step of every add and of texmgr_find.
TextureId find_or_add(const char *name, bool add)
{
  if (!name || !name[0])
    return BAD_TEXTUREID;
  char *key = clone_string(name, string_allocator);
  normalize_path(key);
  lower_string_inplace(key);
  RecordTable &table = records();
  const auto found = table.byName.find(key);
  if (found != table.byName.end() || !add)
  {
    string_allocator->free(key);
    return found != table.byName.end() ? found->second : BAD_TEXTUREID;
  }
  TextureId id;
  if (table.freeIds.empty())
    id = table.append(ManagedTexture{});
  else
  {
    id = *table.freeIds.begin();
    table.freeIds.erase(table.freeIds.begin());
  }
  table[id] = ManagedTexture{key, nullptr, nullptr, 0};
  table.byName.emplace(key, id);
  return id;
}
} // namespace

TextureId texmgr_add(const char *name) { return texmgr_add_with_factory(name, nullptr); }

TextureId texmgr_add_with_factory(const char *name, TextureFactory *factory)
{
  TextureId id = find_or_add(name, true);
  if (id < 0)
    return id;
  ManagedTexture &r = records()[id];
  if (!r.factory && !r.texture)
    r.factory = factory ? factory : default_factory;
  return id;
}

TextureId texmgr_add_texture(const char *name, BaseTexture *texture)
{
  TextureId id = find_or_add(name, true);
  if (id < 0)
    return id;
  ManagedTexture &r = records()[id];
  if (!r.factory && !r.texture)
    r.texture = texture;
  return id;
}

TextureId texmgr_find(const char *name) { return find_or_add(name, false); }

BaseTexture *texmgr_acquire(TextureId id)
{
  ManagedTexture *r = live_record(id);
  if (!r)
    return nullptr;
  if (!r->texture)
  {
    if (!r->factory)
    {
      set_fatal_location("lib3d/texMgrCreat", __LINE__);
      fatal_error("cannot get texture: baseTexture & factory is NULL!\nname=<%s>", r->name);
    }
    // The factory may register further names and so move the table: look the record up again.
    BaseTexture *made = r->factory->createTexture(id);
    r = &records()[id];
    r->texture = made;
    if (!made)
      return nullptr;
  }
  r->refCount++;
  return r->texture;
}

void texmgr_release(TextureId id)
{
  ManagedTexture *r = live_record(id);
  if (!r || !r->texture)
    return;
  if (r->refCount <= 0)
  {
    r->refCount--; // an unbalanced release of a registered texture
    return;
  }
  if (--r->refCount == 0 && r->factory)
  {
    BaseTexture *texture = r->texture;
    r->texture = nullptr;
    r->factory->releaseTexture(texture, id);
  }
}

void texmgr_evict(TextureId id)
{
  ManagedTexture *r = live_record(id);
  if (!r)
    return;
  records().byName.erase(r->name);
  records().freeIds.insert(id);
  string_allocator->free(r->name);
  *r = ManagedTexture{};
}

void texmgr_release_target(BaseTexture *&tex, TextureId &id)
{
  if (id != BAD_TEXTUREID)
    texmgr_evict(id);
  if (tex)
    tex->destroy();
  tex = nullptr;
  id = BAD_TEXTUREID;
}

const char *texmgr_get_name(TextureId id)
{
  ManagedTexture *r = live_record(id);
  return r ? r->name : nullptr;
}

int texmgr_get_refcount(TextureId id)
{
  ManagedTexture *r = live_record(id);
  return r ? r->refCount : -1;
}

void texmgr_set_default_factory(TextureFactory *factory) { default_factory = factory; }
TextureFactory *texmgr_get_default_factory() { return default_factory; }

TextureFactory *get_stub_texture_factory()
{
  static StubFactory stub;
  return &stub;
}
