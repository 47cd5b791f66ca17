/*
 * Exercises opening, reading, writing, seeking, size reporting and whole-file replacement on real
 * files under the fixture's folders, game/ first and mods/ second. Most tests put known entries on
 * disk, make the call with a bare name and then look at the disk again, so that side effects are
 * checked as well as return values. Several use the same name in both folders to show whether a
 * call stops at the first folder or goes on to the next.
 */
#include "searchFolders.h"
#include <osApiWrappers/mvu_asyncRead.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_findFile.h>
#include <string.h>
#include <sys/stat.h>

using Files = SearchFolders;

TEST_F(Files, OpenModesFromFlags)
{
  write("game/f.bin", "abc");
  // Write alone empties the file. Read with write keeps the content and starts at byte 0, so "Z"
  // over "abc" gives "Zbc"; adding create empties it again. Append adds at the end, whether or not
  // read or write is set with it.
  struct Case
  {
    int flags;
    const char *write, *expected;
  } cases[] = {
    {FILE_OPEN_WRITE, "xy", "xy"},
    {FILE_OPEN_READ | FILE_OPEN_WRITE, "Z", "Zbc"},
    {FILE_OPEN_READ | FILE_OPEN_WRITE | FILE_OPEN_CREATE, "q", "q"},
    {FILE_OPEN_APPEND, "de", "abcde"},
    {FILE_OPEN_APPEND | FILE_OPEN_WRITE, "de", "abcde"},
    {FILE_OPEN_APPEND | FILE_OPEN_READ, "de", "abcde"},
  };
  for (const Case &c : cases)
  {
    // Put back for each case, because the case before changed the file and the append results
    // count on finding "abc".
    write("game/f.bin", "abc");
    FILE *f = file_open("f.bin", c.flags);
    ASSERT_NE(f, nullptr) << c.flags;
    EXPECT_EQ(file_write(f, c.write, (int)strlen(c.write)), (int)strlen(c.write));
    file_close(f);
    EXPECT_EQ(read("game/f.bin"), c.expected) << c.flags;
  }
  FILE *f = file_open("f.bin", FILE_OPEN_READ);
  EXPECT_EQ(file_write(f, "no", 2), 0); // read-only
  file_close(f);
}

TEST_F(Files, SeekTellLengthAndPrintf)
{
  FILE *f = file_open("p.txt", FILE_OPEN_READ | FILE_OPEN_WRITE | FILE_OPEN_CREATE);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(file_printf(f, "%d-%s", 42, "x"), 4);
  EXPECT_EQ(file_tell(f), 4);
  // In "42-x" offset 1 holds '2'. Reading it moves to offset 2, and the relative seek then skips
  // '-' to reach 'x' at offset 3.
  EXPECT_EQ(file_seek_to(f, 1), 0);
  char c = 0;
  EXPECT_EQ(file_read(f, &c, 1), 1);
  EXPECT_EQ(c, '2');
  EXPECT_EQ(file_seek_rel(f, 1), 0);
  EXPECT_EQ(file_read(f, &c, 1), 1);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(file_seek_from_end(f, 0), 0);
  // An extension to the usual printf conversions: it takes two doubles and prints them as a
  // bracketed pair. "(1.000000, 2.000000)" is 20 bytes, which with the 4 already there makes the
  // 24 that the end-relative seek and the length below rely on.
  EXPECT_EQ(file_printf(f, "%~p2", 1.0, 2.0), 20);
  EXPECT_EQ(file_seek_to(f, 4), 0);
  char text[21] = {};
  EXPECT_EQ(file_read(f, text, 20), 20);
  EXPECT_STREQ(text, "(1.000000, 2.000000)");
  EXPECT_EQ(file_seek_from_end(f, -24), 0);
  EXPECT_EQ(file_tell(f), 0);
  fflush(f);
  EXPECT_EQ(file_length(f), 24);
  EXPECT_EQ(file_close(f), 0);
}

TEST_F(Files, NegativeCountsAreRefused)
{
  write("game/n.bin", "abc");
  FILE *f = file_open("n.bin", FILE_OPEN_READ | FILE_OPEN_WRITE);
  char buffer[4];
  // A negative count gives -1, not 0, and the file keeps its bytes.
  EXPECT_EQ(file_read(f, buffer, -1), -1);
  EXPECT_EQ(file_write(f, buffer, -1), -1);
  file_close(f);
  EXPECT_EQ(read("game/n.bin"), "abc");
}

