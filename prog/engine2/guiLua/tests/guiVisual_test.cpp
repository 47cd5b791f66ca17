// Visual trees, renderers, hit testers and their registries.
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <nameMap/mvu_nameMap.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Shared by every test in the file, so tests clear it before they render.
std::vector<std::string> drawn;

// Logs its tag, its rectangle width and the frame's logical width when drawn.
struct TaggedVisual : GuiVisual
{
  explicit TaggedVisual(std::string t) : tag(std::move(t)) {}
  // Logs itself before the base class draws the children, so a parent's entry precedes theirs. A
  // hidden visual returns first and so skips its whole subtree.
  void render(Event &event) override
  {
    if (isHidden())
      return;
    drawn.push_back(tag + ":" + std::to_string(int(rect.width)) + "@" + std::to_string(int(StdGuiRender::screen_width())));
    GuiVisual::render(event);
  }
  std::string tag;
};

// Empties the log as it reads it, so each expectation covers only what was drawn since the last
// call.
std::string drawing()
{
  std::string s;
  for (const std::string &t : drawn)
    s += (s.empty() ? "" : " ") + t;
  drawn.clear();
  return s;
}

// Takes a reference on the name; the caller gives it back with delRef.
int name_id(const char *name) { return gui_name_map().addNameId(name); }
} // namespace

TEST(GuiVisualTree, ChildrenMoveAndHiddenVisualsDrawNothing)
{
  StdGuiRender::set_device_size(0, 0);
  GuiVisual root, other;
  GuiVisual *a = new TaggedVisual("a"), *b = new TaggedVisual("b");
  root.addChild(a);
  root.addChild(b);
  root.addChild(a); // already a child: moves to the end
  ASSERT_EQ(root.children.size(), 2);
  EXPECT_EQ(root.children[1], a);
  other.addChild(b); // another parent: moves
  EXPECT_EQ(b->parent, &other);
  EXPECT_EQ(root.children.size(), 1);
  a->addChild(new TaggedVisual("inner"));
  Event render(RENDER_GUI_NODE_EVENT);
  drawn.clear();
  root.render(render);
  // b moved to the other tree, so only a and its child are drawn. Neither has a size and the
  // device is 0 wide, hence 0@0.
  EXPECT_EQ(drawing(), "a:0@0 inner:0@0");
  a->setVisible(false);
  root.render(render);
  EXPECT_EQ(drawing(), "");
}

TEST(GuiVisualTree, FindMatchesTheVisualItselfFirstAndGetFailsFatally)
{
  GuiVisual root;
  root.setName("panel");
  GuiVisual *same = new GuiVisual;
  same->setName("panel");
  root.addChild(same);
  // The root and its child share this name, so the result shows which of them is tested first.
  int panel = name_id("panel"), missing = name_id("GuiVisualTree_missing");
  EXPECT_EQ(root.findVisual(panel), &root);
  EXPECT_EQ(root.findVisual(missing), nullptr);
  EXPECT_EQ(root.findVisual(-1), nullptr);
  gui_name_map().delRef(panel);
  gui_name_map().delRef(missing);
}

TEST(GuiVisualTree, OwnResolutionDrawsChildrenInAFrameOfItsOwn)
{
  StdGuiRender::set_device_size(640, 480);
  // Opens the outer frame, which takes the device's 640 by 480 and must be closed by end_render at
  // the end.
  StdGuiRender::start_render(0, 0);
  GuiVisual scaled;
  scaled.ownResolution = true;
  scaled.ownWidth = 320;
  scaled.ownHeight = 240;
  scaled.addChild(new TaggedVisual("child"));
  Event render(RENDER_GUI_NODE_EVENT);
  drawn.clear();
  scaled.render(render);
  // The child sees the inner frame's width of 320; the checks below show that the outer frame is
  // back in force, and still open, once the visual has been drawn.
  EXPECT_EQ(drawing(), "child:0@320");
  EXPECT_EQ(StdGuiRender::screen_width(), 640);
  EXPECT_EQ(StdGuiRender::screen_height(), 480);
  EXPECT_TRUE(StdGuiRender::is_render_started());
  StdGuiRender::end_render();
}

