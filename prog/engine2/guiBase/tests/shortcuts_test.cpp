/*
 * Exercises shortcuts from binding to lookup: button combinations are stored per event id, groups
 * of ids are registered and activated, and a key release is matched against the active groups.
 * Bindings, groups, key states and the current devices are global, so the fixture installs fake
 * devices and clears the key states before each test, and each test cleans up its own groups.
 * Loading and saving go through DataBlock text, and a second load checks the round trip.
 */
#include "inputFakes.h"
#include "../../drv/hid_dinput/hid_local.h"
#include <guiBase/mvu_guiInputModules.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiBase/mvu_userInput.h>
#include <dataBlock/mvu_dataBlock.h>
#include <guiLua/mvu_inputEventIds.h>
#include <nameMap/mvu_nameMap.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>

namespace
{
constexpr int KB = 2, MOUSE = 1;
// Buttons sort by device, then by button id: ctrl (0x1D = 29) comes before A (0x1E = 30), and a
// mouse button before both.
constexpr int KEY_A = 0x1E, KEY_CTRL = 0x1D, KEY_W = 0x11;

struct Hotkeys : ::testing::Test
{
  void SetUp() override
  {
    create_gui_kbd_module();
    create_gui_mouse_module();
    set_gui_keyboard_device(&keyboard);
    set_gui_mouse_device(&mouse);
    // Key states outlast a test: the group test leaves ctrl and W down, which would otherwise
    // count as held in the next one.
    hid::clear_keyboard_state();
    hid::clear_mouse_state();
  }
  void TearDown() override
  {
    // The devices are members of the fixture and die with it, so the global pointers are reset
    // first.
    set_gui_keyboard_device(nullptr);
    set_gui_mouse_device(nullptr);
  }
  static int id(const char *name)
  {
    const int i = event_class_name_map().addNameId(name);
    event_class_name_map().addRef(i); // kept for the whole test process
    event_class_name_map().delRef(i);
    return i;
  }
  static int key_release(int code)
  {
    StdPcInputEvent e(GUI_KEYBOARD_EVENT, KEYBOARD_UP_EVENT, code, 0, nullptr, nullptr, false);
    // A hit comes with a reference that the caller must give back; -1 carries none. The id stays
    // usable after delRef because id() keeps the name alive.
    const int found = find_shortcut_for_event(e);
    if (found >= 0)
      event_class_name_map().delRef(found);
    return found;
  }
  FakeKeyboard keyboard;
  FakeMouse mouse;
};
} // namespace

