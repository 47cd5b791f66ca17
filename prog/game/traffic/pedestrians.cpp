// The pedestrians' manager: configuration, the point graph and its grid, the zone pass, the character
// pool, spawning, the car reactions and the passes.
#include "pedestrians.h"
#include <animChar/mvu_animCharacter2.h>
#include <animObjects.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <debug/mvu_fileProblem.h>
#include <gameRes/mvu_gameResSystem.h>
#include <ioSys/mvu_genIo.h>
#include <math/mvu_random.h>
#include <roadMap.h>
#include <shLighting.h>
#include <shaders/mvu_shaderMesh.h>
#include <worldTraces.h>
#include "trafficGeometry.h"
#include <algorithm>
#include <cmath>

PedConfig ped_config;

namespace
{
constexpr float deg_to_rad = 3.14159265f / 180.f;

Pedestrians *the_pedestrians = nullptr;
float density_factor = 1;

bool trace_static(const Point3 &from, const Point3 &dir, float &dist, Point3 &normal)
{
  int mat = 0;
  return trace_ray_with_normal(from, dir, dist, normal, mat);
}

bool on_any_road(const Point3 &p)
{
  RoadMap *map = road_map();
  // Without a road map no place counts as road, so a dodge may go in any direction.
  return map && map->findRoad(p);
}

[[noreturn]] void bad_point(int i, size_t n)
{
  set_fatal_location("traffic/pedestrians", __LINE__);
  fatal_error("invalid pedPoint(%d). total count=%d", i, int(n));
}

float rand_unit() { return float(engine_rand()) / 32768.f; }

// Boxes around two segments, each grown by its radius. Boxes that only touch count as overlapping,
// so this test alone never rejects capsules that meet.
bool boxes_overlap(const Point3 &a0, const Point3 &a1, float ra, const Point3 &b0, const Point3 &b1, float rb)
{
  for (int k = 0; k < 3; k++)
  {
    const float aLo = std::min((&a0.x)[k], (&a1.x)[k]) - ra, aHi = std::max((&a0.x)[k], (&a1.x)[k]) + ra;
    const float bLo = std::min((&b0.x)[k], (&b1.x)[k]) - rb, bHi = std::max((&b0.x)[k], (&b1.x)[k]) + rb;
    if (aHi < bLo || bHi < aLo)
      return false;
  }
  return true;
}

const char *const CONFIG_FILE = "config/pedestrians.blk";
constexpr int MAX_CHARACTERS = 1024;

void read_config(const DataBlock &b)
{
  PedConfig &c = ped_config;
  c.pedHalfWidth = b.getReal("pedHalfWidth", 0.3f);
  c.pedHeight = b.getReal("pedHeight", 2);
  c.pedSpeed = b.getReal("pedSpeed", 1.6f);
  // This key and the two wait keys fall back to the value already held, so a second load without
  // them keeps the earlier setting; the other keys return to a fixed default.
  c.pedSpeedDisperse = b.getPoint2("pedSpeedDisperse", c.pedSpeedDisperse);
  c.pedRotationSpeed = b.getReal("pedRotationSpeed", 1.3f);
  c.pedJumpForwardTime = b.getReal("pedJumpForwardTime", 0.5f);
  c.pedJumpBackwardTime = b.getReal("pedJumpBackwardTime", 0.5f);
  c.pedJumpForwardLength = b.getReal("pedJumpForwardLength", 5);
  c.pedJumpBackwardLength = b.getReal("pedJumpBackwardLength", 3);
  c.pedJumpAngle = b.getReal("pedJumpAngle", 0) * deg_to_rad;
  c.pedWaitProbability = b.getReal("pedWaitProbability", c.pedWaitProbability);
  c.pedWaitTime = b.getReal("pedWaitTime", c.pedWaitTime);
  c.pedStateTimeDisperse = b.getReal("ped_state_time_disperse", 0.2f);
  // The file gives the full angle in degrees and the cone test needs half of it in radians: 60
  // becomes 30 degrees, about 0.52.
  c.halfFrontAngle = b.getReal("frontVisibleAngle", 0) * deg_to_rad * 0.5f;
  c.frontVisibleDistance = b.getReal("frontVisibleDistance", 100);
  c.rearVisibleDistance = b.getReal("rearVisibleDistance", 20);
  c.minDensity = b.getReal("minDensity", 1);
  c.maxDensity = b.getReal("maxDensity", 1);
  c.minCharactersCount = b.getInt("minCharactersCount", 0);
  c.maxCharactersCount = b.getInt("maxCharactersCount", 0);
  // Each slot may hold a character of its own: a count beyond any city's would take all the memory.
  if (c.maxCharactersCount > MAX_CHARACTERS)
  {
    report_file_problem(CONFIG_FILE, 0, "maxCharactersCount %d is more than the pedestrians can hold: %d are made",
      c.maxCharactersCount, MAX_CHARACTERS);
    c.maxCharactersCount = MAX_CHARACTERS;
  }
}
} // namespace

