// A sphere of the demo's "isl_lit" class lit by one and by three point lights, drawn pass by pass as
// the renderer answers and read back: each side shows the colour of the light facing it.
#include "islFixture.h"

#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_vertexChannels.h>

#include <math.h>

namespace
{
constexpr float RADIUS = 1.5f, AMBIENT = 0.1f;

struct Vertex
{
  Point3 pos, normal;
};

std::vector<Vertex> sphere_triangles()
{
  const int rings = 32, sectors = 48;
  auto at = [](int r, int s) {
    const float th = 3.14159265f * float(r) / rings, ph = 2 * 3.14159265f * float(s) / sectors;
    const Point3 n(sinf(th) * cosf(ph), cosf(th), sinf(th) * sinf(ph));
    return Vertex{n * RADIUS, n};
  };
  std::vector<Vertex> v;
  for (int r = 0; r < rings; r++)
    for (int s = 0; s < sectors; s++)
    {
      const Vertex a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      v.insert(v.end(), {a, b, c, a, c, d});
    }
  return v;
}

// Lambert term of a point light at the visible sphere point under clip (x, y).
float lambert(float cx, float cy, const Point3 &light)
{
  const Point3 p(cx * 2, cy * 2, -sqrtf(RADIUS * RADIUS - 4 * (cx * cx + cy * cy)));
  const Point3 n = p * (1 / RADIUS);
  const float d = n * (light - p).normalized();
  return d > 0 ? d : 0;
}

class IslDraw : public IslDevice
{
protected:
  // Clears to black and draws the sphere in the passes the renderer gives it.
  void drawSphere()
  {
    // Front view: x and y halved onto the screen, z into depth.
    const Matrix44 view = {{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.05f, 0}, {0, 0, 0.5f, 1}}};
    Driver3d::settm(Driver3d::TM_VIEW, &view);
    Driver3d::settm(Driver3d::TM_PROJ, &Matrix44::IDENT);
    MaterialData data;
    data.setClassName("isl_lit");
    ShaderMaterial *material = new_shader_material(data);
    ASSERT_TRUE(material);
    material->addRef();
    ShaderElement *elem = material->makeElem();
    const ShaderChannel ch[2] = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_FLOAT3, CHANNEL_USAGE_NORMAL, 0}};
    const std::vector<Vertex> tris = sphere_triangles();
    BBox3 box;
    box.lim[0] = Point3(-RADIUS, -RADIUS, -RADIUS);
    box.lim[1] = Point3(RADIUS, RADIUS, RADIUS);

    ASSERT_TRUE(Driver3d::beginscene());
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0), 1.f, 0);
    const unsigned passes = render->preparePasses(box, false, false);
    for (unsigned p = 0; p < passes; p++)
    {
      render->setPass(box, p, false);
      ASSERT_TRUE(elem->setStatesForPass(0, true));
      Driver3d::setvdecl(get_vdecl_for_channels(ch, 2, sizeof(Vertex)));
      Driver3d::draw_up(Driver3d::PRIM_TRILIST, int(tris.size() / 3), tris.data(), sizeof(Vertex));
    }
    render->endPasses();
    ASSERT_TRUE(Driver3d::endscene());
    material->delRef();

    int stride = 0;
    const uint8_t *px = static_cast<const uint8_t *>(Driver3d::fast_capture_screen(w, h, stride));
    ASSERT_TRUE(px);
    frame.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; y++)
      memcpy(&frame[size_t(y) * size_t(w)], px + size_t(y) * size_t(stride), size_t(w) * 4);
    Driver3d::end_fast_capture_screen();
  }
  // The colour at clip (x, y) as r, g, b in 0..1.
  Point3 at(float cx, float cy) const
  {
    const int x = int((cx * 0.5f + 0.5f) * float(w)), y = int((0.5f - cy * 0.5f) * float(h));
    const uint32_t c = frame[size_t(y) * size_t(w) + size_t(x)];
    return {float(c >> 16 & 0xFF) / 255, float(c >> 8 & 0xFF) / 255, float(c & 0xFF) / 255};
  }
  void expectColour(float cx, float cy, const Point3 &expected)
  {
    const Point3 c = at(cx, cy);
    for (int i = 0; i < 3; i++)
      EXPECT_NEAR(c[i], std::min(expected[i], 1.0f), 0.06f) << "at " << cx << ", " << cy << " channel " << i;
  }

  int w = 0, h = 0;
  std::vector<uint32_t> frame;
};

Isl2Record coloured(const Point3 &c)
{
  Isl2Record r;
  r.diffuse = c;
  r.radius = 30;
  return r;
}
} // namespace

TEST_F(IslDraw, OneLightLightsTheSideFacingIt)
{
  makeRender(DataBlock());
  const Point3 red(10, 0, 0);
  addLight(coloured(Point3(1, 0, 0)), red);
  drawSphere();
  for (const Point2 &p : {Point2(0.45f, 0), Point2(-0.45f, 0), Point2(0, 0.45f)})
    expectColour(p.x, p.y, Point3(AMBIENT + lambert(p.x, p.y, red), AMBIENT, AMBIENT));
  expectColour(0.9f, 0.9f, Point3(0, 0, 0)); // off the sphere
}

TEST_F(IslDraw, ThreeLightsAddUpOverThreePasses)
{
  makeRender(DataBlock());
  const Point3 red(10, 0, 0), green(-10, 0, 0), blue(0, 10, 0);
  addLight(coloured(Point3(1, 0, 0)), red);
  addLight(coloured(Point3(0, 1, 0)), green);
  addLight(coloured(Point3(0, 0, 1)), blue);
  drawSphere();
  for (const Point2 &p : {Point2(0.45f, 0), Point2(-0.45f, 0), Point2(0, 0.45f), Point2(0.3f, 0.3f)})
    expectColour(p.x, p.y,
      Point3(AMBIENT + lambert(p.x, p.y, red), AMBIENT + lambert(p.x, p.y, green), AMBIENT + lambert(p.x, p.y, blue)));
  expectColour(-0.9f, -0.9f, Point3(0, 0, 0));
}
