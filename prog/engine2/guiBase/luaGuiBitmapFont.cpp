// The Lua side of bitmap fonts: the class GuiBitmapFont, gui.createBitmapFont and gui.getBitmapFont.
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <bindLua/mvu_scriptSys.h>

namespace
{
// Binds bitmap fonts to Lua as a class of methods plus two functions in the global table gui. A
// script makes a font with createBitmapFont or looks one up with getBitmapFont, and calls on it
// reach the functions here through lua_gui_method, which supplies the font and the Lua state. Bad
// arguments raise a Lua error before the font is changed.
const char *font_name(const GuiBitmapFont &f) { return f.name.c_str(); }

// The character and the picture name are the last two arguments.
int font_set_char_tex(GuiBitmapFont &f, lua_State *L)
{
  const int top = lua_gettop(L);
  // With one argument this is 0 and with none -1, so the tests of at >= 1 below keep it from being
  // used as a stack index.
  const int at = top - 1;
  unsigned code = 0;
  // The type is tested, not convertibility, so the string "7" means the character 7 and not code
  // 7. A number keeps its low byte: 321 gives 65, -1 gives 255.
  if (at >= 1 && lua_type(L, at) == LUA_TNUMBER)
    code = unsigned(int64_t(lua_tonumber(L, at))) & 255u;
  else
  {
    size_t length = 0;
    const char *s = at >= 1 ? lua_tolstring(L, at, &length) : nullptr;
    if (!s || length == 0)
      return luaL_error(L, "no character for BitmapFont(%s)", font_name(f));
    // The length is in bytes, so a character that takes two bytes in UTF-8 is refused as well.
    if (length != 1)
      return luaL_error(L, "illegal character '%s' for BitmapFont(%s)", s, font_name(f));
    // Without the cast a byte from 128 up would turn negative where char is signed, and become a
    // huge code.
    code = static_cast<unsigned char>(s[0]);
  }
  // A picture argument that is neither string nor number arrives as null.
  f.setCharTex(static_cast<unsigned char>(code), top >= 1 ? lua_tostring(L, top) : nullptr);
  return 0;
}

int font_get_name(GuiBitmapFont &f, lua_State *L)
{
  lua_pushstring(L, font_name(f));
  return 1;
}

// Nil passes the binding's check and leaves the value unchanged: there is nothing to copy.
void copy_distance(lua_State *L, int index, GuiDistance &to)
{
  if (GuiDistance *d = lua_gui_has_arg(L, index) ? lua_gui_check<GuiDistance>(L, index, "GuiDistance") : nullptr)
    to.setTerms(*d);
}

// Nil for one side leaves that side alone: setDefSize(nil, h) changes the height only.
int font_set_def_size(GuiBitmapFont &f, lua_State *L)
{
  // Both checked before either is copied.
  if (lua_gui_has_arg(L, 2))
    lua_gui_check<GuiDistance>(L, 2, "GuiDistance");
  copy_distance(L, 1, f.defWidth);
  copy_distance(L, 2, f.defHeight);
  return 0;
}

// Returns the pixel term alone; a part given relative to the parent does not show in the result.
int font_get_def_width(GuiBitmapFont &f, lua_State *L)
{
  lua_gui_push_float(L, f.defWidth.pixels);
  return 1;
}

int font_get_def_height(GuiBitmapFont &f, lua_State *L)
{
  lua_gui_push_float(L, f.defHeight.pixels);
  return 1;
}

int font_set_spacing(GuiBitmapFont &f, lua_State *L)
{
  copy_distance(L, 1, f.spacing);
  return 0;
}

int font_get_spacing(GuiBitmapFont &f, lua_State *L)
{
  f.spacing.pushToLua(L);
  return 1;
}

const LuaGuiMethod font_methods[] = {{"setCharTex", lua_gui_method<GuiBitmapFont, font_set_char_tex>},
  {"getName", lua_gui_method<GuiBitmapFont, font_get_name>}, {"setDefSize", lua_gui_method<GuiBitmapFont, font_set_def_size>},
  {"getDefWidth", lua_gui_method<GuiBitmapFont, font_get_def_width>},
  {"getDefHeight", lua_gui_method<GuiBitmapFont, font_get_def_height>},
  {"setSpacing", lua_gui_method<GuiBitmapFont, font_set_spacing>},
  {"getSpacing", lua_gui_method<GuiBitmapFont, font_get_spacing>}, {nullptr, nullptr}};

// The binding passes objects as void *, so this function, destroy_font and object_name must agree
// on the pointer type.
void *new_font(lua_State *) { return new GuiBitmapFont; }
void destroy_font(void *f) { delete static_cast<GuiBitmapFont *>(f); }
const char *object_name(void *f) { return font_name(*static_cast<GuiBitmapFont *>(f)); }

const LuaGuiClass font_class = {"GuiBitmapFont", "", new_font, destroy_font, font_methods, nullptr, nullptr, object_name,
  nullptr, nullptr};

int create_bitmap_font(lua_State *L)
{
  // A number is not converted to a name here: it counts as no name and passes null.
  create_listed_bitmap_font(lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr)->pushToLua(L);
  return 1;
}

int get_bitmap_font(lua_State *L)
{
  GuiBitmapFont *f = find_bitmap_font(lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr);
  if (f)
    f->pushToLua(L);
  else
    lua_pushnil(L);
  return 1;
}
} // namespace

void lua_register_gui_bitmap_font(lua_State *L)
{
  lua_register_gui_class(L, font_class);
  lua_create_global_table(L, "gui", false);
  lua_register_table_function(L, "gui", "createBitmapFont", create_bitmap_font);
  lua_register_table_function(L, "gui", "getBitmapFont", get_bitmap_font);
}
