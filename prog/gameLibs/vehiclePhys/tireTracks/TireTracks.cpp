// Tyre-track ribbons: a pooled set of strips under one vertex budget, grown by the wheels'
// emitters, culled by distance and view, and drawn in one batch through the dynamic buffer.
#include <vehiclePhys/mvu_tireTracks.h>

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fileProblem.h>
#include <debug/mvu_fatal.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <mathExt/mvu_intersect.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>

#include <algorithm>
#include <math.h>

namespace
{
const char *const SHADER_NAME = "tires_default";
// The order matches the fields that makeSection fills: position, colour, then u and v.
const ShaderChannel CHANNELS[3] = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0},
  {CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}, {CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0}};

struct Settings
{
  float sideSpeedMin = 0.005f, sideSpeedMax = 0.01f;
  float finalizeTime = 0.5f;
  float slope = 0.06f;
  int vertexCount = 8000;
  float width = 0.35f;
  float lengthMin = 0.2f, lengthMax = 0.5f;
  int maxTrackCount = 100;
  float maxVisibleDist = 100;
  int frames = 1;
  float spacing = 0.002f;
};

// The strips list owns each strip, in use or not; freeStrips only points at the recycled ones
// among them. The tracks list owns the emitters.
struct State
{
  Settings cfg;
  bool inited = false;
  Tab<TireTrackStrip *> strips;
  Tab<TireTrackStrip *> freeStrips;
  Tab<TireTrack *> tracks;
  // Sum of the vertex counts of all strips, kept at or below cfg.vertexCount by calling
  // make_room_for_two before each append.
  int verticesInUse = 0;
  DynamicShadersBuffer *buffer = nullptr;
  ShaderMaterial *material = nullptr;
  ShaderElement *element = nullptr;
  TextureId texture = BAD_TEXTUREID;
};
State st;

// A zero vector comes back unchanged instead of being divided by its length.
Point3 unit(const Point3 &p)
{
  const float l = p.length();
  return l > 0 ? p * (1 / l) : p;
}

// Scales by 256 and caps at 255, so 0.5 gives 128 and 1 gives 255; negative values give 0.
uint8_t color_byte(float c) { return c <= 0 ? 0 : uint8_t(std::min(255.f, floorf(256 * c))); }

// Without the block both values stay; without one of its entries that value stays.
void read_pair(const DataBlock *b, const char *name, float &min, float &max)
{
  if (const DataBlock *pair = b->getBlockByName(name))
  {
    min = pair->getReal("min", min);
    max = pair->getReal("max", max);
  }
}

// The buffer's faces index its vertices in 16 bits.
constexpr int MAX_VERTICES = 65536;

// The settings passed in must already hold the defaults, as nearly every value is its own
// fallback.
void read_settings(const DataBlock &blk, const char *fileName, Settings &s)
{
  const DataBlock empty;
  const DataBlock *spawn = blk.getBlockByName("SpawnParams");
  spawn = spawn ? spawn : &empty;
  read_pair(spawn, "carside_speed", s.sideSpeedMin, s.sideSpeedMax);
  s.finalizeTime = spawn->getReal("finalizeTime", s.finalizeTime);

  const DataBlock *visual = blk.getBlockByName("VisualParams");
  visual = visual ? visual : &empty;
  s.slope = visual->getReal("slope", s.slope);
  s.vertexCount = visual->getInt("vertexCount", s.vertexCount);
  if (s.vertexCount <= 32)
    MVU_FATAL("Vertex count (%d) for tire tracks must be > 32!", s.vertexCount);
  // 65536 vertices have indices 0 to 65535, the full 16-bit range.
  if (s.vertexCount > MAX_VERTICES)
  {
    report_file_problem(fileName, 0, "vertexCount %d is more than the tyre tracks' buffer can index: %d are used", s.vertexCount,
      MAX_VERTICES);
    s.vertexCount = MAX_VERTICES;
  }
  s.width = visual->getReal("width", s.width);
  read_pair(visual, "length", s.lengthMin, s.lengthMax);
  s.maxTrackCount = visual->getInt("maxTrackCount", s.maxTrackCount);
  s.maxVisibleDist = visual->getReal("maxVisibleDist", s.maxVisibleDist);

  const DataBlock *tex = blk.getBlockByName("Texture");
  tex = tex ? tex : &empty;
  // No frame count (the default) means one frame over the whole atlas, not a division by zero.
  s.frames = std::max(1, tex->getInt("frames", 0));
  s.spacing = tex->getReal("spacing", s.spacing);
}