// The float carries the greatest length in and the hit distance out, so callers must set it before
// each call. Both hooks are plain variables and can be pointed at other functions.
bool (*ped_trace)(const Point3 &, const Point3 &, float &, Point3 &) = &trace_static;
bool (*ped_on_road)(const Point3 &) = &on_any_road;

void set_pedestrian_density(float d) { density_factor = d; }
float pedestrian_density() { return density_factor; }
Pedestrians *pedestrians() { return the_pedestrians; }

// Derives the limits that zonePass() and wants() use from the radius and ped_config, so it must
// run again when either changes.
void PedPoint::setup(float density)
{
  const PedConfig &c = ped_config;
  const float w = c.pedHalfWidth;
  innerSq = (radius - w) * (radius - w);
  // The front cone is widened by the angle the radius spans at the rear distance, so a point whose
  // centre lies just outside the view still counts. With radius 5, rear distance 20 and a half
  // angle of 30 degrees, the limit is cos(14 + 30 degrees), about 0.72.
  cosLimit = std::cos(std::atan(radius / c.rearVisibleDistance) + c.halfFrontAngle);
  frontSq = (c.frontVisibleDistance + radius) * (c.frontVisibleDistance + radius);
  rearSq = (c.rearVisibleDistance + radius) * (c.rearVisibleDistance + radius);
  // A pedestrian of no width would make the count infinite; the spawn is bounded by the pool anyway.
  const float n = w > 0 ? radius * radius * density / (w * w) : 0.f;
  // Capped before the cast, since a float beyond the range of int has no defined conversion; NaN
  // fails both comparisons and gives 0. Radius 5, half width 0.3 and density 1 give 25 / 0.09, so
  // 277.
  maxPedestrians = n >= 1e6f ? 1000000 : n > 0 ? int(n) : 0;
}

// The factor counts squared: a density of 0.5 asks for a quarter of maxPedestrians, so 277 becomes
// 69.
int PedPoint::wants(float density) const
{
  const float n = float(maxPedestrians) * density * density;
  return n >= 1e6f ? 1000000 : n > 0 ? int(n) : 0; // a script's density has no bound
}

void Pedestrians::buildGrid()
{
  // A point nowhere is in no cell: its rectangle is an inverted one.
  std::vector<GridRect> rects;
  // One rectangle per point, in the order of points, because zonePass() uses the grid's indices
  // directly as indices into points.
  rects.reserve(points.size());
  for (const PedPoint &p : points)
    if (std::isfinite(p.pos.x) && std::isfinite(p.pos.z) && std::isfinite(p.radius))
      rects.push_back({p.pos.x - p.radius, p.pos.z - p.radius, p.pos.x + p.radius, p.pos.z + p.radius});
    else
      rects.push_back({1, 1, 0, 0});
  const float size = ped_config.frontVisibleDistance;
  // A cell size that is tiny, huge or NaN is replaced by 1.
  grid.build(rects, size >= 0.01f && size < 1e30f ? size : 1);
}

Pedestrians::Pedestrians()
{
  // The old manager goes first: its destructor clears the global pointer, which would wipe out the
  // new value if the assignment came before.
  delete the_pedestrians;
  the_pedestrians = this;
}

// Each pedestrian's destructor takes it off its point's list, so all of them, in slots and far
// away, are deleted here while points still exists.
Pedestrians::~Pedestrians()
{
  if (the_pedestrians == this)
    the_pedestrians = nullptr;
  for (PedCharacterSlot &s : characterSlots)
  {
    if (s.character)
      s.character->destroy();
    delete s.owner;
  }
  farPedestrians.clear();
}

bool Pedestrians::loadConfig(IGenLoad &s) { return loadConfig(s, DataBlock(CONFIG_FILE)); }

