// The scrolled node list: stacking and scroll bounds, clamping, the wheel, the mouse gate and
// child access; the property editor's records beside its children and its event.
#include "widgetInput.h"
#include <guiBase/mvu_guiNodeList.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>

namespace
{
// A child of a fixed height placed by pixel offsets from the list's top-left.
GuiNode *sized_child(float x, float y, float w, float h)
{
  // The node is a bare pointer that the tests hand to the list and do not delete, except where
  // deleting it is the step under test.
  auto *n = new GuiNode;
  n->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  n->rect.xOffset.pixels = x, n->rect.yOffset.pixels = y;
  n->rect.xSize.pixels = w, n->rect.ySize.pixels = h;
  return n;
}

template <class L>
struct ListFixture : ::testing::Test
{
  void SetUp() override
  {
    // The list covers x 10 to 90 and y 100 to 150. The mouse tests rely on this: (20, 120) is
    // inside and (200, 120) is to the right of it.
    list.rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
    list.rect.xOffset.pixels = 10, list.rect.yOffset.pixels = 100;
    list.rect.xSize.pixels = 80, list.rect.ySize.pixels = 50;
    list.setScreen(&screen);
    list.recalcLayout();
    list.initControlHandlers();
  }
  // The mouse capture is shared by the whole program, so it is cleared while the list still
  // exists; otherwise it could carry over into the next test.
  void TearDown() override { set_mouse_capture(nullptr); }
  // Measured from the list's own top, so that the expected values do not contain its offset of
  // 100.
  float childTop(int i) { return list.getChild(i)->rect.top - list.rect.top; }
  // Declared before the list, and so destroyed after it, because the list is given its address.
  GuiScreenInfo screen{640, 480, 8, 16};
  L list;
};
using NodeList = ListFixture<GuiNodeList>;
using PropEdit = ListFixture<GuiPropEdit>;
} // namespace

TEST_F(NodeList, ArrangeVerticallyStacksFromTheBorderAndGivesTheBounds)
{
  EXPECT_EQ(list.maxVertScroll, 0.f) << "nothing computed yet";
  for (int i = 0; i < 3; i++)
    list.addChild(sized_child(0, 0, 30, 20));
  list.arrangeVertically();
  // The first child starts at border 2 + spacing 4 = 6, and each next one is a height of 20 plus
  // the spacing of 4 further down: 6, 30, 54. The last one ends at 74, the figure the scroll bound
  // below starts from.
  for (int i = 0; i < 3; i++)
    EXPECT_FLOAT_EQ(childTop(i), 6.f + 24.f * float(i)) << i;
  EXPECT_TRUE(list.scrollParamsValid);
  EXPECT_FLOAT_EQ(list.minVertScroll, 0.f);
  EXPECT_FLOAT_EQ(list.maxVertScroll, 30.f) << "74 + 2 + 4 - 50";
  EXPECT_FLOAT_EQ(list.maxHorScroll, 0.f) << "the children are narrower than the list";
}

TEST_F(NodeList, ScrollingMovesTheChildrenAndClampsToTheBounds)
{
  for (int i = 0; i < 3; i++)
    list.addChild(sized_child(0, 0, 30, 20));
  list.addChild(sized_child(0, 0, 120, 10)); // 40 wider than the list
  list.arrangeVertically();
  // The steps run in order on one list, so each starts from the offsets the previous one left. Up
  // and left name the way the children move, which raises the offset: up by 15 takes it from 0 to
  // 15, and down by 5 takes it back to 10. In the last step 4 - 20 = -16 is clamped to -6.
  const struct
  {
    const char *what;
    void (*act)(GuiNodeList &);
    float vert, hor, firstTop;
  } steps[] = {
    {"to the bottom", [](GuiNodeList &l) { l.vertScrollBottom(); }, 44, 0, 6 - 44},
    {"to the top", [](GuiNodeList &l) { l.vertScrollTop(); }, 0, 0, 6},
    {"beyond the bottom", [](GuiNodeList &l) { l.setVertScroll(500); }, 44, 0, 6 - 44},
    {"above the top", [](GuiNodeList &l) { l.setVertScroll(-5); }, 0, 0, 6},
    {"the right end", [](GuiNodeList &l) { l.horScrollRightEnd(); }, 0, 46, 6},
    {"the left end: the margin before the leftmost child", [](GuiNodeList &l) { l.horScrollLeftEnd(); }, 0, -6, 6},
    {"up by 15", [](GuiNodeList &l) { l.vertScrollUp(15); }, 15, -6, 6 - 15},
    {"down by 5", [](GuiNodeList &l) { l.vertScrollDown(5); }, 10, -6, 6 - 10},
    {"left by 10", [](GuiNodeList &l) { l.horScrollLeft(10); }, 10, 4, 6 - 10},
    {"right by 20, clamped", [](GuiNodeList &l) { l.horScrollRight(20); }, 10, -6, 6 - 10},
  };
  // Children at 6, 30, 54 and 78 (10 high): bottom 88 + 6 - 50; right 120 + 6 - 80; left 0 - 6.
  for (const auto &s : steps)
  {
    s.act(list);
    EXPECT_FLOAT_EQ(list.vertScroll, s.vert) << s.what;
    EXPECT_FLOAT_EQ(list.horScroll, s.hor) << s.what;
    EXPECT_FLOAT_EQ(childTop(0), s.firstTop) << s.what;
    // The child's own x offset is 0, so its distance from the list's left edge is the negated
    // horizontal scroll; at -6 it stands 6 pixels inside the list.
    EXPECT_FLOAT_EQ(list.getChild(3)->rect.left - list.rect.left, -s.hor) << s.what;
  }
}

