// Damaged clip streams and the clip cache.
#include "animTestUtil.h"
#include <ioSys/mvu_fileIo.h>
#include <nameMap/mvu_nameMap.h>
#include <osApiWrappers/mvu_basePath.h>
#include <testing/mvu_testing.h>
#include <cstdio>
#include <cstring>

namespace
{
// One note "a" and one position track "N" with one key: strings "a\0N\0", then 1 key time and one
// 48-byte record; the pool starts at 36, the note at 92, the group at 100.
AnimWriterClip tiny_clip()
{
  AnimWriterClip c;
  c.notes = {{"a", 3}};
  c.track(ANIM_KIND_POINT3, CHANNEL_POS, "N").point3(0, {1, 2, 3});
  return c;
}

// Copies four bytes in host order, so the offset needs no alignment; the caller keeps at + 4
// within the buffer.
void put_int(std::vector<uint8_t> &b, size_t at, int32_t v) { memcpy(&b[at], &v, 4); }

// A refused clip must show both signs: the flag turns false, and the object holds no channels,
// notes or position view. A load that fails halfway may therefore leave nothing it had already
// read.
void expect_rejected(const std::vector<uint8_t> &bytes)
{
  // Starts as the opposite of the expected result, so a loader that leaves the flag untouched is
  // caught too.
  bool ok = true;
  DObjectRef<AnimData> clip = load_clip_bytes(bytes, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(clip->channelCount(ANIM_KIND_POINT3), 0);
  EXPECT_EQ(clip->noteCount(), 0);
  EXPECT_EQ(clip->posView().nodeCount, 0);
}

void write_file(const char *name, const std::vector<uint8_t> &bytes)
{
  FILE *f = fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}
} // namespace

TEST(AnimDataStream, DamagedVersion200FieldsFailTheLoad)
{
  const std::vector<uint8_t> good = anim_clip_bytes(tiny_clip(), 0x200);
  // 136 = 36 header + 4 strings + 4 key time + 48 record + 8 note + 36 for the group with its
  // channel and node. The offsets below hold only for this layout, so another size stops the test
  // here.
  ASSERT_EQ(good.size(), 136u);
  {
    bool ok = false;
    load_clip_bytes(good, &ok);
    // The undamaged bytes must load first; otherwise a case could be rejected for a reason other
    // than its own field.
    ASSERT_TRUE(ok);
  }
  struct Case
  {
    const char *what;
    size_t at;
    // Some values sit right on the limit: note name offset 4 equals the size of the string area,
    // and a first key time of 1 with one key would need a second time, where the file has one.
    int32_t value;
  } cases[] = {
    {"string area size", 16, -4},
    {"note name past the string area", 92, 4},
    {"negative note name offset", 92, -1},
    {"unknown group type", 100, 0x12345678},
    {"key data past the records", 104, 4},
    {"unaligned key data", 104, 2},
    {"key time past the times", 108, 1},
    {"channel count", 112, int32_t(0x80000000)},
    {"node count", 120, -1},
    {"key count past the times", 124, 2},
    {"negative key count", 124, -1},
    {"node name past the string area", 128, 100},
    {"string without terminator", 36, 0x58584E61}, // "aNXX": the last name runs off the area
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    put_int(bad, c.at, c.value);
    expect_rejected(bad);
  }
}

TEST(AnimDataStream, LegacyCountsThatDoNotAddUpFailTheLoad)
{
  AnimWriterClip c = tiny_clip();
  c.track(ANIM_KIND_POINT3, CHANNEL_ORIGIN_LIN_VEL, ORIGIN_LIN_VEL_NODE).point3(0, {0, 0, 1});
  const std::vector<uint8_t> good = anim_clip_bytes(c, 0x150);
  // Counted from the end because this record closes the file; 28, 48 and 52 below are offsets into
  // the 56-byte header instead.
  const size_t node = good.size() - 12; // the one position node record {name, key count, weight}
  struct Case
  {
    const char *what;
    size_t at;
    int32_t value;
  } cases[] = {
    {"more keys than counted", node + 4, 2},
    {"fewer keys than counted", node + 4, 0},
    {"negative key count", node + 4, -1},
    {"node name past the string area", node, 1000},
    {"velocity keys beyond the position keys", 48, 3},
    {"negative velocity keys", 52, -1},
    {"negative node count", 28, -1},
  };
  for (const Case &k : cases)
  {
    SCOPED_TRACE(k.what);
    std::vector<uint8_t> bad = good;
    put_int(bad, k.at, k.value);
    expect_rejected(bad);
  }
}

TEST(AnimDataStream, TruncatedStreamIsTheStreamsFatalError)
{
  std::vector<uint8_t> bytes = anim_clip_bytes(tiny_clip(), 0x200);
  // Only the tail of the node record is cut, so the fields before it stay valid and the read
  // itself runs short.
  bytes.resize(bytes.size() - 4);
  DObjectRef<AnimData> clip(new AnimData);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  EXPECT_NE(mvu::fatal_text_of([&] { clip->load(stream); }).find("read error"), std::string::npos);
  EXPECT_EQ(clip->channelCount(ANIM_KIND_POINT3), 0);
}

TEST(AnimDataCache, ClipsAreSharedByNameInAnyCase)
{
  add_base_path("");
  write_file("walk.a2d", anim_clip_bytes(tiny_clip(), 0x200));
  AnimData *a = AnimData::getByName("walk.a2d");
  ASSERT_NE(a, nullptr);
  // Kept as a baseline: the second lookup has to add exactly one reference for its caller.
  const int refs = a->getRefCount();
  AnimData *b = AnimData::getByName("WALK.A2D");
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->getRefCount(), refs + 1);
  EXPECT_EQ(evaluatePoint3Track(b->posView().tracks[0], 0), Point3(1, 2, 3));
  b->delRef();
  a->delRef();
  EXPECT_EQ(a->getRefCount(), 1); // the cache's

  NameMap nodes;
  nodes.addNameId("N");
  AnimData *f = AnimData::getFiltered("walk.a2d", nodes);
  EXPECT_NE(f, a);
  // The single reference is the caller's, so the delRef below releases the copy.
  EXPECT_EQ(f->getRefCount(), 1);
  EXPECT_EQ(f->posView().nodeCount, 1);
  f->delRef();
}

TEST(AnimDataCache, MissingAndBrokenFilesAreNotCached)
{
  add_base_path("");
  EXPECT_EQ(AnimData::getByName("absent.a2d"), nullptr);
  std::vector<uint8_t> bytes = anim_clip_bytes(tiny_clip(), 0x200);
  // Name offset 4 is one past the four-byte string area: the file can be opened but its load
  // fails, unlike absent.a2d.
  put_int(bytes, 92, 4);
  write_file("broken.a2d", bytes);
  EXPECT_EQ(AnimData::getByName("broken.a2d"), nullptr);
  // Mended on disk, the clip loads: the failed load left nothing behind.
  write_file("broken.a2d", anim_clip_bytes(tiny_clip(), 0x200));
  AnimData *clip = AnimData::getByName("broken.a2d");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->posView().nodeCount, 1);
  clip->delRef();
}