// The configuration is read before the points because setup() and buildGrid() depend on it.
// Returns false when a count is refused; a link to a point that doesn't exist is fatal.
bool Pedestrians::loadConfig(IGenLoad &s, const DataBlock &cfg)
{
  read_config(cfg);
  kindResources.clear();
  for (int i = 0; i < cfg.blockCount(); i++)
    kindResources.emplace_back(cfg.getBlock(i)->getStr("resource", ""));

  s.beginTaggedBlock();
  int32_t n;
  // The smallest record of a point: position 12, radius 4, lighting 108 and link count 4, so 128
  // bytes.
  constexpr int point_size = 12 + 4 + 27 * 4 + 4;
  if (!read_count(s, point_size, n))
    return false;
  // The block's length is not held to the stream's: points are stored as they are read, so a count far
  // beyond the data ends in the stream's read error, not in its memory.
  points.clear();
  points.reserve(size_t(n < 1024 ? n : 1024));
  std::vector<std::vector<int32_t>> links;
  links.reserve(points.capacity());
  for (int32_t i = 0; i < n; i++)
  {
    PedPoint &p = points.emplace_back();
    s.read(&p.pos, sizeof(p.pos));
    p.radius = s.readReal();
    s.read(p.lighting, sizeof(p.lighting));
    int32_t k;
    if (!read_count(s, 4, k))
      return false;
    std::vector<int32_t> &l = links.emplace_back();
    for (int32_t j = 0; j < k; j++)
      l.push_back(s.readInt());
  }
  s.endBlock();
  // Links become pointers only now: while points was still growing, a reallocation would have left
  // earlier pointers dangling.
  for (size_t i = 0; i < points.size(); i++)
  {
    for (int32_t j : links[i])
    {
      if (j < 0 || j >= n)
        bad_point(j, points.size());
      points[i].links.push_back(&points[size_t(j)]);
    }
    points[i].setup(ped_config.maxDensity);
  }
  buildGrid();
  return true;
}

// Fills the pool once; later calls do nothing. It needs loadConfig() first, for the pool's size
// and the kinds.
void Pedestrians::createCharacters()
{
  if (!characterSlots.empty())
    return;
  for (int i = 0; i < ped_config.maxCharactersCount; i++)
  {
    PedCharacterSlot slot;
    // Without kinds the slot has no character: its owner is simulated, not drawn.
    if (!kindResources.empty())
    {
      // The cast to unsigned keeps the remainder from being negative.
      slot.kind = int(unsigned(engine_rand()) % kindResources.size());
      const std::string &res = kindResources[size_t(slot.kind)];
      auto *r = res.empty() ? nullptr : reinterpret_cast<IAnimCharacter2 *>(get_game_resource(res.c_str(), false));
      if (r)
      {
        // The slot owns this clone until the manager's destructor destroys it; the resource itself
        // is given back at once.
        slot.character = r->clone(true);
        release_game_resource(reinterpret_cast<GameResource *>(r));
      }
      if (IAnimCharacter2 *c = slot.character)
      {
        c->setEnabled(true);
        c->invalidateAnimation();
        c->prepareRender(true);
        slot.walk = find_anim_state(*c, "k_walk");
        slot.wait = find_anim_state(*c, "k_wait");
        slot.left = find_anim_state(*c, "k_left");
        slot.right = find_anim_state(*c, "k_right");
        slot.jumpForward = find_anim_state(*c, "k_jump_forward");
        slot.jumpBackward = find_anim_state(*c, "k_jump_backward");
      }
    }
    characterSlots.push_back(slot);
    freeSlots++;
  }
}

// The pointer leads into points, so it is good only until the next loadConfig(). A bad index ends
// in a fatal error, not in null.
PedPoint *Pedestrians::getPoint(int i)
{
  if (i < 0 || size_t(i) >= points.size())
    bad_point(i, points.size());
  return &points[size_t(i)];
}

bool Pedestrians::isFar(const Pedestrian *p) const
{
  return std::any_of(farPedestrians.begin(), farPedestrians.end(), [&](const auto &f) { return f.get() == p; });
}

// A pedestrian has one owner, the far list or a slot. Erasing the far entry deletes it through its
// smart pointer, while a slot's owner is deleted by hand and the slot is counted free again. Found
// in neither place, it is a fatal error.
void Pedestrians::removePedestrian(Pedestrian *p)
{
  auto it = std::find_if(farPedestrians.begin(), farPedestrians.end(), [&](const auto &f) { return f.get() == p; });
  if (it != farPedestrians.end())
  {
    farPedestrians.erase(it);
    return;
  }
  for (PedCharacterSlot &s : characterSlots)
    if (s.owner == p)
    {
      s.owner = nullptr;
      freeSlots++;
      delete p;
      return;
    }
  set_fatal_location("traffic/pedestrians", __LINE__);
  fatal_error("can't remove pedestrian %p", static_cast<void *>(p));
}

