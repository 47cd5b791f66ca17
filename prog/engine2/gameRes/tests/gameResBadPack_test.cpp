// Counts, offsets and reference lengths of a pack are held against the file before use.
#include "gameResFixture.h"
#include <testing/mvu_testing.h>

using testing::HasSubstr;

namespace
{
// Data "m" at the end; resource "r" from "m" with the one reference "t". Field offsets:
// dataCount 4, data offset 14, resCount 18, block length 30, refCount 34, reference length 38.
std::vector<uint8_t> small_pack()
{
  GrpWriter w;
  w.addData(MESH, "m", fake_data("x"));
  w.addResource("r", MESH, "m", {"t"});
  return w.bytes();
}

void put_int(std::vector<uint8_t> &bytes, int at, int32_t v)
{
  for (int i = 0; i < 4; i++)
    bytes[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

const char *const READ_ERROR = "exception: LoadException(\"read error\", tell())";
} // namespace

TEST_F(GameResTest, SmallPackLayoutIsAsTheCorruptionsExpect)
{
  std::vector<uint8_t> bytes = small_pack();
  ASSERT_EQ(bytes.size(), 40u + fake_data("x").size());
  EXPECT_EQ(bytes[12], 1);
  EXPECT_EQ(bytes[13], 'm');
  EXPECT_EQ(bytes[14], 40);
  EXPECT_EQ(bytes[30], 6);
  EXPECT_EQ(bytes[38], 1);
  EXPECT_EQ(bytes[39], 't');
}

TEST_F(GameResTest, CountsOffsetsAndLengthsBeyondThePackAreReadErrors)
{
  struct Case
  {
    const char *what;
    int at;
    int32_t value;
    bool byte;
  } cases[] = {
    {"negative data count", 4, -1, false},
    {"data count beyond the file", 4, 0x10000000, false},
    {"data offset past the end", 14, 1000, false},
    {"negative data offset", 14, -5, false},
    {"resource count beyond the file", 18, 1000000, false},
    {"negative resource count", 18, -2, false},
    {"block past the end", 30, 1000, false},
    {"block too short for its count", 30, 2, false},
    {"reference count beyond the block", 34, 50, false},
    {"negative reference count", 34, -1, false},
    {"reference name beyond the block", 38, 200, true},
  };
  for (const Case &c : cases)
  {
    clear_game_resource_system();
    FakeFactory mesh(MESH, "Mesh");
    register_game_resource_factory(&mesh);
    std::vector<uint8_t> bytes = small_pack();
    if (c.byte)
      bytes[c.at] = uint8_t(c.value);
    else
      put_int(bytes, c.at, c.value);
    // The index skips references; the load reads them. A pack of its own: a report is told once.
    const std::string pack = "res/bad_" + std::to_string(&c - cases) + ".grp";
    ASSERT_TRUE(write_bytes_file(pack.c_str(), bytes));
    std::string text;
    testing::internal::CaptureStderr();
    {
      mvu::FatalThrowScope scope;
      try
      {
        read_game_resource_pack_index(pack.c_str());
        get_game_resource("r");
      }
      catch (const mvu::FatalError &e)
      {
        text = e.what();
      }
    }
    EXPECT_THAT(text, HasSubstr("gameRes/gameResSystem,")) << c.what;
    EXPECT_THAT(text, HasSubstr(READ_ERROR)) << c.what;
    // The error text names no file: standard error does.
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(pack + ": cannot be read")) << c.what;
  }
}

TEST_F(GameResTest, PackCorruptedAfterIndexingFailsAtLoad)
{
  FakeFactory mesh(MESH, "Mesh");
  register_game_resource_factory(&mesh);
  std::vector<uint8_t> bytes = small_pack();
  ASSERT_TRUE(write_bytes_file("res/a.grp", bytes));
  read_game_resource_pack_index("res/a.grp");
  put_int(bytes, 14, int32_t(bytes.size()));
  ASSERT_TRUE(write_bytes_file("res/a.grp", bytes));
  EXPECT_THAT(mvu::fatal_text_of([] { get_game_resource("r"); }), HasSubstr(READ_ERROR));
  EXPECT_TRUE(mesh.log.empty());
}

// The smallest records a pack can hold, with nothing behind the index, are within the counts' limits.
TEST_F(GameResTest, PackOfSmallestRecordsIsAccepted)
{
  GrpWriter w;
  for (int i = 0; i < 20; i++)
    w.addData(MESH, "", {});
  for (int i = 0; i < 20; i++)
    w.addResource(i == 0 ? "" : std::string(1, char('a' + i)), MESH, "");
  std::vector<uint8_t> bytes = w.bytes();
  EXPECT_EQ(bytes.size(), 4u + 4 + 20 * 9 + 4 + 19 * 15 + 14);
  ASSERT_TRUE(write_bytes_file("res/small.grp", bytes));
  read_game_resource_pack_index("res/small.grp");
  EXPECT_EQ(gameres_tables().resDescs.size(), 20);
}

// A pack that cannot be opened is skipped, as the system's rules have it, and named on standard error:
// what fails later names only a resource.
TEST_F(GameResTest, PacksThatCannotBeOpenedOrAreNoPacksAreNamed)
{
  FakeFactory mesh(MESH, "Mesh");
  register_game_resource_factory(&mesh);
  ASSERT_TRUE(write_bytes_file("res/gone.grp", small_pack()));
  read_game_resource_pack_index("res/gone.grp");
  std::remove("res/gone.grp");
  testing::internal::CaptureStderr();
  EXPECT_EQ(get_game_resource("r"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "res/gone.grp: cannot be opened: its resources are not made\n");
  ASSERT_TRUE(write_bytes_file("res/text.grp", {'G', 'R', 'P', '1', 0, 0, 0, 0}));
  testing::internal::CaptureStderr();
  std::string text = mvu::fatal_text_of([] { read_game_resource_pack_index("res/text.grp"); });
  EXPECT_THAT(text, HasSubstr("no GRP0 lable"));
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("res/text.grp: cannot be read: not a resource pack"));
}
