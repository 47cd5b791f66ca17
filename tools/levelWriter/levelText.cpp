/*
 * Turns a level text, held as a DataBlock, into the bytes of a level dump. text_level_bytes drives
 * the work: textures, lightmaps, materials, nodes, the optional bake, the environment scene, the
 * main scene, collision, and last the extra sections. Earlier steps fill the lists that later ones
 * look names up in, so their order matters. Mistakes found in the text are thrown as
 * std::invalid_argument; write_text_level reads the source, reports what was thrown and saves the
 * result.
 */
#include "levelText.h"

#include "levelBake.h"
#include "levelWriter.h"
#include "sceneWriter.h"

#include <dataBlock/mvu_dataBlock.h>
#include <scene/mvu_rtDumpFormat.h>
#include <scene/mvu_sceneRayTracers.h>
#include <scene/mvu_sceneShadows.h>

#include <blkWriter.h>
#include <physResWriter.h>
#include <rtDumpBuilder.h>
#include <shaderMeshWriter.h>
#include <shadowTreeWriter.h>
#include <texWriters.h>
#include <tgaFixture.h>
#include <toolInput.h>
#include <vertexDataWriter.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

// Looks the name up once and then compares ids. A name the block doesn't know has a negative id,
// which ends the loop at once and gives an empty list. The pointers belong to b, so b must outlive
// them.
std::vector<const DataBlock *> children(const DataBlock &b, const char *name)
{
  std::vector<const DataBlock *> out;
  const int id = b.getNameId(name);
  for (int i = 0; id >= 0 && i < b.blockCount(); i++)
    if (b.getBlock(i)->getBlockNameId() == id)
      out.push_back(b.getBlock(i));
  return out;
}