// The flag mirrors membership in the list, so a point seen by several viewers is listed once.
void Pedestrians::zoneJoin(PedPoint *p, PedZone z)
{
  if (!p->inZone[z])
  {
    p->inZone[z] = true;
    zones[z].push_back(p);
  }
}

// Rebuilds the zones from the viewers, marks points and sidewalks that cars stand on, and empties
// the points that have gone out of sight. The previous zones are kept so that changes can be told
// from what stayed.
void Pedestrians::zonePass()
{
  auto move_zone = [&](PedZone from, PedZone to) {
    // The old flags of the target zone are cleared before the new ones are set; in the other order
    // a point in both lists would end up unflagged.
    for (PedPoint *p : zones[to])
      p->inZone[to] = false;
    zones[to].swap(zones[from]);
    zones[from].clear();
    for (PedPoint *p : zones[to])
    {
      p->inZone[from] = false;
      p->inZone[to] = true;
    }
  };
  move_zone(PED_NEAR, PED_PREV_NEAR);
  move_zone(PED_VISIBLE, PED_PREV_VISIBLE);
  for (PedPoint *p : zones[PED_FULL_RATE])
    p->inZone[PED_FULL_RATE] = false;
  zones[PED_FULL_RATE].clear();

  for (const TMatrix &v : viewers)
  {
    const Point3 eye = v.col[3];
    grid.forEachAround(eye.x, eye.z, [&](int32_t i) {
      PedPoint *p = &points[size_t(i)];
      const Point3 d = p->pos - eye;
      const float d2 = d * d;
      // Close to the viewer the direction doesn't matter: the point joins every current zone, even
      // behind the eye.
      if (d2 < p->rearSq)
      {
        zoneJoin(p, PED_VISIBLE);
        zoneJoin(p, PED_NEAR);
        zoneJoin(p, PED_FULL_RATE);
      }
      else if (d2 < p->frontSq)
      {
        zoneJoin(p, PED_VISIBLE);
        // Dividing by the distance turns the dot product into the cosine of the angle to the view
        // axis. A point in range but outside the cone is visible without being near.
        if (d * v.col[2] / std::sqrt(d2) > p->cosLimit)
          zoneJoin(p, PED_NEAR);
      }
    });
  }

  // The last pass marked only points that were visible then, and these are now the previous ones,
  // so this clears every mark it made.
  for (PedPoint *p : zones[PED_PREV_VISIBLE])
    p->carOnPoint = false;
  // All cars are cleared before any point is tested, because one overlap with any point is enough
  // to set the flag.
  for (const PedCar &car : cars)
    if (car.onSidewalk)
      *car.onSidewalk = false;
  for (PedPoint *p : zones[PED_VISIBLE])
    for (const PedCar &car : cars)
    {
      const float reach = car.halfWidth + p->radius;
      // Squares are compared to save a root: a half width of 1 and a radius of 5 overlap while the
      // centres are less than 6 apart, or 36 squared.
      if (reach * reach > len_sq(car.pos - p->pos))
      {
        p->carOnPoint = true;
        if (car.onSidewalk)
          *car.onSidewalk = true;
      }
    }
  // The loop ends because deleting a pedestrian also removes it from this same list, through its
  // destructor.
  for (PedPoint *p : zones[PED_PREV_VISIBLE])
    if (!p->inZone[PED_VISIBLE])
      while (!p->pedestrians.empty())
        removePedestrian(p->pedestrians.back());
}

