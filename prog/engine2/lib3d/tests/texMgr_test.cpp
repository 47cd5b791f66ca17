// Each test runs in a process of its own, so every one starts with an empty table.
#include "fakeTexture.h"
#include <3d/mvu_texMgr.h>
#include <memory/mvu_mem.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

using testing::EndsWith;

TEST(TexMgrNames, SpellingsOfOnePathGiveOneId)
{
  TextureId id = texmgr_add("Tex\\Cars\\Paint.DDS");
  ASSERT_GE(id, 0);
  EXPECT_STREQ(texmgr_get_name(id), "tex/cars/paint.dds");
  // Between them these cover case, backslashes, a leading "./", doubled slashes, surrounding
  // spaces and quotes, and a ".." that cancels the directory before it.
  const char *spellings[] = {"tex/cars/paint.dds", "./TEX/cars//paint.dds", " \"tex\\cars\\PAINT.dds\" ",
    "tex/other/../cars/paint.dds"};
  for (const char *s : spellings)
  {
    EXPECT_EQ(texmgr_find(s), id) << s;
    EXPECT_EQ(texmgr_add(s), id) << s;
  }
}

TEST(TexMgrNames, NullEmptyAndUnknownNames)
{
  EXPECT_EQ(texmgr_add(nullptr), -1);
  EXPECT_EQ(texmgr_add(""), -1);
  EXPECT_EQ(texmgr_add_with_factory("", nullptr), -1);
  EXPECT_EQ(texmgr_add_texture(nullptr, nullptr), -1);
  EXPECT_EQ(texmgr_find(nullptr), -1);
  EXPECT_EQ(texmgr_find("tex/unknown"), -1);
  EXPECT_EQ(texmgr_find("tex/unknown"), -1); // find never creates a record
  // Id 0 in a table that started empty proves that the refused adds and the failed finds above
  // took no record.
  EXPECT_EQ(texmgr_add("tex/first"), 0);
}

TEST(TexMgrNames, EvictedIdIsReusedAndOthersStay)
{
  TextureId ids[5];
  for (int i = 0; i < 5; i++)
    ids[i] = texmgr_add(("tex/n" + std::to_string(i)).c_str());
  EXPECT_EQ(ids[4], 4);
  texmgr_evict(3);
  EXPECT_EQ(texmgr_get_name(3), nullptr);
  // -1 here stands for "no record". A registered texture released too often can also reach -1, so
  // the name, null only without a record, tells the two apart.
  EXPECT_EQ(texmgr_get_refcount(3), -1);
  EXPECT_EQ(texmgr_find("tex/n3"), -1);
  EXPECT_EQ(texmgr_add("tex/new"), 3);
  // Evicting one record must not renumber the others, since callers hold plain ids.
  for (int i : {0, 1, 2, 4})
    EXPECT_EQ(texmgr_find(("tex/n" + std::to_string(i)).c_str()), i);
  texmgr_evict(99); // ignored
  texmgr_evict(-1);
}

TEST(TexMgrNames, LowestFreeRecordIsReusedFirst)
{
  const int base = texmgr_add("tex/free0");
  for (int i = 1; i < 5; i++)
    texmgr_add(("tex/free" + std::to_string(i)).c_str());
  // The higher record is evicted first, so handing records out in the order they were freed would
  // give base + 3 below instead of base + 1.
  texmgr_evict(base + 3);
  texmgr_evict(base + 1);
  EXPECT_EQ(texmgr_add("tex/free3"), base + 1); // an evicted name is new again
  EXPECT_EQ(texmgr_add("tex/FREE3"), base + 1);
  EXPECT_EQ(texmgr_add("tex/other"), base + 3);
  EXPECT_EQ(texmgr_find("tex/free1"), -1);
  // Both holes are filled by now, so the name that once had base + 1 gets a new record at the end.
  EXPECT_EQ(texmgr_add("tex/free1"), base + 5);
  for (int i = 0; i < 6; i++)
    texmgr_evict(base + i);
}

// Global because an atexit handler takes no arguments. The child sets it before it makes the
// table.
int64_t blocks_before_table = 0;

// Runs after the table has gone: an exit handler registered before the table was made.
void exit_with_blocks_left() { _exit(get_mem_stats().pointersNow > blocks_before_table ? 1 : 0); }

