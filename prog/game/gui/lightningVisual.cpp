// Lightning bolts: spawned on a period, aged by their lifetime, drawn as cached lines inside the
// visual's sector with a grey that fades with their life.
#include "effectVisuals.h"
#include "effectVisuals_local.h"
#include <guiLua/mvu_luaGuiCore.h>
#include <math/mvu_random.h>
#include <algorithm>
#include <cmath>

namespace
{
// Runs the bolts of every living lightning visual. Constructors and destructors keep a shared
// list, and actAll walks it to age the bolts and spawn new ones. A bolt stores a full turn of
// points as angles and radii in units of an 800 by 600 screen; segments cuts it to the sector and
// scales it only when render draws. Changes to the sector therefore show at once on bolts already
// alive.
constexpr float full_turn = 6.2831855f;
// Angle steps below this would make bolts of ever more points; no bolt has more than 4096.
constexpr float least_step = full_turn / 4096.f;

std::vector<LightningVisual *> &lightning_visuals()
{
  static std::vector<LightningVisual *> list;
  return list;
}

// Linear between the ends: a draw of 0 gives lo and 32767 gives hi.
float random_between(float lo, float hi) { return lo + float(engine_rand()) * (hi - lo) / 32767.f; }
} // namespace

LightningVisual::LightningVisual() : GuiClassVisual(CLSID_GuiVisual, "LightningVisual") { lightning_visuals().push_back(this); }

LightningVisual::~LightningVisual()
{
  std::vector<LightningVisual *> &list = lightning_visuals();
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end())
    list.erase(it);
}

void LightningVisual::spawn()
{
  auto bolt = std::make_unique<LightningBolt>();
  // Scaled once, at birth: a thickness of 2 becomes 4 on a screen 1600 wide and stays so for the
  // bolt's life.
  bolt->thickness = random_between(minThickness, maxThickness) * StdGuiRender::screen_width() / 800.f;
  bolt->lifetime = random_between(minLive, maxLive);
  bolt->life = 1;
  float angle = 0;
  do
  {
    bolt->points.push_back({angle, random_between(minRadius, maxRadius)});
    // The lower bound also guarantees an end when the segment fields are zero or negative. With
    // the defaults of 0.05 to 0.2 radians a turn takes about 32 to 126 points.
    angle += std::max(random_between(minSegment, maxSegment), least_step);
  } while (angle < full_turn);
  bolts.push_back(std::move(bolt));
}

void LightningVisual::act(float dt)
{
  for (size_t i = 0; i < bolts.size();)
  {
    LightningBolt &b = *bolts[i];
    // Life falls from 1 to 0 over lifetime seconds: with a lifetime of 0.5, a step of 0.1 takes
    // off 0.2.
    b.life = b.life - dt / b.lifetime;
    if (b.life > 0)
      i++;
    else
      bolts.erase(bolts.begin() + long(i));
  }
  // Time beyond the period is discarded, so a step of 1 second with a period of 0.3 still gives
  // one bolt. It spawns after the ageing above and so starts with its full life.
  if (spawnTimer + dt > spawnPeriod)
  {
    spawnTimer = 0;
    spawn();
  }
  else
    spawnTimer += dt;
}

void LightningVisual::actAll(float dt)
{
  std::vector<LightningVisual *> &list = lightning_visuals();
  for (size_t i = 0; i < list.size(); i++)
    list[i]->act(dt);
}

std::vector<std::pair<Point2, Point2>> LightningVisual::segments(const LightningBolt &bolt, float cx, float cy) const
{
  std::vector<std::pair<Point2, Point2>> lines;
  const float sx = StdGuiRender::screen_width() / 800.f, sy = StdGuiRender::screen_height() / 600.f;
  auto at = [&](const LightningPoint &p) {
    // Point angles start at 0, so the sector's start is added here. The last line is cut at the
    // sector's edge: with a sector from 0 to 1.5708, a point at 1.65 is drawn at 1.5708 with its
    // own radius.
    const float a = std::min(p.angle + minAngle, maxAngle);
    // The sine is subtracted because screen y grows downwards.
    return Point2(cx + p.radius * std::cos(a) * sx, cy - p.radius * std::sin(a) * sy);
  };
  const std::vector<LightningPoint> &pts = bolt.points;
  // Comparing j + 1 avoids size() - 1, which would wrap round for a bolt without points.
  for (size_t j = 0; j + 1 < pts.size() && pts[j].angle < maxAngle - minAngle; j++)
    lines.emplace_back(at(pts[j]), at(pts[j + 1]));
  return lines;
}

void LightningVisual::render(Event &event)
{
  StdGuiRender::set_texture(BAD_TEXTUREID);
  StdGuiRender::start_cache();
  const float cx = rect.left + rect.width / 2, cy = rect.top + rect.height / 2;
  for (const std::unique_ptr<LightningBolt> &b : bolts)
  {
    // Clamped before the cast so that the value fits a byte; a life of 0.5 gives 127. The alpha
    // gets the same value, so colour and opacity fade together.
    const uint8_t grey = uint8_t(std::clamp(b->life, 0.f, 1.f) * 255.f);
    StdGuiRender::set_color(E3DCOLOR(grey, grey, grey, grey));
    for (const auto &[p, q] : segments(*b, cx, cy))
      StdGuiRender::draw_line(p.x, p.y, q.x, q.y, b->thickness);
  }
  StdGuiRender::end_cache();
  GuiVisual::render(event);
}

namespace
{
constexpr float degrees = 3.1415927f / 180.f;

// One setter body for all fields, chosen at compile time. Only the two angle setters convert
// degrees, so setMaxAngle(90) stores 1.5708, while the segment lengths are taken as radians.
template <float LightningVisual::*Field, bool Degrees = false>
int set_field(LightningVisual &v, lua_State *L)
{
  v.*Field = lua_gui_to_float(L, 1) * (Degrees ? degrees : 1.f);
  return 0;
}

// The ## drops the comma before an empty argument list, so a row without the third argument keeps
// Degrees at false.
#define LIGHTNING_SETTER(name, field, ...) {name, lua_gui_method<LightningVisual, set_field<&LightningVisual::field, ##__VA_ARGS__>>}
const LuaGuiMethod lightning_methods[] = {LIGHTNING_SETTER("setMinRadius", minRadius),
  LIGHTNING_SETTER("setMaxRadius", maxRadius), LIGHTNING_SETTER("setMinAngle", minAngle, true),
  LIGHTNING_SETTER("setMaxAngle", maxAngle, true), LIGHTNING_SETTER("setMinThickness", minThickness),
  LIGHTNING_SETTER("setMaxThickness", maxThickness), LIGHTNING_SETTER("setMinSegment", minSegment),
  LIGHTNING_SETTER("setMaxSegment", maxSegment), LIGHTNING_SETTER("setMinLive", minLive),
  LIGHTNING_SETTER("setMaxLive", maxLive), LIGHTNING_SETTER("setSpawnPeriod", spawnPeriod), {nullptr, nullptr}};
#undef LIGHTNING_SETTER

void *new_lightning(lua_State *) { return static_cast<GuiVisual *>(new LightningVisual); }
} // namespace

const LuaGuiClass lightning_visual_lua_class = {"LightningVisual", "GuiVisual", new_lightning, lua_gui_visual_destroy,
  lightning_methods, lua_gui_visual_index, lua_gui_visual_newindex, lua_gui_visual_name, nullptr, nullptr};
