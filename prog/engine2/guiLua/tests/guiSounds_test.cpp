// GUI sounds through a recording simple sound interface.
#include <guiLua/mvu_guiSounds.h>
#include <nameMap/mvu_nameMap.h>
#include <osApiWrappers/mvu_basePath.h>
#include <sound/mvu_fmodSound.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Handles are 1-based indices into the created files; "missing.wav" cannot be created.
struct RecordingSoundApi final : SimpleSoundApi
{
  std::vector<std::string> created, played, released;
  void *createSound(const char *file) override
  {
    if (std::string(file) == "missing.wav")
      return nullptr;
    created.push_back(file);
    // The size after the push is the handle, so the first sound gets 1 and null stays free to mean
    // failure. The play and release calls subtract 1 to get back to the file name.
    return reinterpret_cast<void *>(uintptr_t(created.size()));
  }
  void playSound(void *sound, int loops, float volume) override
  {
    // std::to_string prints six decimals, so a volume of 0.5 gives "0.500000", cut to "0.50".
    played.push_back(created[uintptr_t(sound) - 1] + " x" + std::to_string(loops) + " v" + std::to_string(volume).substr(0, 4));
  }
  void releaseSound(void *sound) override { released.push_back(created[uintptr_t(sound) - 1]); }
  SimpleStream *createStream(const char *, bool) override { return nullptr; }
  void playStream(SimpleStream *, int, float) override {}
  void stopStream(SimpleStream *) override {}
  void releaseStream(SimpleStream *) override {}
};

class GuiSounds : public ::testing::Test
{
protected:
  void SetUp() override
  {
    add_base_path("");
    previous = simple_sound_api;
    simple_sound_api = &api;
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before a test loads it.
    std::ofstream("gui_sounds.blk") << "ButtonClick{\n file:t=\"click.wav\"\n vol:r=0.5\n}\n"
                                       "ButtonClick{\n file:t=\"second.wav\"\n}\n"
                                       "NoFile{\n vol:r=0.3\n}\n"
                                       "Missing{\n file:t=\"missing.wav\"\n}\n"
                                       "Hover{\n file:t=\"hover.wav\"\n}\n";
  }
  void TearDown() override
  {
    // Must come before the interface is switched back: the loaded handles belong to `api`, which
    // has to be the one releasing them.
    clear_gui_sounds();
    simple_sound_api = previous;
  }
  void play(const char *name)
  {
    int id = gui_sounds_name_map().addNameId(name);
    play_gui_sound(id);
    if (id >= 0)
      gui_sounds_name_map().delRef(id);
  }
  RecordingSoundApi api;
  SimpleSoundApi *previous = nullptr;
};
} // namespace

TEST_F(GuiSounds, TheFirstSoundOfANamePlaysOnceAtItsVolume)
{
  load_gui_sounds("gui_sounds.blk");
  // Five blocks give three sounds: both ButtonClick files and hover.wav. NoFile names no file and
  // missing.wav cannot be created.
  EXPECT_EQ(gui_sounds_count(), 3);
  play("ButtonClick");
  play("Hover");
  play("NoFile");
  play("Unknown");
  ASSERT_EQ(api.played.size(), 2u);
  EXPECT_EQ(api.played[0], "click.wav x1 v0.50");
  // Hover sets no volume, so it plays at 1.
  EXPECT_EQ(api.played[1], "hover.wav x1 v1.00");
}

TEST_F(GuiSounds, LoadingAgainKeepsOneCopyAndAMissingFileLeavesNone)
{
  load_gui_sounds("gui_sounds.blk");
  load_gui_sounds("gui_sounds.blk");
  EXPECT_EQ(gui_sounds_count(), 3);
  // The second load released the three sounds of the first before the test ended.
  EXPECT_EQ(api.released.size(), 3u);
  load_gui_sounds("no_such_file.blk");
  // A load that finds no file still drops the old sounds.
  EXPECT_EQ(gui_sounds_count(), 0);
}
