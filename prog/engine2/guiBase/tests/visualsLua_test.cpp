// The visuals from Lua: class names, parents and ids, properties with their initial values and
// write rules, the methods of switches, morphs, graphs, pictures, tilers and bitmap fonts, their
// errors, and the scale functions called under a protected call.
#include "visualsDevice.h"

#include <guiBase/mvu_guiFxRenderVisual.h>

#include <nameMap/mvu_nameMap.h>
#include <gmock/gmock.h>
#include <cmath>

namespace
{
// Each test gets a 32 x 32 quadrant picture, a side that the expected sizes and tile counts below
// are worked out from.
class VisualsLua : public VisualsDevice
{
protected:
  void SetUp() override
  {
    VisualsDevice::SetUp();
    addQuadrantTexture("ui/quad32.dds", 32);
  }
  // Finds the native object behind a Lua global, so that a test can compare its fields with what
  // the snippets did. Only GuiVisual is checked at run time. The cast to V is not, so the caller
  // must name the class the snippet really made. The pointer must not be used after a snippet
  // deletes the visual.
  template <class V>
  V *global(const char *name)
  {
    lua_getglobal(L, name);
    V *v = static_cast<V *>(lua_gui_check<GuiVisual>(L, -1, "GuiVisual"));
    lua_pop(L, 1);
    return v;
  }
};

// One piece of Lua and the text that run gives for it: the returned values joined by single
// spaces, with nil spelt out and an empty string adding no characters.
struct Snippet
{
  const char *code;
  const char *expected;
};
} // namespace

// The rows share one Lua state and run in order, so a global made in one row, such as v or m, is
// used by later rows and by the native checks after the loop. Rows can't be reordered or run
// alone. The activity rows show the clamp to 0..1: -1 reads back as 0 and 2 as 1.
TEST_F(VisualsLua, PropertiesStartAsTheLuaConstructorsLeaveThem)
{
  const Snippet cases[] = {
    {"v = StdGuiBoxVisual() return v.borderThickness", "1"},
    {"v.borderThickness = 3 return v.borderThickness", "3"},
    {"t = StdGuiSimpleTextVisual() return t.text, t.font, t.alignX, t.fontKern", "nil gui/system 0 0"},
    {"t.font = 'no such font' t.text = 'AB' return t.font, t.text", "gui/system AB"},
    {"x = StdGuiTextVisual() return x.text, x.baseAlignX, x.baseAlignY, tostring(x.clip)", "nil center center false"},
    {"p = StdGuiPictureVisual() return p.picture, p.angle, tostring(p.flipX), p.cropX, p.cropWidth, tostring(p.autosize)",
      "0 false 1 0 false"}, // the empty picture name joins as nothing
    {"p.xPivot.pixels = 4 return p.xPivot.pixels", "4"},
    {"m = GuiMorphingVisual() return m.activity", "0"},
    {"m.activity = -1 local a = m.activity m.activity = 2 return a, m.activity", "0 1"},
    {"m.activity = 0.25 return m.activity", "0.25"},
    {"tt = GuiTextureTextVisual() return tt.text == '', tt.font, tt.alignX", "true nil 0"},
    {"ti = GuiTilerVisual() return ti.picture == '', ti.angle", "true 0"},
  };
  for (const Snippet &c : cases)
    EXPECT_EQ(run(c.code), c.expected) << c.code;
  auto *box = global<StdGuiBoxVisual>("v");
  PropertiesAccess *pa = box->getPropertiesAccess();
  // Colours are packed as alpha, red, green, blue from the high byte down, so 0xFF969696 is an
  // opaque grey of 150 per channel.
  EXPECT_EQ(pa->getColor(pa->getPropIndex("backColor")).u, 0xFF969696u);
  EXPECT_EQ(pa->getColor(pa->getPropIndex("borderColor")).u, 0xFF101010u);
  auto *text = global<StdGuiTextVisual>("x");
  EXPECT_EQ(text->baseColor.u, 0xFF000000u);
  EXPECT_EQ(global<StdGuiSimpleTextVisual>("t")->textColor.u, 0xFF000000u);
  EXPECT_EQ(global<GuiTextureTextVisual>("tt")->textColor.u, 0xFFFFFFFFu);
  EXPECT_EQ(global<StdGuiPictureVisual>("p")->color.u, 0xFFFFFFFFu);
  EXPECT_EQ(run("x.baseTextColor = Color(255, 0, 0, 255)"), "");
  EXPECT_EQ(text->baseColor.u, 0xFFFF0000u);
  // Writing the colour from Lua also marks the text's layout as out of date, so the next use has
  // to lay it out again.
  EXPECT_FALSE(text->layoutValid);
  run("v:delete() t:delete() x:delete() p:delete() m:delete() tt:delete() ti:delete()");
}

