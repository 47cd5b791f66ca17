// Clip objects: construction, views, filtered copies, labels and track sampling.
#include <anim/mvu_animData.h>
#include <nameMap/mvu_nameMap.h>
#include "animData_local.h"
#include <cstring>
#include <strings.h>

AnimData::AnimData() = default;

// Builds a clip with only the nodes named in nodes. Just the arrays are new: keys, node names and
// notes still point into src's data, so src has to outlive the copy.
AnimData::AnimData(AnimData *src, const NameMap &nodes, IAllocator *allocator) : source(src)
{
  store = new AnimClipStore(allocator);
  notes = src->notes;
  notesCount = src->notesCount;
  for (int kind = 0; kind < ANIM_KIND_COUNT; kind++)
  {
    chanCount[kind] = src->chanCount[kind];
    chan[kind] = store->array<AnimDataChannel>(chanCount[kind], allocator);
    for (int c = 0; c < chanCount[kind]; c++)
    {
      const AnimDataChannel &from = src->chan[kind][c];
      AnimDataChannel &to = chan[kind][c];
      to = AnimDataChannel{};
      to.channelId = from.channelId;
      // Counted first because the arrays are allocated at their final size; the second pass uses
      // nodeCount as its write position and ends at the same number. A channel that keeps no node
      // stays in the list, empty.
      int kept = 0;
      for (int n = 0; n < from.nodeCount; n++)
        kept += nodes.getNameId(from.nodeNames[n]) != -1;
      to.tracks = store->array<AnimKeyTrack>(kept, allocator);
      to.nodeNames = store->array<const char *>(kept, allocator);
      to.nodeWeights = store->array<float>(kept, allocator);
      for (int n = 0; n < from.nodeCount; n++)
        if (nodes.getNameId(from.nodeNames[n]) != -1)
        {
          to.tracks[to.nodeCount] = from.tracks[n];
          to.nodeNames[to.nodeCount] = from.nodeNames[n];
          to.nodeWeights[to.nodeCount] = from.nodeWeights[n];
          to.nodeCount++;
        }
    }
  }
  // Has to follow the filtering, since the views are taken from this clip's own channels.
  buildViews();
}

AnimData::~AnimData() { delete store; }

void AnimData::clear()
{
  delete store;
  store = nullptr;
  // The channels, views and velocity tracks were set up from the store just deleted or refer to
  // its data, so none of them may keep its old value.
  for (int kind = 0; kind < ANIM_KIND_COUNT; kind++)
  {
    chan[kind] = nullptr;
    chanCount[kind] = 0;
  }
  notes = nullptr;
  notesCount = 0;
  for (AnimDataChannel &v : views)
    v = AnimDataChannel{};
  linVel = angVel = AnimKeyTrack{};
}

static const AnimDataChannel *find_last_channel(const AnimDataChannel *channels, int count, uint32_t id)
{
  // Searched from the end, so the last of several channels with the same id wins.
  for (int i = count - 1; i >= 0; i--)
    if (channels[i].channelId == id)
      return &channels[i];
  return nullptr;
}

static AnimKeyTrack velocity_track(const AnimDataChannel *channels, int count, uint32_t id, const char *node)
{
  if (const AnimDataChannel *ch = find_last_channel(channels, count, id))
    for (int n = ch->nodeCount - 1; n >= 0; n--)
      if (strcasecmp(ch->nodeNames[n], node) == 0)
        return ch->tracks[n];
  return {};
}