TEST_F(Hotkeys, CombinationsAreSortedDedupedAndHoldAtMostThreeButtons)
{
  const int s = id("test/combo");
  const ShortcutButton a_ctrl[] = {{KB, KEY_A}, {KB, KEY_CTRL}}, ctrl_a[] = {{KB, KEY_CTRL}, {KB, KEY_A}};
  add_shortcut_combo(s, a_ctrl, 2);
  add_shortcut_combo(s, ctrl_a, 2);
  EXPECT_EQ(get_shortcut_combo_count(s), 1);
  ShortcutButton out[3];
  int n = 0;
  get_shortcut_combo_buttons(s, 0, out, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(out[0].buttonId, KEY_CTRL);
  EXPECT_EQ(out[1].buttonId, KEY_A);
  const ShortcutButton four[] = {{KB, 5}, {0, 9}, {KB, 4}, {KB, 3}, {KB, 2}};
  add_shortcut_combo(s, four, 5); // the device-0 button and the fourth are ignored
  get_shortcut_combo_buttons(s, 1, out, n);
  // Only the first three entries are looked at, and the device-0 one uses up a place: 5, 9 and 4
  // are taken, 9 is dropped, and the rest sort to 4, 5.
  ASSERT_EQ(n, 2);
  EXPECT_EQ(out[0].buttonId, 4);
  EXPECT_EQ(out[1].buttonId, 5);
  const ShortcutButton mouse_key[] = {{KB, KEY_A}, {MOUSE, 0}};
  const int t = id("test/text");
  add_shortcut_combo(t, mouse_key, 2);
  // A count of 1 takes just the first entry, key 5, which becomes the "K5" after the three spaces
  // in the text.
  add_shortcut_combo(t, four, 1);
  std::string text;
  get_shortcut_text(t, text);
  EXPECT_EQ(text, "MouseLB+K30   K5");
  remove_shortcut_combo(t, mouse_key, 2);
  EXPECT_EQ(get_shortcut_combo_count(t), 1);
  clear_shortcut(t);
  EXPECT_EQ(get_shortcut_combo_count(t), 0);
}

TEST_F(Hotkeys, FoundOnReleaseWithTheLastActivatedGroupWinning)
{
  const int first = id("test/first"), second = id("test/second"), held = id("test/held");
  const ShortcutButton w[] = {{KB, KEY_W}}, ctrl_w[] = {{KB, KEY_CTRL}, {KB, KEY_W}};
  add_shortcut_combo(first, w, 1);
  add_shortcut_combo(second, w, 1);
  add_shortcut_combo(held, ctrl_w, 2);
  ShortcutGroup *g1 = register_shortcut_group("g1", &first, 1);
  ShortcutGroup *g2 = register_shortcut_group("g2", &second, 1);
  ShortcutGroup *g3 = register_shortcut_group("g3", &held, 1);
  EXPECT_EQ(key_release(KEY_W), -1); // registered, not active
  activate_shortcut_group(g1);
  activate_shortcut_group(g2);
  EXPECT_EQ(key_release(KEY_W), second);
  // Activating an active group again moves it to the front, so first wins over second.
  activate_shortcut_group(g1);
  EXPECT_EQ(key_release(KEY_W), first);
  StdPcInputEvent press(GUI_KEYBOARD_EVENT, KEYBOARD_DOWN_EVENT, KEY_W, 0, nullptr, nullptr, false);
  EXPECT_EQ(find_shortcut_for_event(press), -1);
  activate_shortcut_group(g3);
  EXPECT_EQ(key_release(KEY_W), first); // ctrl is not held
  hid::set_key(KEY_CTRL, true);
  // The released key comes from the event and the others from the key state, so W need not be down
  // there. is_shortcut_pressed looks at the state alone and stays false until W is set too.
  EXPECT_EQ(key_release(KEY_W), held);
  EXPECT_FALSE(is_shortcut_pressed(held));
  hid::set_key(KEY_W, true);
  EXPECT_TRUE(is_shortcut_pressed(held));
  unregister_shortcut_group(g1);
  unregister_shortcut_group(g2);
  // W is still down in the key state, so the false comes from no group using the id any more.
  EXPECT_FALSE(is_shortcut_pressed(first)); // unused now, but keeps its binding
  EXPECT_EQ(get_shortcut_combo_count(first), 1);
  const std::string text = mvu::fatal_text_of([&] { register_shortcut_group("g3", &held, 1); });
  EXPECT_NE(text.find("Shortcut group 'g3' is already registered!"), std::string::npos) << text;
  unregister_shortcut_group(g3);
}

TEST_F(Hotkeys, FilesLoadAndSave)
{
  DataBlock empty;
  // Loading replaces all bindings, so an empty block removes those of earlier tests and the save
  // below has nothing to write.
  load_shortcuts(empty);
  DataBlock none;
  EXPECT_FALSE(save_shortcuts(none));
  const char text[] = "event{ name:t=\"file/one\"; shortcut{ button{ deviceId:i=2; buttonId:i=30; }"
                      " button{ deviceId:i=0; buttonId:i=5; } button{ deviceId:i=1; buttonId:i=0; } }"
                      " shortcut{ button{ deviceId:i=2; buttonId:i=30; } button{ deviceId:i=1; } } }"
                      "event{ shortcut{ button{ deviceId:i=2; buttonId:i=1; } } }"
                      "other{ name:t=\"file/skipped\"; }"
                      "event{ name:t=\"file/two\"; shortcut{} }";
  DataBlock blk;
  // The size leaves out the terminating zero of the array.
  ASSERT_TRUE(blk.loadTextCopy(text, int(sizeof(text) - 1), "hotkey.blk"));
  load_shortcuts(blk);
  const int one = id("file/one"), two = id("file/two");
  ASSERT_EQ(get_shortcut_combo_count(one), 2);
  ShortcutButton out[3];
  int n = 0;
  get_shortcut_combo_buttons(one, 0, out, n);
  ASSERT_EQ(n, 2);
  // The device-0 button is dropped and the mouse button sorts ahead of key 30, though the text
  // lists it last.
  EXPECT_EQ(out[0].deviceId, 1);
  EXPECT_EQ(out[1].buttonId, 30);
  get_shortcut_combo_buttons(one, 1, out, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(out[0].buttonId, -1); // the default button id
  EXPECT_EQ(get_shortcut_combo_count(two), 0);

  DataBlock saved;
  EXPECT_TRUE(save_shortcuts(saved));
  int events = 0;
  for (int i = 0; i < saved.blockCount(); i++)
  {
    const DataBlock *ev = saved.getBlock(i);
    const std::string name = ev->getStr("name", "");
    events++;
    if (name == "file/one")
      EXPECT_EQ(ev->blockCount(), 2);
    else
      EXPECT_EQ(name, "file/two");
  }
  // "file/two" is saved although it has no combination; the unnamed event and the "other" block
  // were not loaded.
  EXPECT_EQ(events, 2);
  load_shortcuts(saved);
  EXPECT_EQ(get_shortcut_combo_count(one), 2);
  set_hotkey_blk_name(nullptr);
  EXPECT_STREQ(get_hotkey_blk_name(), "");
}