// Checks for each native class its id, its place under GuiVisual, its name in C++ and in the Lua
// metatable, and its number of properties. A property added to a class has to be counted in its
// row. The graph's row carries the id of GuiVisual itself, so only the names and the count tell it
// apart.
TEST_F(VisualsLua, ClassIdsAndAccessorCounts)
{
  struct Case
  {
    GuiVisual *v;
    const int *id;
    const char *name;
    int props;
  } cases[] = {
    {new StdGuiBoxVisual(E3DCOLOR(0u), E3DCOLOR(0u), 1), &CLSID_StdGuiBoxVisual, "StdGuiBoxVisual", 8},
    {new StdGuiSimpleTextVisual(E3DCOLOR(0u), nullptr), &CLSID_StdGuiSimpleTextVisual, "StdGuiSimpleTextVisual", 11},
    {new GuiHLSwitchVisual, &CLSID_GuiHLSwitchVisual, "GuiHLSwitchVisual", 5},
    {new StdGuiTextVisual(nullptr, E3DCOLOR(0u)), &CLSID_StdGuiTextVisual, "StdGuiTextVisual", 11},
    {new StdGuiPictureVisual, &CLSID_StdGuiPictureVisual, "StdGuiPictureVisual", 19},
    {new GuiTilerVisual, &CLSID_GuiTilerVisual, "GuiTilerVisual", 8},
    {new GuiMorphingVisual, &CLSID_GuiMorphingVisual, "GuiMorphingVisual", 6},
    {new GuiTextureTextVisual, &CLSID_GuiTextureTextVisual, "GuiTextureTextVisual", 11},
    {new StdGuiGraphVisual, &CLSID_GuiVisual, "StdGuiGraphVisual", 5},
  };
  for (const Case &c : cases)
  {
    // Takes over the object made in the table. The loop uses only EXPECT checks, so a failure in
    // one row doesn't leave the visuals of later rows undeleted.
    std::unique_ptr<GuiVisual> v(c.v);
    EXPECT_TRUE(v->isSubOf(*c.id)) << c.name;
    EXPECT_TRUE(v->isSubOf(CLSID_GuiVisual)) << c.name;
    // Every row also needs a class it does not derive from: the box for all rows but its own,
    // which takes the tiler.
    EXPECT_FALSE(v->isSubOf(c.id == &CLSID_StdGuiBoxVisual ? CLSID_GuiTilerVisual : CLSID_StdGuiBoxVisual)) << c.name;
    const int id = v->getClassId();
    EXPECT_TRUE(same_class_id(id, *c.id)) << c.name;
    // The id's reference in the name map is given back only after the comparison above has used
    // it.
    event_handler_class_name_map().delRef(id);
    EXPECT_STREQ(v->getClassName(), c.name);
    EXPECT_EQ(v->getPropertiesAccess()->getPropCount(), c.props) << c.name;
    v->pushToLua(L);
    lua_getmetatable(L, -1);
    lua_getfield(L, -1, "__name");
    EXPECT_STREQ(lua_tostring(L, -1), c.name);
    // Takes off the name, the metatable and the visual, so the stack doesn't grow from row to row.
    lua_pop(L, 3);
  }
}