TEST_F(Files, NullFileGivesMinusOne)
{
  char buffer[4];
  EXPECT_EQ(file_close(nullptr), -1);
  EXPECT_EQ(file_read(nullptr, buffer, 4), -1);
  EXPECT_EQ(file_write(nullptr, buffer, 4), -1);
  EXPECT_EQ(file_printf(nullptr, "x"), -1);
  EXPECT_EQ(file_seek_to(nullptr, 0), -1);
  EXPECT_EQ(file_seek_rel(nullptr, 0), -1);
  EXPECT_EQ(file_seek_from_end(nullptr, 0), -1);
  EXPECT_EQ(file_tell(nullptr), -1);
  EXPECT_EQ(file_length(nullptr), -1);
}

// A sparse file in the test's own folder: sizes of 2 GiB and more are failures, never their low 32 bits.
TEST_F(Files, SizesOfTwoGigabytesAndMoreAreNotCut)
{
  // The low 32 bits of (4 << 30) + 19 are 19, a believable but wrong size, so -1 is expected
  // instead. 2 << 30 is one more than the largest int, and the last case, 0x7FFFFFFF, is the
  // largest size that still fits. async_file_size must give the full 64-bit count in all three.
  struct Case
  {
    long long bytes;
    int length, findSize;
  } cases[] = {
    {(4ll << 30) + 19, -1, -1},
    {2ll << 30, -1, -1},
    {(2ll << 30) - 1, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  for (const Case &c : cases)
  {
    write("game/big.bin", "");
    std::filesystem::resize_file("game/big.bin", c.bytes);
    FILE *f = file_open("big.bin", FILE_OPEN_READ);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(file_length(f), c.length) << c.bytes;
    EXPECT_EQ(file_seek_from_end(f, 0), 0);
    EXPECT_EQ(file_tell(f), c.length) << c.bytes;
    file_close(f);

    FindData find;
    ASSERT_TRUE(find_first_file("big.bin", 0, &find));
    EXPECT_EQ(find.size, c.findSize) << c.bytes;
    find_close(&find);

    void *handle = async_file_open("game/big.bin", false);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(async_file_size(handle), c.bytes);
    async_file_close(handle);
  }
  std::filesystem::remove("game/big.bin");
}

// A FIFO or a device in a data file's place would block the open or never end: such names are
// refused at once, and the search goes on in the next folder.
TEST_F(Files, OnlyRegularFilesOpen)
{
  ASSERT_EQ(mkfifo("game/pipe.blk", 0600), 0);
  // A FIFO here and a regular file of the same name in mods/: a read has to pass over the first
  // and open the second.
  ASSERT_EQ(mkfifo("game/settings.blk", 0600), 0);
  write("mods/settings.blk", "x:i=1");
  std::filesystem::create_symlink("/dev/zero", "game/zero.bin");
  write("game/real.bin", "abc");
  std::filesystem::create_symlink("real.bin", "game/link.bin");
  std::filesystem::create_directories("game/folder.bin");
  struct Case
  {
    const char *name;
    const char *content; // null: refused
    bool first;          // found in the first folder, the only one a write opens in
  } cases[] = {{"pipe.blk", nullptr, true}, {"zero.bin", nullptr, true}, {"folder.bin", nullptr, true},
    {"settings.blk", "x:i=1", false}, {"link.bin", "abc", true}, {"PIPE.BLK", nullptr, true}};
  for (const Case &c : cases)
  {
    for (int flags : {int(FILE_OPEN_READ), FILE_OPEN_READ | FILE_OPEN_WRITE})
    {
      FILE *f = file_open(c.name, flags);
      // A read may go on to a later folder, a write may not. So settings.blk opens for reading
      // from mods/, but is refused once the write flag is added, as its entry in the first folder
      // is a FIFO.
      const bool opens = c.content != nullptr && (flags == FILE_OPEN_READ || c.first);
      EXPECT_EQ(f != nullptr, opens) << c.name << " flags " << flags;
      if (f && c.content && flags == FILE_OPEN_READ)
      {
        char text[16] = {};
        EXPECT_EQ(file_read(f, text, sizeof(text) - 1), int(strlen(c.content)));
        EXPECT_STREQ(text, c.content) << c.name;
      }
      // f is null in the refused cases; file_close accepts that and returns -1.
      file_close(f);
    }
    EXPECT_EQ(file_exists(c.name), c.content != nullptr) << c.name;
    EXPECT_EQ(find_file_in_base_paths(c.name) != nullptr, c.content != nullptr) << c.name;
  }
  // The asynchronous open refuses the same kinds of entry, and likewise follows a link that leads
  // to a regular file.
  for (const char *path : {"game/pipe.blk", "game/zero.bin", "game/folder.bin"})
    EXPECT_EQ(async_file_open(path, false), nullptr) << path;
  void *handle = async_file_open("game/link.bin", false);
  EXPECT_NE(handle, nullptr);
  async_file_close(handle);
}

// The data folders after the working folder are read, never written: a file missing in the first
// folder, or a folder missing there, is not written into a later one.
TEST_F(Files, WritesStayInTheFirstFolder)
{
  std::filesystem::create_directories("mods/levels");
  write("mods/levels/kept.bin", "data");
  // levels/ exists in mods/ but not in game/, so these three calls have nowhere to write. The
  // append fails even though the file it names is there in mods/.
  EXPECT_FALSE(write_file_replacing("levels/city.stat.bin", "x", 1));
  EXPECT_EQ(file_open("levels/new.bin", FILE_OPEN_WRITE), nullptr);
  EXPECT_EQ(file_open("levels/kept.bin", FILE_OPEN_APPEND), nullptr);
  EXPECT_EQ(read("mods/levels/kept.bin"), "data");
  // The {} becomes a default-built directory_iterator, which is the end of every listing, so the
  // distance is the number of entries.
  const auto entries = std::distance(std::filesystem::directory_iterator("mods/levels"), {});
  EXPECT_EQ(entries, 1); // no city.stat.bin, new.bin or ".new" left beside it
  EXPECT_TRUE(write_file_replacing("config/t.bin", "new", 3)); // the first folder's own
  EXPECT_FALSE(std::filesystem::exists("mods/config/t.bin"));
}

// A file that is there but cannot be read is not a missing one: the next folder's copy does not stand
// in for it, and it is never written over.
TEST_F(Files, AnUnreadableFileIsNeitherMissingNorReplaced)
{
  ASSERT_EQ(mkfifo("game/fifo.blk", 0600), 0);
  std::filesystem::create_directories("game/folder.blk");
  // This link leads to itself and the next one to a name that does not exist. Both count as
  // unreadable, since the link itself is there; absent.blk, with no entry in game/ at all, counts
  // as missing.
  std::filesystem::create_symlink("loop.blk", "game/loop.blk");
  std::filesystem::create_symlink("nowhere", "game/dangling.blk");
  write("game/plain.blk", "a");
  // Each name also gets a regular file in mods/, which must not change the answer given for game/.
  for (const char *name : {"fifo.blk", "folder.blk", "loop.blk", "dangling.blk", "plain.blk", "absent.blk"})
    write((std::string("mods/") + name).c_str(), "other");
  struct Case
  {
    const char *name;
    bool unreadable;
  } cases[] = {{"fifo.blk", true}, {"folder.blk", true}, {"loop.blk", true}, {"dangling.blk", true},
    {"plain.blk", false}, {"absent.blk", false}};
  for (const Case &c : cases)
  {
    EXPECT_EQ(names_unreadable_file(c.name), c.unreadable) << c.name;
    // Replacement succeeds exactly where the name is not unreadable: plain.blk is overwritten and
    // absent.blk is created.
    EXPECT_EQ(write_file_replacing(c.name, "new", 3), !c.unreadable) << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_fifo("game/fifo.blk"));
  EXPECT_TRUE(std::filesystem::is_symlink("game/loop.blk"));
  EXPECT_EQ(read("mods/plain.blk"), "other");
}

TEST_F(Files, ReplacingWritesTheWholeFileWithOrWithoutTheDiskFlush)
{
  for (bool to_disk : {true, false})
  {
    write("game/config/t.bin", "old content");
    EXPECT_TRUE(write_file_replacing("config/t.bin", "new", 3, to_disk)) << to_disk;
    EXPECT_EQ(read("game/config/t.bin"), "new") << to_disk;
    // No ".new" file may stay beside the target once the replacement has succeeded.
    EXPECT_FALSE(std::filesystem::exists("game/config/t.bin.new")) << to_disk;
    EXPECT_FALSE(write_file_replacing("config/t.bin", "x", -1, to_disk)) << to_disk;
    EXPECT_EQ(read("game/config/t.bin"), "new") << to_disk; // a failed write keeps the old file
  }
}
