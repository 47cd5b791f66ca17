// The visual list: items and ownership, selection events, the scroll rules, layout, activation,
// and the keyboard and mouse input as sequences of input events.
#include "widgetInput.h"
#include <guiBase/mvu_guiVisualList.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

// Counts its own deletes so the tests see who destroyed it.
struct CountedVisual final : GuiVisual
{
  // Fills the rectangle it is laid out in.
  explicit CountedVisual(int *counter) : deletes(counter)
  {
    rect.init(0, 0, 0);
    rect.xSize.parentWidth = rect.ySize.parentHeight = 100;
  }
  // Writes through the pointer, so the counter has to outlive each visual that holds it.
  ~CountedVisual() override { ++*deletes; }
  void setOpacity(float o) override { opacity = o; }
  int *deletes;
  // -1 means setOpacity was never called, which a test can tell apart from an opacity of 0.
  float opacity = -1;
};

// Items of 10 px with 4 px spacing and a 2 px border (the defaults): item i spans
// 2 + 14 i .. 12 + 14 i from the list's top.
struct List : ::testing::Test
{
  void SetUp() override
  {
    // No layout pass runs in this fixture: the screen and the rectangle are set by hand.
    list.screen = &screen;
    list.rect.width = 100;
    setHeight(100);
    list.setHittester(new GuiHittester);
    list.initControlHandlers();
  }
  void TearDown() override
  {
    // Capture and focus are global and may still point at the list, which is destroyed after this.
    set_mouse_capture(nullptr);
    set_keyboard_focus(nullptr);
  }
  void setHeight(float h) { list.rect.height = h; }
  void fill(int n)
  {
    for (int i = 0; i < n; i++)
      list.addItem(new CountedVisual(&deletes), list.itemCount());
    // Drops the events of the filling, so that a test sees just those it causes itself.
    log.take();
  }
  // The middle of slot i, for example 2 + 28 + 5 = 35 for slot 2. The slot need not hold an item.
  static float itemY(int i) { return 2 + 14 * i + 5; }
  // Takes the list's events out of the log, so calling it without using the result discards what
  // has gathered.
  Lines events() { return log.take("GUI_LIST"); }

  GuiScreenInfo screen{800, 600, 8, 16};
  // The order of the members matters: they are destroyed from the last to the first, so the log
  // goes before the list it listens to, and the items' destructors still find this counter.
  int deletes = 0;
  GuiVisualList list;
  EventLog log{list};
};
} // namespace

TEST_F(List, OwnsItsItemsOnceAndRefusesASecondAdd)
{
  fill(3);
  GuiVisual *first = list.getItem(0);
  // The item is already in the list, so it is refused; a second entry would lead to a second
  // delete.
  EXPECT_FALSE(list.addItem(first, 2));
  EXPECT_FALSE(list.addItem(nullptr, 0));
  EXPECT_EQ(list.itemCount(), 3);
  EXPECT_TRUE(list.removeItem(first));
  EXPECT_EQ(deletes, 1);
  EXPECT_FALSE(list.removeItemAt(5));
  EXPECT_FALSE(list.removeItem(nullptr));
  list.clearItems();
  // One from removeItem and two from clearItems; the inner list's destructor then adds its two,
  // which makes five.
  EXPECT_EQ(deletes, 3);
  {
    GuiVisualList other;
    other.addItem(new CountedVisual(&deletes), 0);
    other.addItem(new CountedVisual(&deletes), -4); // negative: first
  }
  EXPECT_EQ(deletes, 5);
}