TEST_F(NodeList, AWheelNotchScrollsTenPixelsWheelUpIncreasingTheOffset)
{
  for (int i = 0; i < 3; i++)
    list.addChild(sized_child(0, 0, 30, 20));
  list.arrangeVertically();
  // The bounds here are 0 to 30, so a single notch of 10 is not cut short.
  EXPECT_EQ(send_mouse(list, MOUSE_WHEEL_UP_EVENT, 20, 120, 0), STOP_HANDLING);
  EXPECT_FLOAT_EQ(list.vertScroll, 10.f);
  EXPECT_FLOAT_EQ(childTop(0), 6.f - 10.f);
  EXPECT_EQ(send_mouse(list, MOUSE_WHEEL_DOWN_EVENT, 20, 120, 0), STOP_HANDLING);
  // The second notch down would give -10. The offset stays at 0, yet the event still counts as
  // handled.
  EXPECT_EQ(send_mouse(list, MOUSE_WHEEL_DOWN_EVENT, 20, 120, 0), STOP_HANDLING);
  EXPECT_FLOAT_EQ(list.vertScroll, 0.f) << "clamped at the top";
  // A button press is not used for scrolling and is passed on.
  EXPECT_EQ(send_mouse(list, MOUSE_LBDOWN_EVENT, 20, 120, 0), CONT_HANDLING);
}

TEST_F(NodeList, MouseEventsReachTheChildrenOnlyInsideAListWithAHitTester)
{
  GuiNode *child = sized_child(0, 0, 80, 50);
  // The child has its own hit tester in all the cases, so the outcome depends only on the list's
  // tester and the mouse position.
  child->setHittester(new GuiHittester);
  int seen = 0;
  // The handler captures nothing and reaches the counter through the object pointer it was
  // registered with. It listens for the processed mouse event, while the test sends the list the
  // plain one, so a count of 1 shows that the list passed it down.
  child->getEventDelegates(GUI_PROCESS_MOUSE_EVENT).append(&seen, [](void *o, Event &, EventHandlerHub *) {
    ++*static_cast<int *>(o);
    return int(STOP_HANDLING);
  });
  list.addChild(child);
  const struct
  {
    const char *what;
    bool tester;
    float x, y;
    int seen;
  } cases[] = {{"no hit tester", false, 20, 120, 0}, {"inside", true, 20, 120, 1}, {"outside", true, 200, 120, 0}};
  for (const auto &c : cases)
  {
    // The counter starts again from zero, as the expected numbers are per case.
    seen = 0;
    list.setHittester(c.tester ? new GuiHittester : nullptr);
    StdPcInputEvent e(GUI_MOUSE_EVENT, MOUSE_LBDOWN_EVENT, -1, 0, new SnapshotState(1, Point2(c.x, c.y)), nullptr, true);
    list.handleEvent(e, nullptr);
    EXPECT_EQ(seen, c.seen) << c.what;
  }
}

TEST_F(NodeList, ChildAccessOutsideTheRangeGivesNone)
{
  GuiNode *a = sized_child(0, 0, 10, 10), *b = sized_child(0, 0, 10, 10), *c = sized_child(0, 0, 10, 10);
  // Inserting a at 0 and then b at 0 gives b, a. Position 99 is past the end, so c is appended,
  // and the null child is ignored, which leaves b, a, c.
  list.addChildAtPos(a, 0);
  list.addChildAtPos(b, 0);
  list.addChildAtPos(c, 99);
  list.addChildAtPos(nullptr, 0);
  EXPECT_EQ(list.getNumChildren(), 3);
  const GuiNode *expected[] = {b, a, c};
  for (int i = 0; i < 3; i++)
  {
    EXPECT_EQ(list.getChild(i), expected[i]) << i;
    EXPECT_EQ(list.getChildIndex(expected[i]), i) << i;
  }
  for (int i : {-1, 3, 1000})
    EXPECT_EQ(list.getChild(i), nullptr) << i;
  GuiNode stranger;
  EXPECT_EQ(list.getChildIndex(&stranger), -1);
  EXPECT_EQ(a->parent, &list);
}