// Covers handing visuals over from Lua: a wrong type raises an error, nil is accepted for an empty
// slot, and setting the visual already held must not delete it, which the second findVisual would
// show.
TEST_F(VisualsLua, SwitchAndMorphOwnTheVisualsTheyAreGiven)
{
  EXPECT_EQ(run("s = GuiHLSwitchVisual() a = StdGuiBoxVisual() a.name = 'a' s:setNormalVisual(a) "
                "return s:findVisual('a') == a"),
    "true");
  EXPECT_THAT(run("s:setHilightedVisual(5)"), ::testing::HasSubstr("GuiVisual expected"));
  EXPECT_EQ(run("s:setHilightedVisual(nil) s:setNormalVisual(a) return s:findVisual('a') == a"), "true");
  // Replacing deletes the held one; the Lua value of the old one is then stale, so the test drops it.
  auto *sw = global<GuiHLSwitchVisual>("s");
  EXPECT_EQ(run("b = StdGuiBoxVisual() s:setNormalVisual(b) a = nil"), "");
  EXPECT_EQ(sw->normal, global<GuiVisual>("b"));
  EXPECT_EQ(run("m = GuiMorphingVisual() c = StdGuiPictureVisual() c.name = 'c' m:setVisual1(c) return m:getVisual('c') == c"),
    "true");
  EXPECT_THAT(run("m:getVisual('nothing')"), ::testing::HasSubstr("Can't find GuiVisual 'nothing'"));
  // The visuals b and c are not deleted by name, because the switch and the morph that hold them
  // delete them.
  run("s:delete() m:delete()");
}

// The inner morph sits one level down, as a child of the box held in visual0. With an outer
// activity of 0.25, visual0 is drawn at opacity 1 - 0.25 = 0.75, and rendering passes that value
// down to become the inner activity. It is therefore set only by drawing, not by assigning the
// outer activity.
TEST_F(VisualsLua, AMorphInsideAMorphTakesTheOuterOpacityAsItsActivity)
{
  GuiMorphingVisual outer;
  auto *holder = new StdGuiBoxVisual(E3DCOLOR(0u), E3DCOLOR(0u), 0);
  auto *inner = new GuiMorphingVisual;
  holder->addChild(inner);
  GuiHLSwitchVisual::replaceOwned(outer.visual0, holder);
  outer.activity = 0.25f;
  Event render(RENDER_GUI_NODE_EVENT, nullptr, false);
  draw_frame([&] { outer.render(render); });
  EXPECT_FLOAT_EQ(inner->activity, 0.75f);
  PropertiesAccess *pa = outer.getPropertiesAccess();
  // Index 5 is the activity, the last of the morph's six properties. NaN compares false with both
  // ends of a range, so it needs its own outcome in the clamp: it is stored as 0.
  pa->setReal(5, std::nanf(""));
  EXPECT_EQ(outer.activity, 0.f);
}

TEST_F(VisualsLua, GraphMethods)
{
  EXPECT_EQ(run("g = StdGuiGraphVisual() g:setLineThickness(-3) g:setTopValue(7) g:setLineColor(Color(1, 2, 3, 4))"), "");
  auto *g = global<StdGuiGraphVisual>("g");
  EXPECT_EQ(g->lineThickness, 1.f);
  EXPECT_EQ(g->topValue, 7.f);
  // Lua gives red, green, blue, alpha as 1, 2, 3, 4, and the alpha moves to the high byte.
  EXPECT_EQ(g->lineColor.u, 0x04010203u);
  run("g:setLineThickness(2.5)");
  EXPECT_EQ(g->lineThickness, 2.5f);
  run("g:delete()");
}