namespace
{
// Passed to both the scene's body and its payload header, which have to agree on the version.
constexpr uint32_t SCENE_VERSION = 0x20061207;
// Indices are 16 bits wide. 65535 is also 3 * 21845, so a full block holds whole triangles and its
// highest index is 65534.
constexpr int MAX_BLOCK_VERTICES = 65535;
// Leaves of an eighth of the level's extent along x and z.
constexpr int SHADOW_TREE_DEPTH = 3;

// Collects the values of every parameter with that name, in text order. get receives the
// parameter's index and its return type sets the element type.
template <class Get>
auto params(const DataBlock &b, const char *name, Get get)
{
  std::vector<decltype(get(0))> out;
  const int id = b.getNameId(name);
  for (int i = 0; id >= 0 && i < b.paramCount(); i++)
    if (b.getParamNameId(i) == id)
      out.push_back(get(i));
  return out;
}

// Bytes B, G, R, A.
void put_pixel(std::vector<uint8_t> &px, E3DCOLOR c) { px.insert(px.end(), {c.b(), c.g(), c.r(), c.a()}); }

E3DCOLOR lerp(E3DCOLOR a, E3DCOLOR b, float t)
{
  // Mixed as floats so that a falling channel doesn't wrap: 200 to 100 at 0.25 gives 175.
  auto mix = [&](uint8_t x, uint8_t y) { return uint8_t(std::lround(float(x) + (float(y) - float(x)) * t)); };
  return E3DCOLOR(mix(a.r(), b.r()), mix(a.g(), b.g()), mix(a.b(), b.b()), mix(a.a(), b.a()));
}

// A regular, non-empty file named from the folder of the written level (absolute names as they are).
std::vector<uint8_t> folder_file_bytes(const std::string &folder, const std::string &file, const char *what)
{
  // With an empty folder the name is used as it stands, relative to the current directory.
  const std::string path = file[0] == '/' || folder.empty() ? file : folder + "/" + file;
  std::string bytes, error;
  if (!read_tool_input(path, bytes, error))
    throw std::invalid_argument(std::string("can't read ") + what + " file '" + path + "': " + error);
  if (bytes.empty())
    throw std::invalid_argument(std::string("can't read ") + what + " file '" + path + "': empty");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The limit keeps later arithmetic small: 1024 * 1024 * 4 bytes fits an int, and the size fits the
// 16-bit TGA fields.
int image_size(const DataBlock &b)
{
  const int size = b.getInt("size", 8);
  if (size < 1 || size > 1024)
    throw std::invalid_argument("image size out of 1..1024");
  return size;
}

// Integer division finds a pixel's cell, and an odd sum of cells takes color2. With size 8 and
// checker 2, x = 4 and y = 0 give cells 1 and 0, hence color2. The default of 1 cell is plain
// color.
std::vector<uint8_t> texture_pixels(const DataBlock &b, int size)
{
  const E3DCOLOR a = b.getColor("color", E3DCOLOR(255, 255, 255)), c2 = b.getColor("color2", a);
  const int cells = b.getInt("checker", 1);
  if (cells < 1 || cells > size)
    throw std::invalid_argument("checker out of 1.." + std::to_string(size));
  std::vector<uint8_t> px;
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
      put_pixel(px, ((x * cells / size + y * cells / size) & 1) ? c2 : a);
  return px;
}

// A vertical gradient from color in the first row to color2 in the last. A size of 1 has no last
// row to divide by, so it takes color.
std::vector<uint8_t> lightmap_pixels(const DataBlock &b, int size)
{
  const E3DCOLOR a = b.getColor("color", E3DCOLOR(255, 255, 255)), c2 = b.getColor("color2", a);
  std::vector<uint8_t> px;
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
      put_pixel(px, lerp(a, c2, size > 1 ? float(y) / float(size - 1) : 0.f));
  return px;
}

// Three-letter kinds are padded with a leading zero character. Unknown names throw here, which
// lets lightmap_record treat whatever isn't TGA or BUMP as a single DDS image.
uint32_t lightmap_kind(const char *name)
{
  static const std::map<std::string, uint32_t> kinds = {{"DDS", level_tag('\0', 'D', 'D', 'S')},
    {"DUAL", level_tag('D', 'U', 'A', 'L')}, {"TGA", level_tag('\0', 'T', 'G', 'A')},
    {"BUMP", level_tag('B', 'U', 'M', 'P')}, {"HDR", level_tag('\0', 'H', 'D', 'R')}};
  auto it = kinds.find(name);
  if (it == kinds.end())
    throw std::invalid_argument(std::string("unknown lightmap kind '") + name + "'");
  return it->second;
}

// Returns the images that make up one lightmap: five for BUMP and one for the other kinds. px must
// hold size * size pixels of B, G, R, A.
std::vector<std::vector<uint8_t>> lightmap_record(const std::vector<uint8_t> &px, int size, const std::string &kind)
{
  if (kind == "TGA")
  {
    TgaFields f;
    f.width = f.height = uint16_t(size);
    return {tga_file(f, px)};
  }
  std::vector<std::vector<uint8_t>> out = {dds_argb_bytes(px.data(), size, size, 1)};
  if (kind == "BUMP") // neutral directional components
  {
    const std::vector<uint8_t> grey(size_t(size * size * 4), 0x80);
    // resize keeps the first image and appends four copies of the grey one.
    out.resize(5, dds_argb_bytes(grey.data(), size, size, 1));
  }
  return out;
}

// Packs one parameter into 16 bytes. A colour fills them with four floats; a real, an int or
// "none" fills the first 4 and leaves the rest zero.
std::array<uint8_t, 16> static_value(const DataBlock &b, int i)
{
  std::array<uint8_t, 16> v{};
  auto put = [&](const void *p, size_t n) { memcpy(v.data(), p, n); };
  switch (b.getParamType(i))
  {
    case DataBlock::TYPE_STRING:
    {
      if (strcmp(b.getStr(i), "none") != 0)
        throw std::invalid_argument(std::string("static value '") + b.getStr(i) + "': only \"none\" is a text value");
      // "none" is stored as the integer -1, the same bytes that an int parameter of -1 gives.
      const int32_t none = -1;
      put(&none, 4);
      break;
    }
    case DataBlock::TYPE_E3DCOLOR:
    {
      const E3DCOLOR c = b.getColor(i);
      const float f[4] = {c.r() / 255.f, c.g() / 255.f, c.b() / 255.f, c.a() / 255.f};
      put(f, 16);
      break;
    }
    case DataBlock::TYPE_REAL:
    {
      const float f = b.getReal(i);
      put(&f, 4);
      break;
    }
    case DataBlock::TYPE_INT:
    {
      const int32_t n = b.getInt(i);
      put(&n, 4);
      break;
    }
    default: throw std::invalid_argument("static values are none, colours, reals or ints");
  }
  return v;
}

// The first match wins when names repeat. A missing name throws, so callers can use the result as
// an index without testing it.
int index_of(const std::vector<std::string> &names, const char *name, const char *what)
{
  for (size_t i = 0; i < names.size(); i++)
    if (names[i] == name)
      return int(i);
  throw std::invalid_argument(std::string("unknown ") + what + " '" + name + "'");
}

// Corners in order; lightmap coordinates (0, 0), (1, 0), (1, 1), (0, 1); texture coordinates those
// scaled by uvScale, or the corners' own uv when given.
void add_quad(std::vector<Vertex> &out, const Point3 p[4], Point2 uvScale, const Point2 *uv = nullptr)
{
  static const Point2 corner[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Vertex v[4];
  for (int k = 0; k < 4; k++)
    v[k] = {p[k], uv ? uv[k] : Point2(corner[k].x * uvScale.x, corner[k].y * uvScale.y), corner[k]};
  // Triangles 0 1 2 and 0 2 3 as six separate vertices. The bake counts on this: a quad is six
  // vertices in a row whose luv are exactly 0 or 1.
  for (int k : {0, 1, 2, 0, 2, 3})
    out.push_back(v[k]);
}

// A dome seen from inside around the origin: rings of segments from the zenith down to the elevation
// bottom (radians); u once around, v 0 at the zenith to 1 at the lowest ring. Its lightmap coordinates
// stay at the middle of the lightmap.
void add_dome(std::vector<Vertex> &out, const DataBlock &b)
{
  const float radius = b.getReal("radius", 100), bottom = b.getReal("bottom", -0.2f);
  const int segments = b.getInt("segments", 24), rings = b.getInt("rings", 8);
  // The ranges are tested in negated form, so a NaN radius or bottom is refused too.
  if (!(radius > 0 && radius < 1e5f) || segments < 3 || segments > 256 || rings < 1 || rings > 64 ||
      !(bottom > -1.5f && bottom < 1.5f))
    throw std::invalid_argument("a dome has a radius in 0..1e5, 3..256 segments, 1..64 rings and a bottom in -1.5..1.5");
  // The default bottom of -0.2 gives a span of about 1.77 radians, or about 0.22 for each of 8
  // rings.
  const float span = float(M_PI / 2) - bottom;
  // down is the angle from the zenith, so its cosine is the height and its sine the distance from
  // the axis. Ring 0 puts every segment at (0, radius, 0).
  auto point = [&](int seg, int ring) {
    const float down = span * float(ring) / float(rings), around = float(2 * M_PI) * float(seg) / float(segments);
    const Point3 p(std::sin(down) * std::cos(around), std::cos(down), std::sin(down) * std::sin(around));
    return Vertex{p * radius, Point2(float(seg) / float(segments), float(ring) / float(rings)), Point2(0.5f, 0.5f)};
  };
  // Gives segments * (2 * rings - 1) triangles: 24 and 8 make 360, or 1080 vertices. The largest
  // dome allowed, 256 by 64, has 97536 vertices and is refused later by write_geometry.
  for (int ring = 0; ring < rings; ring++)
    for (int seg = 0; seg < segments; seg++)
    {
      // The last segment ends at seg + 1 == segments, where u is 1 and doesn't wrap to 0, so the
      // texture runs on evenly up to the seam.
      const Vertex a = point(seg, ring), b2 = point(seg + 1, ring), c = point(seg + 1, ring + 1), d = point(seg, ring + 1);
      // Front sides face the centre; at the zenith a and b2 are one point.
      for (const Vertex &v : {a, d, c})
        out.push_back(v);
      if (ring > 0)
        for (const Vertex &v : {a, c, b2})
          out.push_back(v);
    }
}

// Top and the four sides, each wound so that its front faces out of the box; on the sides v runs
// up the wall. roofUv, when given, is the texture coordinate of all the top's corners (a plain part
// of a facade's texture, say).
void add_box(std::vector<Vertex> &out, const Point3 &lo, const Point3 &hi, float uvPerUnit, const Point2 *roofUv)
{
  // The box's centre, against which each face's direction is tested.
  const Point3 c = (lo + hi) * 0.5f;
  auto face = [&](Point3 a, Point3 b, Point3 d, Point3 e, float w, float h, bool top = false) {
    const size_t first = out.size();
    const Point3 p[4] = {a, b, d, e};
    const Point2 r = roofUv ? *roofUv : Point2(), roof[4] = {r, r, r, r};
    // Texture coordinates follow the face's size: a wall 20 units wide at 0.1 per unit repeats the
    // texture twice.
    add_quad(out, p, Point2(w * uvPerUnit, h * uvPerUnit), top && roofUv ? roof : nullptr);
    // The normal of the first triangle against the direction from the box's centre to the face's.
    // A negative product means the face looks inward, and swapping two vertices of both triangles
    // turns it. Each vertex keeps its own coordinates, so the texture stays in place.
    const Point3 n = (b - a) % (d - a);
    if (n * (((a + d) * 0.5f) - c) < 0)
      for (size_t t = first; t < out.size(); t += 3)
        std::swap(out[t + 1], out[t + 2]);
  };
  const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  // Five faces and no bottom, which makes 30 vertices for each box.
  face({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, dx, dz, true);
  face({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, dx, dy);
  face({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, dx, dy);
  face({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, dz, dy);
  face({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, dz, dy);
}

// Gathers the node's triangles by kind, whatever their order in the text: tri, quad, box, dome.
// quads records where each bakeable group of six starts, and hasTris marks a node that has
// triangles outside such groups.
TextNode read_node(const DataBlock &b, const std::vector<std::string> &materials)
{
  TextNode n;
  n.name = b.getStr("name", "");
  n.material = index_of(materials, b.getStr("material", ""), "material");
  n.visRange = b.getReal("visRange", 1000);
  n.sortOrder = uint8_t(b.getInt("sortOrder", 0));
  n.fileFlags = uint8_t(b.getInt("fileFlags", 0));
  n.physMat = b.getStr("physMat", "default");
  for (const DataBlock *t : children(b, "tri"))
  {
    const auto p = params(*t, "p", [&](int i) { return t->getPoint3(i); });
    const auto uv = params(*t, "uv", [&](int i) { return t->getPoint2(i); });
    const auto luv = params(*t, "luv", [&](int i) { return t->getPoint2(i); });
    if (p.size() != 3 || uv.size() > 3 || luv.size() > 3)
      throw std::invalid_argument("a tri has three p and at most three uv and luv");
    // Vertices without uv or luv of their own get a default Point2, so a tri may give fewer than
    // three.
    for (size_t k = 0; k < 3; k++)
      n.tris.push_back({p[k], k < uv.size() ? uv[k] : Point2(), k < luv.size() ? luv[k] : Point2()});
    n.hasTris = true;
  }
  for (const DataBlock *q : children(b, "quad"))
  {
    const auto p = params(*q, "p", [&](int i) { return q->getPoint3(i); });
    const auto uv = params(*q, "uv", [&](int i) { return q->getPoint2(i); });
    if (p.size() != 4 || (uv.size() != 0 && uv.size() != 4))
      throw std::invalid_argument("a quad has four p and four uv or none");
    // Taken before add_quad appends, so it names the quad's first vertex.
    n.quads.push_back(n.tris.size());
    add_quad(n.tris, p.data(), q->getPoint2("uvScale", Point2(1, 1)), uv.empty() ? nullptr : uv.data());
  }
  for (const DataBlock *x : children(b, "box"))
  {
    const size_t first = n.tris.size();
    const Point2 roofUv = x->getPoint2("roofUv", Point2());
    add_box(n.tris, x->getPoint3("min", Point3()), x->getPoint3("max", Point3()), x->getReal("uvScale", 0.1f),
      x->paramExists("roofUv") ? &roofUv : nullptr);
    // A box's 30 vertices give five quads, at first, first + 6 and so on up to first + 24.
    for (size_t q = first; q < n.tris.size(); q += 6)
      n.quads.push_back(q);
  }
  for (const DataBlock *d : children(b, "dome"))
  {
    add_dome(n.tris, *d);
    // A dome has no quads to pack, so it counts as tri{} and a baked material refuses it.
    n.hasTris = true;
  }
  // After this, bounds and write_geometry can count on at least one triangle in each node.
  if (n.tris.empty())
    throw std::invalid_argument("node '" + n.name + "' has no triangles");
  return n;
}

BBox3 bounds(const std::vector<Vertex> &v)
{
  BBox3 b;
  for (const Vertex &x : v)
    b += x.p;
  return b;
}

// The nodes' triangles in blocks of at most 65535 vertices; each node's mesh draws its own range.
// faces: every triangle as a face of its block.
void write_geometry(SceneBodyRecord &r, const std::vector<TextNode> &nodes, std::vector<ShadowFaceDesc> &faces)
{
  // The open block isn't in r.vertexData yet, so r.vertexData.size() is the index it will get.
  // Meshes and faces refer to it by that number before it is written.
  VertexDataRecord block;
  auto flush = [&] {
    if (!block.vertexCount)
      return;
    // No vertex is shared between triangles, so three vertices make one face.
    block.faceCount = block.vertexCount / 3;
    r.vertexData.push_back(vertex_data_bytes(block));
    block = VertexDataRecord();
  };
  for (const TextNode &n : nodes)
  {
    const int count = int(n.tris.size());
    if (count > MAX_BLOCK_VERTICES)
      throw std::invalid_argument("node '" + n.name + "' has more than 65535 vertices");
    // A node is never split between blocks. With 60000 vertices in the block and 6000 to come, the
    // sum of 66000 is too large, so the block is closed and the node starts a new one at vertex 0.
    if (block.vertexCount + count > MAX_BLOCK_VERTICES)
      flush();
    // Set for each node because flush resets the block. The stride is 12 + 8 + 8 bytes and must
    // match the order in which the values are appended below.
    block.channels = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0},
      {CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 1}};
    block.stride = 28;
    ShaderMeshRecord m;
    // Index i names vertex i, so the same start serves for the vertices and the indices. It has to
    // be read before the node's vertices are appended.
    m.elems.push_back({n.material, int(r.vertexData.size()), 0, block.vertexCount, count, block.vertexCount, count / 3});
    // Also runs before the vertices are added, while vertexCount is still the node's start. A node
    // starting at vertex 300 has its third triangle, t = 6, as face 102 of the block.
    for (int t = 0; t + 2 < count; t += 3)
    {
      const Point3 centre = (n.tris[size_t(t)].p + n.tris[size_t(t) + 1].p + n.tris[size_t(t) + 2].p) * (1.0f / 3);
      BBox3 bounds;
      for (int k = 0; k < 3; k++)
        bounds += n.tris[size_t(t + k)].p;
      faces.push_back({centre, int32_t(r.vertexData.size()), (block.vertexCount + t) / 3, 0, bounds});
    }
    for (const Vertex &v : n.tris)
    {
      append_channel_value(block.vertexBytes, CHANNEL_FLOAT3, v.p.x, v.p.y, v.p.z);
      append_channel_value(block.vertexBytes, CHANNEL_FLOAT2, v.uv.x, v.uv.y);
      append_channel_value(block.vertexBytes, CHANNEL_FLOAT2, v.luv.x, v.luv.y);
      block.indices16.push_back(uint16_t(block.vertexCount++));
    }
    const BBox3 b = bounds(n.tris);
    SceneNodeRecord rec;
    rec.name = n.name.substr(0, 255);
    // The sphere is drawn around the box, with half the diagonal as its radius: a cube of side 2
    // gets about 1.73. It encloses all vertices but need not be the smallest that does.
    const Point3 c = b.center(), half = (b.lim[1] - b.lim[0]) * 0.5f;
    const float sphere[4] = {c.x, c.y, c.z, half.length()};
    memcpy(rec.sphere, sphere, sizeof(sphere));
    const float box[6] = {b.lim[0].x, b.lim[0].y, b.lim[0].z, b.lim[1].x, b.lim[1].y, b.lim[1].z};
    memcpy(rec.box, box, sizeof(box));
    rec.visRange = n.visRange;
    rec.sortOrder = n.sortOrder;
    rec.fileFlags = n.fileFlags;
    rec.lods = {shader_mesh_data_bytes(m)};
    r.nodes.push_back(rec);
  }
  // The last block is still open here. Without this flush the nodes in it would refer to vertex
  // data that was never written.
  flush();
}

// A file the build made, carried whole as the payload of a section of the given four-character tag.
void file_section(LevelDumpWriter &w, const DataBlock &b, const std::string &folder)
{
  const std::string tag = b.getStr("tag", ""), file = b.getStr("file", "");
  if (tag.size() != 4)
    throw std::invalid_argument("section tag '" + tag + "' is not four characters");
  if (file.empty())
    throw std::invalid_argument("section '" + tag + "' names no file");
  w.section(level_tag(tag[0], tag[1], tag[2], tag[3]), folder_file_bytes(folder, file, "section"));
}

// The values of a data section, 4 bytes each in text order: int, real, bool (0 or 1), colour (the packed
// value), point2 and point3 (their floats); the tag itself is not written.
void data_section(LevelDumpWriter &w, const DataBlock &b)
{
  const std::string tag = b.getStr("tag", "");
  if (tag.size() != 4)
    throw std::invalid_argument("data section tag '" + tag + "' is not four characters");
  std::vector<uint8_t> out;
  // Copies the float's bits unchanged into a 32-bit word.
  auto put_float = [&](float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    put_u32(out, u);
  };
  // The payload carries no names or types, so the order of the parameters in the text is the
  // layout. An int followed by a point3 makes 4 + 12 bytes.
  for (int i = 0; i < b.paramCount(); i++)
    switch (b.getParamType(i))
    {
      case DataBlock::TYPE_STRING: break; // the tag
      case DataBlock::TYPE_INT: put_u32(out, uint32_t(b.getInt(i))); break;
      case DataBlock::TYPE_BOOL: put_u32(out, b.getBool(i) ? 1 : 0); break;
      case DataBlock::TYPE_E3DCOLOR: put_u32(out, b.getColor(i).u); break;
      case DataBlock::TYPE_REAL: put_float(b.getReal(i)); break;
      case DataBlock::TYPE_POINT2: put_float(b.getPoint2(i).x), put_float(b.getPoint2(i).y); break;
      case DataBlock::TYPE_POINT3:
        for (int k = 0; k < 3; k++)
          put_float(b.getPoint3(i)[k]);
        break;
      // Throws instead of skipping the value, since a skipped one would shift all that follow it.
      default: throw std::invalid_argument("data section '" + tag + "' holds a value of another type");
    }
  w.section(level_tag(tag[0], tag[1], tag[2], tag[3]), out);
}

// A section holding its "blk" sub-block in the binary data-block form.
void block_section(LevelDumpWriter &w, const DataBlock &b)
{
  const std::string tag = b.getStr("tag", "");
  const DataBlock *blk = b.getBlockByName("blk");
  if (tag.size() != 4 || !blk)
    throw std::invalid_argument("block section '" + tag + "' needs a four-character tag and a blk{}");
  w.section(level_tag(tag[0], tag[1], tag[2], tag[3]), blk_bytes(*blk, BlkForm::Binary));
}

// The physics' static meshes: one cooked mesh per physical material, in first-use order.
std::vector<uint8_t> static_mesh_section(const std::vector<TextNode> &nodes)
{
  // Three parallel lists, one entry for each material. They grow together, so one index m serves
  // them all.
  std::vector<std::string> names;
  std::vector<std::vector<Point3>> points;
  std::vector<std::vector<uint32_t>> indices;
  for (const TextNode &n : nodes)
  {
    size_t m = 0;
    while (m < names.size() && names[m] != n.physMat)
      m++;
    if (m == names.size())
      names.push_back(n.physMat), points.emplace_back(), indices.emplace_back();
    for (const Vertex &v : n.tris)
    {
      // Indices count within the material's own points, so nodes that share a material continue
      // one numbering.
      indices[m].push_back(uint32_t(points[m].size()));
      points[m].push_back(v.p);
    }
  }
  std::vector<StaticMeshSlot> slots;
  for (size_t m = 0; m < names.size(); m++)
    slots.push_back({names[m], cook_mesh(points[m], indices[m])});
  return static_mesh_section_bytes(slots);
}

// The scene's shadow-receiver tree over every face, its box the nodes' bounds.
std::vector<uint8_t> shadow_data(const std::vector<TextNode> &nodes, const std::vector<ShadowFaceDesc> &faces)
{
  // faces must come from write_geometry for the same nodes, because each names a block and a face
  // in it.
  BBox3 all;
  for (const TextNode &n : nodes)
    all += bounds(n.tris);
  // The same depth goes into the tree and its record. The tree is a temporary that lives to the
  // end of this statement, long enough to be written.
  return shadow_tree_bytes(SHADOW_TREE_VERSION, SHADOW_TREE_DEPTH, shadow_quadtree(SHADOW_TREE_DEPTH, all, faces).get());
}

std::vector<uint8_t> collision_section(const std::vector<TextNode> &nodes)
{
  RtSoup soup;
  for (const TextNode &n : nodes)
  {
    // Finds the node's physMat among the soup's materials or adds it, so mat is valid for all
    // triangles of the node.
    int mat = 0;
    while (mat < int(soup.materials.size()) && soup.materials[size_t(mat)] != n.physMat)
      mat++;
    if (mat == int(soup.materials.size()))
      soup.materials.push_back(n.physMat);
    for (size_t i = 0; i + 2 < n.tris.size(); i += 3)
      soup.addTriangle(n.tris[i].p, n.tris[i + 1].p, n.tris[i + 2].p, rtdump::FACE_FRONT_SOLID, mat);
  }
  return rt_section_payload(soup);
}
} // namespace

// Material indexes follow the order of the material{} blocks, as in text_level_bytes. The names
// must be complete before any node is read, since read_node looks its material up and throws when
// it is missing.
std::vector<TextNode> text_level_nodes(const DataBlock &text, std::vector<std::string> &materials)
{
  materials.clear();
  for (const DataBlock *m : children(text, "material"))
    materials.push_back(m->getStr("name", ""));
  std::vector<TextNode> nodes;
  for (const DataBlock *n : children(text, "node"))
    nodes.push_back(read_node(*n, materials));
  return nodes;
}

// copies sets how many times the nodes are laid side by side along x. Textures and materials are
// written once and shared by all copies. A relative file name in the text is looked up in
// fileFolder.
std::vector<uint8_t> text_level_bytes(const DataBlock &text, int copies, const std::string &fileFolder)
{
  if (copies < 1)
    throw std::invalid_argument("copies below 1");
  const std::string kind = text.getStr("lightmapKind", "DDS");
  SceneBodyRecord r;
  // An unknown kind throws here, before anything is built. One kind applies to all lightmaps, the
  // baked one included.
  r.lightmapKind = lightmap_kind(kind.c_str());

  // The writer is told the number of textures up front, and the loop below adds exactly one for
  // each texture{} block.
  LevelDumpWriter w(true, int(children(text, "texture").size()));
  std::vector<std::string> textures, materials;
  for (const DataBlock *t : children(text, "texture"))
  {
    textures.push_back(t->getStr("name", ""));
    // An absent or empty file name means the pixels are generated from the block's colours.
    if (const char *file = t->getStr("file", nullptr); file && *file)
      w.texture(textures.back(), folder_file_bytes(fileFolder, file, "texture"));
    else
    {
      const int size = image_size(*t);
      const std::vector<uint8_t> px = texture_pixels(*t, size);
      w.texture(textures.back(), dds_argb_bytes(px.data(), size, size, 0));
    }
    r.textureIndices.push_back(uint32_t(textures.size() - 1));
  }
  w.textureListDone();
  for (const DataBlock *l : children(text, "lightmap"))
  {
    const int size = image_size(*l);
    r.lightmaps.push_back(lightmap_record(lightmap_pixels(*l, size), size, kind));
  }
  // The baked atlas follows the text's lightmaps.
  const DataBlock *bake = text.getBlockByName("bake");
  // The atlas is added only after the nodes are baked, but materials need its index now. No other
  // lightmap may be added in between.
  const int bakedIndex = int(r.lightmaps.size());
  std::vector<bool> bakedMaterial;

  for (const DataBlock *m : children(text, "material"))
  {
    SceneMaterialRecord mr;
    mr.className = m->getStr("class", "");
    const E3DCOLOR d = m->getColor("diffuse", E3DCOLOR(255, 255, 255));
    const float diffuse[4] = {d.r() / 255.f, d.g() / 255.f, d.b() / 255.f, d.a() / 255.f};
    memcpy(mr.diffuse, diffuse, sizeof(diffuse));
    if (const char *tex = m->getStr("texture", nullptr))
      mr.textures[0] = index_of(textures, tex, "texture");
    bakedMaterial.push_back(m->getBool("bakedLightmap", false));
    if (bakedMaterial.back() && !bake)
      throw std::invalid_argument("a material with a baked lightmap in a text without bake{}");
    const int lightmap = bakedMaterial.back() ? bakedIndex : m->getInt("lightmap", -1);
    // With two lightmaps and a bake{}, the indexes 0 to 2 are accepted, 2 being the atlas still to
    // come. -1 is the default when the text gives no lightmap.
    if (lightmap < -1 || lightmap >= int(r.lightmaps.size()) + (bake ? 1 : 0))
      throw std::invalid_argument("material lightmap index outside the lightmaps");
    mr.lightmapIndex = int16_t(lightmap);
    // The index is passed on instead of a value because each static parameter may have a different
    // type.
    const int staticId = m->getNameId("static");
    for (int i = 0; staticId >= 0 && i < m->paramCount(); i++)
      if (m->getParamNameId(i) == staticId)
        mr.staticValues.push_back(static_value(*m, i));
    materials.push_back(m->getStr("name", ""));
    r.materials.push_back(scene_material_bytes(mr));
  }

  std::vector<TextNode> base, nodes;
  for (const DataBlock *n : children(text, "node"))
    base.push_back(read_node(*n, materials));
  BBox3 all;
  for (const TextNode &n : base)
    all += bounds(n.tris);
  // The width of the whole level plus a gap of 10: nodes from x = -10 to 10 are repeated every 30
  // units. Without nodes there is no width to take.
  const float step = base.empty() ? 0.f : all.lim[1].x - all.lim[0].x + 10.f;
  for (int k = 0; k < copies; k++)
    for (TextNode n : base)
    {
      // The first copy keeps its name and place; later ones become "lot#1", "lot#2" and so on.
      if (k)
        n.name += "#" + std::to_string(k);
      // Just the positions move, so the quads' vertex numbers still hold. Copies exist before the
      // bake, so each gets its own place in the atlas and its own shadows.
      for (Vertex &v : n.tris)
        v.p.x += step * float(k);
      nodes.push_back(std::move(n));
    }
  if (bake)
  {
    // With 4 copies the density is 1/2, so each quad takes about a quarter of the texels. The bake
    // has to come before write_geometry, which copies the new lightmap coordinates into the vertex
    // data.
    int size = 0;
    // Copies share the one atlas: its density falls so that they take the texels of one.
    const std::vector<uint8_t> px = bake_text_lightmap(text, *bake, nodes, bakedMaterial, size, 1 / std::sqrt(float(copies)));
    r.lightmaps.push_back(lightmap_record(px, size, kind));
  }
  // The environment scene (the sky around the camera): its own nodes with the level's materials.
  if (const DataBlock *envi = text.getBlockByName("environment"))
  {
    // Kept apart from nodes, so the sky is not copied, baked, shadowed or part of the collision.
    std::vector<TextNode> sky;
    for (const DataBlock *n : children(*envi, "node"))
      sky.push_back(read_node(*n, materials));
    // Copied while r has its textures, materials and lightmaps but no geometry yet. After the main
    // write_geometry below, the sky would carry the level's nodes too.
    SceneBodyRecord e = r;
    if (bake) // the sky draws with none of the atlas: a texel keeps the materials' indices valid
    {
      const std::vector<uint8_t> white = {255, 255, 255, 255};
      e.lightmaps[size_t(bakedIndex)] = lightmap_record(white, 1, kind);
    }
    // write_geometry needs somewhere to put the faces; these are dropped, as no shadow tree is
    // built for the sky.
    std::vector<ShadowFaceDesc> skyFaces;
    write_geometry(e, sky, skyFaces);
    w.scene(level_tag('E', 'N', 'V', 'I'),
      scene_section_payload(SCENE_VERSION, uint32_t(e.lightmaps.size()), scene_section_body(SCENE_VERSION, e)));
  }
  std::vector<ShadowFaceDesc> faces;
  write_geometry(r, nodes, faces);
  // The tree is built from the faces just collected and has to be in r before the scene's body is
  // written.
  if (text.getBool("shadows", false))
    r.shadowData = shadow_data(nodes, faces);

  w.scene(level_tag('\0', 'S', 'C', 'N'),
    scene_section_payload(SCENE_VERSION, uint32_t(r.lightmaps.size()), scene_section_body(SCENE_VERSION, r)));
  if (text.getBool("collision", false))
    w.section(uint32_t(RAYTRACER_SECTION_TAG), collision_section(nodes));
  if (text.getBool("physCollision", false))
    w.section(level_tag('N', 'X', 'R', 'T'), static_mesh_section(nodes));
  // Goes through the blocks in text order, so the three kinds of extra section may be mixed and
  // keep that order. Blocks of other names are passed over here.
  for (int i = 0; i < text.blockCount(); i++)
  {
    const DataBlock *b = text.getBlock(i);
    const char *kind = block_name_text(*b);
    if (!strcmp(kind, "section"))
      file_section(w, *b, fileFolder);
    else if (!strcmp(kind, "data"))
      data_section(w, *b);
    else if (!strcmp(kind, "blockSection"))
      block_section(w, *b);
  }
  w.end();
  return w.bytes();
}

// Returns false after printing a message when the source can't be read or parsed, or when building
// the level throws. Otherwise the result is that of the save.
bool write_text_level(const char *textPath, const char *levelPath, int copies)
{
  std::string source, error;
  if (!read_tool_input(textPath, source, error))
  {
    fprintf(stderr, "levelWriter: can't read '%s': %s\n", textPath, error.c_str());
    return false;
  }
  DataBlock text;
  // An empty file is refused here, so it is reported as no level text instead of giving a level
  // with nothing in it.
  if (source.empty() || !text.loadTextCopy(source.data(), int(source.size()), textPath))
  {
    fprintf(stderr, "levelWriter: '%s' is not a level text\n", textPath);
    return false;
  }
  try
  {
    const std::string level = levelPath;
    // Files named in the text are looked up beside the written level, not beside the text:
    // "out/a.bin" gives "out". A path without a slash gives an empty folder, meaning the current
    // directory.
    const size_t slash = level.find_last_of('/');
    return save_bytes(levelPath, text_level_bytes(text, copies, slash == std::string::npos ? "" : level.substr(0, slash)));
  }
  catch (const std::exception &e)
  {
    fprintf(stderr, "levelWriter: %s: %s\n", textPath, e.what());
    return false;
  }
}
