// Node trees: layout through events, routing of input down the tree, hidden, grayed and modal
// nodes, focus and capture, hilite, screens and search.
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <nameMap/mvu_nameMap.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Shared by all nodes of the file and kept between tests, so SetUp clears it; within a test it
// grows until the next clear.
std::vector<std::string> events_seen;

// A node that logs the mouse and hilite events its own handling sees and answers a set code.
struct LoggingNode : GuiNode
{
  explicit LoggingNode(std::string t, int a = CONT_HANDLING) : tag(std::move(t)), answer(a) {}
  // A nonzero answer returns at once, so GuiNode::onEvent does not see that input event. A zero
  // answer, and the hilite and layout events whatever the answer, go on to the base handling.
  int onEvent(Event &event) override
  {
    if (event.is(GUI_MOUSE_EVENT) || event.is(GUI_KEYBOARD_EVENT))
    {
      events_seen.push_back(tag);
      if (answer)
        return answer;
    }
    if (event.is(GUI_HILITE_ON_EVENT))
      events_seen.push_back(tag + ":hilite");
    if (event.is(RECALC_GUI_RECT_EVENT))
      events_seen.push_back(tag + ":layout");
    return GuiNode::onEvent(event);
  }
  std::string tag;
  int answer;
};

struct MouseAt : Event
{
  MouseAt(float x, float y) : Event(GUI_MOUSE_EVENT), pos(x, y) {}
  // The comma expression first copies pos into p, then yields true to say that the event has a
  // position.
  bool getMousePosition(Point2 &p) const override { return p = pos, true; }
  Point2 pos;
};

std::string seen()
{
  std::string s;
  for (const std::string &t : events_seen)
    s += (s.empty() ? "" : " ") + t;
  return s;
}

// Sends an event without a mouse position and returns what handleEvent answers: in these tests 0
// when the event passed through and 1 when something stopped it.
int send(GuiNode &node, int id)
{
  Event e(id, &node);
  return node.handleEvent(e, nullptr);
}

class NodeTree : public ::testing::Test
{
protected:
  void SetUp() override
  {
    events_seen.clear();
    root.screen = &screen;
  }
  // Declared before root, so it is destroyed after it: the root and its children hold plain
  // pointers to this record.
  GuiScreenInfo screen{640, 480, 8, 15};
  GuiNode root;
};
} // namespace

TEST_F(NodeTree, AddChildLaysTheChildOutAgainstItsParent)
{
  root.rect.align = 0;
  root.rect.xSize.pixels = 200;
  root.rect.ySize.pixels = 100;
  root.recalcLayout();
  GuiNode *child = new GuiNode;
  child->rect.align = 2;
  child->rect.xOffset.pixels = 5;
  child->rect.xSize.parentWidth = 10;
  root.addChild(child);
  EXPECT_EQ(child->screen, &screen);
  // 10 percent of the parent's 200 pixels gives 20; aligned right with an offset of 5, the left
  // edge is 200 - (5 + 20) = 175.
  EXPECT_EQ(child->rect.width, 20);
  EXPECT_EQ(child->rect.left, 200 - 25);
}

TEST_F(NodeTree, MouseEventsReachTheFrontMostChildFirst)
{
  root.addChild(new LoggingNode("back"));
  root.addChild(new LoggingNode("front"));
  // addChild lays the new node out, which logs "back:layout" and "front:layout"; the clear leaves
  // only what the mouse event adds.
  events_seen.clear();
  EXPECT_EQ(send(root, GUI_MOUSE_EVENT), 0);
  EXPECT_EQ(seen(), "front back");

  events_seen.clear();
  root.addChild(new LoggingNode("taker", STOP_HANDLING));
  events_seen.clear();
  // The child added last is asked first, and its STOP_HANDLING keeps the event from "front" and
  // "back".
  EXPECT_EQ(send(root, GUI_MOUSE_EVENT), 1);
  EXPECT_EQ(seen(), "taker");
}

TEST_F(NodeTree, HiddenNodesKeepLayoutButSeeNothingElse)
{
  LoggingNode *hidden = new LoggingNode("hidden");
  root.addChild(hidden);
  events_seen.clear();
  hidden->setVisible(false);
  hidden->setVisible(false); // no second blocker
  // Hiding works through an entry in the node's preList, so a repeated hide must add none: one
  // show has to be enough to undo it.
  EXPECT_EQ(hidden->preList.size(), 1);
  EXPECT_FALSE(hidden->isVisible());
  send(root, GUI_MOUSE_EVENT);
  root.recalcLayout();
  // The mouse event left no entry while the layout did, so the blocker lets layout through.
  EXPECT_EQ(seen(), "hidden:layout");
  hidden->setVisible(true);
  EXPECT_EQ(hidden->preList.size(), 0);
  send(root, GUI_MOUSE_EVENT);
  // The log was not cleared after the layout, so its first entry is still that one; only the
  // second comes from this mouse event.
  EXPECT_EQ(seen(), "hidden:layout hidden");
}