// The strip stays in st.strips and its indices stay too: they depend only on the position in the
// strip, so the next user gets the same values.
void recycle_strip(TireTrackStrip *s)
{
  // Must come before the clear below, or the count of vertices to give back is lost.
  st.verticesInUse -= s->vertices.size();
  s->attached = s->visible = s->inUse = false;
  s->box.setEmpty();
  s->center = Point3();
  s->radius = 0;
  s->vertices.clear();
  s->usedIndices = 0;
  st.freeStrips.append(s);
}

// An attached strip is still being written by its track. A finished one counts as visible until
// updateVisibility finds it out of view.
bool reclaimable(const TireTrackStrip *s) { return s->inUse && !s->attached && !s->visible; }

// Recycles finished strips out of view, from the list's end, until two vertices are free.
bool reclaim_vertices()
{
  // A finished strip holds at least six vertices, since finalize recycles shorter ones, so the
  // first one found is enough.
  int freed = 0;
  for (int i = st.strips.size() - 1; i >= 0; i--)
    if (reclaimable(st.strips[i]))
    {
      freed += st.strips[i]->vertices.size();
      recycle_strip(st.strips[i]);
      if (freed >= 2)
        return true;
    }
  return false;
}

bool make_room_for_two() { return st.verticesInUse + 2 <= st.cfg.vertexCount || reclaim_vertices(); }

// Takes a free strip, or makes a new one while the list is below maxTrackCount. At the limit it
// recycles a finished strip out of view, and returns null if there is none.
TireTrackStrip *alloc_strip()
{
  if (!st.freeStrips.size() && st.strips.size() >= st.cfg.maxTrackCount)
  {
    int i = st.strips.size() - 1;
    while (i >= 0 && !reclaimable(st.strips[i]))
      i--;
    if (i < 0)
      return nullptr;
    // This puts the strip on the free list, where the branch below picks it up.
    recycle_strip(st.strips[i]);
  }
  TireTrackStrip *s;
  if (st.freeStrips.size())
  {
    s = st.freeStrips[st.freeStrips.size() - 1];
    st.freeStrips.erase(st.freeStrips.size() - 1);
  }
  else
  {
    s = new TireTrackStrip;
    st.strips.append(s);
  }
  // Visible has to be set here, because updateVisibility skips attached strips.
  s->attached = s->visible = s->inUse = true;
  return s;
}

// Adds one cross-section; the caller has made room for it. Each section after the first closes a
// quad with the one before.
void append_section(TireTrackStrip *s, const TireTrackVertex pair[2])
{
  s->vertices.append(pair[0]);
  s->vertices.append(pair[1]);
  st.verticesInUse += 2;
  const int n = s->vertices.size();
  if (n <= 2)
    return;
  // First vertex of the previous pair: with 6 vertices q is 2 and the quad is 3, 5, 2, 2, 5, 4.
  const int q = n - 4;
  const int quad[6] = {q + 1, q + 3, q + 0, q + 0, q + 3, q + 2};
  // A reused strip already has these indices up to its former length, so only the ones past that
  // are appended.
  for (int k = 0; k < 6; k++)
    if (s->usedIndices + k >= s->indices.size())
      s->indices.append(quad[k]);
  s->usedIndices += 6;
}

// The box only grows. When the end pair is moved its old place stays inside, so the sphere may be
// larger than the ribbon but still encloses it.
void grow_bounds(TireTrackStrip *s, const TireTrackVertex pair[2])
{
  s->box += pair[0].pos;
  s->box += pair[1].pos;
  s->center = s->box.center();
  s->radius = (s->center - s->box.lim[0]).length();
}

// Reads the driver's current matrices, so the answer holds for the view set at the time of the
// call.
bool sphere_outside_view(const Point3 &c, float r)
{
  Matrix44 m;
  Point4 e;
  Driver3d::get_world_view_proj_tm(m, &e);
  return sphere_outside_clip(c, r, m, e);
}
} // namespace

// The strip belongs to the pool, so it is finished and left there to be drawn, not deleted.
TireTrack::~TireTrack() { finalize(); }

// Puts two vertices across the direction d, half a width to each side of p. If d is zero or
// parallel to the normal, both fall on the same point.
void TireTrack::makeSection(const Point3 &p, const Point3 &d, float v, uint8_t alpha, TireTrackVertex out[2]) const
{
  const Settings &cfg = st.cfg;
  const Point3 side = unit(d % normal);
  const float h = cfg.width / 2;
  const Point3 lift = normal * cfg.slope;
  const E3DCOLOR c(color_byte(colour[0]), color_byte(colour[1]), color_byte(colour[2]), alpha);
  // The spacing insets u from both edges of the atlas frame: frame 1 of 4 with 0.002 runs from
  // 0.252 to 0.498.
  out[0] = {p - side * h + lift, c, float(frame) / float(cfg.frames) + cfg.spacing, v};
  out[1] = {p + side * h + lift, c, float(frame + 1) / float(cfg.frames) - cfg.spacing, v};
}

