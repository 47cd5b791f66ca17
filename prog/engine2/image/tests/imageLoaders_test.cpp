// Each test runs in a process of its own, so every one starts with an empty loader registry.
#include "imageTestUtil.h"
#include <image/mvu_image.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gtest/gtest.h>
#include <string>

// The initialiser is run for its effect alone: the base path is added before any test opens a
// file.
[[maybe_unused]] static const bool base_path_added = add_base_path("");

namespace
{
// Records what it was asked for and returns null, so a lookup is not ended by it.
class CountingLoader final : public ImageLoader
{
public:
  TexImage32 *load(const char *name, IAllocator *, const char *ext, int extra) override
  {
    calls++;
    lastName = name;
    // A null extension gets a visible text, since a std::string cannot be built from null.
    lastExt = ext ? ext : "(null)";
    lastExtra = extra;
    return nullptr;
  }
  int calls = 0, lastExtra = 0;
  std::string lastName, lastExt;
};

// A failed ASSERT leaves only this function; the calling test goes on.
void write_tga(const char *path, int width, int height)
{
  ImagePtr image = pattern_image(width, height);
  ASSERT_TRUE(save_tga32(path, image.get()));
}
} // namespace

TEST(ImageLoaders, NoLoaderGivesNull) { EXPECT_EQ(load_image("x.tga", main_allocator), nullptr); }

TEST(ImageLoaders, RegisteringTwiceLeavesOneEntry)
{
  CountingLoader counter;
  register_image_loader(&counter);
  register_image_loader(&counter);
  // The extension arrives with its dot and its case unchanged. One lookup must make one call,
  // although the loader was registered twice.
  EXPECT_EQ(load_image("dir.v2/pic.Bmp", main_allocator, 7), nullptr);
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(counter.lastExt, ".Bmp");
  EXPECT_EQ(counter.lastExtra, 7);
  // The dot in the folder name does not start an extension.
  load_image("dir.v2/pic", main_allocator);
  EXPECT_EQ(counter.lastExt, "(null)");
}

TEST(ImageLoaders, NameWithoutExtensionFindsItsTgaFile)
{
  install_jpg_tga_image_loader();
  install_tga_image_loader();
  CountingLoader counter;
  // Registered after the TGA loader, so it sees only names that loader did not answer. Had
  // "pic.tga" reached it, lastName would say so.
  register_image_loader(&counter);
  write_tga("pic.tga", 3, 2);
  ImagePtr image(load_image("pic", main_allocator, 5));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3);
  // The ".jpg" try reached the last loader with extra 0 before the ".tga" one was found.
  EXPECT_EQ(counter.lastName, "pic.jpg");
  EXPECT_EQ(counter.lastExtra, 0);
}

TEST(ImageLoaders, UpperCaseExtensionGoesToTheTgaLoader)
{
  install_jpg_tga_image_loader();
  install_tga_image_loader();
  write_tga("SHOUT.TGA", 2, 2);
  ImagePtr image(load_image("SHOUT.TGA", main_allocator));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->height, 2);
}

TEST(ImageLoaders, OtherExtensionsAndMissingFilesGiveNull)
{
  install_jpg_tga_image_loader();
  install_tga_image_loader();
  write_tga("pic.tga", 1, 1);
  // pic.tga exists, but a name with an extension of its own is not retried as ".tga".
  EXPECT_EQ(load_image("pic.png", main_allocator), nullptr);
  EXPECT_EQ(load_image("pic.jpg", main_allocator), nullptr);
  EXPECT_EQ(load_image("absent", main_allocator), nullptr);
  EXPECT_EQ(load_image(nullptr, main_allocator), nullptr);
}
