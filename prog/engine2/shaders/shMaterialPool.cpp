// Material pools: level dumps store one material many times; equal ones are shared per tag.
#include <shaders/mvu_shMaterial.h>

namespace
{
// Each tag has one entry, because an entry is added only after the search has missed. Growing or
// erasing moves entries, so a reference or index into this vector holds only until then.
std::vector<ShaderMaterialPool> pools;
} // namespace

int find_shader_material_pool(int32_t tag, bool create)
{
  for (size_t i = 0; i < pools.size(); i++)
    if (pools[i].tag == tag)
      return int(i);
  if (!create)
    return -1;
  if (pools.size() == pools.capacity())
    pools.reserve(pools.size() + 16);
  pools.push_back({{}, tag});
  return int(pools.size()) - 1;
}

ShaderMaterialPool &get_shader_material_pool(int32_t tag) { return pools[size_t(find_shader_material_pool(tag, true))]; }
int shader_material_pool_count() { return int(pools.size()); }

// The pool keeps the single reference taken here and the caller gets a bare pointer. A caller that
// holds on to the material must add its own reference, or the next release of this tag drops the
// last one.
ShaderMaterial *new_pooled_shader_material(IGenLoad &stream, ITextureIdMapper &mapper, int32_t tag)
{
  ShaderMaterialParams params;
  params.load(stream, mapper);
  ShaderMaterialPool &pool = get_shader_material_pool(tag);
  for (size_t i = pool.materials.size(); i-- > 0;)
    if (pool.materials[i]->params().equals(params))
      return pool.materials[i];
  ShaderMaterial *m = new ShaderMaterial(params);
  if (pool.materials.size() == pool.materials.capacity())
    pool.materials.reserve(pool.materials.size() + 8);
  pool.materials.push_back(m);
  m->addRef();
  return m;
}

void release_shader_material_pool(int32_t tag, bool removeEmptyPool)
{
  const int index = find_shader_material_pool(tag, false);
  if (index < 0)
    return;
  std::vector<ShaderMaterial *> &list = pools[size_t(index)].materials;
  // Walking backwards keeps the indices still to be visited valid after an erase. A count of 1 is
  // the pool's own reference.
  for (size_t i = list.size(); i-- > 0;)
    if (list[i]->getRefCount() <= 1)
    {
      ShaderMaterial *m = list[i];
      list.erase(list.begin() + std::ptrdiff_t(i));
      m->delRef();
    }
  if (removeEmptyPool && list.empty())
    pools.erase(pools.begin() + index);
}

void shutdown_shader_material_pools()
{
  std::vector<ShaderMaterialPool> all;
  // The global list is emptied before any reference is dropped, so code run by a material's
  // destruction sees no half-released pool.
  all.swap(pools);
  for (ShaderMaterialPool &pool : all)
    for (ShaderMaterial *m : pool.materials)
      m->delRef();
}