void AnimData::buildViews()
{
  // The order of this table fixes the index of each view: 0 position, 1 scale, 2 rotation. A
  // channel the clip lacks leaves its view empty.
  const struct
  {
    AnimChannelKind kind;
    uint32_t id;
  } viewOf[3] = {{ANIM_KIND_POINT3, CHANNEL_POS}, {ANIM_KIND_POINT3, CHANNEL_SCL}, {ANIM_KIND_QUAT, CHANNEL_ROT}};
  for (int v = 0; v < 3; v++)
  {
    views[v] = AnimDataChannel{};
    const AnimDataChannel *ch = find_last_channel(chan[viewOf[v].kind], chanCount[viewOf[v].kind], viewOf[v].id);
    if (!ch)
      continue;
    const int n = ch->nodeCount;
    views[v].channelId = ch->channelId;
    views[v].nodeCount = n;
    views[v].tracks = store->array<AnimKeyTrack>(n, store->allocator);
    views[v].nodeNames = store->array<const char *>(n, store->allocator);
    views[v].nodeWeights = store->array<float>(n, store->allocator);
    if (n > 0)
    {
      // Copies the track records, not the keys, so view and channel share the same key data.
      memcpy(views[v].tracks, ch->tracks, sizeof(AnimKeyTrack) * n);
      memcpy(views[v].nodeNames, ch->nodeNames, sizeof(const char *) * n);
      memcpy(views[v].nodeWeights, ch->nodeWeights, sizeof(float) * n);
    }
  }
  const AnimDataChannel *p3 = chan[ANIM_KIND_POINT3];
  linVel = velocity_track(p3, chanCount[ANIM_KIND_POINT3], CHANNEL_ORIGIN_LIN_VEL, ORIGIN_LIN_VEL_NODE);
  angVel = velocity_track(p3, chanCount[ANIM_KIND_POINT3], CHANNEL_ORIGIN_ANG_VEL, ORIGIN_ANG_VEL_NODE);
}

int AnimData::getLabel(const char *name, bool required) const
{
  // The first of several notes with the same name wins, the opposite of the channel search.
  for (int i = 0; i < notesCount; i++)
    if (strcasecmp(notes[i].name, name) == 0)
      return notes[i].key;
  if (!required)
    return -1;
  set_fatal_location("anim/animChannels", 455);
  fatal_error_no_callbacks("label <%s> not found", name);
}

// The key whose own value is the result, or -1 with the segment's first key and fraction.
static int locate_key(const AnimKeyTrack &track, int t, int &segment, float &s)
{
  const int k = track.keyCount;
  const int32_t *times = track.keyTimes;
  // Needs at least one key, which both callers check. Times outside the track give the first or
  // last key, with no extrapolation.
  if (k == 1 || t <= times[0])
    return 0;
  if (t >= times[k - 1])
    return k - 1;
  int lo = 0, hi = k - 1;
  // Key times must ascend. The loop keeps times[lo] < t < times[hi]: for times 0, 10, 20, 40 and t
  // = 25, lo goes to 1, then 2, and s becomes 5 / 20 = 0.25.
  while (hi - lo >= 2)
  {
    const int mid = (lo + hi) / 2;
    if (times[mid] == t)
      return mid;
    if (times[mid] < t)
      lo = mid;
    else
      hi = mid;
  }
  segment = lo;
  // The differences are taken in 64 bits, as two distant 32-bit times could overflow; the divisor
  // is above 0 because t lies strictly between the two keys.
  s = float(int64_t(t) - times[lo]) / float(int64_t(times[lo + 1]) - times[lo]);
  return -1;
}

Point3 evaluatePoint3Track(const AnimKeyTrack &track, int t)
{
  if (track.keyCount <= 0)
    return {};
  const AnimKeyPoint3 *keys = static_cast<const AnimKeyPoint3 *>(track.keys);
  int segment = 0;
  float s = 0;
  const int exact = locate_key(track, t, segment, s);
  if (exact >= 0)
    return keys[exact].c0;
  const AnimKeyPoint3 &k = keys[segment];
  // A cubic in s whose coefficients all sit in the segment's first key; at s = 0 it gives c0, the
  // same value an exact hit returns.
  return ((k.c3 * s + k.c2) * s + k.c1) * s + k.c0;
}

Quat evaluateQuatTrack(const AnimKeyTrack &track, int t)
{
  if (track.keyCount <= 0)
    return {};
  const AnimKeyQuat *keys = static_cast<const AnimKeyQuat *>(track.keys);
  int segment = 0;
  float s = 0;
  const int exact = locate_key(track, t, segment, s);
  if (exact >= 0)
    return keys[exact].q;
  const AnimKeyQuat &k0 = keys[segment];
  const Quat p = quat_corrected_nlerp(k0.q, keys[segment + 1].q, s);
  const Quat r = quat_corrected_nlerp(k0.a, k0.b, s);
  // The weight is 0 at both ends of the segment and 0.5 in its middle, so a and b bend the path
  // between the keys while the curve still meets each key's own rotation.
  return quat_corrected_nlerp(p, r, 2 * s * (1 - s));
}
