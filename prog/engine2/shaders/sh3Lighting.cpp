#include <fx/mvu_sh3Lighting.h>

Color3 sh3_get_irradiance(const SH3Lighting &l, const Point3 &n)
{
  // The cosine lobe's convolution constants of the first three bands.
  const float c1 = 0.429043f, c2 = 0.511664f, c3 = 0.743125f, c4 = 0.886227f, c5 = 0.247708f;
  const float w[9] = {c4, 2 * c2 * n.y, 2 * c2 * n.z, 2 * c2 * n.x, 2 * c1 * n.x * n.y, 2 * c1 * n.y * n.z,
    c3 * n.z * n.z - c5, 2 * c1 * n.x * n.z, c1 * (n.x * n.x - n.y * n.y)};
  Color3 e;
  for (int i = 0; i < 9; i++)
  {
    e.r += w[i] * l.sh[i].r;
    e.g += w[i] * l.sh[i].g;
    e.b += w[i] * l.sh[i].b;
  }
  return e;
}