// A scale function that returns its arguments keeps the tile at 32 x 32, so all expected numbers
// follow from the 100 x 50 rectangle. Quads are stored row by row with four vertices each, in the
// order left-top, left-bottom, right-bottom, right-top, and six indices each.
TEST_F(VisualsLua, TilerCountsTilesAndCutsTheLastOnes)
{
  ASSERT_EQ(run("ti = GuiTilerVisual() ti:setScaleFunc(function(w, h) return w, h end) ti.picture = 'ui/quad32.dds'"), "");
  auto *t = global<GuiTilerVisual>("ti");
  EXPECT_EQ(t->tileWidth, 32.f);
  place(*t, 0, 0, 100, 50);
  t->buildGeometry();
  // 100 / 32 = 3.125 and 50 / 32 = 1.5625: 4 columns and 2 rows.
  ASSERT_EQ(t->vertices.size(), 4u * 2u * 4u);
  ASSERT_EQ(t->indices.size(), 4u * 2u * 6u);
  // The last column starts at 96 and has 4 of its 32 pixels left, so its right edge samples u = 4
  // / 32 = 0.125 instead of squeezing the whole picture in.
  const GuiVertex &lastColRb = t->vertices[3 * 4 + 2]; // row 0, column 3, right-bottom
  EXPECT_EQ(lastColRb.x, 100.f);
  EXPECT_EQ(lastColRb.y, 32.f);
  EXPECT_FLOAT_EQ(lastColRb.u, 0.125f);
  EXPECT_EQ(lastColRb.v, 1.f);
  // Quad 4 is the first of the second row, as a row has four. Its height is 50 - 32 = 18, which
  // gives v = 18 / 32 = 0.5625.
  const GuiVertex &lastRowLb = t->vertices[4 * 4 + 1]; // row 1, column 0, left-bottom
  EXPECT_EQ(lastRowLb.y, 50.f);
  EXPECT_FLOAT_EQ(lastRowLb.v, 0.5625f);
  EXPECT_EQ(t->indices[0], 1);
  EXPECT_EQ(t->indices[5], 0);
  // The second quad repeats the index pattern of the first, moved on by four vertices: 1 + 4 = 5.
  EXPECT_EQ(t->indices[6], 5);
  // A width that is a multiple of the tile still makes a column more, of width 0.
  place(*t, 0, 0, 64, 32);
  t->buildGeometry();
  EXPECT_EQ(t->vertices.size(), 3u * 2u * 4u);
  EXPECT_EQ(t->vertices[2 * 4 + 2].x, 64.f);
  run("ti:delete()");
}

// The scale function doubles only the height, making the tile 32 x 64. The unequal sides let the
// width show whether a quarter turn has exchanged them.
TEST_F(VisualsLua, TilerAnglesTurnByQuarters)
{
  ASSERT_EQ(run("ti = GuiTilerVisual() ti:setScaleFunc(function(w, h) return w, h * 2 end) ti.picture = 'ui/quad32.dds'"), "");
  auto *t = global<GuiTilerVisual>("ti");
  // Copied before any turn, since setting the angle rewrites the corners. Each later check
  // compares with these, which proves that turns don't add up.
  const Point2 lt = t->corners[0], lb = t->corners[1], rb = t->corners[2], rt = t->corners[3];
  auto same = [](Point2 a, Point2 b) { return a.x == b.x && a.y == b.y; };
  // Angles are brought into one full turn: 450 - 360 = 90, and further down -90 + 360 = 270. At 90
  // every corner takes the texture point of the one before it in the array.
  EXPECT_EQ(run("ti.angle = 450 return ti.angle"), "90");
  EXPECT_TRUE(same(t->corners[0], rt) && same(t->corners[1], lt) && same(t->corners[2], lb) && same(t->corners[3], rb));
  EXPECT_EQ(t->tileWidth, 64.f);
  EXPECT_TRUE(t->quarterTurned);
  EXPECT_EQ(run("ti.angle = 180 return ti.angle"), "180"); // from the unturned picture: a half turn
  EXPECT_TRUE(same(t->corners[0], rb) && same(t->corners[1], rt) && same(t->corners[2], lt) && same(t->corners[3], lb));
  EXPECT_EQ(t->tileWidth, 32.f);
  EXPECT_FALSE(t->quarterTurned);
  EXPECT_EQ(run("ti.angle = -90 return ti.angle"), "270");
  EXPECT_TRUE(same(t->corners[0], lb) && same(t->corners[1], rb) && same(t->corners[2], rt) && same(t->corners[3], lt));
  // An angle that is no whole number of quarters reads back as given, but at 45 the corners stay
  // unturned.
  EXPECT_EQ(run("ti.angle = 45 return ti.angle"), "45");
  EXPECT_TRUE(same(t->corners[0], lt) && same(t->corners[2], rb));
  run("ti:delete()");
}

