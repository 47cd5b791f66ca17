// The widgets' property accessors: names and types after the eight node properties, and what
// reading and writing them from Lua does to a button, a slider, a list and the list wrapper.
#include "guiLuaState.h"
#include "widgetInput.h"
#include <guiBase/mvu_guiVisualListExt.h>
#include <guiBase/mvu_guiWidgetsLua.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <memory>

namespace
{
// Fixture whose tests talk to widgets through Lua globals. A widget left in `b`, `s`, `l` or `x`
// is deleted by TearDown; a test that stores one under another name has to arrange its deletion
// itself.
struct WidgetProps : GuiLuaState
{
  void SetUp() override
  {
    GuiLuaState::SetUp();
    // Runs after the base SetUp because it registers the classes into the fixture's `L`.
    for (const LuaGuiClass *c : {&lua_gui_button_class, &lua_gui_visual_list_ext_class, &lua_gui_visual_list_class,
           &lua_gui_slider_class})
      lua_register_gui_class(L, *c);
  }
  void TearDown() override
  {
    // Has to run before the base TearDown, while Lua can still execute the script. The nil check
    // skips names a test never used or has already deleted and cleared, so no widget is deleted
    // twice.
    run("for _, k in ipairs({'b', 's', 'l', 'x'}) do if _G[k] then _G[k]:delete() _G[k] = nil end end");
    GuiLuaState::TearDown();
  }
};

// One expected row of a widget's property table; its place in the vector gives the property index,
// counted from 8.
struct Prop
{
  const char *name;
  int type;
};

// One-letter aliases that keep the tables below readable as name and type pairs.
enum
{
  B = PROPTYPE_BOOL,
  I = PROPTYPE_INT,
  R = PROPTYPE_REAL,
  T = PROPTYPE_TEXT,
  S = PROPTYPE_SUBPROP,
};
} // namespace

TEST_F(WidgetProps, NamesAndTypesFollowTheNodes)
{
  const std::vector<Prop> button = {{"pressEventName", T}, {"rclickEventName", T}, {"dblclickEventName", T}, {"checked", B}};
  const std::vector<Prop> slider = {{"min", R}, {"max", R}, {"pos", R}, {"pageSize", R}, {"wheelScrollSize", R}, {"unit", R},
    {"delayTime", R}, {"stepScroll", R}, {"horizontal", B}, {"vertical", B}, {"alwaysDragKnob", B}, {"minKnobSize", S}};
  const std::vector<Prop> list = {{"fixedItemHeight", S}, {"itemSpacing", S}, {"borderSize", S}, {"selectedItem", I},
    {"delayTime", R}, {"stepScroll", R}, {"keepSelection", B}, {"multiselect", B}, {"enableDragOrdering", B}, {"selection", S},
    {"items", S}, {"vertical", B}, {"centerSelection", B}, {"scrollSpeed", R}, {"scrollSpeedRangeFactor", R},
    {"activationOnTime", R}, {"activationOffTime", R}, {"slowSelectThreshold", R}, {"disableSelection", B}};
  const std::vector<Prop> ext = {{"list", S}, {"slider", S}, {"upButton", S}, {"downButton", S}, {"delayTime", R},
    {"stepScroll", R}, {"useSlider", B}};
  const struct
  {
    std::unique_ptr<GuiNode> node;
    // Refers to one of the vectors above, which therefore have to outlive `cases`.
    const std::vector<Prop> &own;
    // The eight shared properties plus the widget's own, for example 8 + 12 = 20 for the slider.
    int count;
  } cases[] = {{std::make_unique<GuiButton>(), button, 12}, {std::make_unique<GuiSlider>(), slider, 20},
    {std::make_unique<GuiVisualList>(), list, 27}, {std::make_unique<GuiVisualListExt>(), ext, 15}};
  for (const auto &c : cases)
  {
    PropertiesAccess *pa = c.node->getPropertiesAccess();
    // An assert rather than an expect: with a wrong count the index checks below would only add
    // noise, so the test stops here.
    ASSERT_EQ(pa->getPropCount(), c.count) << c.node->getClassName();
    EXPECT_EQ(pa, c.node->getPropertiesAccess()); // made once, kept by the node
    // Index 7 is the last shared property, which is why a widget's own row i is found at 8 + i.
    EXPECT_STREQ(pa->getPropName(7), "grayed");
    for (int i = 0; i < int(c.own.size()); i++)
    {
      EXPECT_STREQ(pa->getPropName(8 + i), c.own[i].name) << c.node->getClassName();
      EXPECT_EQ(pa->getPropType(8 + i), c.own[i].type) << c.own[i].name;
      EXPECT_EQ(pa->getPropIndex(c.own[i].name), 8 + i);
    }
    // Valid indices end at count - 1, so the count itself must give the "none" type instead of a
    // neighbour's.
    EXPECT_EQ(pa->getPropType(c.count), PROPTYPE_NONE);
    // Index 8 is the first own property: text for the button, real for the slider, a sub-property
    // for the list and the wrapper. None is a colour, so the same call must fail on all four.
    EXPECT_FALSE(pa->setColor(8, E3DCOLOR(0u))); // a setter of another type is refused
  }
}

