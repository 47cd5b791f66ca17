// Animation clips ("ANIM" streams, versions 0x200, 0x150 and 0x100): keyframe tracks of named
// nodes in point3, quaternion and scalar channels, the note track of labels, the origin-velocity
// tracks, the clip cache shared by file name, filtered copies, and the sampling of a track.
#pragma once
#include <anim/mvu_quat.h>
#include <generic/mvu_DObject.h>
#include <math/mvu_math3d.h>
#include <memory/mvu_mem.h>
#include <cstdint>

class IGenLoad;
class NameMap;

enum AnimGroupType : uint32_t
{
  ANIM_GROUP_POINT3 = 0x577084E5,
  ANIM_GROUP_QUAT = 0x39056464,
  ANIM_GROUP_SCALAR = 0xEE0BD66A,
};

enum AnimChannelId : uint32_t
{
  CHANNEL_POS = 0xE66CF0CC,
  CHANNEL_SCL = 0x48D43D77,
  CHANNEL_ROT = 0x8D490AE4,
  CHANNEL_ORIGIN_LIN_VEL = 0x31DE5F48,
  CHANNEL_ORIGIN_ANG_VEL = 0x09FD7093,
};

inline const char *const ORIGIN_LIN_VEL_NODE = "origin_lin_vel_node_name";
inline const char *const ORIGIN_ANG_VEL_NODE = "origin_ang_vel_node_name";

// Value at segment fraction s: c0 + c1 s + c2 s^2 + c3 s^3.
struct AnimKeyPoint3
{
  Point3 c0, c1, c2, c3;
};
// q is the key's rotation; a and b shape the segment that starts at the key.
struct AnimKeyQuat
{
  Quat unused, q, a, b;
};
struct AnimKeyScalar
{
  float c[4];
};
static_assert(sizeof(AnimKeyPoint3) == 48 && sizeof(AnimKeyQuat) == 64 && sizeof(AnimKeyScalar) == 16);

struct AnimKeyTrack
{
  const void *keys = nullptr; // keyCount records of the channel's kind
  const int32_t *keyTimes = nullptr; // ascending
  int keyCount = 0;
};

struct AnimDataChannel
{
  AnimKeyTrack *tracks = nullptr;
  int nodeCount = 0;
  const char **nodeNames = nullptr;
  float *nodeWeights = nullptr;
  uint32_t channelId = 0;
};

struct AnimNoteKey
{
  const char *name;
  int32_t key;
};

enum AnimChannelKind
{
  ANIM_KIND_POINT3,
  ANIM_KIND_QUAT,
  ANIM_KIND_SCALAR,
  ANIM_KIND_COUNT
};

// Sampling at key time t: a key's own value at or outside the ends and at a key time, the segment
// curve in between. A track without keys gives zero (point3) or the identity (quaternion).
Point3 evaluatePoint3Track(const AnimKeyTrack &track, int t);
Quat evaluateQuatTrack(const AnimKeyTrack &track, int t);

struct AnimClipStore;

class AnimData : public DObject
{
public:
  AnimData();
  // A copy that keeps only the nodes named in nodes, sharing the source's keys and notes.
  AnimData(AnimData *source, const NameMap &nodes, IAllocator *allocator);
  ~AnimData() override;
  const char *getClassName() override { return "AnimData"; }

  // False, leaving the clip empty, for a stream that is not a well-formed clip and for a
  // filtered copy. Keys and per-channel arrays come from the allocator.
  bool load(IGenLoad &stream, IAllocator *allocator = data_allocator);

  // The key of the first note of that name (any letter case); -1 when absent, or the fatal
  // error "label <%s> not found" when required.
  int getLabel(const char *name, bool required) const;

  // The cached clip of a file, one reference added for the caller; null when the file does not
  // open or is no clip (nothing is cached then).
  static AnimData *getByName(const char *file_name);
  // A filtered copy of the cached clip, one reference added for the caller.
  static AnimData *getFiltered(const char *file_name, const NameMap &nodes);

  int channelCount(AnimChannelKind kind) const { return chanCount[kind]; }
  const AnimDataChannel &channel(AnimChannelKind kind, int i) const { return chan[kind][i]; }
  int noteCount() const { return notesCount; }
  const AnimNoteKey &note(int i) const { return notes[i]; }
  const AnimDataChannel &posView() const { return views[0]; }
  const AnimDataChannel &sclView() const { return views[1]; }
  const AnimDataChannel &rotView() const { return views[2]; }
  const AnimKeyTrack &originLinVel() const { return linVel; }
  const AnimKeyTrack &originAngVel() const { return angVel; }
  AnimData *sourceClip() const { return source.get(); }

private:
  AnimDataChannel *chan[ANIM_KIND_COUNT] = {};
  int chanCount[ANIM_KIND_COUNT] = {};
  const AnimNoteKey *notes = nullptr;
  int notesCount = 0;
  AnimDataChannel views[3];
  AnimKeyTrack linVel, angVel;
  AnimClipStore *store = nullptr; // every block this clip allocated
  DObjectRef<AnimData> source;

  void clear();
  void buildViews();
  friend struct AnimClipReader;
};

// The clip cache's life: an empty table at start, every clip released at static destruction.
void anim_data_cache_init();
void anim_data_cache_destroy();