// A zero, negative, non-numeric or NaN size must neither raise an error in the assignment nor
// reach the division that counts tiles. The geometry stays empty even though the rectangle itself
// has a size.
TEST_F(VisualsLua, TilesOfNoSizeAreRefused)
{
  const char *const funcs[] = {"function() return 0, 0 end", "function(w, h) return -w, h end",
    "function() return 'x', 'y' end", "function(w) return w, 0 / 0 end"};
  for (const char *f : funcs)
  {
    ASSERT_EQ(run(std::string("ti = GuiTilerVisual() ti:setScaleFunc(") + f + ") ti.picture = 'ui/quad32.dds'"), "");
    auto *t = global<GuiTilerVisual>("ti");
    place(*t, 0, 0, 100, 50);
    t->buildGeometry();
    EXPECT_TRUE(t->vertices.empty()) << f;
    run("ti:delete()");
  }
  // Without a scale function the tiler lets its picture go and draws nothing.
  GuiTilerVisual plain;
  plain.setPicture("ui/quad32.dds");
  EXPECT_EQ(plain.pictureIndex, -1);
  EXPECT_EQ(plain.tileWidth, 0.f);
}

// The rows build on one another through the global p. The size is asked for again after each new
// scale function, and turning autosize on writes the scaled 64 x 64 into the rectangle's pixel
// sizes. A result that is no number counts as 0 by itself, so 'wide' gives 0 while the height
// stays 32.
TEST_F(VisualsLua, PictureSizeGoesThroughTheScaleFunction)
{
  const Snippet cases[] = {
    {"p = StdGuiPictureVisual() return p:getPicSize()", "0 0"},
    {"p.autosize = true return tostring(p.autosize)", "false"},  // no picture: stays off
    {"p.picture = 'ui/quad32.dds' return p:getPicSize()", "32 32"},
    {"p:setScaleFunc(function(w, h) return w * 2, h * 2 end) return p:getPicSize()", "64 64"},
    {"p.autosize = true return tostring(p.autosize), p.rect.xSize.pixels, p.rect.ySize.pixels", "true 64 64"},
    {"p:setScaleFunc(function(w, h) return 'wide', h end) return p:getPicSize()", "0 32"},
    {"p:setScaleFunc(5)", "error: function expected, got number"},
  };
  for (const Snippet &c : cases)
  {
    const std::string got = run(c.code);
    // rfind from position 0 tests for the prefix alone. The 7 skips "error: ", and the rest is
    // matched as a part, since Lua may put the place of the error before the message.
    if (std::string(c.expected).rfind("error: ", 0) == 0)
      EXPECT_THAT(got, ::testing::HasSubstr(c.expected + 7)) << c.code;
    else
      EXPECT_EQ(got, c.expected) << c.code;
  }
  run("p:delete()");
}

TEST_F(VisualsLua, AnErrorInAScaleFunctionIsCaughtNotJumpedThrough)
{
  // Errors are counted across the process's captures, so the test works from the count at its
  // start. That number is also the index of the next error captured.
  const int before = gui_lua_captured_error_count();
  ASSERT_EQ(run("p = StdGuiPictureVisual() p.picture = 'ui/quad32.dds' p:setScaleFunc(function() error('too big') end)"), "");
  EXPECT_EQ(run("return p:getPicSize()"), "0 0");
  ASSERT_EQ(gui_lua_captured_error_count(), before + 1);
  EXPECT_THAT(gui_lua_captured_error(before), ::testing::HasSubstr("too big"));
  EXPECT_EQ(run("return 1 + 1"), "2"); // the state goes on
  // The tiler calls its scale function while the picture is being set, so this one assignment is
  // enough to capture the second error.
  ASSERT_EQ(run("ti = GuiTilerVisual() ti:setScaleFunc(function() error('no tiles') end) ti.picture = 'ui/quad32.dds'"), "");
  EXPECT_EQ(gui_lua_captured_error_count(), before + 2);
  EXPECT_EQ(global<GuiTilerVisual>("ti")->tileWidth, 0.f);
  run("p:delete() ti:delete()");
}

