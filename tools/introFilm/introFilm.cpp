// Ray casting of a level text's nodes into the frames of the intro film.
#include "introFilm.h"
#include <levelBake.h>
#include <toolInput.h>

#include <dataBlock/mvu_dataBlock.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace
{
// Larger than any distance expected in a scene, so a miss loses every "nearer than" comparison
// without a separate flag.
constexpr float NO_HIT = 1e30f;

Point3 rgb(E3DCOLOR c) { return {c.r() / 255.f, c.g() / 255.f, c.b() / 255.f}; }
// Component by component, because Point3's own * is the dot product (and % the cross product).
Point3 times(const Point3 &a, const Point3 &b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Point3 mix(const Point3 &a, const Point3 &b, float t) { return a + (b - a) * t; }

// The distance along the ray to the triangle, both sides; NO_HIT when it misses.
float hit_triangle(const FilmTriangle &t, const Point3 &o, const Point3 &d)
{
  // The Möller-Trumbore test: u and v are the hit's weights along the two edges, and the point is
  // inside when neither is negative and their sum is at most 1.
  const Point3 e1 = t.p[1] - t.p[0], e2 = t.p[2] - t.p[0];
  const Point3 q = d % e2;
  const float det = e1 * q;
  // The ray runs along the triangle's plane, or the triangle has no area; dividing by det would
  // give nonsense. The sign of det is not looked at, which makes both sides count.
  if (std::fabs(det) < 1e-9f)
    return NO_HIT;
  const Point3 s = o - t.p[0];
  const float u = (s * q) / det;
  if (u < 0 || u > 1)
    return NO_HIT;
  const Point3 r = s % e1;
  const float v = (d * r) / det;
  if (v < 0 || u + v > 1)
    return NO_HIT;
  const float dist = (e2 * r) / det;
  // Drops hits behind the origin and those practically on it.
  return dist > 1e-3f ? dist : NO_HIT;
}

// Whether the ray can meet the box at all (slabs).
bool meets_box(const BBox3 &b, const Point3 &o, const Point3 &d)
{
  // lo and hi bound the part of the ray inside all slabs so far. Starting lo at 0 rules out boxes
  // behind the origin.
  float lo = 0, hi = NO_HIT;
  for (int k = 0; k < 3; k++)
  {
    // Parallel to this pair of faces: the division is avoided, and only the origin's place between
    // them matters.
    if (std::fabs(d[k]) < 1e-12f)
    {
      if (o[k] < b.lim[0][k] || o[k] > b.lim[1][k])
        return false;
      continue;
    }
    float a = (b.lim[0][k] - o[k]) / d[k], c = (b.lim[1][k] - o[k]) / d[k];
    if (a > c)
      std::swap(a, c);
    lo = std::max(lo, a);
    hi = std::min(hi, c);
  }
  // A ray inside one slab from 2 to 5 and inside another from 6 to 8 ends with lo 6 and hi 5, a
  // miss.
  return lo <= hi;
}

// The nearest triangle along the ray: its distance (NO_HIT for none) and index.
float nearest_hit(const FilmScene &scene, const Point3 &o, const Point3 &d, size_t &index)
{
  float best = NO_HIT;
  // The box must enclose every triangle, or some would vanish from the picture. index is written
  // only on a hit, so callers look at the distance first.
  if (scene.tris.empty() || !meets_box(scene.bounds, o, d))
    return best;
  for (size_t i = 0; i < scene.tris.size(); i++)
    if (const float t = hit_triangle(scene.tris[i], o, d); t < best)
    {
      best = t;
      index = i;
    }
  return best;
}

Point3 sky_color(const FilmScene &scene, const Point3 &d)
{
  // d must have unit length. Directions below the horizon take the horizon colour, and the square
  // root makes the change quick near it: height 0.25 is already halfway to the top colour.
  return mix(scene.skyHorizon, scene.skyTop, std::sqrt(std::clamp(d.y, 0.f, 1.f)));
}

// A surface of that colour and facing at p, seen from along d, lit and fogged at distance dist.
Point3 shade(const FilmScene &scene, Point3 color, Point3 normal, const Point3 &p, const Point3 &d, float dist)
{
  // Turned towards the viewer, so a triangle's winding does not affect its light.
  if (normal * d > 0)
    normal = -normal;
  float sun = std::max(0.f, normal * scene.toSun);
  size_t unused = 0;
  // The shadow ray starts 0.01 off the surface so that the surface does not shade itself. Only
  // triangles cast shadows, as the ground plane is not in this search.
  if (sun > 0 && nearest_hit(scene, p + normal * 0.01f, scene.toSun, unused) < NO_HIT)
    sun = 0;
  const Point3 lit = times(color, scene.ambient + scene.sunColor * sun);
  // Density times distance decides the fog: 0 leaves the colour alone, while 0.01 at distance 100
  // mixes in about 63 %.
  return mix(lit, scene.fogColor, 1 - std::exp(-scene.fogDensity * dist));
}

Point3 clamp01(const Point3 &c) { return {std::clamp(c.x, 0.f, 1.f), std::clamp(c.y, 0.f, 1.f), std::clamp(c.z, 0.f, 1.f)}; }

// Studio-range luma and colour differences of a colour 0..1.
uint8_t luma(const Point3 &c) { return uint8_t(std::lround(16 + 65.481f * c.x + 128.553f * c.y + 24.966f * c.z)); }
// The weights add up to zero, so any grey gives 128, while pure blue gives 240. The input must lie
// within 0..1 for the result to stay in range; red_difference works the same way.
uint8_t blue_difference(const Point3 &c) { return uint8_t(std::lround(128 - 37.797f * c.x - 74.203f * c.y + 112.f * c.z)); }
uint8_t red_difference(const Point3 &c) { return uint8_t(std::lround(128 + 112.f * c.x - 93.786f * c.y - 18.214f * c.z)); }

// Eases in and out, with no speed at either end: 0.25 gives about 0.16, and 0.5 stays 0.5.
float smooth(float t) { return t * t * (3 - 2 * t); }

const DataBlock &required_block(const DataBlock &b, const char *name)
{
  if (const DataBlock *c = b.getBlockByName(name))
    return *c;
  throw std::invalid_argument(std::string("no ") + name + "{}");
}
} // namespace

Point3 film_ray_color(const FilmScene &scene, const Point3 &o, const Point3 &d)
{
  size_t index = 0;
  float dist = nearest_hit(scene, o, d, index);
  // The ground is an endless plane, apart from the triangles and met only by rays going down. From
  // 2 above it with d.y = -0.5 the distance is 4; from below it the result is negative and refused
  // by the next test.
  const float toGround = d.y < 0 ? (scene.groundY - o.y) / d.y : NO_HIT;
  if (toGround > 0 && toGround < dist)
    return shade(scene, scene.groundColor, {0, 1, 0}, o + d * toGround, d, toGround);
  // An exact comparison is sound here, as a miss returns the constant itself.
  if (dist == NO_HIT)
    return sky_color(scene, d);
  const FilmTriangle &t = scene.tris[index];
  const Point3 normal = ((t.p[1] - t.p[0]) % (t.p[2] - t.p[0])).normalized();
  return shade(scene, t.color, normal, o + d * dist, d, dist);
}

// Needs at least one key and strictly rising times, which read_film_script enforces; equal times
// would divide by zero. The camera rests on the first key before its time and on the last one
// after it. Between keys at 0 and 4 seconds, time 1 lies about 0.16 of the way along.
FilmKey film_camera(const std::vector<FilmKey> &keys, float t)
{
  if (t <= keys.front().time)
    return keys.front();
  for (size_t i = 1; i < keys.size(); i++)
    if (t < keys[i].time)
    {
      const FilmKey &a = keys[i - 1], &b = keys[i];
      const float k = smooth((t - a.time) / (b.time - a.time));
      return {t, mix(a.eye, b.eye, k), mix(a.target, b.target, k)};
    }
  return keys.back();
}

void paint_film_frame(const FilmScript &script, int frame, YuvPicture &p)
{
  const FilmKey cam = film_camera(script.keys, float(frame) / float(script.fps));
  const Point3 forward = (cam.target - cam.eye).normalized();
  // The view must not point straight up or down, where the cross product with the vertical has no
  // length.
  const Point3 right = (Point3(0, 1, 0) % forward).normalized(), up = forward % right;
  // fov is in degrees and spans the picture's width; dividing by 360 rather than 180 halves it, so
  // 90 gives a half width of 1.
  const float half = std::tan(script.fov * 3.14159265f / 360.f);
  // Colours of the picture, then its planes: the colour differences from each 2 x 2 block's mean.
  std::vector<Point3> px(size_t(p.width) * p.height);
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++)
    {
      Point3 &c = px[size_t(y) * p.width + x];
      if (y < script.letterbox || y >= p.height - script.letterbox)
        continue; // black
      // The ray goes through the pixel's centre, hence the 0.5. sy is reversed because row 0 is
      // the top, and scaled by height over width so that pixels stay square.
      const float sx = (2 * (x + 0.5f) / p.width - 1) * half;
      const float sy = (1 - 2 * (y + 0.5f) / p.height) * half * p.height / p.width;
      c = clamp01(film_ray_color(script.scene, cam.eye, (forward + right * sx + up * sy).normalized()));
    }
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++)
      p.y[size_t(y) * p.width + x] = luma(px[size_t(y) * p.width + x]);
  for (int y = 0; y < p.chromaHeight(); y++)
    for (int x = 0; x < p.chromaWidth(); x++)
    {
      // At an odd right or bottom edge, the pixels outside the picture are left out of both the
      // sum and the count, so the edge colours are not darkened.
      Point3 sum;
      int n = 0;
      for (int dy = 0; dy < 2; dy++)
        for (int dx = 0; dx < 2; dx++)
          if (2 * x + dx < p.width && 2 * y + dy < p.height)
          {
            sum = sum + px[size_t(2 * y + dy) * p.width + 2 * x + dx];
            n++;
          }
      const Point3 mean = sum * (1.f / float(n));
      p.u[size_t(y) * p.chromaWidth() + x] = blue_difference(mean);
      p.v[size_t(y) * p.chromaWidth() + x] = red_difference(mean);
    }
}