TEST_F(NodeTree, HidingGivesUpFocusAndCaptureOfVisibleDescendants)
{
  GuiNode *panel = new GuiNode, *field = new GuiNode, *hiddenField = new GuiNode;
  root.addChild(panel);
  panel->addChild(field);
  panel->addChild(hiddenField);
  hiddenField->setVisible(false);
  set_keyboard_focus(field);
  set_mouse_capture(field);
  panel->setVisible(false);
  EXPECT_EQ(get_keyboard_focus(), nullptr);
  EXPECT_EQ(get_mouse_capture(), nullptr);

  // A node hidden itself stops the hide event: what it holds stays.
  panel->setVisible(true);
  // hiddenField still carries its own blocker from the start of the test; showing the panel did
  // not remove it.
  set_keyboard_focus(hiddenField);
  panel->setVisible(false);
  EXPECT_EQ(get_keyboard_focus(), hiddenField);
  // Focus is held outside the fixture and is still on hiddenField here, so the test drops it
  // before the tree goes.
  set_keyboard_focus(nullptr);
}

TEST_F(NodeTree, DestroyedNodesGiveUpWhatTheyHold)
{
  GuiNode *n = new GuiNode;
  root.addChild(n);
  set_mouse_capture(n);
  // Deleting a child directly also takes it out of its parent's list; otherwise root would keep a
  // dangling pointer.
  delete n;
  EXPECT_EQ(get_mouse_capture(), nullptr);
  EXPECT_EQ(root.children.size(), 0);
}

TEST_F(NodeTree, GrayedNodesDoNotOfferInputToTheirChildren)
{
  GuiNode *gray = new GuiNode;
  root.addChild(gray);
  gray->addChild(new LoggingNode("inside"));
  gray->setGrayed(true);
  events_seen.clear();
  send(root, GUI_MOUSE_EVENT);
  EXPECT_EQ(seen(), "");
  // Hiding goes past the grayed test: focus inside is still given up.
  GuiNode *inner = gray->children[0];
  set_keyboard_focus(inner);
  gray->setVisible(false);
  EXPECT_EQ(get_keyboard_focus(), nullptr);
}

TEST_F(NodeTree, ModalNodesStopInputForEarlierSiblings)
{
  root.addChild(new LoggingNode("earlier"));
  GuiNode *modal = new GuiNode;
  root.addChild(modal);
  modal->addChild(new LoggingNode("dialogChild"));
  modal->setModal(true);
  events_seen.clear();
  // The child inside the modal node answers CONT_HANDLING, so the 1 comes from the modal node
  // itself, after its own children had their turn.
  EXPECT_EQ(send(root, GUI_MOUSE_EVENT), 1);
  EXPECT_EQ(seen(), "dialogChild");
  // Other events pass a modal node as usual.
  events_seen.clear();
  EXPECT_EQ(send(root, GUI_HIDE_EVENT), 0);
  modal->setModal(false);
  EXPECT_EQ(send(root, GUI_MOUSE_EVENT), 0);
  // The log was cleared after the modal pass and LoggingNode does not log hide events, so both
  // entries come from the last mouse event.
  EXPECT_EQ(seen(), "dialogChild earlier");
}

TEST_F(NodeTree, HitTestedMouseEventsBecomeProcessMouseEvents)
{
  GuiNode *target = new GuiNode;
  target->rect.align = 0;
  target->rect.xSize.pixels = 50;
  target->rect.ySize.pixels = 50;
  root.addChild(target);
  target->setHittester(new GuiHittester);
  int processed = 0;
  struct Counter
  {
    // Delegates are plain functions with a void * context, so the counter travels as that pointer.
    // The comma expression counts first and then answers STOP_HANDLING, which makes the whole
    // event return 1.
    static int call(void *count, Event &, EventHandlerHub *) { return ++*static_cast<int *>(count), STOP_HANDLING; }
  };
  target->getEventDelegates(GUI_PROCESS_MOUSE_EVENT).append(&processed, Counter::call);
  const struct
  {
    float x, y;
    // processedAfter is a running total, not a count per case: two hits bring it to 2 and the two
    // misses leave it there. With a 50 pixel box at 0, position 49 is inside and 50 is already
    // outside.
    int result, processedAfter;
  } cases[] = {{0, 0, 1, 1}, {49, 49, 1, 2}, {50, 10, 0, 2}, {10, 50, 0, 2}};
  for (const auto &c : cases)
  {
    MouseAt e(c.x, c.y);
    EXPECT_EQ(root.handleEvent(e, nullptr), c.result) << c.x << "," << c.y;
    EXPECT_EQ(processed, c.processedAfter) << c.x << "," << c.y;
  }
}

