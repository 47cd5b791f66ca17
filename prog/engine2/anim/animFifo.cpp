// The graph-state save stream: every parameter in id order; queue nodes are stored by name.
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <ioSys/mvu_genIo.h>
#include <cstring>
#include <string>

namespace
{
// Writes and reads the values behind an AnimGraphState as one untagged sequence. The stream has no
// ids or types: both directions walk the same parameter table and choose the layout from
// graph.paramType, so save and load must skip the same types and move the same fields in the same
// order. Nodes travel as names and are looked up again in the loading graph, which must therefore
// know them. A value the loader rejects ends in load_fail and does not return.
[[noreturn]] void save_fail(const char *what)
{
  set_fatal_location("anim/animFifo", 301);
  fatal_error("exception: IGenSave::SaveException(\"%s\", cb.tell())", what);
}

[[noreturn]] void load_fail(const char *what)
{
  set_fatal_location("anim/animFifo", 377);
  fatal_error("exception: IGenLoad::LoadException(\"%s\", cb.tell())", what);
}

// In pieces, so a damaged length ends at the stream's end rather than in one huge allocation.
std::string read_bytes(IGenLoad &cb, int64_t length)
{
  // A length of 5000 is read as 4096 and then 904 bytes; zero or less reads nothing and gives an
  // empty string.
  std::string name;
  char piece[4096];
  while (length > 0)
  {
    const int n = length < int64_t(sizeof(piece)) ? int(length) : int(sizeof(piece));
    cb.read(piece, n);
    name.append(piece, n);
    length -= n;
  }
  return name;
}

IAnimBlendNode *find_node(AnimationGraph &graph, const std::string &name)
{
  IAnimBlendNode *node = graph.getBlendNode(name.c_str());
  // The lookup stops at the first zero byte, so a stored name with a zero inside could match a
  // shorter one. Comparing the lengths rejects it.
  if (!node || name.size() != strlen(name.c_str()))
    load_fail("FIFO node not in AnimGraph");
  return node;
}

void write_block_node(IGenSave &cb, AnimationGraph &graph, IAnimBlendNode *node)
{
  // A null node is just the word 0; the length and the name follow only after a 1.
  cb.writeInt(node ? 1 : 0);
  if (!node)
    return;
  const char *name = graph.getBlendNodeName(node);
  const int len = name ? int(strlen(name)) : 0;
  cb.writeInt(len);
  cb.write(name, len);
  static const char zeros[4] = {};
  // Pads the name to a multiple of 4: length 5 gets 3 zeros, length 8 none. read_block_node skips
  // the same number.
  cb.write(zeros, (4 - len % 4) % 4);
}

IAnimBlendNode *read_block_node(IGenLoad &cb, AnimationGraph &graph)
{
  if (cb.readInt() == 0)
    return nullptr;
  const int32_t len = cb.readInt();
  if (len < 0)
    load_fail("bad node name length");
  const std::string name = read_bytes(cb, len);
  char pad[4];
  cb.read(pad, (4 - len % 4) % 4);
  return find_node(graph, name);
}
} // namespace

void AnimGraphState::save(IGenSave &cb)
{
  for (int id = 0; id < params.size(); id++)
  {
    // Continuation ids are the tail of the inline parameter before them, which writes its whole
    // block itself. These types write nothing, not even flags, and load has to skip them in the
    // same way.
    const int type = graph.paramType(id);
    if (type == ANIM_PARAM_INLINE_CONT || type == ANIM_PARAM_PB_DATA)
      continue;
    cb.writeUInt16(params[id].flags);
    cb.writeUInt16(uint16_t(params[id].speedParam));
    if (type == ANIM_PARAM_BLOB)
    {
      // A parameter without a blob is saved as an empty one.
      const AnimBlob *blob = getParamBlob(id);
      // The size counts its own 4-byte field, so 4 means no payload and a 12-byte blob writes 8
      // bytes after it.
      const int32_t size = blob && blob->size > 4 ? blob->size : 4;
      cb.writeInt(size);
      if (size > 4)
        cb.write(blob + 1, size - 4);
    }
    else if (type == ANIM_PARAM_FIFO3)
    {
      const AnimFifo3Block &b = *getFifo3Block(id);
      cb.writeInt(b.count);
      cb.writeReal(b.morphStart);
      cb.writeReal(b.morphTime);
      cb.writeReal(b.nextMorphTime);
      write_block_node(cb, graph, b.node0);
      write_block_node(cb, graph, b.node1);
      write_block_node(cb, graph, b.node2);
    }
    else if (type == ANIM_PARAM_FIFO)
    {
      // Stands in for a record that was never created, so the stream still gets a count of 0, a
      // mode and a morph start.
      static const AnimFifoRecord empty;
      const AnimFifoRecord &f = getFifoRecord(id) ? *getFifoRecord(id) : empty;
      cb.writeInt(f.entries.size());
      for (const AnimFifoEntry &e : f.entries)
      {
        if (!e.node)
          save_fail("null FIFO node");
        const char *name = graph.getBlendNodeName(e.node);
        if (!name)
          save_fail("FIFO node not from AnimGraph");
        // Queue names have a 16-bit length and no padding, unlike the names in FIFO3 blocks.
        const size_t len = strlen(name);
        cb.writeUInt16(uint16_t(len));
        cb.write(name, int(uint16_t(len)));
        cb.writeReal(e.wait);
        cb.writeReal(e.morphTime);
        cb.writeInt(e.flags);
      }
      cb.writeInt(f.mode);
      cb.writeReal(f.morphStart);
    }
    else
      cb.write(params[id].value, 4);
  }
}

