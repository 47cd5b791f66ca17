// The widgets from Lua: classes and parents, the list methods with 1-based item numbers and their
// argument errors, the wrapper's forwarding, and the visual slots of buttons and renderers.
#include "guiLuaState.h"
#include <guiBase/mvu_guiTextEdit.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <guiBase/mvu_guiVisualListExt.h>
#include <guiBase/mvu_guiWidgetsLua.h>
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <gmock/gmock.h>

namespace
{
// Tests keep their objects in fixed Lua globals: l, x, btn and nd for what Lua can delete, r, r1
// and r2 for renderers. TearDown frees these names only, so an object under another name must be
// deleted by the test or be taken by an owner.
struct WidgetsLua : GuiLuaState
{
  void SetUp() override
  {
    GuiLuaState::SetUp();
    for (const LuaGuiClass *c : {&lua_std_gui_button_renderer_class, &lua_std_gui_visual_list_renderer_class,
           &lua_std_gui_text_edit_renderer_class, &lua_std_gui_slider_renderer_class, &lua_std_gui_node_list_renderer_class,
           &lua_gui_button_class, &lua_gui_text_edit_class, &lua_gui_visual_list_ext_class, &lua_gui_visual_list_class,
           &lua_gui_slider_class, &lua_gui_node_list_class, &lua_gui_prop_edit_class, &lua_gui_hier_list_class,
           &lua_gui_file_list_class})
      lua_register_gui_class(L, *c);
    lua_register_gui_widget_constants(L);
    lua_register_gui_visual_classes(L);
  }
  void TearDown() override
  {
    // A name still set here is deleted here, so a test that deletes one of these four itself must
    // also set it to nil, or it would be deleted twice.
    run("if l then l:delete() end if x then x:delete() end if btn then btn:delete() end if nd then nd:delete() end");
    // `delete` of a renderer only clears the value.
    for (const char *name : {"r", "r1", "r2"})
    {
      // Only the current value of a name is found, so a test may put just one renderer in each.
      // Names a test never set come through here too, as nil.
      lua_getglobal(L, name);
      delete lua_gui_check<GuiRenderer>(L, -1, "GuiRenderer");
      lua_pop(L, 1);
    }
    GuiLuaState::TearDown();
  }
};
} // namespace

