// The demo level drawn with scene visibility and without: from the grass west of the south-west
// building, the south-east building stands wholly behind it and the north-west one outside the view.
// Hardware occlusion and frustum culling leave both out, and the frames stay the same.
#include "demoLevelFixture.h"

#include <dataBlock/mvu_dataBlock.h>
#include <scene/mvu_visibility.h>

#include <algorithm>
#include <memory>
#include <set>

namespace
{
// Counts the opaque draws of its node.
class DrawCounter final : public RenderSceneNodeHook
{
public:
  bool test(const Point3 *, const BBox3 *) override { return true; }
  void begin(int pass) override { draws += pass == 0; }
  void end(int) override {}
  void release() override {}
  int draws = 0;
};

// Pixels of b off a's colour by more than 4 in a channel (every pixel when the sizes differ).
int differing_pixels(const Frame &a, const Frame &b)
{
  if (a.px.size() != b.px.size())
    return int(std::max(a.px.size(), b.px.size()));
  int n = 0;
  for (size_t i = 0; i < a.px.size(); i++)
    n += !near4(a.px[i], b.px[i]);
  return n;
}
} // namespace

class DemoLevelVisibility : public DemoLevelDevice
{
protected:
  void SetUp() override
  {
    DemoLevelDevice::SetUp();
    if (HasFatalFailure())
      return;
    DataBlock settings;
    settings.addBlock("hardwareOcclusion")->setBool("enabled", true);
    vis = std::make_unique<SceneVisibility>(settings);
    ASSERT_TRUE(vis->hardwareOcclusion());
    // Nodes take their query holders while they load.
    set_scene_visibility(vis.get());
  }
  void beforeShadersGo() override { vis.reset(); }

  // One frame with or without scene visibility; the names of the nodes drawn.
  std::set<std::string> frame(RenderScene &s, bool visible, Frame &out)
  {
    set_scene_visibility(visible ? vis.get() : nullptr);
    for (DrawCounter &c : counters)
      c.draws = 0;
    out = draw_frame([&] {
      Driver3d::clearview(Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
      if (visible)
        vis->beforeRender();
      shadermesh_reset_state();
      s.renderOpaque();
      s.renderTrans();
      shadermesh_end_render();
      if (visible)
        vis->renderBoxQueries();
    });
    Driver3d::update_screen(false);
    std::set<std::string> drawn;
    for (int i = 0; i < s.nodes.size(); i++)
      if (counters[size_t(i)].draws)
        drawn.insert(s.nodes[i]->name);
    return drawn;
  }

  std::unique_ptr<SceneVisibility> vis;
  std::vector<DrawCounter> counters;
};

TEST_F(DemoLevelVisibility, HiddenAndOutsideBuildingsAreNotDrawnAndTheFrameStaysTheSame)
{
  RenderScene *s = loadLevel();
  ASSERT_TRUE(s);
  counters.resize(size_t(s->nodes.size()));
  for (int i = 0; i < s->nodes.size(); i++)
  {
    ASSERT_TRUE(s->nodes[i]->query) << s->nodes[i]->name;
    s->nodes[i]->hook = &counters[size_t(i)];
  }

  const TMatrix view = setCamera(Point3(-58, 10, -32), Point3(0, 6, -28), 1.f);
  Frame all;
  const std::set<std::string> drawnAll = frame(*s, false, all);
  EXPECT_EQ(drawnAll.size(), 14u);

  // The first frame culls by the view only: the query results are not in yet. The pit under the land's
  // hole lies behind the camera.
  Frame culled;
  std::set<std::string> outside = drawnAll;
  outside.erase("building_nw");
  outside.erase("pit");
  EXPECT_EQ(frame(*s, true, culled), outside);
  // They arrive a frame or a few later; the hidden building then stays out, and so does the street lamp
  // behind the south-west building.
  std::set<std::string> hidden = outside, drawn;
  for (const char *behind : {"building_se", "street_lamp", "street_lamp_head"})
    hidden.erase(behind);
  int frames = 0;
  while (frames < 30 && (drawn = frame(*s, true, culled)) != hidden)
    frames++;
  EXPECT_EQ(drawn, hidden) << "after " << frames << " frames";
  EXPECT_LT(drawn.size(), drawnAll.size());
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(frame(*s, true, culled), hidden);

  EXPECT_EQ(differing_pixels(all, culled), 0);
  // The north-east building shows past the south-west one's corner (the sky is black).
  EXPECT_NE(pixelOf(culled, view, Point3(15, 12, 39)), 0u);

  // From above the south end every building is in sight again: the box queries bring the hidden
  // one back, and once its own drawing is found visible it is queried without its box. The pit under
  // the land's hole lies beyond the view.
  setCamera(Point3(0, 25, -75), Point3(0, 0, 10), 1.f);
  EXPECT_EQ(frame(*s, false, all), drawnAll);
  std::set<std::string> inSight = drawnAll;
  inSight.erase("pit");
  frames = 0;
  while (frames < 30 && (drawn = frame(*s, true, culled)) != inSight)
    frames++;
  EXPECT_EQ(drawn, inSight) << "after " << frames << " frames";
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(frame(*s, true, culled), inSight);
  EXPECT_EQ(differing_pixels(all, culled), 0);
}
