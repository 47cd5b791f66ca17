// The translucent walls along the edges of a race track: vertical strips of quads added segment by
// segment, with shared corners merged so that the texture runs on across connected segments, drawn
// in one batch (or in chunks of the dynamic buffer's size) with the shader the race script picks.
#pragma once
#include <3d/mvu_texMgr.h>
#include <math/mvu_math3d.h>
#include <shaders/mvu_vertexChannels.h>
#include <vector>

class ShaderMaterial;
class ShaderElement;

struct RaceBorderVertex
{
  Point3 pos;
  E3DCOLOR normal; // the strip's side vector as bytes, alpha 0x80
  float u, v;
};
static_assert(sizeof(RaceBorderVertex) == 24);

class RaceBorders
{
public:
  // One batch of the dynamic buffer.
  static constexpr int MAX_VERTS = 8192, MAX_FACES = 4096;

  RaceBorders();
  ~RaceBorders();
  RaceBorders(const RaceBorders &) = delete;
  RaceBorders &operator=(const RaceBorders &) = delete;

  void setShader(const char *shaderName, const Color4 &colour);
  // Takes effect at the next setShader.
  void setTexture(const char *name);
  void initBorderSize(float a, float b)
  {
    unit = a;
    height = b;
  }
  void addBorder(const Point3 &p0, const Point3 &p1, const Point3 &q0, const Point3 &q1, const Point3 &c);
  void clear();
  void render();

  std::vector<RaceBorderVertex> vertices;
  std::vector<int> indices;
  float height = 1, unit = 1;
  TextureId texture = BAD_TEXTUREID;
  ShaderChannel channels[3];
  ShaderMaterial *material = nullptr;
  ShaderElement *element = nullptr;

private:
  TextureId acquired = BAD_TEXTUREID; // the texture the material holds
  int addVertex(const Point3 &pos, float u, float v, E3DCOLOR normal);
  void walkU(int from);
  bool hasQuad(int a, int b, int c, int d) const;
};