TEST_F(List, SelectionEventsInOrder)
{
  fill(4);
  // The second argument asks to scroll the item into view, which adds the scroll event.
  list.selectItem(0, true);
  EXPECT_EQ(events(), (Lines{"GUI_LIST_ITEM_SELECTED 0", "GUI_LIST_ITEM_SCROLL"}));
  list.selectItem(2, false);
  // Replacing a selection reports the old item as -1. Removing a selected item, further down,
  // reports its real index and does so before the size event.
  EXPECT_EQ(events(), (Lines{"GUI_LIST_ITEM_UNSELECTED -1", "GUI_LIST_ITEM_SELECTED 2"}));
  list.selectItem(2, false); // already selected: only scrolled into view
  EXPECT_EQ(events(), (Lines{"GUI_LIST_ITEM_SCROLL"}));
  list.removeItemAt(2);
  EXPECT_EQ(events(), (Lines{"GUI_LIST_ITEM_UNSELECTED 2", "GUI_LIST_ITEM_SIZE"}));
  EXPECT_EQ(list.getSelectedIndex(), -1);

  list.setMultiselect(true);
  list.selectRange(0, 2);
  list.setHiliteItem(1);
  events();
  list.clearItems();
  // The highlight goes first, then one unselect for each of the three selected items, and the size
  // event comes last. The scroll position returns to 0 with the items.
  EXPECT_EQ(events(), (Lines{"GUI_LIST_ITEM_HILITE_OFF_EVENT 1", "GUI_LIST_ITEM_UNSELECTED -1", "GUI_LIST_ITEM_UNSELECTED -1",
                        "GUI_LIST_ITEM_UNSELECTED -1", "GUI_LIST_ITEM_SIZE"}));
  EXPECT_EQ(list.scrollPos, 0);
  EXPECT_EQ(list.scrollTarget, 0);
}

TEST_F(List, AVetoedSelectionLeavesNothingSelected)
{
  fill(3);
  list.selectItem(0, false);
  // A handler in preList sees each kind of event, hence the cast and the check of the event's id.
  list.preList.append(this, [](void *, Event &e, EventHandlerHub *) {
    if (auto *item = dynamic_cast<GuiVisualListEvent *>(&e); item && e.is(GUI_LIST_ITEM_SELECTED))
      item->canSelect = false;
    return 0;
  });
  list.selectItem(1, false);
  // The old selection is already gone when the new item is offered, so a veto does not bring item
  // 0 back.
  EXPECT_EQ(list.getSelectedIndex(), -1);
  EXPECT_EQ(list.selection.size(), 0);
  EXPECT_EQ(list.selectedRects.size(), 0);
}

TEST_F(List, ScrollRulesAndVisibleRange)
{
  // The border takes 2 px at both ends: 24 - 4 = 20.
  setHeight(24); // view 20
  fill(3);       // content 3 x 14 - 4 = 38
  EXPECT_EQ(list.contentLength(), 38);
  EXPECT_EQ(list.viewLength(), 20);
  list.scrollBottom();
  list.layoutItems();
  // The furthest scroll is content less view, 38 - 20 = 18.
  EXPECT_EQ(list.scrollTarget, 18);
  EXPECT_EQ(list.scrollPos, 18);
  // The range begins one item before the slot the scroll position falls in: 18 / 14 is slot 1, so
  // the first is 0. The end of the view, 38 / 14, falls in slot 2.
  EXPECT_EQ(list.firstVisible, 0);
  EXPECT_EQ(list.lastVisible, 2);

  setHeight(100); // content shorter than the view
  list.scrollDown(100);
  send_timestep(list, 0.01f);
  // Content of 38 in a view of 96 leaves no room to scroll, so the request for 100 ends at 0.
  EXPECT_EQ(list.scrollTarget, 0);

  struct Case
  {
    float factor, step, expected;
  } cases[] = {{0, 0.01f, 1.f}, {2, 0.01f, 2.f}, {0, 0.5f, 50.f}};
  // Each case starts a new list at position 0 with a target of 50. At a speed of 100, a step of
  // 0.01 s moves 1 px, a range factor of 2 doubles that here, and 0.5 s arrives exactly at the
  // target.
  for (const Case &c : cases)
  {
    GuiVisualList smooth;
    smooth.screen = &screen;
    smooth.rect.width = 100, smooth.rect.height = 24;
    smooth.initControlHandlers();
    for (int i = 0; i < 10; i++)
      smooth.addItem(new CountedVisual(&deletes), i);
    smooth.scrollSpeed = 100;
    smooth.scrollSpeedRangeFactor = c.factor;
    smooth.setScrollPos(50, false);
    send_timestep(smooth, c.step);
    EXPECT_FLOAT_EQ(smooth.scrollPos, c.expected) << c.factor << " " << c.step;
  }
}