// Follows one font from its creation in Lua to the layout of a text that uses it. The name is
// matched without regard to case, and an empty or unknown one gives nil. Setting a spacing
// replaces the whole distance: the second call leaves out screenWidth, which goes back to 0.
TEST_F(VisualsLua, BitmapFontsByNameAndTheirCharacters)
{
  const Snippet cases[] = {
    {"f = gui.createBitmapFont('digits') return f:getName()", "digits"},
    {"return gui.getBitmapFont('DIGITS') == f, gui.getBitmapFont(''), gui.getBitmapFont('none')", "true nil nil"},
    {"local u = GuiBitmapFont() local n = u:getName() u:delete() return n", ""},
    {"f:setCharTex(321, 'ui/quad32.dds')", ""},
    {"f:setCharTex('AB', 'x')", "error: illegal character 'AB' for BitmapFont(digits)"},
    {"f:setCharTex('', 'x')", "error: no character for BitmapFont(digits)"},
    {"f:setDefSize(GuiDistance({pixels = 10}), GuiDistance({pixels = 20})) return f:getDefWidth(), f:getDefHeight()", "10 20"},
    {"f:setSpacing(GuiDistance({pixels = -2, screenWidth = 1})) local s = f:getSpacing() return s.pixels, s.screenWidth", "-2 1"},
    {"f:setSpacing(GuiDistance({pixels = -2})) return f:getSpacing().screenWidth", "0"},
    {"f:setDefSize(3)", "error: GuiDistance expected"},
    {"t = GuiTextureTextVisual() t.font = 'digits' t.text = 'A' return t.font, t.text", "digits A"},
  };
  for (const Snippet &c : cases)
  {
    const std::string got = run(c.code);
    if (std::string(c.expected).rfind("error: ", 0) == 0)
      EXPECT_THAT(got, ::testing::HasSubstr(c.expected + 7)) << c.code;
    else
      EXPECT_EQ(got, c.expected) << c.code;
  }
  GuiBitmapFont *f = find_bitmap_font("digits");
  ASSERT_TRUE(f);
  // The character code 321 was given above, and only its low byte counts: 321 - 256 = 65, the
  // letter A.
  EXPECT_EQ(f->chars[65].picture, "ui/quad32.dds");
  EXPECT_EQ(f->chars[65].pictureIndex, -1); // looked up at the first layout
  auto *t = global<GuiTextureTextVisual>("t");
  // place lays the text out, and that is what looks up the picture of the character and fills in
  // the line height and text width.
  place(*t, 0, 0, 100, 40);
  EXPECT_NE(f->chars[65].pictureIndex, -1);
  EXPECT_EQ(t->lineHeight, 20.f);
  EXPECT_EQ(t->textWidth, 8.f); // 10 - 2 + 0
  // A name of no listed font falls back to the one named "default".
  EXPECT_EQ(run("t.font = 'nothing' return t.font"), "nil");
  // With no such font listed the fallback gave nil. The capital letter here shows that the
  // fallback name ignores case too.
  create_listed_bitmap_font("Default");
  EXPECT_EQ(run("t.font = 'nothing' return t.font"), "Default");
  run("t:delete()");
}

// The arguments 1, 2, 3 would show up in the box's colours and border if they were used. The
// colours are read into a table before a:delete(), since a may not be used afterwards. Alignment
// names are read in any case, and 'middle' comes back as 'center'.
TEST_F(VisualsLua, ConstructorsIgnoreTheirArgumentsAndTextForms)
{
  const Snippet cases[] = {
    {"local function hex(c) return string.format('%02x%02x%02x%02x', c.a, c.r, c.g, c.b) end local a = StdGuiBoxVisual(1, 2, 3) "
     "local r = {hex(a.backColor), hex(a.borderColor), a.borderThickness} a:delete() return unpack(r)",
      "ff969696 ff101010 1"},
    {"local t = StdGuiSimpleTextVisual() local live = tostring(t) t:delete() return live:match('^<StdGuiSimpleTextVisual %(%x+%) "
     "\\'\\'>$') ~= nil, tostring(t)",
      "true <StdGuiSimpleTextVisual (NULL)>"},
    {"x = StdGuiTextVisual() x.baseAlignX = 'RIGHT' local r = x.baseAlignX x.baseAlignX = 'middle' return r, x.baseAlignX",
      "right center"},
    {"g = StdGuiGraphVisual() g:setLineThickness(-2)", ""},
    {"g:setLineColor(nil)", "error: Color expected"},
    {"x:delete() g:delete()", ""},
  };
  for (const Snippet &c : cases)
  {
    const std::string got = run(c.code);
    if (std::string(c.expected).rfind("error: ", 0) == 0)
      EXPECT_THAT(got, ::testing::HasSubstr(c.expected + 7)) << c.code;
    else
      EXPECT_EQ(got, c.expected) << c.code;
  }
}

