// Writes animation clips in their "ANIM" stream form, versions 0x200, 0x150 and 0x100, for tests,
// fuzz corpora and the demo data. Names and labels are written as given (trailing blanks too).
#pragma once
#include <anim/mvu_animData.h>
#include <cstdint>
#include <string>
#include <vector>

struct AnimWriterTrack
{
  std::string node;
  float weight = 1.0f;
  std::vector<int32_t> times;
  std::vector<float> data; // per key: 12 floats (point3), 16 (quaternion) or 4 (scalar)

  AnimWriterTrack &point3(int32_t t, const Point3 &c0, const Point3 &c1 = {}, const Point3 &c2 = {}, const Point3 &c3 = {});
  // The rotation q with the segment's control quaternions a and b.
  AnimWriterTrack &quat(int32_t t, const Quat &q, const Quat &a, const Quat &b);
  AnimWriterTrack &quat(int32_t t, const Quat &q) { return quat(t, q, q, q); }
  AnimWriterTrack &scalar(int32_t t, float c0, float c1 = 0, float c2 = 0, float c3 = 0);
};

struct AnimWriterChannel
{
  AnimChannelKind kind;
  uint32_t id;
  std::vector<AnimWriterTrack> tracks;
};

struct AnimWriterNote
{
  std::string name;
  int32_t key;
};

struct AnimWriterClip
{
  std::vector<AnimWriterNote> notes;
  std::vector<AnimWriterChannel> channels;

  // A channel of that kind and id, added when absent.
  AnimWriterChannel &channel(AnimChannelKind kind, uint32_t id);
  AnimWriterTrack &track(AnimChannelKind kind, uint32_t id, const std::string &node, float weight = 1.0f);
};

// 0x200: one group per kind present, in the order point3, quaternion, scalar. 0x150 and 0x100:
// the position, scale and rotation channels (and for 0x150 the two origin-velocity channels, one
// track each); other channels, or velocities in 0x100, are std::invalid_argument.
std::vector<uint8_t> anim_clip_bytes(const AnimWriterClip &clip, int version);

// A camera path for the animated camera: the node "camera" circling its target once at the radius and
// height (in the target's frame, z ahead), keys + 1 keys ORBIT_KEY_TICKS apart, always facing the target.
inline constexpr int32_t ORBIT_KEY_TICKS = 100;
AnimWriterClip camera_orbit_clip(float radius, float height, int keys);

// Offsets in the stream form, for tests that damage a clip on purpose.
enum AnimStreamLayout : int
{
  ANIM_HEADER_SIZE_FIELD = 8,
};

// Sample clips (each version) and graph-state streams for the fuzz_anim starting corpus; the first
// byte of each file picks the loader (0 clip, 1 state). Returns the number written.
int write_anim_corpus(const char *folder);
// Sample graph descriptions (data-block text) for the fuzz_animGraph starting corpus; their leaves
// name clip 0 of a list. Returns the number written.
int write_anim_graph_corpus(const char *folder);
