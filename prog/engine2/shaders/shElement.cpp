// Shader elements: the variable block built from the material, its textures, the pass state
// blocks, drawing at once and texture replacement.
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shElement.h>

#include <debug/mvu_fatal.h>
#include <ioSys/mvu_loadStall.h>

#include <algorithm>
#include <string.h>

using namespace shdump;

namespace
{
// Builds and draws one static variant of a material. The constructor fills the variable block from
// the init code and the material's values, binds the textures, creates up to two state blocks per
// dynamic variant and resolves the selection variables. A draw chooses the dynamic variant, resets
// the cached state, applies the pass's state block and runs its draw code, in that order. The
// records in texVars own the texture references, while the block holds an id and a record number,
// so the two have to change together.
uint64_t set_states_count = 0;

void put_tex(uint8_t *block, int ofs, const StcodeTexVar &t) { memcpy(block + ofs, &t, sizeof(t)); }
} // namespace

void count_shader_set_states() { set_states_count++; }
uint64_t get_shader_set_states_count() { return set_states_count; }

// The block is filled before create_shader_state_block receives this element, and passBlocks is
// complete before makeCurrent points into it. stc.vars points into the storage of block, which
// therefore must not be resized later.
ShaderElement::ShaderElement(const ShaderVariantCode &variant, ShaderMaterial &material, LoadStallCallback *stall)
  : block(size_t(variant.varBlockSize), 0), dynVariantCount(variant.dynVariantCount)
{
  stc = {block.data(), &variant, material.params().cls, nullptr, material.vprArray(), 0, nullptr, 0};
  shader_lview_cache_valid = shader_wtm_cache_valid = false;
  runInitCode(material);
  if (variant.lightmapOfs != -1)
  {
    const int16_t lm = material.getLightmapIndex();
    memcpy(block.data() + variant.lightmapOfs, &lm, 2);
  }
  for (int i = 0; i < variant.varBindingCount; i++)
  {
    const ShaderStaticVarBinding &b = variant.varBindings[i];
    // A variable bound at the lightmap offset is skipped, or it would overwrite the index just
    // written there.
    if (!stc.cls->staticVars[b.var].flag && b.ofs != variant.lightmapOfs)
      writeStaticVar(material, b.var, b.ofs);
  }

  // Entry 2 * v + p is pass p of variant v, so variant 3 owns entries 6 and 7; -1 marks a pass the
  // variant lacks.
  passBlocks.assign(size_t(2 * dynVariantCount), -1);
  for (int v = 0; v < dynVariantCount; v++)
  {
    if (stall)
      stall->markPoint(__FILE__, __LINE__);
    for (int p = 0; p < 2; p++)
      if (const ShaderPassCode *pass = variant.dynVariants[v].pass[p])
        passBlocks[size_t(2 * v + p)] = create_shader_state_block(pass, this);
  }
  resolveSelection();
  makeCurrent(dynVariantCount ? 0 : -1);
}

ShaderElement::~ShaderElement() noexcept(false)
{
  for (int id : passBlocks)
    if (id != -1)
      release_shader_state_block(id);
  for (StcodeTexRecord &r : texVars)
  {
    // A record without a native texture took no reference, so it has none to give back.
    if (r.var.tex)
      texmgr_release(r.var.id);
    r.var.id = BAD_TEXTUREID;
    put_tex(block.data(), r.ofs, {BAD_TEXTUREID, 0});
  }
  if (cacheSlot != -1)
    free_prepared_state_slot(cacheSlot);
}

StcodeTexRecord *ShaderElement::texRecord(int ofs)
{
  for (StcodeTexRecord &r : texVars)
    if (r.ofs == ofs)
      return &r;
  return nullptr;
}