TEST_F(WidgetProps, ButtonEventNamesAndCheckedFlag)
{
  const SnippetCase cases[] = {
    {"b = GuiButton() return b.pressEventName, b.rclickEventName, b.dblclickEventName, b.checked",
      "GUI_BUTTON_PRESSED_EVENT GUI_BUTTON_PRESSED_EVENT GUI_BUTTON_DBLCLICK_EVENT false"},
    {"b.pressEventName = 'test/pressed' b.checked = true return b.pressEventName, b.checked, b.hidden", "test/pressed true false"},
    {"b.rclickEventName = 'test/pressed' return b.rclickEventName, b.pressEventName", "test/pressed test/pressed"},
  };
  // The order matters: the first snippet creates the global `b`, and the third still expects the
  // pressEventName written by the second.
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetProps, SliderValuesAndTheSharedAxisFlag)
{
  auto *slider = new GuiSlider;
  EventLog log(*slider);
  setGlobalNode("s", slider);
  // The snippets share one slider. Making one axis flag true turns the other off; negative
  // pageSize and unit become 0, while wheelScrollSize keeps its sign. The unit is set back to 1
  // before pos moves to 40, and the second write of 40 is the one that must stay silent.
  const SnippetCase cases[] = {
    {"return s.min, s.max, s.pos, s.pageSize, s.horizontal, s.vertical", "0 99 0 10 true false"},
    {"s.vertical = true return s.horizontal, s.vertical", "false true"},
    {"s.horizontal = true return s.vertical", "false"},
    {"s.pageSize = -5 s.unit = -1 s.wheelScrollSize = -3 return s.pageSize, s.unit, s.wheelScrollSize", "0 0 -3"},
    {"s.unit = 1 s.pos = 40 return s.pos", "40"},
    {"s.pos = 40 s.delayTime = 0.5 s.alwaysDragKnob = true return s.delayTime, s.alwaysDragKnob", "0.5 true"},
    {"s.minKnobSize.pixels = 7 return s.minKnobSize.pixels", "7"},
    {"s.minKnobSize = 3", "error: read-only"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
  // One change by the property, none when the value stays.
  EXPECT_EQ(log.take("GUI_SLIDER"), std::vector<std::string>{"GUI_SLIDER_POS_CHANGED"});
  // Deleted here rather than in TearDown because the slider's pre-list holds a pointer to the
  // local `log`, which is gone once the test body returns. Clearing `s` keeps TearDown from
  // deleting it again.
  run("s:delete() s = nil");
}

TEST_F(WidgetProps, ListSelectionFlagsAndArrays)
{
  auto *list = new GuiVisualList;
  EventLog log(*list);
  setGlobalNode("l", list);
  // Lua counts items from 1 and reads 0 as no selection. With multiselect on, picking items 1 and
  // 3 keeps both, and selectedItem then reads 1. The second item is called `b2` because TearDown
  // would delete a global `b`.
  const SnippetCase cases[] = {
    {"a, b2, c = GuiVisual(), GuiVisual(), GuiVisual() l:addItemLast(a) l:addItemLast(b2) l:addItemLast(c) "
     "return l.selectedItem, l.items.count, l.selection.count, l.vertical",
      "0 3 0 true"},
    {"l.selectedItem = 2 return l.selectedItem, l:getSelectedIndex(), l.selection.count", "2 2 1"},
    {"l.multiselect = true return l.multiselect, l.selectedItem", "true 0"}, // the selection is cleared
    {"l:selectItem(1) l:selectItem(3) return l.selection.count, l.selectedItem", "2 1"},
    {"l.fixedItemHeight.pixels = 20 l.itemSpacing.pixels = 5 return l.fixedItemHeight.pixels, l.itemSpacing.pixels", "20 5"},
    {"l.scrollSpeed = 3 l.slowSelectThreshold = 0.25 l.centerSelection = true return l.scrollSpeed, l.slowSelectThreshold, "
     "l.centerSelection",
      "3 0.25 true"},
    {"l.items = 1", "error: read-only"},
    {"l.selection = 1", "error: read-only"},
    {"l.keepSelection = true l.enableDragOrdering = true l.disableSelection = true return l.keepSelection, "
     "l.enableDragOrdering, l.disableSelection",
      "true true true"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
  // Items 1 and 3 are still selected on the C++ side: setting keepSelection, enableDragOrdering
  // and disableSelection afterwards drops neither.
  EXPECT_EQ(list->selection.size(), 2);
  EXPECT_EQ(log.take("GUI_LIST_ITEM_UNSELECTED"), std::vector<std::string>{"GUI_LIST_ITEM_UNSELECTED -1"}); // 0 in Lua
  // As with the slider, the list has to go while `log` is still alive.
  run("l:delete() l = nil");
}

TEST_F(WidgetProps, ListActivationTimesResyncTheFlags)
{
  auto *list = new GuiVisualList;
  setGlobalNode("l", list);
  // Item 2 in Lua is index 1 in C++, the entry that must be set below.
  ASSERT_EQ(run("l:addItemLast(GuiVisual()) l:addItemLast(GuiVisual()) l:selectItem(2) return l.activationOnTime"), "0");
  EXPECT_EQ(list->activation.size(), 0); // no times, no flags
  // Setting just one of the two times is enough: the list then holds one entry per item, filled
  // from the selection made earlier.
  ASSERT_EQ(run("l.activationOffTime = 0.5 return l.activationOffTime"), "0.5");
  // Asserted so that the two reads below cannot index an empty array.
  ASSERT_EQ(list->activation.size(), 2);
  EXPECT_EQ(list->activation[0], 0.f);
  EXPECT_EQ(list->activation[1], 1.f); // the selected item's
}

TEST_F(WidgetProps, WrapperPartsAndUseSlider)
{
  auto *ext = new GuiVisualListExt;
  setGlobalNode("x", ext);
  // Switching useSlider off hides the slider and both buttons but leaves the list showing. The
  // `list` property cannot be replaced, yet its own properties can be written through it.
  const SnippetCase cases[] = {
    {"return x.useSlider, x.slider.hidden, x.upButton.hidden, x.list.vertical", "true false false true"},
    {"x.useSlider = false return x.useSlider, x.slider.hidden, x.upButton.hidden, x.downButton.hidden, x.list.hidden",
      "false true true true false"},
    {"x.list.fixedItemHeight.pixels = 30 x.delayTime = 0.25 return x.list.fixedItemHeight.pixels, x.delayTime", "30 0.25"},
    {"x.list = 1", "error: read-only"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
  // Confirms that the 30 written through `x.list` reached the wrapper's real list and not a copy.
  EXPECT_EQ(ext->list->fixedItemHeight.pixels, 30);
}
