// The music radio with its script callbacks, and the script classes and functions of the sound.
#include "gameSoundTestUtil.h"
#include <musicRadio.h>
#include <soundEvent.h>
#include <soundWriter.h>
#include <bindSquirrel/mvu_sqBind.h>
#include <osApiWrappers/mvu_basePath.h>
#include <sqplus/mvu_sqplus.h>
#include <testing/mvu_testing.h>
#include <set>
#include <string>
#include <sys/stat.h>

using namespace soundtest;

namespace
{
// Each call leaves a trace in the root table: popups counts the popups, finals counts the final
// calls, and last joins artist and title with a bar, so a song without an artist tag reads "|b".
const char *const callbacks =
  "::last <- \"\"; ::popups <- 0; ::finals <- 0;\n"
  "function guicb_radio_popup(artist, title) { ::last = artist + \"|\" + title; ::popups++; }\n"
  "function guicb_radio_final() { ::finals++; }\n";

// Sound is not started here, so a test that needs it calls start_sound itself and
// SilentWithoutSound can run without it. The VM and the callbacks are new for each test, so the
// counters start at zero.
struct Radio : ::testing::Test
{
  FakeWorld world;
  void SetUp() override
  {
    mkdir("music", 0755);
    mkdir("music/sub", 0755);
    const int rate = 22050;
    // The capital O in the extension checks that the folder scan ignores case. The title is UTF-8,
    // with two bytes for its last letter. The length of 0.3 s is what songTime later reports as
    // 300.
    soundwriter::write_file("music/a.Ogg", soundwriter::ogg_bytes(soundwriter::tone(400, 0.3f, rate), 1, rate,
      {{"ARTIST", "Band"}, {"TITLE", "Caf\xc3\xa9"}}));
    // This song carries no tags, so it exercises the fallback title, and its place in a subfolder
    // shows that the scan goes down the tree.
    soundwriter::write_file("music/sub/b.ogg", soundwriter::ogg_bytes(soundwriter::tone(500, 0.2f, rate), 1, rate));
    soundwriter::write_file("music/c.wav", soundwriter::wav_bytes(soundwriter::tone(500, 0.2f, rate), 1, rate));
    init_squirrel_vm();
    run_script_buffer(callbacks);
  }
  void TearDown() override
  {
    // The VM goes last, so it is still there while the music and the sound that can call into it
    // shut down.
    stopMusic();
    stop_sound();
    shutdown_squirrel_vm();
  }
  static int root_int(const char *name) { return SquirrelVM::GetRootTable().GetValue(name).ToInteger(); }
  static std::string root_str(const char *name) { return SquirrelVM::GetRootTable().GetValue(name).ToString(); }
};
} // namespace

TEST_F(Radio, SongsByExtensionWithItsDot)
{
  setSongsFolder("music", ".ogg");
  std::set<std::string> songs;
  for (int i = 0; i < songsCount(); i++)
    songs.insert(songFile(i));
  // Compared as a set, so the order in which the files are found does not matter. Names keep the
  // folder they were asked with and the file's own case.
  EXPECT_EQ(songs, (std::set<std::string>{"music/a.Ogg", "music/sub/b.ogg"}));
  EXPECT_EQ(songFile(-1), nullptr);
  EXPECT_EQ(songFile(songsCount()), nullptr);
  // Without its dot the extension matches nothing. The count of 0 also shows that a new call
  // replaces the former list instead of adding to it.
  setSongsFolder("music/", "ogg");
  EXPECT_EQ(songsCount(), 0);
  setSongsFolder("music/", ".WAV");
  ASSERT_EQ(songsCount(), 1);
  EXPECT_STREQ(songFile(0), "music/c.wav");
}

TEST_F(Radio, SilentWithoutSound)
{
  // A refused song must not reach the script either, which the popup count at the end checks.
  EXPECT_FALSE(playMusic("music/a.Ogg", 0));
  EXPECT_EQ(songTime("music/a.Ogg"), 0);
  EXPECT_STREQ(getMusicTag("music/a.Ogg", "ARTIST"), "");
  EXPECT_STREQ(getMusicTag("music/a.Ogg", "TITLE"), "");
  EXPECT_FALSE(set_music_volume(0.5f));
  EXPECT_EQ(root_int("popups"), 0);
}

TEST_F(Radio, PlayPopsUpOnceAndFinalRepeatsEverySecond)
{
  start_sound(world);
  EXPECT_EQ(songTime("music/a.Ogg"), 300);
  // Null asks for the song that is playing. None is yet, so the answer is 0; after b.ogg starts it
  // is 200.
  EXPECT_EQ(songTime(nullptr), 0);
  EXPECT_STREQ(getMusicTag("music/a.Ogg", "artist"), "Band");
  // Tag names match in any case, and the text comes back in a single-byte encoding: the UTF-8 pair
  // c3 a9 has become e9.
  EXPECT_STREQ(getMusicTag("music/a.Ogg", "TITLE"), "Caf\xe9");
  EXPECT_STREQ(getMusicTag("music/sub/b.ogg", "TITLE"), "b"); // no tag: the file's base name
  EXPECT_STREQ(getMusicTag("music/none.ogg", "ARTIST"), "");
  EXPECT_STREQ(getMusicTag("music/none.ogg", "TITLE"), ""); // a file that does not open has no title
  EXPECT_FALSE(playMusic("music/none.ogg", 0));

  ASSERT_TRUE(playMusic("music/sub/b.ogg", 0));
  EXPECT_EQ(root_int("popups"), 1);
  EXPECT_EQ(root_str("last"), "|b");
  EXPECT_EQ(songTime(nullptr), 200);
  EXPECT_TRUE(playMusic("MUSIC/SUB/B.OGG", 0)); // the same song: no popup
  EXPECT_EQ(root_int("popups"), 1);
  EXPECT_TRUE(set_music_volume(0.5f));

  advance_ms(300); // the song has ended
  // Ten steps of 0.25 s make 2.5 s of update time, enough for two final calls a second apart but
  // not for a third.
  for (int step = 0; step < 10; step++)
    update_music(0.25f);
  EXPECT_EQ(root_int("finals"), 2); // about once a second, not once
  ASSERT_TRUE(playMusic("music/a.Ogg", 0));
  EXPECT_EQ(root_str("last"), "Band|Caf\xe9");
  stopMusic();
  EXPECT_FALSE(set_music_volume(0.5f));
  // Another 2.5 s pass, but the song was stopped and did not run out, so finals stays at 2.
  for (int step = 0; step < 10; step++)
    update_music(0.25f);
  EXPECT_EQ(root_int("finals"), 2);
}