void Pedestrians::spawn()
{
  const float d = density_factor;
  std::vector<std::pair<PedPoint *, int>> wanting;
  float total = 0;
  for (PedPoint *p : zones[PED_NEAR])
  {
    // Only a point that has just become near is filled. One that stays near isn't topped up until
    // it has left the zone and come back.
    if (p->inZone[PED_PREV_NEAR])
      continue;
    const int deficit = p->wants(d) - int(p->pedestrians.size());
    if (deficit > 0)
    {
      wanting.emplace_back(p, deficit);
      total += float(deficit);
    }
  }
  // Every slot before the cursor has an owner, so the search never starts over. After a failed
  // spawn the cursor stays, and the same slot is tried again.
  size_t cursor = 0;
  // The free slots are shared by deficit: with 10 free and deficits of 30 and 10, the first point
  // gets int(10 / 40 * 30 + 0.5), so 8.
  for (auto &[point, deficit] : wanting)
  {
    if (freeSlots <= 0)
      return;
    // Shares of a pool smaller than half the points' deficits round to 0 for every point: each point
    // gets at least one pedestrian while slots are free.
    const int n = std::min(deficit, std::max(1, int(float(freeSlots) / total * float(deficit) + 0.5f)));
    for (int k = 0; k < n && freeSlots > 0; k++)
    {
      while (cursor < characterSlots.size() && characterSlots[cursor].owner)
        cursor++;
      if (cursor >= characterSlots.size())
        return;
      PedCharacterSlot &slot = characterSlots[cursor];
      const Point2 range = ped_config.pedSpeedDisperse;
      auto *p = new Pedestrian(slot.kind, range.x + rand_unit() * (range.y - range.x));
      slot.owner = p;
      freeSlots--;
      // No free spot on the point: the pedestrian is not made after all and its slot is free again.
      if (!point->addPedestrian(p, true))
      {
        slot.owner = nullptr;
        freeSlots++;
        delete p;
      }
    }
  }
}

// Moves the pedestrians that hold slots, those at full rate on each call and the rest on every
// tenth, and passes those no longer near to the far list.
void Pedestrians::moveSlotOwners(float dt, bool tenth)
{
  for (PedCharacterSlot &slot : characterSlots)
  {
    Pedestrian *p = slot.owner;
    if (!p)
      continue;
    if (!p->inZone(PED_NEAR))
    {
      // The pedestrian lives on without a character, which stays with the slot for its next owner.
      farPedestrians.emplace_back(p);
      slot.owner = nullptr;
      freeSlots++;
      continue;
    }
    const bool full = p->inZone(PED_FULL_RATE);
    if (!full && !tenth)
      continue;
    // A step on every tenth call stands for ten calls: with dt 0.02 it covers 0.2.
    const float step = full ? dt : 10 * dt;
    // A walk is animated at the pedestrian's own pace, since update() scales its movement by the
    // same factor.
    if (slot.character)
      slot.character->act(p->state == 1 ? step * p->speedFactor : step);
    // False means the pedestrian left its old point and the next one, out of every zone, refused
    // it. It is on no point's list by then, so deleting it is all that remains.
    if (!p->update(step))
    {
      slot.owner = nullptr;
      freeSlots++;
      delete p;
    }
  }
}

// Far pedestrians that are near again get a slot back, or are deleted when none is free.
void Pedestrians::giveSlots()
{
  for (size_t i = 0; i < farPedestrians.size();)
  {
    Pedestrian *p = farPedestrians[i].get();
    if (!p->inZone(PED_NEAR))
    {
      i++;
      continue;
    }
    if (freeSlots <= 0)
    {
      farPedestrians.erase(farPedestrians.begin() + std::ptrdiff_t(i));
      continue;
    }
    // A free slot of the pedestrian's own kind is preferred; otherwise the first free one serves
    // and the pedestrian takes on its kind.
    PedCharacterSlot *free = nullptr;
    for (PedCharacterSlot &s : characterSlots)
      if (!s.owner && (!free || (s.kind == p->kind && free->kind != p->kind)))
        free = &s;
    // Released before the entry is erased, or the erase would delete the pedestrian the slot now
    // owns.
    free->owner = farPedestrians[i].release();
    p->kind = free->kind;
    if (free->character)
      free->character->resetAnimation();
    // No state equals -1, so the next updateCharacter() starts an animation instead of taking the
    // last owner's for its own.
    free->currentAnimState = -1;
    farPedestrians.erase(farPedestrians.begin() + std::ptrdiff_t(i));
    freeSlots--;
  }
}

