// Reveal fading: nodes of the reveal list that stand inside the view pyramid from the camera to a
// sphere of interest fade towards see-through, the others back to solid, over 0.7 s.
#include <shaders/mvu_renderScene.h>

#include <osApiWrappers/mvu_timer.h>

#include <algorithm>

namespace
{
struct Plane
{
  Point3 n;
  float w;
  float farthest(const BBox3 &b) const
  {
    const Point3 p(n.x >= 0 ? b.lim[1].x : b.lim[0].x, n.y >= 0 ? b.lim[1].y : b.lim[0].y,
      n.z >= 0 ? b.lim[1].z : b.lim[0].z);
    return n * p + w;
  }
};

Point3 unit_or_zero(const Point3 &v)
{
  const float l = v.length();
  return l > 0 ? v * (1.f / l) : Point3();
}

// Four side planes from the camera through the corners of the sphere's square facing the camera,
// and the plane of that square.
void view_pyramid(const BSphere3 &s, Plane out[5])
{
  const Point3 P = camera_world_pos;
  const Point3 U = unit_or_zero(camera_world_tm.col[0]) * s.r, V = unit_or_zero(camera_world_tm.col[1]) * s.r;
  const Point3 C = s.c - unit_or_zero(s.c - P) * s.r;
  const Point3 q[4] = {C - U - V, C + U - V, C + U + V, C - U + V};
  for (int i = 0; i < 4; i++)
  {
    out[i].n = (q[i] - P) % (q[(i + 1) % 4] - P);
    out[i].w = -(out[i].n * P);
  }
  out[4].n = (q[3] - q[0]) % (q[1] - q[0]);
  out[4].w = -(out[4].n * q[0]);
}
} // namespace

void RenderScene::updateReveal(const BSphere3 &sphere)
{
  if (!revealList.size() || sphere.r < 0)
    return;
  // Each scene measures from its own last update, so that every scene fades by the frame's time.
  const int64_t now = getCurTime();
  if (revealStamp < 0)
    revealStamp = now;
  const float dt = float(now - revealStamp) * 0.001f * 1.4285715f;
  revealStamp = now;
  if (dt <= 0)
    return;
  Plane planes[5];
  view_pyramid(sphere, planes);
  for (int index : revealList)
  {
    bool allAbove = true, allBelow = true;
    for (const Plane &p : planes)
    {
      const float v = p.farthest(nodes[index]->box);
      allAbove = allAbove && v > -0.01f;
      allBelow = allBelow && v < 0.01f;
    }
    float &f = revealFactors[index];
    if (allAbove || allBelow)
      f = std::max(f - dt, nodes[index]->fileFlags & 4 ? 0.f : 0.33f);
    else
      f = std::min(f + dt, 1.f);
  }
}
