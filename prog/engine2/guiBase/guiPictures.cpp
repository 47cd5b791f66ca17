// GUI pictures and atlases: the picture list with its free list, the texture records shared by the
// pictures of one texture, and the atlas reader. Names live in "PictureGlobalNameMap".
#include <guiBase/mvu_guiPictures.h>

#include <3d/mvu_drv3dTex.h>
#include <dataBlock/mvu_dataBlock.h>
#include <nameMap/mvu_nameMap.h>
#include <osApiWrappers/mvu_path.h>

#include <string.h>

namespace
{
GlobalNameMap &names()
{
  static GlobalNameMap map("PictureGlobalNameMap");
  return map;
}

// A slot with refs 0 is free. textureRecord indexes textures, atlas and name are ids in names(),
// and atlas -1 marks a plain picture.
struct GuiPicture
{
  int textureRecord = -1;
  int atlas = -1;
  int name = -1;
  int refs = 0;
  Point2 corners[4];
};
// refs counts the live pictures that use this texture, not the users of those pictures.
struct GuiPictureTexture
{
  TextureId texture = BAD_TEXTUREID;
  int name = -1;
  float width = 0, height = 0;
  int refs = 0;
};

// Callers hold indices into this list, so entries are never moved or erased one by one. References
// to elements do not survive growth.
std::vector<GuiPicture> pictures;
std::vector<int> freePictures;
std::vector<GuiPictureTexture> textures;

// The corner order used throughout: top left, bottom left, bottom right, top right. Sizes rely on
// corners 0 and 2 being opposite.
const Point2 FULL_CORNERS[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const char *const MISSING = "Gui/missing";

bool same_name(int a, int b) { return strcmp(names().getName(a), names().getName(b)) == 0; }

void to_slashes(std::string &s)
{
  for (char &c : s)
    if (c == '\\')
      c = '/';
}

// The atlas file ("" for a plain picture) and the picture name.
void split_name(const char *name, std::string &atlas, std::string &picture)
{
  const char *hash = strchr(name, '#');
  if (!hash)
  {
    atlas.clear();
    picture = name;
    to_slashes(picture);
    return;
  }
  // A writable copy with a terminating zero, because normalize_path edits its argument in place.
  std::vector<char> path(name, hash);
  path.push_back(0);
  normalize_path(path.data());
  atlas = path.data();
  to_slashes(atlas);
  if (!atlas.empty())
  {
    // Only the last path segment is searched for a dot: ui/icons becomes ui/icons.blk, and
    // ui.v2/icons gets the extension too.
    const size_t slash = atlas.rfind('/');
    const std::string file = slash == std::string::npos ? atlas : atlas.substr(slash + 1);
    if (file.find('.') == std::string::npos)
      atlas += ".blk";
  }
  picture = hash + 1;
  to_slashes(picture);
}

// Returns a record without counting the use. The caller must raise refs at once, or the next call
// may take the slot for another texture.
int texture_record(const char *name)
{
  int freeSlot = -1;
  for (size_t i = 0; i < textures.size(); i++)
  {
    if (textures[i].refs > 0 && strcmp(names().getName(textures[i].name), name) == 0)
      return int(i);
    if (textures[i].refs == 0)
      freeSlot = int(i);
  }
  if (freeSlot < 0)
  {
    textures.emplace_back();
    freeSlot = int(textures.size()) - 1;
  }
  GuiPictureTexture &t = textures[size_t(freeSlot)];
  t = GuiPictureTexture();
  t.name = names().addNameId(name);
  t.texture = texmgr_add(name);
  BaseTexture *tex = texmgr_acquire(t.texture);
  TextureInfo info{};
  // The size stays 0 if the texture cannot be acquired, is of another type or gives no info.
  if (tex && tex->restype() == RES3D_TEX && static_cast<Tex *>(tex)->getinfo(&info, 0))
  {
    t.width = float(info.width);
    t.height = float(info.height);
  }
  if (tex)
  {
    tex->setAddressU(3);
    tex->setAddressV(3);
  }
  return freeSlot;
}

// A reused slot keeps old values, so the caller has to fill in every field.
int new_picture()
{
  if (!freePictures.empty())
  {
    const int i = freePictures.back();
    freePictures.pop_back();
    return i;
  }
  pictures.emplace_back();
  return int(pictures.size()) - 1;
}

void atlas_corners(float left, float top, float wd, float ht, float texW, float texH, Point2 out[4])
{
  for (int i = 0; i < 4; i++)
    out[i] = Point2(0, 0);
  // For a texture 256 wide, left 64 and width 32 give u from 0.25 to 0.375. texW and texH must not
  // be zero; parse_tex_block sees to that.
  const float tu0 = left / texW, tv0 = top / texH, tu1 = (left + wd) / texW, tv1 = (top + ht) / texH;
  // An empty rectangle, or one wholly outside the texture, keeps the four zero corners. One that
  // is partly outside is clamped below.
  if (wd == 0 || ht == 0 || !(tu0 < 1 && tv0 < 1 && tu1 > 0 && tv1 > 0))
    return;
  auto clamp01 = [](float v) { return v < 0 ? 0.f : v > 1 ? 1.f : v; };
  const float u0 = clamp01(tu0), v0 = clamp01(tv0), u1 = clamp01(tu1), v1 = clamp01(tv1);
  out[0] = Point2(u0, v0);
  out[1] = Point2(u0, v1);
  out[2] = Point2(u1, v1);
  out[3] = Point2(u1, v0);
}

std::string atlas_texture_name(const char *name, const char *atlasPath)
{
  // A leading slash means the name does not depend on the atlas folder: /tex/a gives tex/a.
  // Otherwise icons in ui/main.blk gives ui/icons.
  if (name[0] == '/' || name[0] == '\\')
    return name + 1;
  const char *slash = strrchr(atlasPath, '/');
  return slash ? std::string(atlasPath, slash + 1) + name : std::string(name);
}

void add_atlas_picture(std::vector<GuiAtlasPicture> &out, const std::string &tex, float texW, float texH,
  const std::string &name, float left, float top, float wd, float ht)
{
  GuiAtlasPicture p{tex, texW, texH, name, {}};
  atlas_corners(left, top, wd, ht, texW, texH, p.corners);
  out.push_back(p);
}

void parse_tex_block(const DataBlock &tex, const char *atlasPath, std::vector<GuiAtlasPicture> &out)
{
  const std::string texName = atlas_texture_name(tex.getStr("name", ""), atlasPath);
  const float texW = tex.getReal("wd", 0), texH = tex.getReal("ht", 0);
  if (texW == 0 || texH == 0)
    return;
  // An id is negative when the name does not occur in the block, hence the extra tests below.
  const int picId = tex.getNameId("pic"), stripeId = tex.getNameId("stripe");
  for (int i = 0; i < tex.blockCount(); i++)
  {
    const DataBlock &b = *tex.getBlock(i);
    const float left = b.getReal("left", 0), top = b.getReal("top", 0), wd = b.getReal("wd", 0), ht = b.getReal("ht", 0);
    if (b.getBlockNameId() == picId && picId >= 0)
    {
      const char *name = b.getStr("name", "");
      if (*name)
        add_atlas_picture(out, texName, texW, texH, name, left, top, wd, ht);
    }
    else if (b.getBlockNameId() == stripeId && stripeId >= 0)
    {
      const char *prefix = b.getStr("prefix", "");
      // A stripe is a row of equal cells. Prefix num, base 5, count 3, left 10 and wd 16 give num5
      // at 10, num6 at 26 and num7 at 42. The 64-bit sum keeps base + k from overflowing; an empty
      // prefix or a count below 1 gives nothing.
      const int base = b.getInt("base", 0), count = b.getInt("count", 0);
      for (int k = 0; *prefix && k < count; k++)
        add_atlas_picture(out, texName, texW, texH, prefix + std::to_string(int64_t(base) + k), left + float(k) * wd, top,
          wd, ht);
    }
  }
}

int find_atlas_picture(int atlas, int name)
{
  for (size_t i = 0; i < pictures.size(); i++)
    if (pictures[i].refs > 0 && same_name(pictures[i].atlas, atlas) && same_name(pictures[i].name, name))
      return int(i);
  return -1;
}

// Reads the atlas anew; the index of the last picture of the wanted name, -1 when none.
int load_atlas(const std::string &path, int atlas, int wanted)
{
  DataBlock blk;
  if (!blk.load(path.c_str()))
    return -1;
  int result = -1;
  for (const GuiAtlasPicture &p : parse_gui_atlas(blk, path.c_str()))
  {
    // Takes a name reference. It is dropped again if the picture is already listed, otherwise the
    // new entry keeps it. For a name repeated within the atlas the first definition stays.
    const int name = names().addNameId(p.name.c_str());
    int index = find_atlas_picture(atlas, name);
    if (index >= 0)
      names().delRef(name);
    else
    {
      const int record = texture_record(p.textureName.c_str());
      GuiPictureTexture &t = textures[size_t(record)];
      // The size declared in the atlas replaces the one read from the texture, for each picture
      // sharing the record.
      t.width = p.textureWidth;
      t.height = p.textureHeight;
      t.refs++;
      index = new_picture();
      GuiPicture &pic = pictures[size_t(index)];
      pic.textureRecord = record;
      pic.atlas = atlas;
      // The entry needs its own reference, since find_picture drops the one it holds after the
      // lookup.
      names().addRef(atlas);
      pic.name = name;
      pic.refs = 1; // the atlas's own reference
      memcpy(pic.corners, p.corners, sizeof(pic.corners));
    }
    if (same_name(name, wanted))
      result = index;
  }
  return result;
}

int find_plain_picture(const std::string &name)
{
  for (size_t i = 0; i < pictures.size(); i++)
    if (pictures[i].refs > 0 && name == names().getName(pictures[i].name))
      return int(i);
  const int index = new_picture();
  GuiPicture &pic = pictures[size_t(index)];
  pic.atlas = -1;
  pic.name = names().addNameId(name.c_str());
  // Still uncounted here; find_gui_picture adds the first reference right after the lookup.
  pic.refs = 0;
  memcpy(pic.corners, FULL_CORNERS, sizeof(pic.corners));
  pic.textureRecord = texture_record(name.c_str());
  textures[size_t(pic.textureRecord)].refs++;
  return index;
}

int find_picture(const char *name)
{
  std::string atlas, picture;
  split_name(name, atlas, picture);
  if (atlas.empty())
    return picture.empty() ? -1 : find_plain_picture(picture);
  // These two references only protect the ids during the search and are dropped below; listed
  // pictures hold their own.
  const int atlasId = names().addNameId(atlas.c_str());
  const int pictureId = names().addNameId(picture.c_str());
  int index = find_atlas_picture(atlasId, pictureId);
  // The file is read only when the picture is not listed yet, so a name the atlas lacks causes a
  // new read at each request.
  if (index < 0)
    index = load_atlas(atlas, atlasId, pictureId);
  names().delRef(atlasId);
  if (pictureId >= 0)
    names().delRef(pictureId);
  return index;
}

// Guards the functions that take an index from outside against values out of range and freed
// slots.
bool live(int index) { return index >= 0 && index < int(pictures.size()) && pictures[size_t(index)].refs > 0; }
} // namespace

std::vector<GuiAtlasPicture> parse_gui_atlas(const DataBlock &atlas, const char *atlasPath)
{
  std::vector<GuiAtlasPicture> out;
  const int texId = atlas.getNameId("tex");
  for (int i = 0; texId >= 0 && i < atlas.blockCount(); i++)
    if (atlas.getBlock(i)->getBlockNameId() == texId)
      parse_tex_block(*atlas.getBlock(i), atlasPath, out);
  return out;
}

int find_gui_picture(const char *name, TextureId &texture, Point2 *corners)
{
  int index = name ? find_picture(name) : -1;
  // An unknown or null name falls back to the picture in MISSING; the comparison stops the
  // recursion if that one fails as well.
  if (index < 0)
    return name && strcmp(name, MISSING) == 0 ? -1 : find_gui_picture(MISSING, texture, corners);
  GuiPicture &pic = pictures[size_t(index)];
  // Each successful call adds one reference, which the caller returns with release_gui_picture.
  pic.refs++;
  texture = textures[size_t(pic.textureRecord)].texture;
  if (corners)
    memcpy(corners, pic.corners, sizeof(pic.corners));
  return index;
}

void release_gui_picture(int index)
{
  if (!live(index))
    return;
  GuiPicture &pic = pictures[size_t(index)];
  // An atlas picture normally stays above 0 here, because of the reference taken in load_atlas,
  // and so remains listed until close_gui_pictures.
  if (--pic.refs > 0)
    return;
  GuiPictureTexture &t = textures[size_t(pic.textureRecord)];
  // The texture goes with its last picture. Its record stays in place, free for texture_record to
  // reuse.
  if (--t.refs == 0)
  {
    texmgr_release(t.texture);
    names().delRef(t.name);
    t.texture = BAD_TEXTUREID;
    t.name = -1;
  }
  names().delRef(pic.name);
  if (pic.atlas >= 0)
    names().delRef(pic.atlas);
  pic.name = pic.atlas = -1;
  // The index may now be given to another picture, so a former holder must not use it again.
  freePictures.push_back(index);
}

bool get_gui_picture_size(int index, Point2 &textureSize, Point2 &extent)
{
  if (!live(index))
    return false;
  const GuiPicture &pic = pictures[size_t(index)];
  const GuiPictureTexture &t = textures[size_t(pic.textureRecord)];
  textureSize = Point2(t.width, t.height);
  // A fraction of the texture, not pixels: corners at u 0.25 and 0.375 give 0.125, which is 32
  // pixels of 256.
  extent = Point2(pic.corners[2].x - pic.corners[0].x, pic.corners[2].y - pic.corners[0].y);
  return true;
}

bool get_gui_picture_size_by_name(const char *name, Point2 &textureSize, Point2 &extent)
{
  TextureId tex = BAD_TEXTUREID;
  // The lookup is needed only for its index, so its reference is returned below; a plain picture
  // nobody else holds is loaded and freed again.
  const int index = find_gui_picture(name, tex, nullptr);
  const bool ok = get_gui_picture_size(index, textureSize, extent);
  release_gui_picture(index);
  return ok;
}

int gui_picture_ref_set(const char *name, GuiPictureRef &ref)
{
  ref.index = find_gui_picture(name, ref.texture, ref.corners);
  return ref.index;
}

void gui_picture_ref_release(GuiPictureRef &ref) { release_gui_picture(ref.index); }

const Point2 *gui_picture_ref_size(GuiPictureRef &ref)
{
  Point2 texSize, extent;
  // Computed on first demand and then kept in ref, with (0, 0) meaning not known yet. A dead index
  // leaves it at zero, and a later call tries again.
  if (ref.size.x == 0 && ref.size.y == 0 && get_gui_picture_size(ref.index, texSize, extent))
    ref.size = Point2(extent.x * texSize.x, extent.y * texSize.y);
  return &ref.size;
}

void close_gui_pictures()
{
  // Resources are given back whatever the reference counts are; free records are skipped because
  // they gave theirs up on release. Indices held by callers mean nothing after this.
  for (GuiPictureTexture &t : textures)
    if (t.refs > 0)
    {
      texmgr_release(t.texture);
      names().delRef(t.name);
    }
  for (GuiPicture &p : pictures)
    if (p.refs > 0)
    {
      names().delRef(p.name);
      if (p.atlas >= 0)
        names().delRef(p.atlas);
    }
  pictures.clear();
  freePictures.clear();
  textures.clear();
}

int get_gui_picture_refs(int index) { return live(index) ? pictures[size_t(index)].refs : 0; }