TEST_F(List, ScrollItemShowsTheWholeItemWithTheLeastMovement)
{
  setHeight(24);
  fill(6);
  list.setScrollPos(30, false);
  list.scrollItem(1); // above the view: its start
  // Item 1 starts at 14, before the position 30, so the list goes back just far enough to show its
  // start.
  EXPECT_EQ(list.scrollTarget, 14);
  list.scrollItem(4); // below: its end at the view's end, 56 + 10 - 20
  EXPECT_EQ(list.scrollTarget, 46);
}

TEST_F(List, LayoutPlacesItemsAndKeepsStaleSelectedRects)
{
  setHeight(60);
  list.rect.top = 20;
  fill(5);
  list.selectItem(1, false);
  list.layoutItems();
  // List top, border, then two pitches of 14. The width of 96 is the list's 100 less a border on
  // both sides.
  EXPECT_EQ(list.getItem(2)->rect.top, 20 + 2 + 28);
  EXPECT_EQ(list.getItem(2)->rect.height, 10);
  EXPECT_EQ(list.getItem(2)->rect.width, 96);
  ASSERT_EQ(list.selectedRects.size(), 1);
  EXPECT_TRUE(list.selectedRects[0].visible);
  EXPECT_EQ(list.selectedRects[0].top, 20 + 2 + 14);
  // An item inserted before the selected one: the hilight stays where the item was selected.
  list.addItem(new CountedVisual(&deletes), 0);
  list.layoutItems();
  // The selection follows the item, whose index moved from 1 to 2, while the stored rectangle does
  // not.
  EXPECT_EQ(list.getSelectedIndex(), 2);
  EXPECT_EQ(list.selectedRects[0].top, 20 + 2 + 14);
}

TEST_F(List, ZeroPitchNeitherDividesNorHidesItems)
{
  fill(3);
  GuiDistance zero;
  // With height and spacing both zero the pitch is 0, and a slot can no longer be found by
  // dividing by it. The visible range then covers the whole list, and a click at any height acts
  // on item 0.
  list.setFixedItemHeight(zero);
  list.setItemSpacing(zero);
  list.layoutItems();
  EXPECT_EQ(list.firstVisible, 0);
  EXPECT_EQ(list.lastVisible, 2);
  send_mouse(list, MOUSE_LBUP_EVENT, 50, 40, 0);
  EXPECT_EQ(list.getSelectedIndex(), 0);
}

TEST_F(List, SlowSelectFiresWhenActivationPassesTheThreshold)
{
  fill(3);
  list.activationOnTime = 0.2f;
  list.selectItem(1, false);
  // With an activation time set, selectItem does not report the selection at once; the event
  // follows from the time steps.
  EXPECT_EQ(events(), (Lines{}));
  Lines got;
  int step_of_event = -1;
  for (int step = 1; step <= 15 && step_of_event < 0; step++)
  {
    send_timestep(list, 0.01f);
    if (!events().empty())
      step_of_event = step;
  }
  // 0.5 of 0.2 s: the tenth 10 ms step (within a step for the float sum).
  EXPECT_NEAR(step_of_event, 10, 1);
  auto *item = static_cast<CountedVisual *>(list.getItem(1));
  EXPECT_GT(item->opacity, 0.4f);
  // Unselected items get their opacity set as well: 0 here, no longer the initial -1.
  EXPECT_EQ(static_cast<CountedVisual *>(list.getItem(0))->opacity, 0);
}

namespace
{
struct MouseStep
{
  const char *what;
  int input;
  // May lie past the last item, to aim at the empty space below.
  int item; // pointer over this item slot
  unsigned buttons, modifiers;
  Lines events;
  // Indices in the order of selection, not sorted.
  std::vector<int> selected;
};

std::vector<int> selected_indices(GuiVisualList &list)
{
  std::vector<int> s;
  for (GuiVisual *v : list.selection)
    s.push_back(list.getItemIndex(v));
  return s;
}
} // namespace

