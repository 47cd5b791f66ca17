// The font tool's list mode: every font of a list's "sources" block made from its TrueType face at
// every standard screen height, each file read back by the game's font reader; lists it cannot make
// are refused with a message.
#include <fontWriter.h>
#include <guiBase/mvu_guiFont.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
const char *const FACES = "/usr/share/fonts/truetype/dejavu";

// A folder of the process's own, as the cases run side by side.
struct FontList : ::testing::Test
{
  static void SetUpTestSuite() { add_base_path(""); }
  void SetUp() override
  {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string list(const char *text) const
  {
    const fs::path path = folder / "fonts.blk";
    std::ofstream(path) << text;
    return path.string();
  }
  bool make(const char *text, std::string &error) const
  {
    return write_font_list(list(text).c_str(), (folder / "game").c_str(), FACES, error);
  }
  // Relative, as the tool is run: the data-block reader looks in the search folders.
  const fs::path folder = "fontlist" + std::to_string(getpid());
};

bool read_font(const fs::path &path, GuiFontFileData &out)
{
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  return !bytes.empty() && read_gui_font_file(s, int(bytes.size()), out);
}
} // namespace

TEST_F(FontList, EveryFontAtEveryHeightReadsBack)
{
  std::string error;
  ASSERT_TRUE(make("sources{ font{ name:t=\"fonts/sans\"; face:t=\"DejaVuSans.ttf\"; size:i=14; }"
                   "font{ name:t=\"fonts/mono\"; face:t=\"DejaVuSansMono.ttf\"; size:i=13; } }",
    error))
    << error;
  for (const char *name : {"fonts/sans", "fonts/mono"})
  {
    int previous = 0, first = 0;
    for (int height : GUI_FONT_HEIGHTS)
    {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(height));
      GuiFontFileData font;
      ASSERT_TRUE(read_font(folder / "game" / (std::string(name) + "." + std::to_string(height) + ".bin"), font));
      EXPECT_STREQ(reinterpret_cast<const char *>(font.block.data() + font.header.nameOfs - 8), name);
      ASSERT_EQ(font.textures.size(), 1u);
      EXPECT_TRUE(has_gui_font_white_block(font.textures[0]));
      // Taller screens get the same face at a larger size.
      EXPECT_GE(font.header.ascent, previous);
      previous = font.header.ascent;
      if (height == GUI_FONT_HEIGHTS[0])
        first = previous;
    }
    EXPECT_GT(previous, 2 * first); // 1440 lines against 480
  }
}

TEST_F(FontList, ListsItCannotMakeAreRefused)
{
  const struct
  {
    const char *name, *list, *error; // error: the start of the message
  } cases[] = {
    {"no size", "sources{ font{ name:t=\"fonts/sans\"; face:t=\"DejaVuSans.ttf\"; } }", "a font source needs a name and a size"},
    {"no name", "sources{ font{ face:t=\"DejaVuSans.ttf\"; size:i=14; } }", "a font source needs a name and a size"},
    {"a face that is not there", "sources{ font{ name:t=\"fonts/sans\"; face:t=\"Absent.ttf\"; size:i=14; } }", ""},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(make(c.list, error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(write_font_list((folder / "absent.blk").c_str(), (folder / "game").c_str(), FACES, error));
  EXPECT_EQ(error.rfind("cannot read", 0), 0u) << error;
}