// A texture variable holds one reference on its id while it holds a texture (the texture manager
// counts nothing for an acquire that made none); a variable bound twice gives the first back. Its
// record keeps the id and the native pointer; the block keeps the id and the record's number.
void ShaderElement::bindTexture(int ofs, TextureId id)
{
  StcodeTexRecord *r = texRecord(ofs);
  if (!r)
  {
    texVars.push_back({ofs, {BAD_TEXTUREID, nullptr}});
    // push_back may move the records, so the pointer and count in stc are renewed at once. The
    // block is not affected, as it stores the record's position plus one, with 0 for no record.
    stc.textures = texVars.data();
    stc.textureCount = int(texVars.size());
    r = &texVars.back();
  }
  else if (r->var.tex)
    texmgr_release(r->var.id);
  r->var = {id, texmgr_acquire(id)};
  put_tex(block.data(), ofs, {id, uint32_t(r - texVars.data() + 1)});
}

void ShaderElement::runInitCode(ShaderMaterial &material)
{
  const ShaderVariantCode &v = *stc.variant;
  const MaterialColors &c = material.params().colors;
  // initWordCount counts words and each entry takes two, hence the step of 2 and the index i / 2.
  for (int i = 0; i + 1 < v.initWordCount; i += 2)
  {
    const ShaderInitPair &pair = v.initCode[i / 2];
    switch (stcode_op(pair.code))
    {
      case SHCOD_TEXTURE:
      {
        TextureId id = material.getTexture(stcode_a(pair.code));
        if (id == BAD_TEXTUREID)
          id = texmgr_add("tex/missing");
        bindTexture(pair.ofs, id);
        break;
      }
      case SHCOD_DIFFUSE: memcpy(block.data() + pair.ofs, &c.diffuse, 16); break;
      case SHCOD_EMISSIVE: memcpy(block.data() + pair.ofs, &c.emissive, 16); break;
      case SHCOD_SPECULAR: memcpy(block.data() + pair.ofs, &c.specular, 16); break;
      case SHCOD_AMBIENT: memcpy(block.data() + pair.ofs, &c.ambient, 16); break;
      default: break;
    }
  }
}

// A texture goes through bindTexture so that its record and reference follow the block; a colour
// takes 16 bytes and the rest 4.
void ShaderElement::writeStaticVar(ShaderMaterial &material, int classVar, int ofs)
{
  const uint8_t *value = material.params().values[size_t(classVar)].bytes;
  switch (stc.cls->staticVars[classVar].type)
  {
    case VT_COLOR4: memcpy(block.data() + ofs, value, 16); break;
    case VT_TEXTURE:
    {
      TextureId id;
      memcpy(&id, value, 4);
      bindTexture(ofs, id);
      break;
    }
    default: memcpy(block.data() + ofs, value, 4); break;
  }
}

// The material must store the new value first, because it is read back from there. The binary
// search relies on varBindings being sorted by var. A variable this variant does not bind leaves
// the block as it is.
void ShaderElement::updateStaticVar(ShaderMaterial &material, int classVar)
{
  // Reset ahead of the early returns, so it happens even when the block does not change.
  preparedGen = -1;
  const ShaderVariantCode &v = *stc.variant;
  const ShaderStaticVarBinding *end = v.varBindings + v.varBindingCount;
  const ShaderStaticVarBinding *b = std::lower_bound(v.varBindings, end, classVar,
    [](const ShaderStaticVarBinding &x, int var) { return x.var < var; });
  if (b == end || b->var != classVar || stc.cls->staticVars[classVar].flag || b->ofs == v.lightmapOfs)
    return;
  if (stc.cls->staticVars[classVar].type == VT_TEXTURE)
  {
    TextureId id;
    memcpy(&id, material.params().values[size_t(classVar)].bytes, 4);
    const StcodeTexRecord *r = texRecord(b->ofs);
    if (r && r->var.id == id)
      return;
  }
  writeStaticVar(material, classVar, b->ofs);
}

