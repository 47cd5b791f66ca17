/*
 * Approximates the circle by straight chords: a position key stores its point and the step to the
 * next one, and a rotation key at the same tick turns about Y by the same angle.
 */
#include "animWriter.h"
#include <math.h>

AnimWriterClip camera_orbit_clip(float radius, float height, int keys)
{
  AnimWriterClip clip;
  AnimWriterTrack &pos = clip.track(ANIM_KIND_POINT3, CHANNEL_POS, "camera");
  AnimWriterTrack &rot = clip.track(ANIM_KIND_QUAT, CHANNEL_ROT, "camera");
  auto eye = [&](int i) {
    const float a = 6.2831853f * float(i) / float(keys);
    return Point3(radius * sinf(a), height, radius * cosf(a));
  };
  for (int i = 0; i <= keys; i++)
  {
    const float a = 6.2831853f * float(i) / float(keys);
    // The last key has no successor, so its step is zero.
    const Point3 p = eye(i), next = i < keys ? eye(i + 1) : p;
    pos.point3(i * ORBIT_KEY_TICKS, p, next - p);
    rot.quat(i * ORBIT_KEY_TICKS, Quat(0, sinf(a / 2), 0, cosf(a / 2)));
  }
  return clip;
}
