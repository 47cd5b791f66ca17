/*
 * Bakes one lightmap atlas for the nodes of a level text. The bake block becomes settings and a
 * list of lights, every node's triangles become occluders, and the quads of nodes with a baked
 * material are packed into the atlas. The nodes' lightmap coordinates are then moved to the packed
 * places, and the texels are baked last.
 */
#include "levelBake.h"

#include <dataBlock/mvu_dataBlock.h>
#include <lightmapBaker.h>

#include <cstring>
#include <stdexcept>

namespace
{
// A missing colour is black and a missing power is 1. The result is not clamped: 255 with power 3
// gives 3.
Point3 color_of(const DataBlock &b, const char *name, const char *power)
{
  const E3DCOLOR c = b.getColor(name, E3DCOLOR(0, 0, 0));
  const float k = b.getReal(power, 1) / 255.f;
  return Point3(float(c.r()), float(c.g()), float(c.b())) * k;
}

// Every light{} of that name among the level's placed objects.
void placed_lights(const DataBlock &text, const char *name, BakeLight light, std::vector<BakeLight> &out)
{
  for (const DataBlock *section : children(text, "blockSection"))
    if (const DataBlock *blk = section->getBlockByName("blk"))
      for (const DataBlock *l : children(*blk, "light"))
        if (!strcmp(l->getStr("name", ""), name))
        {
          // The light arrives by value with its colour, radius and attenuation set; each match
          // changes just the position, taken from the matrix's translation.
          light.pos = l->getTm("matrix", TMatrix::IDENT).col[3];
          out.push_back(light);
        }
}

LightmapBakeSettings settings_of(const DataBlock &text, const DataBlock &bake)
{
  LightmapBakeSettings s;
  s.size = bake.getInt("size", 512);
  s.texelsPerUnit = bake.getReal("texelsPerUnit", 2);
  const Point3 sun = bake.getPoint3("sun", Point3(0, 1, 0));
  // Written as a negated comparison so that a NaN length is refused as well.
  if (!(sun.length() > 1e-6f))
    throw std::invalid_argument("bake sun direction of no length");
  s.sunDir = sun.normalized();
  s.sunColor = color_of(bake, "sunColor", "sunPower");
  s.skyColor = color_of(bake, "skyColor", "skyPower");
  s.bounceColor = color_of(bake, "bounceColor", "bouncePower");
  s.skyRays = bake.getInt("skyRays", 32);
  s.skyDistance = bake.getReal("skyDistance", 200);
  for (const DataBlock *l : children(bake, "light"))
  {
    BakeLight light;
    light.color = color_of(*l, "color", "power");
    light.radius = l->getReal("radius", 10);
    light.attenuation = l->getPoint3("attenuation", Point3(1, 0, 0));
    if (!(light.radius > 0))
      throw std::invalid_argument("bake light radius not above 0");
    if (l->paramExists("pos"))
    {
      light.pos = l->getPoint3("pos", Point3());
      s.lights.push_back(light);
    }
    else
      placed_lights(text, l->getStr("name", ""), light, s.lights);
  }
  return s;
}
} // namespace

std::vector<uint8_t> bake_text_lightmap(const DataBlock &text, const DataBlock &bake, std::vector<TextNode> &nodes,
  const std::vector<bool> &bakedMaterial, int &size, float density)
{
  LightmapBakeSettings s = settings_of(text, bake);
  s.texelsPerUnit *= density;
  RtSoup occluders;
  std::vector<BakeQuad> quads;
  std::vector<std::pair<TextNode *, size_t>> owners;
  for (TextNode &n : nodes)
  {
    // Done before the material test below, so nodes that aren't baked cast shadows too.
    for (size_t i = 0; i + 2 < n.tris.size(); i += 3)
      occluders.addTriangle(n.tris[i].p, n.tris[i + 1].p, n.tris[i + 2].p);
    if (!bakedMaterial[size_t(n.material)])
      continue;
    if (n.hasTris)
      throw std::invalid_argument("node '" + n.name + "': a baked lightmap needs quads and boxes, not tri{}");
    for (size_t first : n.quads)
    {
      // Corners are found by coordinate because add_box may have swapped vertices. The index y * 2
      // + (x ^ y) gives 0, 1, 2, 3 for (0, 0), (1, 0), (1, 1), (0, 1), so luv must still hold
      // exactly 0 or 1 here.
      BakeQuad q;
      // The corners by their lightmap coordinates (0, 0), (1, 0), (1, 1), (0, 1).
      for (size_t k = first; k < first + 6; k++)
        q.corner[int(n.tris[k].luv.y) * 2 + (int(n.tris[k].luv.x) ^ int(n.tris[k].luv.y))] = n.tris[k].p;
      const Vertex *t = &n.tris[first];
      // The first triangle's winding decides the side that is lit; a quad with no area there falls
      // back to up.
      const Point3 normal = (t[1].p - t[0].p) % (t[2].p - t[0].p);
      q.normal = normal.length() > 0 ? normal.normalized() : Point3(0, 1, 0);
      quads.push_back(q);
      // The pointer stays good because nodes isn't resized during the bake.
      owners.push_back({&n, first});
    }
  }
  pack_bake_quads(quads, s);
  for (size_t i = 0; i < quads.size(); i++)
    for (size_t k = owners[i].second; k < owners[i].second + 6; k++)
    {
      // Overwritten in place, which is why the same nodes can't be baked a second time.
      Point2 &luv = owners[i].first->tris[k].luv;
      luv = baked_lightmap_uv(quads[i], luv, s.size);
    }
  size = s.size;
  return bake_lightmap(occluders, quads, s);
}