// Pass 1 counts only when pass 0 exists: blocks {7, -1} give 1, {-1, 7} give 0.
int ShaderElement::passCount() const
{
  if (!curBlocks)
    return 0;
  return curBlocks[0] == -1 ? 0 : curBlocks[1] == -1 ? 1 : 2;
}

void ShaderElement::makeCurrent(int v)
{
  curIndex = v;
  curBlocks = v >= 0 ? &passBlocks[size_t(2 * v)] : nullptr;
  stc.curVariant = v >= 0 ? &stc.variant->dynVariants[v] : nullptr;
}

void ShaderElement::beginStates()
{
  stc.flags &= ~SHELEM_VPR_ARRAY_SENT;
  shader_lview_cache_valid = shader_wtm_cache_valid = false;
  // Also outside the cache's replay: the bracket's end unbinds what a direct draw bound.
  if (RElemCache::isEnabled())
    set_shaders_bound_by_stcode(true);
}

void ShaderElement::runDrawCode(int pass, const uint8_t *snapshot, InstanceConstBlock *inst)
{
  const ShaderStcode &prog = shader_dump.stcode.data[stc.curVariant->pass[pass]->drawStcode];
  exec_stcode(stc, prog.words, prog.count, snapshot, inst);
}

// The variant is chosen once for all passes. A pass whose state block handle is negative is still
// drawn, only without applying a block.
void ShaderElement::render(int minVertex, int numVertices, int startIndex, int primCount, int primType)
{
  chooseDynVariant();
  if (!stc.curVariant)
    return;
  beginStates();
  ShaderDriver &drv = shader_driver();
  for (int p = 0, n = passCount(); p < n; p++)
  {
    const int handle = get_shader_state_block(curBlocks[p]);
    if (handle >= 0)
      drv.applyStateBlock(handle);
    count_shader_set_states();
    runDrawCode(p, nullptr, nullptr);
    // A startIndex of -1 selects the draw without indices, which does not use numVertices.
    const bool ok = startIndex != -1 ? drv.drawIndexed(primType, minVertex, numVertices, startIndex, primCount)
                                     : drv.draw(primType, minVertex, primCount);
    if (!ok)
      MVU_FATAL("Driver3d error:\n%s", drv.lastError());
  }
}

// The choice comes before the check of pass, since passCount depends on the current variant. On
// false no state was applied, but the current variant may have changed. With runCode false the
// draw code is left to the caller.
bool ShaderElement::setStatesForPass(int pass, bool runCode)
{
  chooseDynVariant();
  if (!stc.curVariant || pass >= passCount() || pass < 0)
    return false;
  beginStates();
  const int handle = get_shader_state_block(curBlocks[pass]);
  if (handle >= 0)
    shader_driver().applyStateBlock(handle);
  count_shader_set_states();
  if (runCode)
    runDrawCode(pass, nullptr, nullptr);
  return true;
}

// Each matching record releases and acquires for itself, because each holds its own reference.
// With equal ids no reference moves, yet the state blocks are still invalidated and the result is
// true.
bool ShaderElement::replaceTexture(TextureId oldTex, TextureId newTex)
{
  bool found = false;
  for (StcodeTexRecord &r : texVars)
  {
    if (r.var.id != oldTex)
      continue;
    found = true;
    if (newTex != oldTex)
    {
      if (r.var.tex)
        texmgr_release(oldTex);
      r.var = {newTex, texmgr_acquire(newTex)};
      put_tex(block.data(), r.ofs, {newTex, uint32_t(&r - texVars.data() + 1)});
    }
  }
  if (found)
    for (int id : passBlocks)
      if (id != -1)
        invalidate_shader_state_block(id);
  return found;
}

bool ShaderElement::hasTexture(TextureId tex)
{
  for (const StcodeTexRecord &r : texVars)
    if (r.var.id == tex)
      return true;
  return false;
}

void ShaderElement::replayTextures(uint32_t *code, int count, bool localTexturesNull)
{
  replay_stcode_textures(stc, code, count, localTexturesNull);
}