TEST(TexMgrNames, NamesGoWithTheTableAtExit)
{
  // The table goes only when a process exits, so a child does that and reports through its exit
  // status.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    blocks_before_table = get_mem_stats().pointersNow;
    // Exit handlers and destructors of static objects run in reverse order of registration.
    // Registered before the first texmgr_add, this one runs after the table's destructor;
    // registered later, it would count names that are still rightly held.
    atexit(exit_with_blocks_left);
    texmgr_add("tex/missing");
    // Covers a name whose record was evicted, between two names that are still in the table at
    // exit.
    texmgr_evict(texmgr_add("tex/gone"));
    texmgr_add("tex/kept");
    // exit and not _exit, so that the table's destructor and the handler run. The handler then
    // ends the process itself with 0 or 1.
    exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status to read, so that case fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "names left after the table went";
}

TEST(TexMgrNames, TableGrowsPastItsFirstCapacity)
{
  for (int i = 0; i < 100; i++)
    ASSERT_EQ(texmgr_add(("tex/many" + std::to_string(i)).c_str()), i);
  // A second loop, so that early names are read again only after the table has grown for the later
  // ones.
  for (int i = 0; i < 100; i++)
    EXPECT_EQ(texmgr_get_name(i), "tex/many" + std::to_string(i));
}

TEST(TexMgrFactories, FirstFactoryStays)
{
  FakeFactory dflt, second;
  texmgr_set_default_factory(&dflt);
  TextureId id = texmgr_add("tex/a");
  // The name already has the default factory, so the second one is ignored and the existing id
  // comes back.
  EXPECT_EQ(texmgr_add_with_factory("tex/a", &second), id);
  ASSERT_NE(texmgr_acquire(id), nullptr);
  EXPECT_EQ(dflt.created, std::vector<TextureId>{id});
  EXPECT_TRUE(second.created.empty());
  EXPECT_EQ(dflt.createdNames, std::vector<std::string>{"tex/a"});
}

TEST(TexMgrFactories, RegisteredTextureTakesNoFactory)
{
  FakeFactory dflt, other;
  texmgr_set_default_factory(&dflt);
  FakeTexture ready;
  // The texture is handed over ready made. Later adds of the name return its id but attach no
  // factory, which the empty created lists at the end confirm.
  TextureId id = texmgr_add_texture("tex/ready", &ready);
  EXPECT_EQ(texmgr_add_with_factory("tex/ready", &other), id);
  EXPECT_EQ(texmgr_add("tex/ready"), id);
  EXPECT_EQ(texmgr_acquire(id), &ready);
  EXPECT_EQ(texmgr_get_refcount(id), 1);
  texmgr_release(id);
  EXPECT_EQ(texmgr_get_refcount(id), 0);
  EXPECT_EQ(texmgr_acquire(id), &ready); // kept at count 0
  texmgr_release(id);
  texmgr_release(id); // unbalanced: the count goes on down, the texture stays
  // Differs from a texture made by a factory, whose count stays at 0 on an extra release because
  // the texture has already been dropped.
  EXPECT_EQ(texmgr_get_refcount(id), -1);
  EXPECT_EQ(texmgr_acquire(id), &ready);
  EXPECT_TRUE(dflt.created.empty());
  EXPECT_TRUE(other.created.empty());
  // A name that already has a factory does not take a texture.
  FakeTexture late;
  // This name got the default factory when it was added, so the acquire below returns a texture
  // from that factory and not the late one.
  TextureId named = texmgr_add("tex/named");
  EXPECT_EQ(texmgr_add_texture("tex/named", &late), named);
  EXPECT_NE(texmgr_acquire(named), &late);
}