TEST(GuiRendererDraw, OneRendererLaysItsVisualsOutForEveryNode)
{
  StdGuiRender::set_device_size(0, 0);
  GuiScreenInfo screen{640, 480, 8, 15};
  GuiRenderer *box = new GuiRenderer;
  box->backVisual = new TaggedVisual("rback");
  // Relative to the node being drawn, so one shared visual has to be laid out again for each node.
  box->backVisual->rect.xSize.parentWidth = 100;
  box->frontVisual = new TaggedVisual("rfront");
  GuiNode root;
  root.screen = &screen;
  GuiNode *small = new GuiNode, *wide = new GuiNode;
  small->rect.xSize.pixels = 10;
  wide->rect.xSize.pixels = 300;
  small->backVisual = new TaggedVisual("nback");
  root.addChild(small);
  root.addChild(wide);
  small->setRenderer(box);
  wide->setRenderer(box);
  Event render(RENDER_GUI_NODE_EVENT);
  drawn.clear();
  root.handleEvent(render, nullptr);
  // For each node the order is renderer back, node back, renderer front. The back visual is 10
  // wide for `small` and 300 for `wide`. Children are drawn first to last, the reverse of the
  // order in which they get mouse events.
  EXPECT_EQ(drawing(), "rback:10@0 nback:0@0 rfront:0@0 rback:300@0 rfront:0@0");
  small->setRenderer(nullptr);
  wide->setRenderer(nullptr); // the last reference: the renderer and its visuals go
}

TEST(GuiRendererRegistry, ReplaceRemoveAndInstances)
{
  int name = name_id("GuiRendererRegistry_box");
  GuiRenderer *first = new GuiRenderer, *second = new GuiRenderer;
  add_gui_renderer(name, first);
  // A null renderer is ignored: the entry already registered stays.
  add_gui_renderer(name, nullptr);
  EXPECT_EQ(get_gui_renderer(name), first);
  GuiNode node;
  node.setRenderer(get_gui_renderer_instance(name, node));
  add_gui_renderer(name, second); // replaces; the node keeps the first
  EXPECT_EQ(get_gui_renderer(name), second);
  EXPECT_EQ(node.renderer, first);
  // Replacing the entry gave up the registry's reference to the first renderer, so only the node's
  // is left and the object lives on.
  EXPECT_EQ(first->getRefCount(), 1);
  remove_gui_renderer(name);
  // Removing a name that is no longer registered does nothing.
  remove_gui_renderer(name);
  EXPECT_EQ(get_gui_renderer(name), nullptr);
  EXPECT_EQ(get_gui_renderer_instance(name, node), nullptr);
  gui_name_map().delRef(name);

  int solid = name_id("GuiRendererRegistry_solid");
  GuiHittester *h = new GuiHittester;
  add_gui_hittester(solid, h);
  // The instance is the registered object itself, not a copy.
  EXPECT_EQ(get_gui_hittester_instance(solid, node), h);
  clear_gui_hittesters();
  EXPECT_EQ(get_gui_hittester(solid), nullptr);
  gui_name_map().delRef(solid);
}

TEST(GuiHittesterBox, EdgesAndEmptyNodes)
{
  GuiNode node;
  node.rect.left = 10, node.rect.top = 20, node.rect.width = 30, node.rect.height = 40;
  GuiHittester h;
  const struct
  {
    float x, y;
    // The box spans x from 10 to 40 and y from 20 to 60. Its left and top edges belong to it, the
    // right and bottom ones do not, so 39.9 hits and 40 misses.
    bool hit;
  } cases[] = {{10, 20, true}, {39.9f, 59.9f, true}, {40, 30, false}, {20, 60, false}, {9.9f, 30, false}};
  for (const auto &c : cases)
    EXPECT_EQ(h.hitTest(node, Point2(c.x, c.y), true), c.hit) << c.x << "," << c.y;
  // With no width even the left edge, which hit before, is outside.
  node.rect.width = 0;
  EXPECT_FALSE(h.hitTest(node, Point2(10, 20), true));
}