TEST_F(NodeTree, LayoutStopsWhereAHandlerSaysSo)
{
  root.addChild(new LoggingNode("first"));
  LoggingNode *second = new LoggingNode("second");
  root.addChild(second);
  root.addChild(new LoggingNode("third"));
  struct Stop
  {
    static int call(void *code, Event &, EventHandlerHub *) { return *static_cast<int *>(code); }
  };
  // The handler gets the address of this variable, so assigning a new value later changes its
  // answer without registering it again. The variable must outlive the layout calls.
  int code = STOP_HANDLING_FOR_NODE;
  second->getEventDelegates(RECALC_GUI_RECT_EVENT).append(&code, Stop::call);
  events_seen.clear();
  root.recalcLayout();
  EXPECT_EQ(seen(), "third:layout first:layout"); // siblings last to first, the second skipped
  code = STOP_HANDLING;
  events_seen.clear();
  root.recalcLayout();
  // STOP_HANDLING ends the walk through the siblings as well, so "first", which comes after
  // "second" in this order, is not laid out.
  EXPECT_EQ(seen(), "third:layout");
}

TEST_F(NodeTree, HiliteTravelsUpOnce)
{
  LoggingNode *parent = new LoggingNode("parent");
  root.addChild(parent);
  LoggingNode *child = new LoggingNode("child");
  parent->addChild(child);
  events_seen.clear();
  child->setHilite(true, true);
  // Repeats a state that is already set, so neither the child nor the parent logs a second entry.
  child->setHilite(true, true);
  EXPECT_EQ(seen(), "child:hilite parent:hilite");
  // A grayed node sees it in its own handling but sends it no higher.
  child->setHilite(false, false);
  child->setGrayed(true);
  events_seen.clear();
  child->setHilite(true, true);
  EXPECT_EQ(seen(), "child:hilite");
}

TEST_F(NodeTree, OverrideScreenMakesTheRecordItsOwn)
{
  GuiNode *child = new GuiNode;
  root.addChild(child);
  GuiNode *grandChild = new GuiNode;
  child->addChild(grandChild);
  // A zero keeps the size that is already in force, so the new record starts as a copy of 640 by
  // 480.
  child->overrideScreen(0, 0);
  EXPECT_TRUE(child->ownScreen);
  EXPECT_NE(child->screen, &screen);
  EXPECT_EQ(child->screen->width, 640);
  EXPECT_EQ(child->screen->height, 480);
  EXPECT_EQ(grandChild->screen, child->screen);
  child->overrideScreen(800, 0);
  // Only the width was given; the height stays 480. The grandchild sees the change because it
  // points to the child's record.
  EXPECT_EQ(grandChild->screen->width, 800);
  EXPECT_EQ(grandChild->screen->height, 480);
  // A later shared screen does not replace an own one.
  root.setScreen(&screen);
  EXPECT_EQ(grandChild->screen->width, 800);

  // With no screen to take sizes from, the zeros stay zeros, but a record is still made.
  GuiNode lone;
  lone.overrideScreen(0, 0);
  EXPECT_EQ(lone.screen->width, 0);
  EXPECT_EQ(lone.screen->height, 0);
}

TEST_F(NodeTree, SearchByNameDepthFirstTheNodeItselfFirst)
{
  GuiNode *a = new GuiNode, *b = new GuiNode, *deep = new GuiNode;
  root.setName("root");
  a->setName("a");
  deep->setName("deep");
  root.addChild(a);
  root.addChild(b);
  a->addChild(deep);
  // addNameId takes a reference on each name, which the delRef calls at the end give back.
  int deepId = gui_name_map().addNameId("deep"), rootId = gui_name_map().addNameId("root");
  EXPECT_EQ(root.findNode(deepId), deep);
  EXPECT_EQ(root.findNode(rootId), &root);
  // -1 is the id of a node without a name. The search visits root, a, deep and then b, and the
  // first three are named.
  EXPECT_EQ(root.findNode(-1), b); // the first unnamed node
  gui_name_map().delRef(deepId);
  gui_name_map().delRef(rootId);
}

TEST_F(NodeTree, MoveToFrontAndCycles)
{
  GuiNode *a = new GuiNode, *b = new GuiNode;
  root.addChild(a);
  root.addChild(b);
  a->moveToFront();
  // Fatal on failure, because the next check indexes the second child.
  ASSERT_EQ(root.children.size(), 2);
  EXPECT_EQ(root.children[1], a);
  // root is already the parent of a, so accepting it as a child would make each the ancestor of
  // the other.
  a->addChild(&root); // refused: the tree never becomes a cycle
  EXPECT_EQ(root.parent, nullptr);
  EXPECT_NE(a->getUID(), b->getUID());
}
