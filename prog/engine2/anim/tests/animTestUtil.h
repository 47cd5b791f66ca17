// Clips for the animation tests, made with the ANIM writer and loaded from memory.
#pragma once
#include <anim/mvu_animData.h>
#include <animWriter.h>
#include <ioSys/mvu_memIo.h>
#include <gtest/gtest.h>

// One reference held by the returned holder; null when the load fails.
inline DObjectRef<AnimData> load_clip_bytes(const std::vector<uint8_t> &bytes, bool *ok = nullptr)
{
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  DObjectRef<AnimData> clip(new AnimData);
  const bool loaded = clip->load(stream);
  if (ok)
    *ok = loaded;
  return clip;
}

inline DObjectRef<AnimData> load_clip(const AnimWriterClip &c, int version = 0x200)
{
  bool ok = false;
  DObjectRef<AnimData> clip = load_clip_bytes(anim_clip_bytes(c, version), &ok);
  EXPECT_TRUE(ok);
  return clip;
}

inline void expect_point(const Point3 &a, const Point3 &b, float eps = 1e-5f)
{
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

inline void expect_quat(const Quat &a, const Quat &b, float eps = 1e-5f)
{
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
  EXPECT_NEAR(a.w, b.w, eps);
}
