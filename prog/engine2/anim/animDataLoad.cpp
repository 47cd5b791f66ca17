// Clip streams: the 0x200 reader and the legacy 0x150 / 0x100 reader. Every count, offset and
// name in the stream is checked before it is used; a bad one fails the load.
#include <anim/mvu_animData.h>
#include <ioSys/mvu_genIo.h>
#include "animData_local.h"
#include <climits>
#include <cstring>

namespace
{
// Turns a clip stream into an AnimData whose key times, key records and names stay in one pool
// block. AnimData::load reads the fixed header, picks read200 or readLegacy by version, and builds
// the views only once the reader has succeeded; otherwise it clears the clip. Both readers fill
// the pool first, then the notes, then the channels, because nameAt and track test against the
// pool's pointers and sizes. Channels are gathered in temporary tables and copied into blocks
// recorded by the clip's store.
const int RECORD_SIZE[ANIM_KIND_COUNT] = {int(sizeof(AnimKeyPoint3)), int(sizeof(AnimKeyQuat)), int(sizeof(AnimKeyScalar))};

int kind_of_group(uint32_t type)
{
  // The result indexes RECORD_SIZE and the clip's channel arrays, so an unknown type becomes -1
  // and readGroup fails before using it.
  switch (type)
  {
    case ANIM_GROUP_POINT3: return ANIM_KIND_POINT3;
    case ANIM_GROUP_QUAT: return ANIM_KIND_QUAT;
    case ANIM_GROUP_SCALAR: return ANIM_KIND_SCALAR;
    default: return -1;
  }
}
} // namespace

// The data pool: the string area, the key times and the key records. Times and records start on
// 4-byte boundaries in memory whatever the string area's size.
struct AnimClipReader
{
  AnimData &clip;
  IGenLoad &in;
  AnimClipStore &store;
  char *strings = nullptr;
  int stringSize = 0;
  int32_t *times = nullptr;
  int timeCount = 0;
  uint8_t *keyData = nullptr;
  int64_t keyDataSize = 0;

  bool readPool(int64_t string_size, int64_t time_count, int64_t key_bytes)
  {
    // Signs are tested before the sum, since a negative size could cancel a huge one and slip
    // under the limit below.
    if (string_size < 0 || time_count < 0 || key_bytes < 0)
      return false;
    // Rounds up to a multiple of 4: 5 string bytes take 8 in memory, so with 2 key times the times
    // start at 8 and the records at 16.
    const int64_t stringPad = (string_size + 3) & ~int64_t(3);
    // Summed in 64 bits, so it cannot wrap before the test; the allocation and the reads take int
    // sizes, hence INT_MAX.
    const int64_t total = stringPad + 4 * time_count + key_bytes;
    if (total > INT_MAX)
      return false;
    // The store records the block at once, so a later failure has nothing to free here.
    uint8_t *pool = store.array<uint8_t>(int(total), store.allocator);
    strings = reinterpret_cast<char *>(pool);
    stringSize = int(string_size);
    times = reinterpret_cast<int32_t *>(pool + stringPad);
    timeCount = int(time_count);
    keyData = pool + stringPad + 4 * time_count;
    keyDataSize = key_bytes;
    // Stream order: strings, times, records. The padding exists only in memory, so the string area
    // is read at its unpadded size.
    in.read(strings, stringSize);
    in.read(times, timeCount * 4);
    in.read(keyData, int(keyDataSize));
    return true;
  }

  // Null unless the offset lies in the string area and a terminator follows inside it.
  const char *nameAt(int32_t offset) const
  {
    // In the 5 bytes "ab", zero, "cd", offset 1 gives "b", while offset 3 gives null because no
    // terminator follows it.
    if (offset < 0 || offset >= stringSize || !memchr(strings + offset, 0, stringSize - offset))
      return nullptr;
    return strings + offset;
  }

  // Notes go through a temporary table, so the final array is allocated only after count records
  // were really read.
  bool readNotes(int count)
  {
    if (count < 0)
      return false;
    Tab<AnimNoteKey, 64> read(main_allocator);
    for (int i = 0; i < count; i++)
    {
      const int32_t offset = in.readInt();
      const int32_t key = in.readInt();
      char *name = const_cast<char *>(nameAt(offset));
      if (!name)
        return false;
      size_t len = strlen(name);
      // The trim writes into the pool itself: "step \r\n" becomes "step" for whatever else points
      // at those bytes. It only adds terminators, so names already checked stay terminated.
      while (len > 0 && strchr(" \r\n\t", name[len - 1]))
        name[--len] = 0;
      read.append({name, key});
    }
    AnimNoteKey *notes = store.array<AnimNoteKey>(count, data_allocator);
    if (count > 0)
      memcpy(notes, read.begin(), sizeof(AnimNoteKey) * count);
    clip.notes = notes;
    clip.notesCount = count;
    return true;
  }