// A strip is a fixed transparent head, the completed sections and an end pair that follows the
// wheel. False means the point was not laid: the wheel was too slow, or no strip or vertices were
// to be had.
bool TireTrack::addPoint(const Point3 &n, const Point3 &p, const Point3 &dir, const Point3 &, const Color3 &color,
  float s, int newFrame)
{
  const Settings &cfg = st.cfg;
  normal = unit(n);
  colour[0] = color.r;
  colour[1] = color.g;
  colour[2] = color.b;
  // Keeps the normal pointing up, so that the slope offset raises the ribbon and does not sink it.
  if (normal.y < 0)
    normal = -normal;
  if (s < cfg.sideSpeedMin)
  {
    finalize();
    return false;
  }
  // The file may give the two limits in either order, and std::clamp requires low not above high.
  const float lo = std::min(cfg.sideSpeedMin, cfg.sideSpeedMax), hi = std::max(cfg.sideSpeedMin, cfg.sideSpeedMax);
  s = std::clamp(s, lo, hi);
  const float range = fabsf(cfg.sideSpeedMax - cfg.sideSpeedMin);
  // The floor makes this a step, not a ramp: with limits 1 and 2, a speed of 1.5 gives 50 and only
  // 2 or more gives 255. Equal limits skip the division by zero.
  uint8_t alpha = range > 0 ? uint8_t(50 + 205 * floorf((s - cfg.sideSpeedMin) / range)) : 0;
  // Must run before the new frame is stored, because the tail of the old strip takes its u from
  // the frame field.
  if (newFrame != frame)
    finalize();
  frame = newFrame;

  bool newSection = false;
  if (!strip)
  {
    if (!make_room_for_two())
      return false;
    strip = alloc_strip();
    if (!strip)
      return false;
    last = anchor = p;
    texV = 0;
    newSection = true;
    alpha = 0; // a strip always starts transparent
  }
  // Measured from the start of the current segment, not from the last point. It is zero on a
  // strip's first point, where the caller's direction serves instead.
  Point3 d = p - anchor;
  float l = d.length();
  if (l == 0)
    d = unit(dir);
  // The segment is full: the end pair stays where it last was and a new one starts at p. With
  // points every 0.2 and a maximum of 0.5, this happens at 0.6; texV becomes 0.5 and v is 0.2 +
  // 0.5 = 0.7.
  if (!newSection && l > cfg.lengthMax)
  {
    anchor = p;
    texV += cfg.lengthMax;
    d = p - last;
    l = d.length();
    if (l == 0)
      d = unit(dir);
    newSection = true;
  }
  const float v = l + texV;
  // The second point of a strip appends as well, since the head pair must stay in place and the
  // end pair does not exist yet.
  const bool append = newSection || strip->vertices.size() < 4;
  if (append && !make_room_for_two())
  {
    // What is already laid stays as a finished strip, unless it is short enough to be recycled; a
    // later point may start a new one.
    finalize();
    return false;
  }
  TireTrackVertex pair[2];
  makeSection(p, d, v, alpha, pair);
  if (append)
    append_section(strip, pair);
  else
  {
    // Moving the end pair changes neither the vertex budget nor the indices.
    const int n2 = strip->vertices.size();
    strip->vertices[n2 - 2] = pair[0];
    strip->vertices[n2 - 1] = pair[1];
  }
  grow_bounds(strip, pair);
  last = p;
  idleTime = 0;
  return true;
}

void TireTrack::finalize()
{
  if (!strip)
    return;
  // Four vertices or fewer are at most one quad, too short to keep.
  if (strip->vertices.size() <= 4)
    recycle_strip(strip);
  else
  {
    // The tail goes lengthMin past the last point, along the current segment. With the anchor at
    // 0.6, the last point at 0.8 and lengthMin 0.2, it lies at 1.0.
    const Point3 d = last - anchor;
    const float l = d.length();
    // Right after a segment completes the end is the anchor: no direction, so no tail.
    if (l > 0 && make_room_for_two())
    {
      TireTrackVertex pair[2];
      makeSection(last + d * (st.cfg.lengthMin / l), d, l + st.cfg.lengthMin + texV, 0, pair);
      append_section(strip, pair);
      grow_bounds(strip, pair);
    }
    // Detached only now, so that making room for the tail cannot reclaim this very strip.
    strip->attached = false;
  }
  strip = nullptr;
  idleTime = 0;
}