// Runs a table of mouse steps on one list. The steps build on each other: each starts from the
// selection the one before it left.
struct ListMouse : List
{
  void run(const std::vector<MouseStep> &steps)
  {
    for (const MouseStep &s : steps)
    {
      send_mouse(list, s.input, 50, itemY(s.item), s.buttons, s.modifiers, &list);
      Lines got;
      // Highlight and scroll events come and go with the pointer, so they are left out and the
      // tables can name just clicks and selection changes. rfind with position 0 tests for a
      // prefix.
      for (const std::string &l : events())
        if (l.rfind("GUI_LIST_ITEM_HILITE", 0) != 0 && l != "GUI_LIST_ITEM_SCROLL")
          got.push_back(l);
      EXPECT_EQ(got, s.events) << s.what;
      EXPECT_EQ(selected_indices(list), s.selected) << s.what;
    }
  }
};

TEST_F(ListMouse, SingleSelectClick)
{
  fill(5);
  list.selectItem(1, false);
  events();
  // The press changes nothing; selection happens on release. A release over the item that is
  // already selected still sends a click, but no selection events.
  run({
    {"press", MOUSE_LBDOWN_EVENT, 3, LEFT_HELD, 0, {}, {1}},
    {"release", MOUSE_LBUP_EVENT, 3, 0, 0,
      {"GUI_LIST_ITEM_CLICK 3", "GUI_LIST_ITEM_UNSELECTED -1", "GUI_LIST_ITEM_SELECTED 3", "GUI_LIST_ITEM_CHOOSEN -1"}, {3}},
    {"release again", MOUSE_LBUP_EVENT, 3, 0, 0, {"GUI_LIST_ITEM_CLICK 3"}, {3}},
    {"double click", MOUSE_LB_DBLUP_EVENT, 3, 0, 0, {"GUI_LIST_ITEM_DBLCLICK 3"}, {3}},
  });
  // The click also gave the list the keyboard focus.
  EXPECT_EQ(get_keyboard_focus(), &list);
  EXPECT_EQ(list.hiliteIndex, 3);
}

TEST_F(ListMouse, ReleaseBelowTheItemsClearsUnlessKeepSelection)
{
  fill(5);
  list.selectItem(1, false);
  events();
  list.setKeepSelection(true);
  // Slot 6 is at y = 91, inside the list but below its five items, which end at 68. The click
  // event still carries 6, so a handler has to check the index against itemCount.
  run({{"keep", MOUSE_LBUP_EVENT, 6, 0, 0, {"GUI_LIST_ITEM_CLICK 6"}, {1}}});
  list.setKeepSelection(false);
  run({{"clear", MOUSE_LBUP_EVENT, 6, 0, 0, {"GUI_LIST_ITEM_CLICK 6", "GUI_LIST_ITEM_UNSELECTED -1", "GUI_LIST_ITEM_CHOOSEN -1"}, {}}});
}

TEST_F(ListMouse, MultiselectDragSelectsTheRangeAndReleasesTheCapture)
{
  fill(6);
  list.setMultiselect(true);
  run({
    {"press", MOUSE_LBDOWN_EVENT, 2, LEFT_HELD, 0, {}, {}},
    {"drag", MOUSE_MOVE_EVENT, 4, LEFT_HELD, 0, {"GUI_LIST_ITEM_SELECTED 2", "GUI_LIST_ITEM_SELECTED 3", "GUI_LIST_ITEM_SELECTED 4"},
      {2, 3, 4}},
  });
  // The capture keeps the drag going when the pointer leaves the list.
  EXPECT_EQ(get_mouse_capture(), &list);
  // The release builds the range anew from the anchor: the three items are unselected one by one,
  // then 2 to 5 are selected. It ends the drag, so there is no item click.
  run({{"release", MOUSE_LBUP_EVENT, 5, 0, 0,
    {"GUI_LIST_ITEM_UNSELECTED -1", "GUI_LIST_ITEM_UNSELECTED -1", "GUI_LIST_ITEM_UNSELECTED -1", "GUI_LIST_ITEM_SELECTED 2",
      "GUI_LIST_ITEM_SELECTED 3", "GUI_LIST_ITEM_SELECTED 4", "GUI_LIST_ITEM_SELECTED 5"},
    {2, 3, 4, 5}}});
  EXPECT_EQ(get_mouse_capture(), nullptr);
  EXPECT_EQ(list.rangeAnchor, -1);
}