TEST_F(WidgetsLua, ClassesAndConstants)
{
  const SnippetCase cases[] = {
    // Each a node with the GuiNode methods, named after its class.
    {"local out = {} for _, c in ipairs({GuiButton, GuiSlider, GuiVisualList, GuiVisualListExt}) do local n = c() "
     "n:initControlHandlers() out[#out + 1] = tostring(n):match('^<(%a+)') n:delete() end return table.concat(out, ' ')",
      "GuiButton GuiSlider GuiVisualList GuiVisualListExt"},
    {"r1, r2 = StdGuiVisualListRenderer(), StdGuiSliderRenderer() return tostring(r1):match('^<(%a+)'), tostring(r2):match('^<(%a+)')",
      "StdGuiVisualListRenderer StdGuiSliderRenderer"},
    {"return gui.DKEY_HOME, gui.DKEY_NEXT, gui.STOP_HANDLING", "199 209 1"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetsLua, ListMethodsCountItemsFromOne)
{
  // The snippets share one Lua state and build on each other, so their order matters. The adds
  // leave c, a, b, hence b is item 3 and a is item 2. Adding nil or the held a changes nothing.
  // Removing item 1 and the last one takes c and b, and a alone remains. The delay is a float 0.3,
  // which shows these digits once widened to a Lua number.
  const SnippetCase cases[] = {
    {"l = GuiVisualList() a, b, c = GuiVisual(), GuiVisual(), GuiVisual() l:addItemLast(a) l:addItemLast(b) l:addItemFirst(c) "
     "return l:itemCount(), l:getItemIndex(c), l:getItem(1) == c",
      "3 1 true"},
    {"return l:getSelectedIndex()", "0"},
    {"l:selectItem(3) return l:getSelectedIndex(), l:getSelectedItem() == b, l:isSelected(b), l:isSelected(2)", "3 true true false"},
    {"l:selectItem(a, false) return l:getSelectedIndex()", "2"},
    {"l:addItemFirst(nil) l:addItem(a, 1) return l:itemCount()", "3"},
    {"return l:removeItem(1), l:removeItemLast(), l:itemCount(), l:getItem(5)", "true true 1 nil"},
    {"l:removeItem('x')", "error: GuiVisual or index requiered!"},
    {"l:removeItem(nil)", "error: GuiVisual or index requiered!"},
    {"l:selectItem({})", "error: GuiVisual or index required!"},
    {"l:addItemLast(5)", "error: GuiVisual expected"},
    {"l:clearItems() return l:itemCount(), l:getDelayTime()", "0 0.30000001192093"},
    {"l:setStepScroll('no') return l:getStepScroll()", "0"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetsLua, WrapperForwardsToItsList)
{
  register_gui_widget_renderers();
  const SnippetCase cases[] = {
    {"x = GuiVisualListExt() x:addItemLast(GuiVisual()) x:addItemLast(GuiVisual()) x:selectItem(2) "
     "return x:itemCount(), x:getSelectedIndex()",
      "2 2"},
    {"return x:getSliderWidth().pixels", "20"},
    {"local d = GuiDistance() d.pixels = 30 x:setSliderWidth(d) return x:getSliderWidth().pixels", "30"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetsLua, VisualSlotsOwnWhatTheyHold)
{
  // The button takes v over, so once the second snippet replaces it, v points at a deleted visual
  // and is set to nil. A refused node stays with the caller: nd is left for TearDown.
  const SnippetCase cases[] = {
    {"btn = GuiButton() v = GuiVisual() btn:setUpVisual(v) return btn:getUpVisual() == v, btn:getDownVisual()", "true nil"},
    {"btn:setUpVisual(GuiVisual()) v = nil return btn:getUpVisual() ~= nil", "true"}, // the old one deleted by the button
    {"nd = GuiNode() btn:setDownVisual(nd)", "error: GuiVisual expected"},
    {"r = StdGuiVisualListRenderer() r:setSelectedHilight(GuiVisual()) return r:getMouseHilight(), r:getSelectedHilight() ~= nil",
      "nil true"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetsLua, VisualOrIndexRule)
{
  // With 0.5, getItem computes 0.5 - 1 = -0.5 and truncates to index 0, which is a; removeItem and
  // isSelected truncate to 0 first and arrive at -1, which matches nothing. In the same way 3.9
  // becomes 3 and unselects c. For 'x' getItem returns nil where removeItem raises. No list takes
  // stray, so its snippet deletes it.
  const SnippetCase cases[] = {
    {"l = GuiVisualList() a, b, c = GuiVisual(), GuiVisual(), GuiVisual() l:addItemLast(a) l:addItemLast(b) l:addItemLast(c) "
     "return l:itemCount()",
      "3"},
    // getItem subtracts before it truncates, the others truncate first.
    {"return l:getItem(0.5) == a, l:removeItem(0.5), l:isSelected(0.5), l:itemCount()", "true false false 3"},
    {"return l:getItem(0), l:getItem(4), l:getItem('x')", "nil nil nil"},
    {"local stray = GuiVisual() local r = l:isSelected(stray) stray:delete() return r, l:removeItem(4)", "false false"},
    {"l:selectItem('2') return l:getSelectedIndex(), l.selectedItem", "2 2"},
    {"l:selectItem(7) return l:getSelectedIndex()", "0"}, // nothing, after unselecting every item
    {"l:instantSelectItem(c) return l:getSelectedIndex()", "3"},
    {"l:unselectItem(3.9) return l:getSelectedIndex()", "0"},
    {"l:addItemLast(a) l:addItem(b, 1) return l:itemCount()", "3"}, // an item it holds already is refused
    {"l:removeItem('x')", "error: GuiVisual or index requiered!"},
    {"l:isSelected({})", "error: GuiVisual or index requiered!"},
    {"l:unselectItem(true)", "error: GuiVisual or index requiered!"},
    {"l:selectItem(nil)", "error: GuiVisual or index required!"},
    {"nd = GuiNode() l:instantSelectItem(nd)", "error: GuiVisual or index required!"},
    {"l:scrollItem('x')", "error: number expected"},
    {"l:scrollItem('1') return l:itemCount()", "3"}, // a text that converts
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

namespace
{
// A laid-out vertical list 100 x 50 with items 20 high, made natively and handed to Lua as "nl".
struct LaidOutList : WidgetsLua
{
  void SetUp() override
  {
    WidgetsLua::SetUp();
    list.rect.init(0, 0, 0);
    list.rect.xSize.pixels = 100;
    list.rect.ySize.pixels = 50;
    list.borderSize.pixels = 0;
    list.itemSpacing.pixels = 0;
    list.fixedItemHeight.pixels = 20;
    list.setScreen(&screen);
    list.recalcLayout();
    // The global must not be named l, x, btn or nd: TearDown deletes those through Lua, and this
    // list is a member that C++ destroys.
    setGlobalNode("nl", &list);
  }
  // Declared before list so that it outlives it: members are destroyed in reverse order, and list
  // was given its address.
  GuiScreenInfo screen{800, 600, 8, 16};
  GuiVisualList list;
};
} // namespace

TEST_F(LaidOutList, SelectItemScrollsUnlessASecondArgumentIsGiven)
{
  // Six items make 120 of content, so a view of 50 can scroll up to 70 and the target of 50
  // expected below is within reach.
  ASSERT_EQ(run("for i = 1, 6 do nl:addItemLast(GuiVisual()) end return nl:itemCount()"), "6");
  // A written nil counts as a given argument and as false, so it stops the scrolling, while
  // leaving the argument out scrolls. The 0 scrolls as well, because in Lua 0 is true.
  const struct
  {
    const char *call;
    bool scrolls;
  } cases[] = {{"nl:selectItem(5, nil)", false}, {"nl:selectItem(5, false)", false}, {"nl:selectItem(5)", true},
    {"nl:selectItem(5, true)", true}, {"nl:selectItem(5, 0)", true}};
  for (const auto &c : cases)
  {
    // Both are reset for each case; with the item selected or the target at 50 from the case
    // before, the checks below could not tell what this call did.
    list.unselectAll();
    list.scrollTarget = 0;
    ASSERT_EQ(run(c.call), "") << c.call;
    // C++ counts items from zero: index 4 is Lua's item 5.
    EXPECT_TRUE(list.isSelected(4)) << c.call;
    // Item 5 spans 80..100 of a view 50 high: in view from a scroll of 50 on.
    EXPECT_EQ(list.scrollTarget, c.scrolls ? 50.f : 0.f) << c.call;
  }
}

TEST_F(WidgetsLua, RecalcSliderFitsTheInnerListsContent)
{
  register_gui_widget_renderers();
  GuiScreenInfo screen{800, 600, 8, 16};
  auto *ext = new GuiVisualListExt;
  ext->rect.init(0, 0, 0);
  ext->rect.xSize.pixels = 120;
  ext->rect.ySize.pixels = 54;
  ext->setScreen(&screen);
  ext->recalcLayout();
  setGlobalNode("x", ext);
  // One item gives a content of 25 - 5 = 20, which fits into 50, so max is 0 and the page size set
  // by hand stays 3. After the items change, max is out of date until recalcSlider is called
  // again.
  const SnippetCase cases[] = {
    // The list's border (2) on both sides leaves 50 visible.
    {"x.list.fixedItemHeight.pixels = 20 x.list.itemSpacing.pixels = 5 x.slider.pageSize = 3 x:addItemLast(GuiVisual()) "
     "x:recalcSlider() return x.slider.max, x.slider.pageSize",
      "0 3"},
    // Content 3 x 25 - 5 = 70: max 70 - 50, page 50 / 70 x 20.
    {"x:addItemLast(GuiVisual()) x:addItemLast(GuiVisual()) return x.slider.max", "0"}, // items alone do not recalculate
    {"x:recalcSlider() return x.slider.max, string.format('%.4f', x.slider.pageSize)", "20 14.2857"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetsLua, RendererClassesAndTheirSlots)
{
  // Calling one class's function on a renderer of another has to raise, since the native object
  // behind it is of a different type. TearDown can free all three renderers because it asks only
  // for their common base.
  const SnippetCase cases[] = {
    {"r = StdGuiButtonRenderer() return r:getBackVisual(), r:getFrontVisual(), r:getUpVisual(), r:getDownVisual(), "
     "r:getHiliteVisual(), r:getGrayedVisual()",
      "nil nil nil nil nil nil"},
    {"v = GuiVisual() r:setDownVisual(v) return r:getDownVisual() == v", "true"},
    {"r:setDownVisual(nil) return r:getDownVisual()", "nil"}, // the visual given up is deleted: v is stale now
    {"r1 = StdGuiSliderRenderer() r1:setKnobVisual(StdGuiBoxVisual()) return tostring(r1:getKnobVisual()):match('^<(%a+)')",
      "StdGuiBoxVisual"},
    {"r2 = StdGuiVisualListRenderer() r2:setMouseHilight(GuiVisual()) return r2:getSelectedHilight(), r2:getMouseHilight() ~= nil",
      "nil true"},
    // The back and front methods of the button renderer's own table check for its class; GuiRenderer's work on all.
    {"return GuiRenderer.getBackVisual(r2), StdGuiButtonRenderer.getBackVisual == GuiRenderer.getBackVisual", "nil false"},
    {"StdGuiButtonRenderer.getBackVisual(r2)", "error: StdGuiButtonRenderer expected"},
    {"StdGuiSliderRenderer.getKnobVisual(r)", "error: StdGuiSliderRenderer expected"},
    {"nd = GuiNode() r:setUpVisual(nd)", "error: GuiVisual expected"},
    {"r.x = 1", "error: can't set 'x' in class 'StdGuiButtonRenderer'!"},
    {"return r.nothing", "error: field or method 'nothing' in class 'StdGuiButtonRenderer' does not exist!"},
    {"return tostring(r):match('^<StdGuiButtonRenderer %(%x+%)>$') ~= nil", "true"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

// Under the sanitizers: every visual below is deleted exactly once.
TEST_F(WidgetsLua, OneVisualInSeveralSlotsIsDeletedOnce)
{
  // A setter deletes the visual it replaces only when no other slot of the same object holds it: v
  // leaves the up and down slots but survives in the back slot. r, r1 and r2 each keep one visual
  // in two or three slots, and that sharing is put to the test only when TearDown deletes them.
  const SnippetCase cases[] = {
    {"btn = GuiButton() v = StdGuiBoxVisual() btn:setUpVisual(v) btn:setDownVisual(v) btn:setBackVisual(v) "
     "btn:setUpVisual(GuiVisual()) btn:setDownVisual(nil) return btn:getBackVisual() == v",
      "true"}, // still held by the back slot, so not deleted
    {"btn:setHiliteVisual(btn:getUpVisual()) btn:setGrayedVisual(btn:getUpVisual()) btn:delete() btn = nil", ""},
    {"r = StdGuiButtonRenderer() w = GuiVisual() r:setBackVisual(w) r:setUpVisual(w) r:setGrayedVisual(w)", ""},
    {"r1 = StdGuiVisualListRenderer() u = GuiVisual() r1:setFrontVisual(u) r1:setDefaultItem(u) r1:setMouseHilight(u)", ""},
    {"r2 = StdGuiSliderRenderer() k = GuiVisual() r2:setKnobVisual(k) r2:setBackVisual(k)", ""},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

namespace
{
// Counted visuals made natively and handed to Lua as v1, v2, ...
struct Ownership : WidgetsLua
{
  void SetUp() override
  {
    WidgetsLua::SetUp();
    // The counter is static and keeps its value between tests, so it starts from zero here.
    CountedVisual::deleted = 0;
    // TearDown does not know the names v1 to v4, so each test hands all four to an owner, and the
    // counts end at 4.
    for (int i = 1; i <= 4; i++)
    {
      (new CountedVisual)->pushToLua(L);
      lua_setglobal(L, ("v" + std::to_string(i)).c_str());
    }
  }
  int deleted() const { return CountedVisual::deleted; }
};
} // namespace

TEST_F(Ownership, ListRemoveAndClearDeleteTheirItems)
{
  ASSERT_EQ(run("l = GuiVisualList() for _, v in ipairs({v1, v2, v3, v4}) do l:addItemLast(v) end return l:itemCount()"), "4");
  // v2 goes by value and v1 as the first item, which makes two deletions; index 9 is past the end,
  // so it gives false and deletes nothing. v3 and v4 are left for clearItems.
  EXPECT_EQ(run("return l:removeItem(v2), l:removeItemFirst(), l:removeItem(9)"), "true true false");
  EXPECT_EQ(deleted(), 2);
  EXPECT_EQ(run("l:clearItems() return l:itemCount()"), "0");
  EXPECT_EQ(deleted(), 4);
  // A plain GuiVisual is not counted, so a count above 4 here would mean that the list deleted the
  // cleared items again.
  EXPECT_EQ(run("l:addItemLast(GuiVisual()) l:delete() l = nil"), "");
  EXPECT_EQ(deleted(), 4);
}

TEST_F(Ownership, ButtonDeletesItsStateVisualsOnce)
{
  ASSERT_EQ(run("btn = GuiButton() btn:setUpVisual(v1) btn:setDownVisual(v2) btn:setHiliteVisual(v3) btn:setGrayedVisual(v3) "
                "btn:setBackVisual(v4) btn:setUpVisual(v4)"),
    "");
  EXPECT_EQ(deleted(), 1); // v1, given up; v4 stays as the back visual too
  EXPECT_EQ(run("btn:setUpVisual(v4) btn:setHiliteVisual(nil) return btn:getGrayedVisual() == v3"), "true");
  EXPECT_EQ(deleted(), 1); // the same visual again, and v3 still grayed
  // Deletes v2, v3 and v4 once each, although v4 sits in both the up and the back slot: 1 + 3 = 4.
  run("btn:delete() btn = nil");
  EXPECT_EQ(deleted(), 4);
}

TEST_F(Ownership, SwitchAndMorphSettersDeleteWhatTheyReplace)
{
  // The counts are running totals, so the steps cannot be reordered. Setting v1 twice deletes
  // nothing, and v2 then replaces it (1). v2 goes only when both of its slots have let go (2). m
  // gives up v3 (3), and deleting m takes v4 with it (4).
  const struct
  {
    const char *code;
    int deleted;
  } steps[] = {{"s = GuiHLSwitchVisual() s:setNormalVisual(v1) s:setNormalVisual(v1)", 0}, {"s:setNormalVisual(v2)", 1},
    {"s:setHilightedVisual(v2) s:setNormalVisual(nil)", 1}, // v2 still the highlighted one
    {"s:setHilightedVisual(nil)", 2}, {"m = GuiMorphingVisual() m:setVisual0(v3) m:setVisual1(v4) m:setVisual1(v4)", 2},
    {"m:setVisual0(nil)", 3}, {"m:delete() s:delete() m, s = nil, nil", 4}};
  for (const auto &s : steps)
  {
    ASSERT_EQ(run(s.code), "") << s.code;
    EXPECT_EQ(deleted(), s.deleted) << s.code;
  }
}

// A missing argument is not the same as nil: nil empties the slot, as in the steps above, while a
// missing one raises before the slot is touched.
TEST_F(Ownership, SwitchAndMorphSettersCalledWithNothingRaiseAndKeepTheirVisual)
{
  ASSERT_EQ(run("s = GuiHLSwitchVisual() s:setNormalVisual(v1) s:setHilightedVisual(v2) "
                "m = GuiMorphingVisual() m:setVisual0(v3) m:setVisual1(v4)"),
    "");
  for (const char *call : {"s:setNormalVisual()", "s:setHilightedVisual()", "m:setVisual0()", "m:setVisual1()"})
    EXPECT_THAT(run(call), ::testing::HasSubstr("GuiVisual expected, got no value")) << call;
  EXPECT_EQ(deleted(), 0);
  run("m:delete() s:delete() m, s = nil, nil");
  EXPECT_EQ(deleted(), 4);
}

TEST_F(WidgetsLua, NodeListChildrenByPosition)
{
  // Positions out of range are clamped: a goes in first, b at 0 lands in front of it and c at 99
  // at the end, giving b, a, c. getChildIndex answers nil with no value, but a node that is not a
  // child with 0. The vertical check takes the smaller of top + 10 and the maximum, so it holds
  // however little room there is to scroll.
  const SnippetCase cases[] = {
    {"nl = GuiNodeList() a, b, c = GuiNode(), GuiNode(), GuiNode() nl:addChildAtPos(a, 1) nl:addChildAtPos(b, 0) "
     "nl:addChildAtPos(c, 99) return nl:getNumChildren(), nl:getChildIndex(b), nl:getChildIndex(a), nl:getChildIndex(c)",
      "3 1 2 3"},
    {"return nl:getChildIndex(nil)", ""}, // no value at all
    {"nd = GuiNode() return nl:getChildIndex(nd)", "0"},
    {"return nl:getChild(0), nl:getChild(4), nl:getChild(1) == b, tostring(nl:getChild(2)):match('^<(%a+)')", "nil nil true GuiNode"},
    {"nl:addChildAtPos(nil, 1) return nl:getNumChildren()", "3"},
    {"nl:addChildAtPos(5, 1)", "error: GuiNode expected"},
    {"nl:vertScrollTop() local top = nl:getVertScroll() nl:vertScrollUp(10) "
     "return top == nl:getMinVertScroll(), nl:getVertScroll() == math.min(top + 10, nl:getMaxVertScroll())",
      "true true"},
    {"nl:horScrollRightEnd() local r = nl:getHorScroll() == nl:getMaxHorScroll() nl:horScrollLeftEnd() "
     "return r, nl:getHorScroll() == nl:getMinHorScroll()",
      "true true"},
    {"nl:delete() nl = nil", ""},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetsLua, PropEditRecordsWhatEachChildEdits)
{
  // Adding pe to itself only records root as what it edits, so there is no child yet. e2 is placed
  // under e1, so e1 counts as expanded and e2 does not. For the unrelated nd nothing is returned.
  // root is edited but not owned, so it is deleted separately.
  const SnippetCase cases[] = {
    {"pe = GuiPropEdit() root = GuiNode() pe:addEditNode(pe, 1, root) return pe:getNumChildren()", "0"}, // the edited root
    {"e1, e2 = GuiNode(), GuiNode() pe:addEditNode(e1, 1, root, nil) pe:addEditNode(e2, 2, e1, e1) "
     "return pe:getNumChildren(), pe:getNodeEditingProp(e2) == e1.__properties, pe:isEditNodeExpanded(e1), "
     "pe:isEditNodeExpanded(e2)",
      "2 true true false"},
    {"return pe:isChildOfEditNode(e2, e1), pe:isChildOfEditNode(e1, e2), pe:isChildOfEditNode(e2, nil)", "true false false"},
    {"nd = GuiNode() return pe:getNodeEditingProp(nd)", ""},
    {"return GuiPropEdit.vertScrollTop ~= nil, GuiPropEdit.arrangeVertically == GuiNodeList.arrangeVertically", "true true"},
    {"pe:delete() pe = nil root:delete()", ""},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetsLua, HierarchicalListsTakeTheListMethodsAndProperties)
{
  // Assigning multiselect raises no error, but it still reads back false for this list. The
  // __parent entries are class names: GuiFileList leads to GuiHierList and that one to
  // GuiVisualList, whose methods all three share.
  const SnippetCase cases[] = {
    {"h = GuiHierList() h:addItemLast(GuiVisual()) h.multiselect = true return h:itemCount(), h.multiselect, h.vertical",
      "1 false true"},
    // A file list reads the search folders into text items as it is made: its class table is enough here.
    {"return GuiFileList.clearItems == GuiVisualList.clearItems, debug.getregistry().GuiFileList.__parent, "
     "debug.getregistry().GuiHierList.__parent",
      "true GuiHierList GuiVisualList"},
    {"h:delete() h = nil", ""},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetsLua, TextEditsAndTheLastTwoRenderers)
{
  // A limit set after the text cuts it: 'abc' with maxCharCount 2 reads back as 'ab'. The second
  // snippet deletes te, since TearDown does not know that name.
  const SnippetCase cases[] = {
    {"te = GuiTextEdit() te.text = 'abc' te.maxCharCount = 2 return te.text, te.handleEnterKey", "ab false"},
    {"te:delete() te = nil r1 = StdGuiTextEditRenderer() r2 = StdGuiNodeListRenderer() "
     "return r1:getBackVisual(), r2:getFrontVisual(), tostring(r2):match('^<(%a+)')",
      "nil nil StdGuiNodeListRenderer"},
    {"r = StdGuiButtonRenderer() StdGuiNodeListRenderer.getBackVisual(r)", "error: StdGuiNodeListRenderer expected"},
    {"StdGuiTextEditRenderer.getBackVisual(r)", "error: StdGuiTextEditRenderer expected"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
  lua_getglobal(L, "r1");
  // The static_cast checks nothing itself; the class name passed to lua_gui_check is what ties r1
  // to the type used here.
  auto *edit = static_cast<StdGuiTextEditRenderer *>(lua_gui_check<GuiRenderer>(L, -1, "StdGuiTextEditRenderer"));
  lua_pop(L, 1);
  EXPECT_EQ(edit->caretChar, '_');
  GuiTextEdit te;
  EXPECT_EQ(te.getPropertiesAccess()->getPropCount(), 18);
}