// Overwrites the buffer, material and element pointers, so a second start needs a release in
// between.
void TireTracks::init(const char *blkFileName)
{
  st.inited = true;
  DataBlock blk;
  blk.load(blkFileName);
  st.cfg = Settings();
  read_settings(blk, blkFileName, st.cfg);

  // A strip of n vertices has n - 2 triangles, for example 6 for 8, so all strips together never
  // need more faces than this.
  st.buffer = new DynamicShadersBuffer(CHANNELS, 3, st.cfg.vertexCount, st.cfg.vertexCount - 2);
  MaterialData data;
  data.setClassName(SHADER_NAME);
  if (const DataBlock *tex = blk.getBlockByName("Texture"))
    if (const char *name = tex->getStr("name", nullptr))
    {
      // A texture resource's handle is its texture id, and id 0 is a null handle: the class tells.
      if (get_game_resource_class_id_by_name(name) == TEXTURE_GAMERES_CLASS)
        st.texture = TextureId(intptr_t(get_game_resource(name)));
      data.textures[0] = st.texture;
      if (BaseTexture *t = texmgr_acquire(st.texture))
        t->setAddress(1);
    }
  st.material = new_shader_material(data);
  if (!st.material)
    MVU_FATAL("TireTracks::init - shader '%s' not found!", SHADER_NAME);
  st.material->addRef();
  if (!st.material->checkChannels(CHANNELS, 3))
    MVU_FATAL("TireTracks::init - invalid channels for shader '%s'!", SHADER_NAME);
  st.element = st.material->makeElem();
  st.element->addRef();
  st.buffer->setCurrentShader(st.element);
  st.verticesInUse = 0;
}

// Also works after an init that ended in a fatal error: element, material and texture are released
// only if they were set.
void TireTracks::release()
{
  // Tracks go first, because deleting one finishes its strip, which must still exist.
  while (st.tracks.size())
    remove(st.tracks[st.tracks.size() - 1]);
  for (TireTrackStrip *s : st.strips)
    delete s;
  st.strips.clear();
  st.freeStrips.clear();
  delete_dynamic_shaders_buffer(st.buffer);
  st.buffer = nullptr;
  if (st.element)
    st.element->delRef();
  if (st.material)
    st.material->delRef();
  st.element = nullptr;
  st.material = nullptr;
  if (st.texture != BAD_TEXTUREID)
    texmgr_release(st.texture);
  st.texture = BAD_TEXTUREID;
  st.verticesInUse = 0;
  st.inited = false;
}

// Null before init. The module owns the track; give it back through remove.
TireTrack *TireTracks::create()
{
  if (!st.inited)
    return nullptr;
  TireTrack *t = new TireTrack;
  st.tracks.append(t);
  return t;
}

// Compares addresses only, so an unknown pointer is ignored. The track's strip is finished by its
// destructor and may stay on the ground.
void TireTracks::remove(TireTrack *track)
{
  for (int i = 0; i < st.tracks.size(); i++)
    if (st.tracks[i] == track)
    {
      st.tracks.erase(i);
      delete track;
      return;
    }
}

// Finishes the strip of a track that has had no point for finalizeTime; addPoint sets the idle
// time back to zero.
void TireTracks::update(float dt)
{
  if (!st.strips.size())
    return;
  for (TireTrack *t : st.tracks)
    if (t->strip)
    {
      t->idleTime += dt;
      if (t->idleTime >= st.cfg.finalizeTime)
        t->finalize();
    }
}

void TireTracks::updateVisibility()
{
  for (TireTrackStrip *s : st.strips)
  {
    if (!s->inUse || s->attached)
      continue;
    // Distance to the near edge of the sphere: a centre 100 away with radius 0.54 gives 99.46,
    // still drawn at a limit of 100.
    if ((s->center - game_camera_pos).length() - s->radius >= st.cfg.maxVisibleDist)
      s->visible = false;
    else
      s->visible = !sphere_outside_view(s->center, s->radius);
  }
}

void TireTracks::render()
{
  if (!st.buffer || !st.strips.size())
    return;
  shadermesh_reset_state();
  // The face count comes from usedIndices, since the index list of a reused strip can be longer
  // than its present ribbon needs.
  for (TireTrackStrip *s : st.strips)
    if (s->inUse && s->visible && s->vertices.size() > 3)
      st.buffer->addFaces(s->vertices.begin(), s->vertices.size(), s->indices.begin(), s->usedIndices / 3);
  st.buffer->flush();
  // The ribbon's shader writes no depth: the passes after it need it back.
  shadermesh_end_render();
}

// Counts recycled strips too, so check inUse on what strip returns.
int TireTracks::strip_count() { return st.strips.size(); }
const TireTrackStrip *TireTracks::strip(int i) { return st.strips[i]; }
int TireTracks::vertices_in_use() { return st.verticesInUse; }