TEST_F(ListMouse, CtrlTogglesShiftExtends)
{
  fill(6);
  list.setMultiselect(true);
  list.selectItem(1, false);
  events();
  // These steps have no press, so no range is begun and each release is an item click. The shifted
  // masks are the neighbouring bits of the two modifiers; the list has to accept either bit. Shift
  // extends from the first selected item, 3, up to 5.
  run({
    {"ctrl add", MOUSE_LBUP_EVENT, 3, 0, MOD_CTRL, {"GUI_LIST_ITEM_CLICK 3", "GUI_LIST_ITEM_SELECTED 3"}, {1, 3}},
    {"ctrl remove", MOUSE_LBUP_EVENT, 1, 0, MOD_CTRL << 1,
      {"GUI_LIST_ITEM_CLICK 1", "GUI_LIST_ITEM_UNSELECTED 1", "GUI_LIST_ITEM_CHOOSEN -1"}, {3}},
    {"shift range", MOUSE_LBUP_EVENT, 5, 0, MOD_SHIFT << 1,
      {"GUI_LIST_ITEM_CLICK 5", "GUI_LIST_ITEM_UNSELECTED -1", "GUI_LIST_ITEM_SELECTED 3", "GUI_LIST_ITEM_SELECTED 4",
        "GUI_LIST_ITEM_SELECTED 5"},
      {3, 4, 5}},
  });
}

TEST(ListInWindow, EachClickActsOnceWithTheCaptureHeld)
{
  // The list holds the capture while the pointer is over it, so the window hands it every input first
  // as the capture holder and then, when it lets the input pass, again under the pointer.
  auto *list = new GuiVisualList;
  list->setHittester(new GuiHittester);
  list->initControlHandlers();
  int deletes = 0;
  for (int i = 0; i < 6; i++)
    list->addItem(new CountedVisual(&deletes), i);
  list->setMultiselect(true);
  WidgetWindow window(list, 0, 0, 100, 100);
  EventLog log{*list};
  const auto item_y = [](int i) { return 2 + 14 * i + 5.f; };
  struct Click
  {
    const char *what;
    int item;
    unsigned modifiers;
    std::vector<int> selected; // in selection order
  } clicks[] = {
    {"a click", 1, 0, {1}},
    {"Ctrl+click adds", 3, MOD_CTRL, {1, 3}},
    {"Ctrl+click on a selected item takes it away", 1, MOD_CTRL, {3}},
    {"Shift+click selects from the first selected item", 5, MOD_SHIFT, {3, 4, 5}},
    {"a click on a selected item selects it alone", 4, 0, {4}},
  };
  // Moving over the list is what makes it take the capture, before the first click.
  window.send(MOUSE_MOVE_EVENT, 50, item_y(0), 0);
  EXPECT_EQ(get_mouse_capture(), list);
  for (const Click &c : clicks)
  {
    log.take();
    window.send(MOUSE_LBDOWN_EVENT, 50, item_y(c.item), LEFT_HELD, c.modifiers);
    window.send(MOUSE_LBUP_EVENT, 50, item_y(c.item), 0, c.modifiers);
    EXPECT_EQ(selected_indices(*list), c.selected) << c.what;
    // The plain click ends a range selection from its press: no item click of its own.
    const Lines clicked = log.take("GUI_LIST_ITEM_CLICK");
    EXPECT_EQ(clicked.size(), c.modifiers ? 1u : 0u) << c.what;
  }
  // Without multiselect every click is an item click, sent once.
  list->setMultiselect(false);
  log.take();
  window.send(MOUSE_LBDOWN_EVENT, 50, item_y(2), LEFT_HELD);
  window.send(MOUSE_LBUP_EVENT, 50, item_y(2), 0);
  EXPECT_EQ(log.take("GUI_LIST_ITEM_CLICK"), Lines{"GUI_LIST_ITEM_CLICK 2"});
  EXPECT_EQ(selected_indices(*list), std::vector<int>{2});
}