// The list names songs as the search folders find them: such a song plays and answers from a folder
// that is not the working one.
TEST_F(Radio, SongsOfASearchFolderPlay)
{
  mkdir("elsewhere", 0755);
  mkdir("elsewhere/tunes", 0755);
  const int rate = 22050;
  soundwriter::write_file("elsewhere/tunes/d.ogg",
    soundwriter::ogg_bytes(soundwriter::tone(300, 0.4f, rate), 1, rate, {{"TITLE", "Far"}}));
  // Static storage keeps the text valid after the test returns, whether or not the search path
  // holds on to the pointer.
  static const char folder[] = "elsewhere/";
  add_base_path(folder);
  setSongsFolder("tunes", ".ogg");
  ASSERT_EQ(songsCount(), 1);
  // The listed name leaves out the search folder, and the same short name must then work for the
  // length, the tags and playing.
  EXPECT_STREQ(songFile(0), "tunes/d.ogg");
  start_sound(world);
  EXPECT_EQ(songTime("tunes/d.ogg"), 400);
  EXPECT_STREQ(getMusicTag("tunes/d.ogg", "TITLE"), "Far");
  ASSERT_TRUE(playMusic("tunes/d.ogg", 0));
  EXPECT_EQ(root_str("last"), "|Far");
  EXPECT_TRUE(playMusic("tunes/d.ogg", 0)); // the song that plays: no second popup
  EXPECT_EQ(root_int("popups"), 1);
  EXPECT_NE(current_music_channel(), nullptr);
  stopMusic();
  EXPECT_EQ(current_music_channel(), nullptr);
}

TEST_F(Radio, MissingPopupIsFatal)
{
  start_sound(world);
  // Overwriting the slot with null leaves nothing to call. Sound has to be on first, because
  // playMusic otherwise gives up before it reaches the popup.
  run_script_buffer("guicb_radio_popup <- null;");
  std::string text = mvu::fatal_text_of([] { playMusic("music/sub/b.ogg", 0); });
  EXPECT_NE(text.find("SquirrelFunction<> call failed"), std::string::npos) << text;
}

TEST_F(Radio, ScriptFunctionsAndTheSoundEventClass)
{
  start_sound(world);
  set_sound_category_mute("master", false);
  // The script below builds Point3 values, so the math types have to be registered before it runs,
  // along with the music functions and the event class.
  register_math_api();
  register_music_script_api();
  register_sound_event_class();
  // Results go into root table slots that the C++ side reads afterwards. The horn is kept in one
  // too, so the object outlives this buffer and the next script can still stop it. Index 5 lies
  // beyond the two songs and must give null.
  run_script_buffer(
    "game.setSongsFolder(\"music\", \".ogg\");\n"
    "::count <- game.songsCount();\n"
    "::none <- game.songFile(5) == null;\n"
    "::ms <- game.songTime(\"music/a.Ogg\");\n"
    "::tag <- game.getMusicTag(\"music/a.Ogg\", \"ARTIST\");\n"
    "::played <- game.playMusic(\"music/sub/b.ogg\", 0);\n"
    "::horn <- SoundEvent(\"sounds/fx\", \"whoosh\");\n"
    "::horn.play();\n"
    "::horn.set3DAttributes(Point3(1, 2, 3), Point3(0, 0, 0));\n"
    "::id <- ::horn.getParamId(\"x\");\n");
  EXPECT_EQ(root_int("count"), 2);
  EXPECT_TRUE(SquirrelVM::GetRootTable().GetValue("none").ToBool());
  EXPECT_EQ(root_int("ms"), 300);
  EXPECT_EQ(root_str("tag"), "Band");
  EXPECT_TRUE(SquirrelVM::GetRootTable().GetValue("played").ToBool());
  // The horn is playing at this point, so -2 means that its event has no parameter of that name.
  EXPECT_EQ(root_int("id"), -2);
  EXPECT_EQ(fmod_inspect::voice_count(), 2); // the song and the event
  // Either vector may be null without raising a script error. Stopping the horn and the music then
  // removes both voices.
  run_script_buffer("::horn.set3DAttributes(null, Point3(1, 0, 0)); ::horn.set3DAttributes(Point3(), null);"
                    "::horn.stop(); game.stopMusic();");
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
  // Path and name are optional (an event that names nothing never plays); a number is no path.
  run_script_buffer("::quiet <- SoundEvent(); ::quiet.play(); ::quiet.set3DAttributes(null, null);"
                    "::byPath <- SoundEvent(\"sounds/fx/whoosh\", null);"
                    "::wrong <- \"ok\"; try { SoundEvent(5); } catch (e) { ::wrong = e; }");
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
  // The slot would still hold "ok" if the constructor had accepted the number; the catch replaces
  // it with the error text.
  EXPECT_EQ(root_str("wrong"), "Incorrect function argument");
}
