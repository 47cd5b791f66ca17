// Bitmap fonts: a GUI picture for each byte value, one cell size and spacing; the list of fonts
// scripts made by name.
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiBase/mvu_guiPictures.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <strings.h>

namespace
{
// The fonts themselves are never freed: visuals keep pointers to them. Nor is the list, so that it
// outlives every visual and keeps its fonts reachable to the end.
std::vector<GuiBitmapFont *> &font_list()
{
  static std::vector<GuiBitmapFont *> *const list = new std::vector<GuiBitmapFont *>;
  return *list;
}
} // namespace

GuiBitmapFont::~GuiBitmapFont()
{
  for (Char &c : chars)
    release_gui_picture(c.pictureIndex);
}

void GuiBitmapFont::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiBitmapFont"); }

void GuiBitmapFont::setCharTex(unsigned char code, const char *picture_name)
{
  Char &c = chars[code];
  release_gui_picture(c.pictureIndex);
  c.picture = picture_name ? picture_name : "";
  c.pictureIndex = -1;
  c.texture = BAD_TEXTUREID;
  for (Point2 &p : c.tc)
    p = Point2(0, 0);
}

void GuiBitmapFont::resolve(Char &c)
{
  if (c.pictureIndex == -1 && !c.picture.empty())
    c.pictureIndex = find_gui_picture(c.picture.c_str(), c.texture, c.tc);
}

GuiBitmapFont *create_listed_bitmap_font(const char *name)
{
  GuiBitmapFont *f = new GuiBitmapFont;
  f->hasName = name != nullptr;
  f->name = name ? name : "";
  font_list().push_back(f);
  return f;
}

GuiBitmapFont *find_bitmap_font(const char *name)
{
  if (!name || !*name)
    return nullptr;
  for (GuiBitmapFont *f : font_list())
    if (f->hasName && strcasecmp(f->name.c_str(), name) == 0)
      return f;
  return nullptr;
}
