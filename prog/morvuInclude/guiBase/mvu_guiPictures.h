// GUI pictures: named rectangles of textures, either a whole texture named by its file or one cell
// of an atlas (a data block that cuts textures into named pictures and stripes of pictures, named
// "atlas#picture"). Pictures and their textures are shared and reference counted; a picture that
// cannot be found resolves to "Gui/missing". Main thread only.
#pragma once
#include <3d/mvu_texMgr.h>
#include <math/mvu_math3d.h>

#include <string>
#include <vector>

class DataBlock;

// A visual's handle of a picture.
struct GuiPictureRef
{
  int index = -1;
  TextureId texture = BAD_TEXTUREID;
  Point2 corners[4];
  int reserved = 0;
  Point2 size{0, 0};
};

// Picture index with one reference added; -1 when not even "Gui/missing" is found (the texture
// output is then left as it was). corners: left-top, left-bottom, right-bottom, right-top.
int find_gui_picture(const char *name, TextureId &texture, Point2 *corners);
void release_gui_picture(int index);
bool get_gui_picture_size(int index, Point2 &textureSize, Point2 &extent);
bool get_gui_picture_size_by_name(const char *name, Point2 &textureSize, Point2 &extent);
int gui_picture_ref_set(const char *name, GuiPictureRef &ref);
void gui_picture_ref_release(GuiPictureRef &ref);
const Point2 *gui_picture_ref_size(GuiPictureRef &ref);
void close_gui_pictures();
// References of a picture, 0 for a free entry or an index out of range (for tests).
int get_gui_picture_refs(int index);

// One picture an atlas block defines, before any texture is made.
struct GuiAtlasPicture
{
  std::string textureName; // resolved against the atlas folder
  float textureWidth, textureHeight;
  std::string name;
  Point2 corners[4];
};
// The pictures of an atlas block in file order; atlasPath locates relative texture names.
std::vector<GuiAtlasPicture> parse_gui_atlas(const DataBlock &atlas, const char *atlasPath);
