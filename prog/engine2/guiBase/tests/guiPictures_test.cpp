// Pictures and atlases: plain pictures shared by name, atlas files read when a name is new to them,
// texture names relative to the atlas folder, stripes, texture coordinates and their checks, the
// "Gui/missing" fallback and the cached size of a handle.
#include "guiDevice.h"

#include <guiBase/mvu_guiPictures.h>

#include <fstream>

namespace
{
void write_text(const std::string &path, const std::string &text)
{
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "flat.blk" has an empty parent path, and then there is no folder to make.
  if (!folder.empty())
    std::filesystem::create_directories(folder);
  std::ofstream(path) << text;
}

// The first texture's name is relative to the atlas's folder, while the leading slash of the
// second makes it start from the root. "far" begins at 300 in a texture 256 wide, on purpose. The
// stripe stands for ten pictures, digit0 to digit9, each 16 further right than the one before.
const char *const ICONS = R"(tex{ name:t="icons.dds"; wd:r=256; ht:r=64
  pic{ name:t="play"; left:r=0; top:r=0; wd:r=64; ht:r=32; }
  pic{ name:t="stop"; left:r=64; top:r=0; wd:r=64; ht:r=32; }
  pic{ name:t="far"; left:r=300; top:r=0; wd:r=16; ht:r=16; }
  stripe{ prefix:t="digit"; base:i=0; count:i=10; left:r=0; top:r=32; wd:r=16; ht:r=16; }
}
tex{ name:t="/common/icons.dds"; wd:r=128; ht:r=128
  pic{ name:t="shared"; left:r=0; top:r=0; wd:r=64; ht:r=64; }
}
)";

class GuiPicturesTest : public GuiDevice
{
protected:
  void SetUp() override
  {
    GuiDevice::SetUp();
    // Written anew for each test, since one of them empties the file.
    write_text("ui/icons.blk", ICONS);
  }
  void TearDown() override
  {
    // The pictures are closed while the device is still up.
    close_gui_pictures();
    GuiDevice::TearDown();
  }
};
} // namespace

TEST_F(GuiPicturesTest, PlainPicturesAreSharedByName)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 32, 16, 0, 1, "ui/plain.dds");
  ASSERT_TRUE(t);
  const TextureId id = texmgr_add_texture("ui/plain.dds", t);
  TextureId got = -1;
  Point2 corners[4];
  // The backslash name and the slash name must give one handle with two references. The corners
  // are optional, as the second call shows.
  const int a = find_gui_picture("ui\\plain.dds", got, corners);
  const int b = find_gui_picture("ui/plain.dds", got, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(got, id);
  EXPECT_EQ(get_gui_picture_refs(a), 2);
  // Corner 2 is the one opposite corner 0, and corner 1 lies on the lower edge.
  EXPECT_EQ(corners[2].x, 1.f);
  EXPECT_EQ(corners[1].y, 1.f);
  Point2 size, extent;
  ASSERT_TRUE(get_gui_picture_size(a, size, extent));
  EXPECT_EQ(size.x, 32.f);
  EXPECT_EQ(size.y, 16.f);
  EXPECT_EQ(extent.x, 1.f);
  release_gui_picture(a);
  release_gui_picture(b);
  EXPECT_EQ(get_gui_picture_refs(a), 0);
  // With the last reference gone the handle no longer has a size.
  EXPECT_FALSE(get_gui_picture_size(a, size, extent));
  release_gui_picture(a); // ignored
  // The manager gives up its entry before the texture is destroyed, so the name never leads to a
  // destroyed texture.
  texmgr_evict(id);
  t->destroy();
}