TEST_F(ListMouse, ClearItemsInAClickHandlerEndsTheClick)
{
  fill(4);
  // The handler gets the list as its first argument and empties it while the click is still being
  // handled.
  list.getEventDelegates(GUI_LIST_ITEM_CLICK).append(&list, [](void *o, Event &, EventHandlerHub *) {
    static_cast<GuiVisualList *>(o)->clearItems();
    return int(STOP_HANDLING);
  });
  EXPECT_EQ(send_mouse(list, MOUSE_LBUP_EVENT, 50, itemY(2), 0, 0, &list), CONT_HANDLING);
  EXPECT_EQ(list.itemCount(), 0);
  // After the handler the click stops: no selection event follows for an item that no longer
  // exists, and the highlight set by this same input is taken back.
  EXPECT_EQ(events(), (Lines{"GUI_LIST_ITEM_HILITE_ON_EVENT 2", "GUI_LIST_ITEM_CLICK 2", "GUI_LIST_ITEM_HILITE_OFF_EVENT 2", "GUI_LIST_ITEM_SIZE"}));
}

TEST_F(ListMouse, ClearingMidDragResetsTheDragAndTheAnchor)
{
  fill(4);
  list.enableDragOrdering = true;
  list.setMultiselect(true);
  // One press starts both an ordering drag and a range selection, each remembering the item's
  // index.
  send_mouse(list, MOUSE_LBDOWN_EVENT, 50, itemY(1), LEFT_HELD, 0, &list);
  EXPECT_EQ(list.dragIndex, 1);
  EXPECT_EQ(list.rangeAnchor, 1);
  list.clearItems();
  EXPECT_EQ(list.dragIndex, -1);
  EXPECT_EQ(list.rangeAnchor, -1);
  // A move over the empty list swaps nothing.
  send_mouse(list, MOUSE_MOVE_EVENT, 50, itemY(3), LEFT_HELD, 0, &list);
  EXPECT_EQ(list.itemCount(), 0);

  fill(4);
  send_mouse(list, MOUSE_LBDOWN_EVENT, 50, itemY(3), LEFT_HELD, 0, &list);
  // Item 0 is not the one being dragged, but its removal shifts the indices after it, so a
  // remembered 3 would no longer name the same item. Both are reset instead.
  list.removeItemAt(0);
  EXPECT_EQ(list.dragIndex, -1);
  EXPECT_EQ(list.rangeAnchor, -1);
}

TEST_F(ListMouse, DragOrderingSwapsItemsUnderThePointer)
{
  fill(4);
  GuiVisual *dragged = list.getItem(0);
  list.enableDragOrdering = true;
  send_mouse(list, MOUSE_LBDOWN_EVENT, 50, itemY(0), LEFT_HELD, 0, &list);
  send_mouse(list, MOUSE_MOVE_EVENT, 50, itemY(2), LEFT_HELD, 0, &list);
  // Index 2 after a single move event, although the pointer jumped over slot 1.
  EXPECT_EQ(list.getItemIndex(dragged), 2);
  send_mouse(list, MOUSE_LBUP_EVENT, 50, itemY(2), 0, 0, &list);
  EXPECT_EQ(list.dragIndex, -1);
}

TEST_F(ListMouse, WheelScrollsOrMovesACentredSelection)
{
  setHeight(24);
  fill(6);
  send_mouse(list, MOUSE_WHEEL_DOWN_EVENT, 50, 10, 0, 0, &list);
  // One wheel notch scrolls by 5. With centerSelection the same notch moves the selection by one
  // item instead.
  EXPECT_EQ(list.scrollTarget, 5);
  list.centerSelection = true;
  list.selectItem(2, false);
  send_mouse(list, MOUSE_WHEEL_DOWN_EVENT, 50, 10, 0, 0, &list);
  EXPECT_EQ(list.getSelectedIndex(), 3);
}

TEST_F(ListMouse, DisabledSelectionPassesMouseAndSwallowsKeys)
{
  fill(3);
  list.disableSelection = true;
  EXPECT_EQ(send_mouse(list, MOUSE_LBUP_EVENT, 50, itemY(1), 0, 0, &list), CONT_HANDLING);
  // Both the press and the release of a key are consumed, although neither selects anything.
  EXPECT_EQ(send_key(list, KEYBOARD_DOWN_EVENT, DKEY_DOWN), STOP_HANDLING);
  EXPECT_EQ(send_key(list, KEYBOARD_UP_EVENT, DKEY_DOWN), STOP_HANDLING);
  EXPECT_EQ(list.getSelectedIndex(), -1);
}