  // A track of count keys from key record first_key and key time first_time; false when it
  // leaves the pool.
  bool track(AnimKeyTrack &t, int kind, int64_t key_byte_offset, int64_t first_time, int64_t count)
  {
    // The sums are 64-bit and cannot wrap for the values the readers pass. Only count is tested
    // for sign, so callers must pass offsets that are not negative. A track may end exactly at the
    // pool's end: of 10 times, 3 from index 7 pass and 4 fail.
    if (count < 0 || first_time + count > timeCount || key_byte_offset + count * RECORD_SIZE[kind] > keyDataSize)
      return false;
    t.keys = keyData + key_byte_offset;
    t.keyTimes = times + first_time;
    t.keyCount = int(count);
    return true;
  }

  // An empty table leaves a null array and a count of 0; the copy is skipped then, as there is no
  // memory to copy to.
  void setChannels(int kind, const Tab<AnimDataChannel> &channels)
  {
    const int n = channels.size();
    clip.chan[kind] = store.array<AnimDataChannel>(n, data_allocator);
    if (n > 0)
      memcpy(clip.chan[kind], channels.begin(), sizeof(AnimDataChannel) * n);
    clip.chanCount[kind] = n;
  }

  // The three arrays are raw memory, so the caller must fill every node's track, name and weight.
  // With 0 nodes they are null.
  AnimDataChannel newChannel(uint32_t id, int nodes)
  {
    AnimDataChannel ch;
    ch.channelId = id;
    ch.nodeCount = nodes;
    ch.tracks = store.array<AnimKeyTrack>(nodes, store.allocator);
    ch.nodeNames = store.array<const char *>(nodes, store.allocator);
    ch.nodeWeights = store.array<float>(nodes, store.allocator);
    return ch;
  }

  bool read200(int header_size);
  bool readGroup();
  bool readLegacy(int version, int header_size);
};

bool AnimClipReader::read200(int header_size)
{
  // 36 bytes are the 16 that load has already read (magic, version, size, reserved word) plus the
  // five counts below.
  if (header_size != 36)
    return false;
  int32_t c[5];
  for (int32_t &v : c)
    v = in.readInt();
  const int32_t groupCount = c[4];
  if (!readPool(c[0], c[1], c[2]) || !readNotes(c[3]) || groupCount < 0)
    return false;
  for (int g = 0; g < groupCount; g++)
    if (!readGroup())
      return false;
  return true;
}

bool AnimClipReader::readGroup()
{
  const uint32_t type = uint32_t(in.readInt());
  const uint32_t keyDataOffset = uint32_t(in.readInt());
  const uint32_t keyTimeIndex = uint32_t(in.readInt());
  const uint32_t channelCount = uint32_t(in.readInt());
  const int kind = kind_of_group(type);
  if (kind < 0 || keyDataOffset % 4 != 0 || channelCount > INT_MAX)
    return false;
  Tab<AnimDataChannel> channels(main_allocator);
  // Keys used so far in this group, carried across its channels. One index serves both records and
  // times, because each key has one of each.
  int64_t running = 0;
  for (uint32_t c = 0; c < channelCount; c++)
  {
    const uint32_t id = uint32_t(in.readInt());
    const uint32_t nodeCount = uint32_t(in.readInt());
    if (nodeCount > INT_MAX)
      return false;
    // The stream holds all counts, then all offsets, then all weights, so they are read in full
    // before the nodes can be put together.
    Tab<int32_t, 64> counts(main_allocator), offsets(main_allocator);
    Tab<float, 64> weights(main_allocator);
    for (uint32_t n = 0; n < nodeCount; n++)
      counts.append(in.readInt());
    for (uint32_t n = 0; n < nodeCount; n++)
      offsets.append(in.readInt());
    for (uint32_t n = 0; n < nodeCount; n++)
      weights.append(in.readReal());
    AnimDataChannel ch = newChannel(id, int(nodeCount));
    for (int n = 0; n < int(nodeCount); n++)
    {
      ch.nodeNames[n] = nameAt(offsets[n]);
      ch.nodeWeights[n] = weights[n];
      // With counts 3 and 5, the second track starts 3 records and 3 times after the group's
      // start. A negative count fails in track, so it never moves running backwards.
      if (!ch.nodeNames[n] || !track(ch.tracks[n], kind, keyDataOffset + running * RECORD_SIZE[kind], keyTimeIndex + running, counts[n]))
        return false;
      running += counts[n];
    }
    channels.append(ch);
  }
  setChannels(kind, channels); // a later group of the same kind replaces this one
  return true;
}

