// The state-block table: each pass's shaders and block program recorded once into a driver state
// block, and the driver handles of the dump's shaders made on first use.
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shElement.h>

#include <debug/mvu_fatal.h>

namespace
{
// Keeps a table of state blocks, addressed by ids that are indices into it. An id is created with
// its pass and owner, recorded on the first get, and goes back to unrecorded on invalidate or
// flush, so that the next get records it anew; release frees the slot for reuse. When state blocks
// are switched off, nothing is recorded and each get runs the pass's setup directly on the driver.
enum : int
{
  BLOCK_FREE = -1,
  BLOCK_NOT_RECORDED = -7,
};

struct BlockEntry
{
  int handle;
  const ShaderPassCode *pass;
  ShaderElement *owner;
  uint8_t recorded;
};

std::vector<BlockEntry> blocks;
std::vector<int> free_ids;

// The pointer goes into the vector, so it holds only until the table next grows. Null for ids out
// of range and for freed slots.
BlockEntry *entry(int id) { return id >= 0 && size_t(id) < blocks.size() && blocks[size_t(id)].handle != BLOCK_FREE ? &blocks[size_t(id)] : nullptr; }

template <class T>
void grow_by_1024(std::vector<T> &v)
{
  if (v.size() == v.capacity())
    v.reserve(v.size() + 1024);
}

int shader_handle(ShaderTable<ShaderBytecode> &code, ShaderTable<int32_t> &handles, int id, bool vertex)
{
  if (id < 0 || id >= handles.count)
    return -1;
  int32_t &h = handles.data[id];
  // -1 marks a shader not yet created. The new handle is stored in the dump's table, so later
  // calls for this id reuse it.
  if (h == -1)
  {
    ShaderDriver &drv = shader_driver();
    h = vertex ? drv.createVertexShader(code.data[id].words) : drv.createPixelShader(code.data[id].words);
  }
  return h;
}
} // namespace

int create_shader_state_block(const ShaderPassCode *pass, ShaderElement *owner)
{
  int id;
  if (!free_ids.empty())
  {
    id = free_ids.back();
    free_ids.pop_back();
  }
  else
  {
    grow_by_1024(blocks);
    id = int(blocks.size());
    blocks.push_back({});
  }
  blocks[size_t(id)] = {BLOCK_NOT_RECORDED, pass, owner, 0};
  return id;
}

int get_shader_state_block(int id)
{
  BlockEntry *e = entry(id);
  if (!e)
    return -1;
  if (!e->recorded)
    record_shader_state_block(id);
  // Looked up again, as e would dangle if the table had grown while recording.
  return blocks[size_t(id)].handle;
}

void record_shader_state_block(int id)
{
  if (!entry(id))
    return;
  const BlockEntry e = blocks[size_t(id)];
  ShaderDriver &drv = shader_driver();
  const bool recording = get_shaders_use_state_blocks();
  if (recording && !drv.beginStateBlock())
    MVU_FATAL("Driver3d error:\n%s", drv.lastError());
  if (e.pass->vprog != 0xFFFF)
    drv.setVertexShader(get_shader_vprog_handle(e.pass->vprog, ""));
  if (e.pass->fsh != 0xFFFF)
    drv.setPixelShader(get_shader_fsh_handle(e.pass->fsh, ""));
  // The vertex-constant array changes per draw: it never goes into a block.
  StcodeElement &owner = e.owner->stc;
  // With the flag set, the interpreter's vertex-array instruction returns before it sends
  // anything; the owner's earlier flag is put back afterwards.
  const uint32_t sent = owner.flags & SHELEM_VPR_ARRAY_SENT;
  owner.flags |= SHELEM_VPR_ARRAY_SENT;
  const ShaderStcode &prog = shader_dump.stcode.data[e.pass->blockStcode];
  exec_stcode(owner, prog.words, prog.count, nullptr, nullptr);
  owner.flags = (owner.flags & ~SHELEM_VPR_ARRAY_SENT) | sent;
  BlockEntry &out = blocks[size_t(id)];
  // Without recording, handle becomes -2 - id (-5 for id 3), which can't be mistaken for a free
  // slot, and recorded stays 0, so the next get runs the setup again.
  if (recording)
  {
    out.handle = drv.endStateBlock();
    if (out.handle < 0)
      MVU_FATAL("Driver3d error:\n%s", drv.lastError());
    out.recorded = 1;
  }
  else
    out.handle = -2 - id;
}

void invalidate_shader_state_block(int id)
{
  BlockEntry *e = entry(id);
  if (!e || !e->recorded)
    return;
  shader_driver().deleteStateBlock(e->handle);
  e->handle = BLOCK_NOT_RECORDED;
  e->recorded = 0;
}

void release_shader_state_block(int id)
{
  // A second release finds no entry and returns, which keeps an id from being listed as free twice
  // and given to two owners.
  BlockEntry *e = entry(id);
  if (!e)
    return;
  if (e->recorded)
    shader_driver().deleteStateBlock(e->handle);
  *e = {BLOCK_FREE, nullptr, nullptr, 0};
  grow_by_1024(free_ids);
  free_ids.push_back(id);
}

void flush_shader_state_blocks()
{
  if (!get_shaders_use_state_blocks())
    return;
  for (size_t id = 0; id < blocks.size(); id++)
    if (blocks[id].recorded)
      invalidate_shader_state_block(int(id));
}

void shutdown_shader_state_blocks(bool deleteDriverBlocks)
{
  for (BlockEntry &e : blocks)
    if (e.recorded && deleteDriverBlocks)
      shader_driver().deleteStateBlock(e.handle);
  std::vector<BlockEntry>().swap(blocks);
  std::vector<int>().swap(free_ids);
}

int get_shader_vprog_handle(int id, const char *) { return shader_handle(shader_dump.vprog, shader_dump.vprogHandles, id, true); }
int get_shader_fsh_handle(int id, const char *) { return shader_handle(shader_dump.fsh, shader_dump.fshHandles, id, false); }

int shader_state_block_handle(int id) { return id >= 0 && size_t(id) < blocks.size() ? blocks[size_t(id)].handle : BLOCK_FREE; }
int shader_state_block_count() { return int(blocks.size()); }