// Settings missing from the text keep the script's defaults. Whatever cannot be used is thrown as
// std::invalid_argument, which write_film turns into a message.
FilmScript read_film_script(const DataBlock &text, const std::string &folder)
{
  FilmScript s;
  s.width = text.getInt("width", s.width);
  s.height = text.getInt("height", s.height);
  s.fps = text.getInt("fps", s.fps);
  s.frames = text.getInt("frames", s.frames);
  s.quality = text.getInt("quality", s.quality);
  s.letterbox = text.getInt("letterbox", 0);
  s.fov = text.getReal("fov", s.fov);
  // Twice the letterbox must leave at least one row of picture, and the limit on the field of view
  // keeps its tangent well away from infinity.
  if (s.width < 16 || s.height < 16 || s.width > 1920 || s.height > 1080 || s.fps < 1 || s.frames < 1 || s.quality < 0 ||
      s.quality > 63 || s.letterbox < 0 || 2 * s.letterbox >= s.height || s.fov <= 0 || s.fov >= 170)
    throw std::invalid_argument("picture size, rate, frames, quality, letterbox or field of view out of range");

  FilmScene &scene = s.scene;
  const DataBlock &light = required_block(text, "light");
  scene.toSun = light.getPoint3("toSun", scene.toSun).normalized();
  scene.sunColor = rgb(light.getColor("sun", E3DCOLOR(255, 255, 255))) * light.getReal("sunPower", 1);
  scene.ambient = rgb(light.getColor("ambient", E3DCOLOR(80, 80, 80)));
  scene.skyTop = rgb(light.getColor("skyTop", E3DCOLOR(80, 90, 150)));
  scene.skyHorizon = rgb(light.getColor("skyHorizon", E3DCOLOR(230, 150, 110)));
  scene.fogColor = rgb(light.getColor("fog", E3DCOLOR(150, 120, 120)));
  scene.fogDensity = light.getReal("fogDensity", 0);
  scene.groundY = light.getReal("groundY", 0);
  scene.groundColor = rgb(light.getColor("ground", E3DCOLOR(80, 100, 60)));

  const char *levelName = text.getStr("level", "");
  // The level's path is relative to the script's folder, not to the working directory.
  const std::string levelPath = folder.empty() ? levelName : folder + "/" + levelName;
  std::string source, error;
  if (!*levelName || !read_tool_input(levelPath, source, error))
    throw std::invalid_argument("can't read the level '" + levelPath + "': " + error);
  DataBlock level;
  if (!level.loadTextCopy(source.data(), int(source.size()), levelPath.c_str()))
    throw std::invalid_argument("'" + levelPath + "' is not a level text");
  std::vector<std::string> materials;
  const std::vector<TextNode> nodes = text_level_nodes(level, materials);
  // Materials that the script gives no colour stay mid grey.
  std::vector<Point3> colors(materials.size(), Point3(0.5f, 0.5f, 0.5f));
  for (const DataBlock *c : children(text, "color"))
  {
    const auto at = std::find(materials.begin(), materials.end(), std::string(c->getStr("material", "")));
    // A name the level does not have is refused, so a misspelt material cannot pass unnoticed as
    // grey.
    if (at == materials.end())
      throw std::invalid_argument(std::string("a colour for no material of the level: ") + c->getStr("material", ""));
    colors[size_t(at - materials.begin())] = rgb(c->getColor("color", E3DCOLOR()));
  }
  // Each three vertices make a triangle; one or two left over at the end are ignored, so seven
  // vertices give two triangles.
  for (const TextNode &n : nodes)
    for (size_t i = 0; i + 2 < n.tris.size(); i += 3)
    {
      scene.tris.push_back({{n.tris[i].p, n.tris[i + 1].p, n.tris[i + 2].p}, colors[size_t(n.material)]});
      // Grows the box with every corner, as nearest_hit trusts it to reject rays.
      for (int k = 0; k < 3; k++)
        scene.bounds += n.tris[i + size_t(k)].p;
    }

  for (const DataBlock *k : children(text, "key"))
    s.keys.push_back({k->getReal("time", 0), k->getPoint3("eye", Point3()), k->getPoint3("target", Point3(0, 0, 1))});
  if (s.keys.empty())
    throw std::invalid_argument("no key{} of the camera");
  for (size_t i = 1; i < s.keys.size(); i++)
    if (s.keys[i].time <= s.keys[i - 1].time)
      throw std::invalid_argument("the camera's keys are not in time order");
  return s;
}