void AnimGraphState::load(IGenLoad &cb)
{
  for (int id = 0; id < params.size(); id++)
  {
    const int type = graph.paramType(id);
    if (type == ANIM_PARAM_INLINE_CONT || type == ANIM_PARAM_PB_DATA)
      continue;
    const uint16_t flags = cb.readUInt16();
    const int16_t speed = int16_t(cb.readUInt16());
    // The value is an index into the parameters, so it is checked before it reaches the state.
    if (speed < 0 || speed >= params.size())
      load_fail("bad timer speed param");
    params[id].flags = flags;
    params[id].speedParam = speed;
    if (type == ANIM_PARAM_BLOB)
    {
      const int32_t size = cb.readInt();
      if (size < 4)
        load_fail("bad blob size");
      // Read before the old blob is freed, so a read that fails here leaves ptrs[id] valid.
      const std::string bytes = read_bytes(cb, size - 4);
      data_allocator->free(ptrs[id]);
      AnimBlob *blob = static_cast<AnimBlob *>(data_allocator->alloc(size_t(size)));
      blob->size = size;
      memcpy(blob + 1, bytes.data(), bytes.size());
      // Whatever the stream says the entries were resolved against is not this process's graph.
      if (size >= 8 && graph.isGraphBoundBlob(id))
        reinterpret_cast<int32_t *>(blob)[1] = 0;
      ptrs[id] = blob;
    }
    else if (type == ANIM_PARAM_FIFO3)
    {
      AnimFifo3Block &b = *getFifo3Block(id);
      b.count = cb.readInt();
      b.morphStart = cb.readReal();
      b.morphTime = cb.readReal();
      b.nextMorphTime = cb.readReal();
      // Block nodes are stored without taking a reference, while the queue entries below take one
      // each.
      b.node0 = read_block_node(cb, graph);
      b.node1 = read_block_node(cb, graph);
      b.node2 = read_block_node(cb, graph);
    }
    else if (type == ANIM_PARAM_FIFO)
    {
      if (!ptrs[id])
        ptrs[id] = new AnimFifoRecord;
      Tab<AnimFifoEntry, 4> &entries = getFifoRecord(id)->entries;
      const int32_t n = cb.readInt();
      if (n < 0)
        load_fail("bad FIFO entry count");
      // Entries are replaced one by one, so a damaged count ends at the stream's end.
      for (int i = 0; i < n; i++)
      {
        const std::string name = read_bytes(cb, cb.readUInt16());
        AnimFifoEntry e;
        e.node = find_node(graph, name);
        e.wait = cb.readReal();
        e.morphTime = cb.readReal();
        e.flags = cb.readInt();
        // The new reference comes before the old one is dropped: when the slot already holds this
        // node, the count cannot fall to zero in between.
        e.node->addRef();
        if (i < entries.size())
        {
          IAnimBlendNode *old = entries[i].node;
          entries[i] = e;
          if (old)
            old->delRef();
        }
        else
          entries.append(e);
      }
      // Drops what lies beyond the loaded count, last first. Each entry leaves the table before
      // its reference goes.
      while (entries.size() > n)
      {
        IAnimBlendNode *old = entries[entries.size() - 1].node;
        entries.erase(entries.size() - 1);
        if (old)
          old->delRef();
      }
      getFifoRecord(id)->mode = cb.readInt();
      getFifoRecord(id)->morphStart = cb.readReal();
    }
    else
      cb.read(params[id].value, 4);
  }
}