bool AnimClipReader::readLegacy(int version, int header_size)
{
  // A 0x100 header has 8 counts (16 + 32 = 48 bytes) and a 0x150 header 10 (16 + 40 = 56). The
  // last two, the velocity key counts, stay 0 for 0x100, so no velocity channels are made.
  int32_t c[10] = {};
  if (version == 0x100 && header_size == 48)
    for (int i = 0; i < 8; i++)
      c[i] = in.readInt();
  else if (version == 0x150 && header_size == 56)
    for (int32_t &v : c)
      v = in.readInt();
  else
    return false;
  for (int32_t v : c)
    if (v < 0)
      return false;
  const int64_t posKeys = c[0], sclKeys = c[1], rotKeys = c[2];
  const int posNodes = c[3], sclNodes = c[4], rotNodes = c[5];
  const int64_t linVelKeys = c[8], angVelKeys = c[9];
  // Point3 records take 48 bytes here and quaternion records 64; RECORD_SIZE must agree, since the
  // track checks use it. With 2 position, 1 scale and 1 rotation keys the records take 144 + 64 =
  // 208 bytes and rotations start at 144.
  if (!readPool(c[6], posKeys + sclKeys + rotKeys, 48 * (posKeys + sclKeys) + 64 * rotKeys) || !readNotes(c[7]))
    return false;
  const int64_t rotBase = 48 * (posKeys + sclKeys);

  // Key times run in one sequence; point3 records in two (velocities and positions, scales).
  int64_t timeSeq = 0, posSeq = 0, sclSeq = 0, rotSeq = 0;
  Tab<AnimDataChannel> p3(main_allocator), quats(main_allocator);
  // Velocity keys are taken from the front of the position records, so posKeys includes them and
  // the position nodes continue where they end.
  auto velocity = [&](uint32_t id, const char *node, int64_t keys) {
    if (keys == 0)
      return true;
    AnimDataChannel ch = newChannel(id, 1);
    ch.nodeNames[0] = node;
    ch.nodeWeights[0] = 1.0f;
    if (posSeq + keys > posKeys || !track(ch.tracks[0], ANIM_KIND_POINT3, 48 * posSeq, timeSeq, keys))
      return false;
    timeSeq += keys;
    posSeq += keys;
    p3.append(ch);
    return true;
  };
  // Node records {name offset, key count, weight}; tracks only when the channel exists.
  struct Node
  {
    const char *name;
    float weight;
    AnimKeyTrack track;
  };
  Tab<Node, 64> read(main_allocator);
  // Reads one kind's node records. They are read and checked even when the channel is absent,
  // which keeps the stream in step for the next kind.
  auto nodes = [&](int count, bool present, uint32_t id, int kind, int64_t &seq, int64_t limit, int64_t base) {
    read.clear();
    for (int n = 0; n < count; n++)
    {
      Node node{nameAt(in.readInt()), 0, {}};
      const int32_t keys = in.readInt();
      node.weight = in.readReal();
      // The limit keeps a node inside its own kind's records; track alone would let it run on into
      // the next kind's.
      if (!node.name || keys < 0 || seq + keys > limit || !track(node.track, kind, base + RECORD_SIZE[kind] * seq, timeSeq, keys))
        return false;
      seq += keys;
      timeSeq += keys;
      read.append(node);
    }
    if (!present)
      return true;
    AnimDataChannel ch = newChannel(id, count);
    for (int n = 0; n < count; n++)
    {
      ch.nodeNames[n] = read[n].name;
      ch.nodeWeights[n] = read[n].weight;
      ch.tracks[n] = read[n].track;
    }
    (kind == ANIM_KIND_QUAT ? quats : p3).append(ch);
    return true;
  };
  // Channel order: position, scale, the two velocities; their records come first in the stream.
  Tab<AnimDataChannel> velocities(main_allocator);
  if (!velocity(CHANNEL_ORIGIN_LIN_VEL, ORIGIN_LIN_VEL_NODE, linVelKeys) ||
      !velocity(CHANNEL_ORIGIN_ANG_VEL, ORIGIN_ANG_VEL_NODE, angVelKeys))
    return false;
  for (const AnimDataChannel &v : p3)
    velocities.append(v);
  p3.clear();
  if (!nodes(posNodes, posKeys > 0, CHANNEL_POS, ANIM_KIND_POINT3, posSeq, posKeys, 0) ||
      !nodes(sclNodes, sclKeys > 0, CHANNEL_SCL, ANIM_KIND_POINT3, sclSeq, sclKeys, 48 * posKeys) ||
      !nodes(rotNodes, rotKeys > 0, CHANNEL_ROT, ANIM_KIND_QUAT, rotSeq, rotKeys, rotBase))
    return false;
  for (const AnimDataChannel &v : velocities)
    p3.append(v);
  setChannels(ANIM_KIND_POINT3, p3);
  setChannels(ANIM_KIND_QUAT, quats);
  // Every key the header declares must belong to some track; a leftover fails the load.
  return posSeq == posKeys && sclSeq == sclKeys && rotSeq == rotKeys;
}

bool AnimData::load(IGenLoad &stream, IAllocator *allocator)
{
  // Refused before clear, so such a clip keeps what it holds.
  if (source)
    return false;
  clear();
  store = new AnimClipStore(allocator);
  char magic[4];
  stream.read(magic, 4);
  const int32_t version = stream.readInt();
  const int32_t headerSize = stream.readInt();
  stream.readInt(); // reserved
  AnimClipReader reader{*this, stream, *store};
  bool ok = false;
  if (memcmp(magic, "ANIM", 4) == 0)
  {
    // Versions from 0x151 to 0x1FF, and those above 0x200, match neither branch and leave ok
    // false.
    if (version == 0x200)
      ok = reader.read200(headerSize);
    else if (version < 0x151)
      ok = reader.readLegacy(version, headerSize);
  }
  if (!ok)
  {
    clear();
    return false;
  }
  buildViews();
  return true;
}