bool write_film(const char *scriptPath, const char *videoPath, const char *soundTrackPath)
{
  std::string source, error;
  if (!read_tool_input(scriptPath, source, error))
  {
    fprintf(stderr, "introFilm: can't read '%s': %s\n", scriptPath, error.c_str());
    return false;
  }
  DataBlock text;
  // An empty file is refused here, before the parser sees it.
  if (source.empty() || !text.loadTextCopy(source.data(), int(source.size()), scriptPath))
  {
    fprintf(stderr, "introFilm: '%s' is not a film script\n", scriptPath);
    return false;
  }
  try
  {
    const std::string path = scriptPath;
    const size_t slash = path.find_last_of('/');
    // Without a slash the folder is empty, and the level's path is then used as written.
    const FilmScript script = read_film_script(text, slash == std::string::npos ? "" : path.substr(0, slash));
    TheoraClip clip;
    clip.width = script.width, clip.height = script.height, clip.frames = script.frames, clip.quality = script.quality;
    // Key frames only: a player that falls behind drops packets, and a dropped frame that later ones
    // build on smears the moving picture until the next key frame.
    clip.fpsNum = uint32_t(script.fps), clip.fpsDen = 1, clip.keyframeEvery = 1;
    // The painter refers to script rather than copying it, so the clip must be written while
    // script is alive, inside this block.
    clip.paint = [&script](int frame, YuvPicture &p) { paint_film_frame(script, frame, p); };
    // A copy of the clip without pictures, so the sound track keeps the same length and rate as
    // the film.
    TheoraClip track = clip;
    track.video = false;
    track.paint = nullptr;
    // The sound track is not written when the film itself fails.
    return write_theora_clip(videoPath, clip) && write_theora_clip(soundTrackPath, track);
  }
  catch (const std::exception &e)
  {
    fprintf(stderr, "introFilm: %s: %s\n", scriptPath, e.what());
    return false;
  }
}
