/*
 * Turns animation clips held in memory into the bytes of three versions of a binary clip format,
 * and writes small seed files for a fuzz target. The builder methods append keys to tracks, and
 * anim_clip_bytes picks the layout for the requested version. Both layouts first gather names,
 * times and key records in separate buffers, because the header in front needs their sizes, and
 * then join them in a fixed order. A clip that does not fit the layout raises
 * std::invalid_argument instead of being written in part.
 */
#include "animWriter.h"
#include <byteWriter.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace
{
// Indexed by channel kind, like the table below, so both must keep the order of the enum. A point
// key has four points of 3 floats, 12 in all, a quaternion key four of 4 floats, and a scalar key
// four single floats.
const int FLOATS_PER_KEY[ANIM_KIND_COUNT] = {12, 16, 4};
const uint32_t GROUP_TYPE[ANIM_KIND_COUNT] = {ANIM_GROUP_POINT3, ANIM_GROUP_QUAT, ANIM_GROUP_SCALAR};

struct Out
{
  std::vector<uint8_t> bytes;
  void i32(int32_t v) { put_i32(bytes, v); }
  void f32(float f) { put_f32(bytes, f); }
  void raw(const std::vector<uint8_t> &b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
};

// The string area: every name once per use, NUL-terminated.
struct Strings
{
  Out area;
  // Returns the offset of the name from the start of the area. In the corpus clip below, the first
  // note name has 13 characters and a terminator, so the next one starts at 14. Repeated names are
  // stored again.
  int32_t add(const std::string &s)
  {
    const int32_t at = int32_t(area.bytes.size());
    area.bytes.insert(area.bytes.end(), s.begin(), s.end());
    area.bytes.push_back(0);
    return at;
  }
};

// Times and records grow in step, one time for each record, so timeCount is also the index the
// next key will get.
struct Keys
{
  Out times, records;
  int timeCount = 0;
  void add(const AnimWriterTrack &t, AnimChannelKind kind)
  {
    // Checked before anything is appended. Two point keys, for example, need exactly 24 floats;
    // any other number would shift all the records behind them.
    if (t.data.size() != t.times.size() * FLOATS_PER_KEY[kind])
      throw std::invalid_argument("anim writer: key data does not match the track's kind");
    for (int32_t time : t.times)
      times.i32(time);
    for (float f : t.data)
      records.f32(f);
    timeCount += int(t.times.size());
  }
};

// Writes the 16 bytes common to all versions. The header size passed in counts these 16 as well as
// the fields the caller adds afterwards.
void header(Out &out, int version, int header_size)
{
  out.bytes.insert(out.bytes.end(), {'A', 'N', 'I', 'M'});
  out.i32(version);
  out.i32(header_size);
  out.i32(0);
}

// Called before any track name is added, so note names lie at the start of the string area. The
// offsets follow the order of clip.notes, and the note sections pair them up by index.
std::vector<int32_t> note_names(Strings &strings, const AnimWriterClip &clip)
{
  std::vector<int32_t> offsets;
  for (const AnimWriterNote &n : clip.notes)
    offsets.push_back(strings.add(n.name));
  return offsets;
}

// Channels are regrouped by kind, whatever their order in the clip, and a kind without channels
// gets no group. The group table goes last in the output but is built first, together with the
// keys it points to.
std::vector<uint8_t> bytes_200(const AnimWriterClip &clip)
{
  Strings strings;
  Keys keys;
  Out groups;
  const std::vector<int32_t> noteNames = note_names(strings, clip);
  int groupCount = 0;
  for (int kind = 0; kind < ANIM_KIND_COUNT; kind++)
  {
    int channels = 0;
    for (const AnimWriterChannel &c : clip.channels)
      channels += c.kind == kind;
    if (channels == 0)
      continue;
    groupCount++;
    groups.i32(int32_t(GROUP_TYPE[kind]));
    // Both positions must be taken before this group's keys are added. In the corpus clip with all
    // three kinds, five point keys of 48 bytes come first, so the quaternion group starts at
    // record byte 240 and time index 5.
    groups.i32(int32_t(keys.records.bytes.size()));
    groups.i32(keys.timeCount);
    groups.i32(channels);
    for (const AnimWriterChannel &c : clip.channels)
    {
      if (c.kind != kind)
        continue;
      // Each channel is stored by columns: all key counts, then all name offsets, then all
      // weights. No position is stored per track, so it follows from the counts, and the keys must
      // be added in the same track order.
      groups.i32(int32_t(c.id));
      groups.i32(int32_t(c.tracks.size()));
      for (const AnimWriterTrack &t : c.tracks)
        groups.i32(int32_t(t.times.size()));
      for (const AnimWriterTrack &t : c.tracks)
        groups.i32(strings.add(t.node));
      for (const AnimWriterTrack &t : c.tracks)
        groups.f32(t.weight);
      for (const AnimWriterTrack &t : c.tracks)
        keys.add(t, AnimChannelKind(kind));
    }
  }
  Out out;
  // 36 is the common 16 bytes plus the five integers that follow.
  header(out, 0x200, 36);
  out.i32(int32_t(strings.area.bytes.size()));
  out.i32(keys.timeCount);
  out.i32(int32_t(keys.records.bytes.size()));
  out.i32(int32_t(clip.notes.size()));
  out.i32(groupCount);
  out.raw(strings.area.bytes);
  out.raw(keys.times.bytes);
  out.raw(keys.records.bytes);
  for (size_t i = 0; i < clip.notes.size(); i++)
  {
    out.i32(noteNames[i]);
    out.i32(clip.notes[i].key);
  }
  out.raw(groups.bytes);
  return out.bytes;
}

// Matches by id alone and returns the first hit, or null when the clip has none. The pointer
// refers into the clip.
const AnimWriterChannel *find(const AnimWriterClip &clip, uint32_t id)
{
  for (const AnimWriterChannel &c : clip.channels)
    if (c.id == id)
      return &c;
  return nullptr;
}

// The older layouts have fixed places for positions, scales and rotations instead of a group
// table. Other channels are refused rather than dropped, so the output holds everything the clip
// had.
std::vector<uint8_t> bytes_legacy(const AnimWriterClip &clip, int version)
{
  const uint32_t known[] = {CHANNEL_POS, CHANNEL_SCL, CHANNEL_ROT, CHANNEL_ORIGIN_LIN_VEL, CHANNEL_ORIGIN_ANG_VEL};
  for (const AnimWriterChannel &c : clip.channels)
    if (std::find(std::begin(known), std::end(known), c.id) == std::end(known))
      throw std::invalid_argument("anim writer: legacy clips hold position, scale, rotation and velocity channels only");
  const AnimWriterChannel *pos = find(clip, CHANNEL_POS), *scl = find(clip, CHANNEL_SCL), *rot = find(clip, CHANNEL_ROT);
  const AnimWriterChannel *vel[2] = {find(clip, CHANNEL_ORIGIN_LIN_VEL), find(clip, CHANNEL_ORIGIN_ANG_VEL)};
  if (version == 0x100 && (vel[0] || vel[1]))
    throw std::invalid_argument("anim writer: 0x100 clips have no velocity channels");
  Strings strings;
  const std::vector<int32_t> noteNames = note_names(strings, clip);
  Keys point3s, quats;
  int velKeys[2] = {};
  // Velocity keys go in ahead of the positions and share their buffer. They get no node record, so
  // their key counts in the header are the one thing that tells them apart, which is why each may
  // have just one track.
  for (int v = 0; v < 2; v++)
    if (vel[v])
    {
      if (vel[v]->tracks.size() != 1)
        throw std::invalid_argument("anim writer: a velocity channel has one track");
      point3s.add(vel[v]->tracks[0], ANIM_KIND_POINT3);
      velKeys[v] = int(vel[v]->tracks[0].times.size());
    }
  Out nodeRecords;
  int counts[3] = {};
  const AnimWriterChannel *chans[3] = {pos, scl, rot};
  Keys scales;
  // Node records are 12 bytes each and run through positions, scales and rotations in that order,
  // matching the three node counts in the header.
  for (int k = 0; k < 3; k++)
    if (chans[k])
      for (const AnimWriterTrack &t : chans[k]->tracks)
      {
        (k == 0 ? point3s : k == 1 ? scales : quats).add(t, k == 2 ? ANIM_KIND_QUAT : ANIM_KIND_POINT3);
        nodeRecords.i32(strings.add(t.node));
        nodeRecords.i32(int32_t(t.times.size()));
        nodeRecords.f32(t.weight);
        counts[k] += int(t.times.size());
      }
  Out out;
  // The common 16 bytes and eight integers make 48; the two velocity counts of the later layout
  // bring it to 56.
  header(out, version, version == 0x100 ? 48 : 56);
  // The position count includes the velocity keys because they share one block. The corpus clip
  // with velocities gives 1 + 1 + 2 = 4, followed by 1 scale key and 4 rotation keys.
  out.i32(velKeys[0] + velKeys[1] + counts[0]);
  out.i32(counts[1]);
  out.i32(counts[2]);
  for (int k = 0; k < 3; k++)
    out.i32(chans[k] ? int32_t(chans[k]->tracks.size()) : 0);
  out.i32(int32_t(strings.area.bytes.size()));
  out.i32(int32_t(clip.notes.size()));
  if (version != 0x100)
  {
    out.i32(velKeys[0]);
    out.i32(velKeys[1]);
  }
  out.raw(strings.area.bytes);
  // All times come before all records, and both run in the order points, scales, rotations so that
  // they can be matched by position.
  out.raw(point3s.times.bytes);
  out.raw(scales.times.bytes);
  out.raw(quats.times.bytes);
  out.raw(point3s.records.bytes);
  out.raw(scales.records.bytes);
  out.raw(quats.records.bytes);
  for (size_t i = 0; i < clip.notes.size(); i++)
  {
    out.i32(noteNames[i]);
    out.i32(clip.notes[i].key);
  }
  out.raw(nodeRecords.bytes);
  return out.bytes;
}

void put(std::vector<float> &d, const Point3 &p)
{
  d.insert(d.end(), {p.x, p.y, p.z});
}
void put(std::vector<float> &d, const Quat &q) { d.insert(d.end(), {q.x, q.y, q.z, q.w}); }
} // namespace

// Appends one key, its time and 12 floats, and returns the track so that calls can be chained.
AnimWriterTrack &AnimWriterTrack::point3(int32_t t, const Point3 &c0, const Point3 &c1, const Point3 &c2, const Point3 &c3)
{
  times.push_back(t);
  for (const Point3 *p : {&c0, &c1, &c2, &c3})
    put(data, *p);
  return *this;
}

AnimWriterTrack &AnimWriterTrack::quat(int32_t t, const Quat &q, const Quat &a, const Quat &b)
{
  times.push_back(t);
  // The first of the four quaternions is written as zeros; without it the key would have 12 floats
  // instead of 16 and be refused by Keys::add.
  put(data, Quat(0, 0, 0, 0));
  for (const Quat *p : {&q, &a, &b})
    put(data, *p);
  return *this;
}

AnimWriterTrack &AnimWriterTrack::scalar(int32_t t, float c0, float c1, float c2, float c3)
{
  times.push_back(t);
  data.insert(data.end(), {c0, c1, c2, c3});
  return *this;
}

// Finds the channel by kind and id together, or adds it. The reference lasts until another channel
// is added, since the vector may then move its elements.
AnimWriterChannel &AnimWriterClip::channel(AnimChannelKind kind, uint32_t id)
{
  for (AnimWriterChannel &c : channels)
    if (c.kind == kind && c.id == id)
      return c;
  channels.push_back({kind, id, {}});
  return channels.back();
}

// Adds a new track on each call, even for a node the channel already has. Finish adding keys
// before asking for the next track, which may invalidate this reference.
AnimWriterTrack &AnimWriterClip::track(AnimChannelKind kind, uint32_t id, const std::string &node, float weight)
{
  AnimWriterChannel &c = channel(kind, id);
  c.tracks.push_back({node, weight, {}, {}});
  return c.tracks.back();
}

std::vector<uint8_t> anim_clip_bytes(const AnimWriterClip &clip, int version)
{
  if (version == 0x200)
    return bytes_200(clip);
  if (version == 0x150 || version == 0x100)
    return bytes_legacy(clip, version);
  throw std::invalid_argument("anim writer: versions are 0x200, 0x150 and 0x100");
}

// A state stream of the fuzz target's graph (timers, float, int, inline data, blob, queue, block;
// named nodes "a", "bb", "walk"), behind the byte that picks the state loader.
static std::vector<uint8_t> fuzz_state_stream()
{
  Out o;
  o.bytes.push_back(1);
  // Packs the flags into the low 16 bits and the speed into the high 16, so record(0, 1) writes
  // 0x10000.
  auto record = [&o](uint16_t flags, uint16_t speed) { o.i32(int32_t(flags | uint32_t(speed) << 16)); };
  for (int id = 0; id < 4; id++)
  {
    record(0, id == 3 ? 1 : 0);
    o.f32(id == 1 ? 2.0f : 0.25f);
  }
  record(0, 0);
  o.i32(6);
  o.bytes.insert(o.bytes.end(), {'x', 'y'});
  record(0, 0);
  o.i32(1);
  o.bytes.insert(o.bytes.end(), {4, 0, 'w', 'a', 'l', 'k'});
  o.f32(0.5f);
  o.f32(0.25f);
  o.i32(1);
  o.i32(2);
  o.f32(0);
  record(0, 0);
  o.i32(2);
  o.f32(0);
  o.f32(0.3f);
  o.f32(0.2f);
  // Short names are packed into one integer: "bb" fills the two low bytes and leaves the upper two
  // zero. The integer before each name equals its length.
  for (int32_t v : {1, 1, int32_t('a'), 1, 2, int32_t('b' | 'b' << 8), 0})
    o.i32(v);
  return o.bytes;
}

// Returns how many files were written completely, five if all goes well. The result of mkdir is
// not needed: an existing folder will do, and one that cannot be made shows up as files that fail
// to open.
int write_anim_corpus(const char *folder)
{
  mkdir(folder, 0777);
  AnimWriterClip walk;
  walk.notes = {{"walk_start \r\n", 0}, {"walk_end", 30}};
  walk.track(ANIM_KIND_POINT3, CHANNEL_POS, "Pelvis").point3(0, {0, 1, 0}).point3(30, {0, 1, 2}, {0, 0, 1});
  walk.track(ANIM_KIND_POINT3, CHANNEL_SCL, "Pelvis").point3(0, {1, 1, 1});
  walk.track(ANIM_KIND_QUAT, CHANNEL_ROT, "Pelvis").quat(0, Quat()).quat(15, Quat(0, 0.7071f, 0, 0.7071f)).quat(30, Quat(0, 1, 0, 0));
  walk.track(ANIM_KIND_QUAT, CHANNEL_ROT, "Spine").quat(0, Quat(0.1f, 0, 0, 0.995f));
  // Each copy is taken before the next channels are added, because 0x100 refuses velocities and
  // both older versions refuse the scalar channel. Every version thus gets a clip it can hold.
  AnimWriterClip moving = walk;
  moving.track(ANIM_KIND_POINT3, CHANNEL_ORIGIN_LIN_VEL, ORIGIN_LIN_VEL_NODE).point3(0, {0, 0, 0.1f});
  moving.track(ANIM_KIND_POINT3, CHANNEL_ORIGIN_ANG_VEL, ORIGIN_ANG_VEL_NODE).point3(0, {0, 0.01f, 0});
  AnimWriterClip extra = moving;
  extra.track(ANIM_KIND_SCALAR, 0x1234, "Pelvis").scalar(0, 1).scalar(10, 2);
  std::vector<std::vector<uint8_t>> files = {anim_clip_bytes(extra, 0x200), anim_clip_bytes(moving, 0x150), anim_clip_bytes(walk, 0x100),
    anim_clip_bytes(AnimWriterClip{}, 0x200)};
  // Clip files get a leading 0 byte. The state stream already begins with its own 1, so it must be
  // added after this loop.
  for (std::vector<uint8_t> &f : files)
    f.insert(f.begin(), 0);
  files.push_back(fuzz_state_stream());
  int n = 0;
  for (size_t i = 0; i < files.size(); i++)
  {
    std::string path = std::string(folder) + "/anim" + std::to_string(i);
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
      continue;
    bool ok = fwrite(files[i].data(), 1, files[i].size(), f) == files[i].size();
    // fclose comes first in the condition so that the file is closed even after a short write, and
    // its result counts because buffered data may fail to reach the disk only then.
    n += fclose(f) == 0 && ok ? 1 : 0;
  }
  return n;
}

int write_anim_graph_corpus(const char *folder)
{
  mkdir(folder, 0777);
  // Neighbouring literals join into one text and a comma starts the next, so a lost comma would
  // silently merge two seeds. The fourth text names the child "later" before the block that
  // declares it.
  const char *const texts[] = {
    "dont_use_anim:b=yes\n",
    "AnimBlendNodeLeaf{\n a2d_id:i=0\n continuous{ name:t=\"walk\"; eoa_irq:b=yes; }\n"
    " single{ name:t=\"jump\"; start:i=0; end:i=20; time:r=0.5; }\n still{ name:t=\"stand\"; start:i=3; }\n"
    " parametric{ name:t=\"aim\"; varname:t=\"aimv\"; key_start:t=\"walk_start\"; key_end:t=\"walk_end\"; looping:b=yes; }\n}\n"
    "AnimBlendCtrl{\n linear{ name:t=\"move\"; child{ name:t=\"walk\"; start:r=0; end:r=1; } child{ name:t=\"stand\"; start:r=0.5; end:r=2; } }\n"
    " linearPoly{ name:t=\"poly\"; child{ name:t=\"walk\"; val:r=1; } child{ name:t=\"aim\"; val:r=0; } }\n"
    " fifo3{ name:t=\"q\"; varname:t=\"qv\"; }\n fifo{ name:t=\"f\"; varname:t=\"fv\"; }\n"
    " BIS{ name:t=\"bis\"; node1:t=\"walk\"; node2:t=\"jump\"; fifo:t=\"q\"; maskAnd:i=3; maskEq:i=1; morph1:r=0.2; }\n"
    " randomSwitch{ name:t=\"idle\"; weight{ walk:r=1; stand:r=2; } maxrepeat{ walk:i=0; } }\n"
    " paramSwitch{ name:t=\"ps\"; nodes{ a{ name:t=\"walk\"; rangeFrom:r=0; rangeTo:r=1; } b{ name:t=\"stand\"; rangeFrom:r=1; rangeTo:r=2; } } }\n"
    " blender{ name:t=\"bl\"; node1:t=\"walk\"; node2:t=\"stand\"; duration:r=1; morph:r=0.25; }\n"
    " directSync{ name:t=\"ds\"; child{ name:t=\"aim\"; linked_to:t=\"walk\"; } }\n"
    " alignNode{ name:t=\"al\"; targetNode:t=\"Head\"; srcNode:t=\"::root\"; rot_euler:p3=0,90,0; }\n"
    " rotateNode{ name:t=\"rot\"; param:t=\"ang\"; axis_course:t=\"crs\"; targetNode:t=\"Head\"; targetNode:t=\"Pelvis\"; }\n"
    " hub{ name:t=\"all\"; child{ name:t=\"move\"; } child{ name:t=\"q\"; } child{ name:t=\"bis\"; } child{ name:t=\"idle\"; }"
    " child{ name:t=\"ps\"; } child{ name:t=\"bl\"; } child{ name:t=\"ds\"; } child{ name:t=\"al\"; } child{ name:t=\"rot\"; } child{ name:t=\"poly\"; } }\n"
    "}\nroot:t=\"all\"\n",
    ("nodeMask{ name:t=\"upper\"; node:t=\"Head\"; }\nAnimBlendNodeLeaf{\n a2d_id:i=0\n still{ name:t=\"look\"; start:i=1; apply_node_mask:t=\"upper\"; }\n}\n"
     "AnimBlendCtrl{ null{ name:t=\"n\"; } stub{ name:t=\"look\"; } }\nroot:t=\"look\"\n"),
    "AnimBlendCtrl{ linear{ name:t=\"a\"; child{ name:t=\"later\"; } } null{ name:t=\"later\"; } }\nroot:t=\"a\"\n",
    // Planar blocks, groups turned off and unknown kinds make nothing; the rest of the group still loads.
    "AnimBlendCtrl{ planar{ name:t=\"p\"; child{ name:t=\"n\"; } } null{ name:t=\"n\"; } unknownKind{ name:t=\"u\"; } }\n"
    "AnimBlendCtrl{ use:b=no; null{ name:t=\"off\"; } }\nroot:t=\"n\"\n",
  };
  int n = 0;
  for (const char *text : texts)
  {
    // Numbered by files opened so far, so a failed open leaves no gap: the next text takes the
    // same number.
    const std::string path = std::string(folder) + "/graph" + std::to_string(n);
    if (FILE *f = fopen(path.c_str(), "wb"))
    {
      fputs(text, f);
      fclose(f);
      n++;
    }
  }
  return n;
}