TEST_F(NodeList, PropertiesAreTheTwoDistances)
{
  PropertiesAccess *pa = list.getPropertiesAccess();
  EXPECT_EQ(pa->getPropCount(), 10);
  EXPECT_EQ(pa->getPropIndex("itemSpacing"), 8);
  EXPECT_EQ(pa->getPropIndex("borderSize"), 9);
  // Each distance is a property with a sub-accessor of its own and is read there at index 0.
  // Setting a number directly at index 8 of the list's accessor is refused.
  EXPECT_FLOAT_EQ(pa->getSubProp(8)->getReal(0), 4.f);
  EXPECT_FLOAT_EQ(pa->getSubProp(9)->getReal(0), 2.f);
  EXPECT_FALSE(pa->setReal(8, 3.f));
}

namespace
{
struct Records
{
  std::vector<PropertiesAccess *> props;
  std::vector<GuiNode *> parents;
};
// Copies the pointers in record order, which has to match child order, so one comparison checks
// both the number of records and their places. A null accessor marks an ordinary child.
Records records_of(const GuiPropEdit &e)
{
  Records r;
  for (const GuiPropEditRecord &rec : e.records)
    r.props.push_back(rec.properties), r.parents.push_back(rec.parentEditNode);
  return r;
}
} // namespace

TEST_F(PropEdit, RecordsStayWithTheirChildrenThroughInsertionAndRemoval)
{
  // These nodes never join the editor; they only supply accessors to be recognised by address.
  GuiNode accessed_a, accessed_b;
  PropertiesAccess *pa = accessed_a.getPropertiesAccess(), *pb = accessed_b.getPropertiesAccess();
  GuiNode *top = sized_child(0, 0, 10, 10), *plain = sized_child(0, 0, 10, 10), *under = sized_child(0, 0, 10, 10);
  list.addEditNode(top, 0, pa, nullptr);
  list.addChild(plain);
  // Inserting at 1 must shift the record of plain along with plain itself, giving pa, pb, null.
  list.addEditNode(under, 1, pb, top); // between top and plain
  ASSERT_EQ(list.getNumChildren(), 3);
  EXPECT_EQ(records_of(list).props, (std::vector<PropertiesAccess *>{pa, pb, nullptr}));
  EXPECT_EQ(list.getNodeEditingProp(plain), nullptr) << "an ordinary child has an empty record";
  EXPECT_EQ(list.getNodeEditingProp(under), pb);
  // top counts as expanded because under was added with it as the parent edit node; under is the
  // parent of none.
  EXPECT_TRUE(list.isEditNodeExpanded(top));
  EXPECT_FALSE(list.isEditNodeExpanded(under));
  EXPECT_TRUE(list.isChildOfEditNode(under, top));
  EXPECT_TRUE(list.isChildOfEditNode(under, &list)) << "the editor is the parent edit node's ancestor";
  EXPECT_FALSE(list.isChildOfEditNode(plain, top));
  EXPECT_FALSE(list.isChildOfEditNode(under, nullptr));

  delete top; // leaves through removeChild: the records after it move up with their children
  EXPECT_EQ(list.getNumChildren(), 2);
  EXPECT_EQ(records_of(list).props, (std::vector<PropertiesAccess *>{pb, nullptr}));
  EXPECT_EQ(list.getNodeEditingProp(under), pb);

  // Front means the last place in the child list, index 1 of 2. The node is removed and added
  // again as an ordinary child, so pb is lost from its record.
  under->moveToFront(); // an ordinary re-adding: its record is the empty one
  EXPECT_EQ(list.getChild(1), under);
  EXPECT_EQ(records_of(list).props, (std::vector<PropertiesAccess *>{nullptr, nullptr}));

  // under is already a child, so its old record has to go when the new one is inserted at 0;
  // otherwise there would be three records for two children.
  list.addEditNode(under, 0, pa, nullptr); // moving an edit node keeps one record for it
  EXPECT_EQ(list.getChild(0), under);
  EXPECT_EQ(records_of(list).props, (std::vector<PropertiesAccess *>{pa, nullptr}));
}

TEST_F(PropEdit, TheEditorItselfRecordsTheRootAccessor)
{
  GuiNode target;
  // Passing the editor as the node adds neither a child nor a record; it only stores the accessor
  // as the root one. A null node changes nothing.
  list.addEditNode(&list, 0, target.getPropertiesAccess(), nullptr);
  EXPECT_EQ(list.rootProperties, target.getPropertiesAccess());
  EXPECT_EQ(list.getNumChildren(), 0);
  EXPECT_TRUE(list.records.empty());
  list.addEditNode(nullptr, 0, nullptr, nullptr);
  EXPECT_TRUE(list.records.empty());
}

TEST_F(PropEdit, RecordsOutOfStepWithTheChildrenEndTheProgram)
{
  list.addChild(sized_child(0, 0, 10, 10));
  // Clearing the records by hand breaks the rule of one record per child. The lookup detects this
  // and ends with a fatal error, whose text is captured here and must name both counts.
  list.records.clear();
  EXPECT_NE(mvu::fatal_text_of([&] { list.getNodeEditingProp(list.getChild(0)); }).find("0 edit records for 1 children"), std::string::npos);
}