void Pedestrians::carReactions(bool tenth)
{
  const float w = ped_config.pedHalfWidth, h = ped_config.pedHeight;
  for (const PedCar &car : cars)
    for (PedCharacterSlot &slot : characterSlots)
    {
      Pedestrian *p = slot.owner;
      // Pedestrians outside the full rate zone are tested only on the calls that move them.
      if (!p || !p->reacts() || (!tenth && !p->inZone(PED_FULL_RATE)))
        continue;
      // The ends are drawn in by the radius so that the capsule spans exactly the height: 0.3 and
      // 2 give a segment from 0.3 to 1.7, covering 0 to 2.
      const Point3 a(p->pos.x, p->pos.y + w, p->pos.z), b(p->pos.x, p->pos.y + h - w, p->pos.z);
      if (boxes_overlap(a, b, w, car.capsuleStart, car.capsuleEnd, car.capsuleRadius) &&
          segment_distance(a, b, car.capsuleStart, car.capsuleEnd) < w + car.capsuleRadius)
        p->dodge(car.pos, car.velocity);
    }
}

// Makes pedestrians jump before a player's car reaches them, where carReactions() waits for the
// capsules to meet.
void Pedestrians::lookAhead()
{
  for (const PedCar &car : cars)
  {
    if (!car.player)
      continue;
    const float speed = car.velocity.length();
    if (!(speed > 0))
      continue;
    const Point3 n = car.velocity * (1 / speed);
    float reach = 10;
    Point3 normal;
    // The trace shortens reach to the first obstacle ahead, so pedestrians beyond a wall don't
    // react.
    ped_trace(car.pos, n, reach, normal);
    for (PedCharacterSlot &slot : characterSlots)
    {
      Pedestrian *p = slot.owner;
      if (!p || !p->reacts())
        continue;
      const Point3 to = p->pos - car.pos;
      const float d = to.length();
      if (!(d > 0))
        continue;
      const Point3 e = to * (1 / d);
      // The speed of the car towards the pedestrian. At 20 and a backward jump time of 0.5 the
      // limit is 10; the 0.9 confines it to about 26 degrees either side of the car's course.
      const float k = car.velocity * e;
      if (k > 0 && n * e > 0.9f && d < reach && d <= ped_config.pedJumpBackwardTime * k)
        p->dodge(car.pos, car.velocity);
    }
  }
}

// The order matters: the zones are renewed before anyone moves by them, and returning pedestrians
// take free slots before spawn() fills the rest. Characters are updated after carReactions(), so
// those dodges show at once, while a dodge from lookAhead() shows at the character's next update.
void Pedestrians::act(float dt)
{
  const bool tenth = actCounter++ % 10 == 0;
  if (tenth)
    zonePass();
  moveSlotOwners(dt, tenth);
  if (tenth)
  {
    for (size_t i = 0; i < farPedestrians.size();)
      if (farPedestrians[i]->update(dt))
        i++;
      else
        farPedestrians.erase(farPedestrians.begin() + std::ptrdiff_t(i));
    // With no slots at all, giveSlots() would delete every far pedestrian that comes near.
    if (!characterSlots.empty())
      giveSlots();
    if (freeSlots > 0)
      spawn();
  }
  carReactions(tenth);
  for (PedCharacterSlot &slot : characterSlots)
    if (slot.owner && slot.character && (tenth || slot.owner->inZone(PED_FULL_RATE)))
      slot.owner->updateCharacter(slot);
  lookAhead();
}

void Pedestrians::beforeRender()
{
  for (PedCharacterSlot &slot : characterSlots)
  {
    Pedestrian *p = slot.owner;
    if (!p || !slot.character || !p->currentPoint)
      continue;
    // Each call closes 5% of the gap to the point's lighting, so a change of point fades in: about
    // half the gap is left after 14 calls.
    for (int i = 0; i < 27; i++)
      p->lighting[i] += (p->currentPoint->lighting[i] - p->lighting[i]) * 0.05f;
    float sh[27];
    // Clouds and car lights go into a copy; added to the stored values, they would build up from
    // frame to frame.
    std::copy(std::begin(p->lighting), std::end(p->lighting), sh);
    apply_cloudy_lighting(sh);
    if (fans_add_car_lights_at)
      fans_add_car_lights_at(p->pos, sh);
    slot.character->setLighting(sh);
    slot.character->beforeRender();
  }
}

void Pedestrians::render()
{
  shadermesh_reset_state();
  // A free slot keeps its character, so the owner is checked too, or characters without a
  // pedestrian would be drawn.
  for (PedCharacterSlot &slot : characterSlots)
    if (slot.owner && slot.character)
      slot.character->render(1.f);
  shadermesh_end_render();
}

void Pedestrians::renderTrans()
{
  shadermesh_reset_state();
  for (PedCharacterSlot &slot : characterSlots)
    if (slot.owner && slot.character)
      slot.character->renderTrans(1.f);
  shadermesh_end_render();
}