TEST(TexMgrFactories, CreateAndReleaseCycle)
{
  FakeFactory factory;
  TextureId id = texmgr_add_with_factory("tex/cycle", &factory);
  // Adding a name creates nothing; the first acquire does, and the second only raises the count.
  EXPECT_EQ(texmgr_get_refcount(id), 0);
  BaseTexture *first = texmgr_acquire(id);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(texmgr_acquire(id), first);
  EXPECT_EQ(factory.created.size(), 1u);
  EXPECT_EQ(texmgr_get_refcount(id), 2);
  texmgr_release(id);
  EXPECT_TRUE(factory.released.empty());
  texmgr_release(id);
  ASSERT_EQ(factory.released.size(), 1u);
  // The last release, from 1 to 0, hands the texture back to the factory that made it, together
  // with its id.
  EXPECT_EQ(factory.released[0], (std::pair<BaseTexture *, TextureId>{first, id}));
  EXPECT_EQ(texmgr_get_refcount(id), 0);
  texmgr_release(id); // texture already dropped: nothing
  EXPECT_EQ(factory.released.size(), 1u);
  EXPECT_EQ(texmgr_get_refcount(id), 0);
  // The record outlives its texture, so the same id can be acquired again and asks the factory a
  // second time.
  BaseTexture *again = texmgr_acquire(id);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(factory.created.size(), 2u);
  EXPECT_EQ(texmgr_get_refcount(id), 1);
}

TEST(TexMgrFactories, FailedCreationCountsNothingAndIsAskedAgain)
{
  FakeFactory factory;
  factory.failing = true;
  TextureId id = texmgr_add_with_factory("tex/broken", &factory);
  EXPECT_EQ(texmgr_acquire(id), nullptr);
  EXPECT_EQ(texmgr_get_refcount(id), 0);
  factory.failing = false;
  EXPECT_NE(texmgr_acquire(id), nullptr);
  // Both attempts are in the list, the failed one included: a failure is not remembered, and the
  // next acquire tries again.
  EXPECT_EQ(factory.created.size(), 2u);
  EXPECT_EQ(texmgr_get_refcount(id), 1);
}

TEST(TexMgrFactories, StubFactoryMakesNothing)
{
  // The stub returns null, so an acquire ends like a failed creation, with the count still at 0
  // and no fatal error.
  TextureId id = texmgr_add_with_factory("paint/car0", get_stub_texture_factory());
  EXPECT_EQ(texmgr_acquire(id), nullptr);
  EXPECT_EQ(texmgr_get_refcount(id), 0);
  texmgr_release(id);
  EXPECT_EQ(get_stub_texture_factory(), get_stub_texture_factory());
}

TEST(TexMgrFactories, NeitherTextureNorFactoryIsFatal)
{
  // Cleared before the add, so that the record has neither a texture nor a factory to make one.
  texmgr_set_default_factory(nullptr);
  TextureId id = texmgr_add("Tex/Orphan");
  // The message gives the name in its normalised spelling, not as it was added. Only the end is
  // compared, so other text may come before it.
  EXPECT_THAT(mvu::fatal_text_of([&] { texmgr_acquire(id); }),
    EndsWith("cannot get texture: baseTexture & factory is NULL!\nname=<tex/orphan>"));
}

TEST(TexMgrFactories, BadIdsAreIgnored)
{
  // The table is empty, so -1 and 5 lie on either side of the valid range, and even 0 has no
  // record below.
  EXPECT_EQ(texmgr_acquire(-1), nullptr);
  EXPECT_EQ(texmgr_acquire(5), nullptr);
  texmgr_release(-1);
  texmgr_release(5);
  EXPECT_EQ(texmgr_get_name(0), nullptr);
  EXPECT_EQ(texmgr_get_refcount(0), -1);
}

// A factory that registers another name while it makes a texture must not lose the record.
TEST(TexMgrFactories, FactoryMayRegisterNamesWhileCreating)
{
  class Registering final : public TextureFactory
  {
  public:
    BaseTexture *createTexture(TextureId) override
    {
      // The new records can make the table grow and move while texmgr_acquire is still waiting for
      // its texture. A pointer or reference to the record taken before the call may dangle
      // afterwards.
      for (int i = 0; i < 64; i++)
        texmgr_add(("tex/side" + std::to_string(i)).c_str());
      return &texture;
    }
    // Nothing to free: the texture is a member of the factory and lives as long as it does.
    void releaseTexture(BaseTexture *, TextureId) override {}
    FakeTexture texture;
  } factory;
  TextureId id = texmgr_add_with_factory("tex/main", &factory);
  EXPECT_EQ(texmgr_acquire(id), &factory.texture);
  // The count has to land in the record of tex/main, wherever that is after the 64 adds.
  EXPECT_EQ(texmgr_get_refcount(id), 1);
}