TEST_F(List, KeysMoveOnReleaseAndRepeatFromTheTimeStep)
{
  fill(20);
  list.selectItem(0, true);
  EXPECT_EQ(send_key(list, KEYBOARD_DOWN_EVENT, DKEY_DOWN), STOP_HANDLING);
  // The press only arms the key; the move comes with the release.
  EXPECT_EQ(list.getSelectedIndex(), 0);
  EXPECT_EQ(send_key(list, KEYBOARD_UP_EVENT, DKEY_DOWN), STOP_HANDLING);
  EXPECT_EQ(list.getSelectedIndex(), 1);
  // Left and right mean nothing to the list and are passed on.
  EXPECT_EQ(send_key(list, KEYBOARD_DOWN_EVENT, DKEY_LEFT), CONT_HANDLING);
  EXPECT_EQ(send_key(list, KEYBOARD_UP_EVENT, DKEY_RIGHT), CONT_HANDLING);

  // Held in 40 ms steps: past 0.3 s at step 8, then each time more than 0.1 s gathered.
  send_key(list, KEYBOARD_DOWN_EVENT, DKEY_DOWN);
  std::vector<int> moved_at;
  for (int step = 1; step <= 15; step++)
  {
    const int before = list.getSelectedIndex();
    send_timestep(list, 0.04f);
    if (list.getSelectedIndex() != before)
      moved_at.push_back(step);
  }
  EXPECT_EQ(moved_at, (std::vector<int>{8, 11, 14}));
  events();
  send_key(list, KEYBOARD_UP_EVENT, DKEY_DOWN);
  // The three repeats went from 1 to 4, and the release moves once more.
  EXPECT_EQ(list.getSelectedIndex(), 5);
  EXPECT_EQ(events(), (Lines{"GUI_LIST_ITEM_UNSELECTED -1", "GUI_LIST_ITEM_SELECTED 5", "GUI_LIST_ITEM_SCROLL", "GUI_LIST_ITEM_CHOOSEN -1"}));

  // Ctrl+Up scrolls by an item without moving the selection.
  list.setScrollPos(40, false);
  send_key(list, KEYBOARD_DOWN_EVENT, DKEY_UP, MOD_CTRL);
  send_key(list, KEYBOARD_UP_EVENT, DKEY_UP, MOD_CTRL);
  // One item here is its height of 10 without the spacing of 4: 40 - 10 = 30.
  EXPECT_EQ(list.scrollTarget, 30);
  EXPECT_EQ(list.getSelectedIndex(), 5);
}

TEST_F(List, PageDownGivesEightThenTwelve)
{
  setHeight(60); // view 56
  fill(20);
  list.selectItem(0, false);
  list.setScrollPos(70, false);
  list.layoutItems();
  // 70 / 14 is slot 5, less one is 4; the view ends at 126, which is slot 9.
  ASSERT_EQ(list.firstVisible, 4);
  ASSERT_EQ(list.lastVisible, 9);
  const struct
  {
    int key, modifiers;
    std::vector<int> selected;
  } presses[] = {{DKEY_NEXT, 0, {8}}, {DKEY_NEXT, 0, {12}}, {DKEY_HOME, 0, {0}}, {DKEY_END, 0, {19}}};
  for (const auto &p : presses)
  {
    send_key(list, KEYBOARD_DOWN_EVENT, p.key, p.modifiers);
    send_key(list, KEYBOARD_UP_EVENT, p.key, p.modifiers);
    EXPECT_EQ(selected_indices(list), p.selected) << p.key;
    // Selecting scrolls the list, so the position is put back to let the next press start from the
    // same visible range, 4 to 9.
    if (p.key == DKEY_NEXT)
    {
      list.setScrollPos(70, false);
      list.layoutItems();
    }
  }
  list.setMultiselect(true);
  // Replaces the selection left by the End key, so that Shift+Down extends from item 3.
  list.selectItem(3, false);
  send_key(list, KEYBOARD_DOWN_EVENT, DKEY_DOWN, MOD_SHIFT);
  send_key(list, KEYBOARD_UP_EVENT, DKEY_DOWN, MOD_SHIFT);
  EXPECT_EQ(selected_indices(list), (std::vector<int>{3, 4}));
}
