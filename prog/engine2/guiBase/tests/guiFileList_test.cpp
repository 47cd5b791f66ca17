// The file list over two search folders made by the test: folders before files, each in the
// search folders' order, hidden folders left out, an entry in both folders listed twice, names
// as they are on disk; entering a folder; missing paths; the hierarchical list's single
// selection. The entries' texts need a font: the box font lives in the first folder's "gui".
#include "guiDevice.h"
#include <guiBase/mvu_guiHierList.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct Entry
{
  std::string name, path;
  int type;
  bool operator==(const Entry &o) const { return name == o.name && path == o.path && type == o.type; }
};
std::ostream &operator<<(std::ostream &os, const Entry &e) { return os << e.path << "|" << e.name << "|" << e.type; }

std::vector<Entry> entries(const GuiHierList &l)
{
  std::vector<Entry> out;
  for (int i = 0; i < l.recordCount(); i++)
    out.push_back({l.record(i)->name, l.record(i)->path, l.record(i)->type});
  return out;
}

std::vector<Entry> sorted(std::vector<Entry> v)
{
  std::sort(v.begin(), v.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
  return v;
}

std::vector<Entry> slice(const std::vector<Entry> &v, size_t from, size_t to)
{
  return std::vector<Entry>(v.begin() + long(from), v.begin() + long(std::min(to, v.size())));
}

constexpr int D = TreeNode::FOLDER, F = TreeNode::FILE;

// Three search folders: the working folder "root" (holding only the font), then "fl_a" and
// "fl_b" beside it; all in a folder of the process's own, as the test cases run side by side.
struct FileList : GuiDevice
{
  static void SetUpTestSuite()
  {
    GuiDevice::SetUpTestSuite();
    own = fs::current_path() / ("files" + std::to_string(getpid()));
    fs::remove_all(own);
    for (const char *d : {"root", "fl_a/Maps", "fl_a/.hidden", "fl_b/Maps", "fl_b/Cars"})
      fs::create_directories(own / d);
    for (const char *f : {"fl_a/readme.txt", "fl_a/Zeta.dat", "fl_a/Maps/City.bin", "fl_b/extra.txt", "fl_b/Maps/Town.bin"})
      std::ofstream(own / f) << "x";
    write_font_file((own / "root/gui/system.bin").string(), box_font("gui/system", 14, 10));
    add_base_path("");
    add_base_path("../fl_a/");
    add_base_path("../fl_b/");
    fs::current_path(own / "root");
  }
  static void TearDownTestSuite()
  {
    fs::current_path(own.parent_path());
    fs::remove_all(own);
    GuiDevice::TearDownTestSuite();
  }
  static inline fs::path own;
  void SetUp() override
  {
    GuiDevice::SetUp();
    DataBlock blk;
    blk.addBlock("fontbins")->addStr("font", "gui/system");
    StdGuiRender::load_fonts(blk);
  }
};

// The item choice the list reacts to: GUI_LIST_ITEM_CHOOSEN as the input of a processed mouse
// event.
int choose(GuiHierList &l)
{
  StdPcInputEvent e(GUI_PROCESS_MOUSE_EVENT, GUI_LIST_ITEM_CHOOSEN, -1, 0, nullptr, nullptr, true);
  return l.handleEvent(e, nullptr);
}
} // namespace

TEST_F(FileList, ANewListHoldsTheTopLevelFoldersFirstThenTheFiles)
{
  GuiFileList list;
  const std::vector<Entry> got = entries(list);
  ASSERT_EQ(got.size(), 7u) << ::testing::PrintToString(got);
  EXPECT_EQ(slice(got, 0, 2), (std::vector<Entry>{{"gui", "/", D}, {"Maps", "/", D}})) << "the first two folders' folders";
  EXPECT_EQ(sorted(slice(got, 2, 4)), (std::vector<Entry>{{"Cars", "/", D}, {"Maps", "/", D}})) << "the third's, Maps again";
  EXPECT_EQ(sorted(slice(got, 4, 6)), (std::vector<Entry>{{"Zeta.dat", "/", F}, {"readme.txt", "/", F}}));
  EXPECT_EQ(got[6], (Entry{"extra.txt", "/", F}));
  EXPECT_EQ(list.itemCount(), 7) << "one item per record";
  EXPECT_STREQ(list.dataSource()->currentName(), "");
}

TEST_F(FileList, ChoosingAFolderListsItsEntriesFromEverySearchFolder)
{
  GuiFileList list;
  list.initControlHandlers();
  list.selectItem(1, false); // "Maps"
  EXPECT_EQ(choose(list), STOP_HANDLING);
  EXPECT_EQ(sorted(entries(list)), (std::vector<Entry>{{"City.bin", "/Maps", F}, {"Town.bin", "/Maps", F}}));
  list.selectItem(0, false); // a file: nothing to enter
  const std::vector<Entry> before = entries(list);
  choose(list);
  EXPECT_EQ(entries(list), before);
  StdPcInputEvent click(GUI_PROCESS_MOUSE_EVENT, MOUSE_LBDOWN_EVENT, -1, 0, nullptr, nullptr, true);
  EXPECT_EQ(list.handleEvent(click, nullptr), CONT_HANDLING) << "other mouse input is not the list's";
}

TEST_F(FileList, MissingPathsLeaveTheListAsItWas)
{
  GuiFileList list;
  const std::vector<Entry> before = entries(list);
  EXPECT_FALSE(list.dataSource()->setRootDirectory("/nowhere"));
  EXPECT_FALSE(list.dataSource()->open("/Maps/../nowhere"));
  EXPECT_EQ(entries(list), before);
  EXPECT_TRUE(list.dataSource()->open("/./Maps//"));
  EXPECT_EQ(sorted(entries(list)).size(), 2u);
}

TEST(HierList, SelectsOneItemAtATimeAndKeepsNoNodeWithoutAnItem)
{
  GuiHierList list;
  for (int i = 0; i < 4; i++)
    list.addHierItem(new TreeNode(TreeNode::FILE, "f", "/"), new GuiVisual);
  list.addHierItem(new TreeNode(TreeNode::FILE, "no visual", "/"), nullptr);
  EXPECT_EQ(list.recordCount(), 4) << "a node without an item is not kept";
  list.setMultiselect(true);
  EXPECT_FALSE(list.multiselect);
  list.selectRange(1, 3);
  EXPECT_EQ(list.selection.size(), 1);
  EXPECT_EQ(list.getSelectedIndex(), 1);
  list.clearItems();
  EXPECT_EQ(list.recordCount(), 0);
  EXPECT_EQ(list.record(0), nullptr);
}