TEST_F(GuiPicturesTest, AtlasPicturesStripesAndTheirTextures)
{
  TextureId tex = -1;
  Point2 c[4];
  // The part before # names the atlas file without its extension, the part after it the picture.
  // Corner 2 is 64 / 256 = 0.25 across and 32 / 64 = 0.5 down.
  const int play = find_gui_picture("ui/icons#play", tex, c);
  ASSERT_GE(play, 0);
  EXPECT_EQ(tex, texmgr_find("ui/icons.dds"));
  EXPECT_FLOAT_EQ(c[2].x, 0.25f);
  EXPECT_FLOAT_EQ(c[2].y, 0.5f);
  // Found without reading the file again: a changed file is not seen.
  write_text("ui/icons.blk", "");
  const int stop = find_gui_picture("ui/icons#stop", tex, c);
  EXPECT_GE(stop, 0);
  EXPECT_FLOAT_EQ(c[0].x, 0.25f);
  // The contents are put back so that any later lookup that does read the file finds the full
  // atlas.
  write_text("ui/icons.blk", ICONS);

  const int digit3 = find_gui_picture("ui/icons#digit3", tex, c);
  // digit3 starts at 3 x 16 = 48, and 48 / 256 = 0.1875; its right edge is 64 / 256. Its rows run
  // from 32 / 64 to 48 / 64.
  EXPECT_FLOAT_EQ(c[0].x, 0.1875f);
  EXPECT_FLOAT_EQ(c[2].x, 0.25f);
  EXPECT_FLOAT_EQ(c[0].y, 0.5f);
  EXPECT_FLOAT_EQ(c[2].y, 0.75f);
  const int far = find_gui_picture("ui/icons#far", tex, c);
  for (const Point2 &p : c)
    EXPECT_EQ(p.x + p.y, 0.f); // beyond the texture: zero corners
  const int shared = find_gui_picture("ui/icons#shared", tex, c);
  EXPECT_EQ(tex, texmgr_find("common/icons.dds"));
  for (int i : {play, stop, digit3, far, shared})
    release_gui_picture(i);
}

TEST_F(GuiPicturesTest, AnAtlasWithoutAFolderNamesTheTextureAlone)
{
  write_text("flat.blk", R"(tex{ name:t="flat.dds"; wd:r=16; ht:r=16; pic{ name:t="p"; left:r=0; top:r=0; wd:r=8; ht:r=8; } })");
  TextureId tex = -1;
  const int p = find_gui_picture("flat#p", tex, nullptr);
  EXPECT_GE(p, 0);
  // Without a folder the texture name gets no prefix, not even a slash.
  EXPECT_EQ(tex, texmgr_find("flat.dds"));
  release_gui_picture(p);
}

TEST_F(GuiPicturesTest, UnknownPicturesFallBackToGuiMissing)
{
  TextureId tex = 77;
  // No "Gui/missing" atlas: a plain picture of that texture name stands in.
  const int a = find_gui_picture("ui/icons#nothing", tex, nullptr);
  const int b = find_gui_picture("ui/absent#x", tex, nullptr);
  EXPECT_GE(a, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(tex, texmgr_find("Gui/missing"));
  release_gui_picture(a);
  release_gui_picture(b);
}

TEST_F(GuiPicturesTest, AHandleCachesItsSizeOnce)
{
  GuiPictureRef ref;
  ASSERT_GE(gui_picture_ref_set("ui/icons#play", ref), 0);
  const Point2 *size = gui_picture_ref_size(ref);
  EXPECT_EQ(size->x, 64.f); // extent 0.25 x 256
  EXPECT_EQ(size->y, 32.f); // extent 0.5 x 64
  // Overwriting the stored size shows that the second call returns it instead of computing 64 x 32
  // again.
  ref.size = Point2(1, 2);
  EXPECT_EQ(gui_picture_ref_size(ref)->x, 1.f);
  gui_picture_ref_release(ref);
  Point2 texSize, extent;
  EXPECT_TRUE(get_gui_picture_size_by_name("ui/icons#stop", texSize, extent));
  // The lookup by name gives the whole texture's size and the picture's share of it separately,
  // not their product: 256 across, and 32 / 64 = 0.5 down.
  EXPECT_EQ(texSize.x, 256.f);
  EXPECT_FLOAT_EQ(extent.y, 0.5f);
}