// Only values below zero are replaced by 1; zero itself is stored as it is.
TEST_F(VisualsLua, LineThicknessBelowZeroIsOne)
{
  const struct
  {
    float given, stored;
  } cases[] = {{-2, 1}, {0, 0}, {0.5f, 0.5f}};
  ASSERT_EQ(run("g = StdGuiGraphVisual()"), "");
  auto *g = global<StdGuiGraphVisual>("g");
  for (const auto &c : cases)
  {
    // to_string writes six decimals, which hold each of these values exactly, so the stored number
    // can be compared with ==.
    ASSERT_EQ(run("g:setLineThickness(" + std::to_string(c.given) + ")"), "");
    EXPECT_EQ(g->lineThickness, c.stored) << c.given;
  }
  run("g:delete()");
}

TEST_F(VisualsLua, ScaleFunctionsLiveInTheRegistryUnderTheVisualsAddress)
{
  // The scale function notes how many arguments it gets at each call and returns them unchanged,
  // so calls records both the number of calls and their form.
  ASSERT_EQ(run("calls = {} p = StdGuiPictureVisual() "
                "p:setScaleFunc(function(...) calls[#calls + 1] = select('#', ...) return ... end) return p:getPicSize()"),
    "0 0");
  EXPECT_EQ(run("return #calls"), "0"); // no picture: no call
  auto *p = global<StdGuiPictureVisual>("p");
  // The key is the address of the GuiVisual part. The cast keeps it right even where that part
  // does not start at the object's own address.
  lua_pushlightuserdata(L, static_cast<GuiVisual *>(p));
  lua_gettable(L, LUA_REGISTRYINDEX);
  EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION);
  lua_pop(L, 1);
  EXPECT_EQ(run("p.picture = 'ui/quad32.dds' return p:getPicSize()"), "32 32");
  EXPECT_EQ(run("return #calls, calls[1]"), "1 2"); // two arguments
  // Only the first two results are taken as the size; the 99 has no effect.
  EXPECT_EQ(run("p:setScaleFunc(function(w, h) return w * 2, h * 2, 99 end) return p:getPicSize()"), "64 64");
  run("p:delete()");
}

// The order matters because a picture set without a scale function is let go while its name stays.
// Assigning that name again is then no change, so adding the function afterwards does not bring
// the picture back.
TEST_F(VisualsLua, TilerNeedsItsScaleFunctionBeforeItsPicture)
{
  ASSERT_EQ(run("ti = GuiTilerVisual() ti.picture = 'ui/quad32.dds' return ti.picture"), "ui/quad32.dds");
  auto *t = global<GuiTilerVisual>("ti");
  EXPECT_EQ(t->tileWidth, 0.f); // the name is kept, the picture dropped
  ASSERT_EQ(run("ti:setScaleFunc(function(w, h) return w, h end) ti.picture = 'ui/quad32.dds'"), "");
  EXPECT_EQ(t->tileWidth, 0.f); // the same name changes nothing
  // A side of 16 makes the new tile width differ from both 0 and the first picture's 32.
  addQuadrantTexture("ui/other16.dds", 16);
  ASSERT_EQ(run("ti.picture = 'ui/other16.dds'"), "");
  EXPECT_EQ(t->tileWidth, 16.f);
  run("ti:delete()");
}

// The second registration puts a new class table in the global, without the field extra that was
// added to the first. The object f, made before it, must then report the new table as its
// metatable and still answer its methods, including delete.
TEST_F(VisualsLua, ASecondEffectVisualRegistrationKeepsOldObjectsWorking)
{
  lua_register_gui_fx_visual(L);
  ASSERT_EQ(run("f = GuiFXRenderVisual() first = GuiFXRenderVisual first.extra = 1"), "");
  lua_register_gui_fx_visual(L);
  EXPECT_EQ(run("return getmetatable(f) == GuiFXRenderVisual, GuiFXRenderVisual ~= first, GuiFXRenderVisual.extra"),
    "true true nil");
  EXPECT_EQ(run("f:setFxOffset(1, 2, 3) f:resetFxMatrix() f:delete() return tostring(f)"), "<GuiFXRenderVisual (NULL)>");
}
