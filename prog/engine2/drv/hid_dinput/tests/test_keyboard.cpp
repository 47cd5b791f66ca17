/*
 * Feeds faked DirectInput key records to the keyboard driver, and runs the startup modules that
 * create the keyboard and mouse drivers. Fixture tests push records, then wait on the client's log
 * before they look at device or global state, since records are handled asynchronously. The
 * InputModules tests run init and term themselves and put back the process-wide settings they
 * change.
 */
#include "hidFixture.h"
#include <dinput8/mvu_dinput8_keys.h>
#include <3d/mvu_settingsTree.h>
#include <dataBlock/mvu_dataBlock.h>

namespace
{
class Keyboard : public HidTest
{
protected:
  void SetUp() override
  {
    HidTest::SetUp();
    driver = create_keyboard_driver();
    ASSERT_NE(driver, nullptr);
    device = static_cast<IKeyboardDevice *>(driver->getDevice(0));
    ASSERT_NE(device, nullptr);
    driver->setDefaultClient(&client);
    // Setting the client logs one entry; it is waited for and dropped so that each test counts
    // from zero.
    client.log.wait_for(1);
    client.log.clear();
  }
  void TearDown() override
  {
    driver->destroy();
    HidTest::TearDown();
  }
  IHidDriver *driver = nullptr;
  IKeyboardDevice *device = nullptr;
  KeyLog client;
};
} // namespace

TEST_F(Keyboard, PressesAndReleasesReachTheClientAndTheGlobalBits)
{
  dinput8_fake_key(DIK_LSHIFT, true, 1);
  dinput8_fake_key(DIK_A, true, 2);
  // wait_for takes the total since the last clear, not the number of new entries, hence 2, 3, 5
  // and 6 in this test. 42 is DIK_LSHIFT (0x2A) and 30 is DIK_A (0x1E).
  EXPECT_EQ(client.log.wait_for(2), (std::vector<std::string>{"down 42", "down 30"}));
  EXPECT_TRUE(global_key_down(DIK_A));
  EXPECT_EQ(global_key_modifiers(), MODIFIER_LSHIFT);
  EXPECT_EQ(device->getRawState().modifiers, MODIFIER_LSHIFT);
  EXPECT_EQ(device->getKeyChar(DIK_A, true), 'A');

  dinput8_fake_key(DIK_A, false, 3);
  client.log.wait_for(3);
  EXPECT_EQ(global_key_modifiers(), MODIFIER_LSHIFT); // A never touches the shift bits
  EXPECT_FALSE(global_key_down(DIK_A));
  dinput8_fake_key(DIK_LSHIFT, false, 4);
  dinput8_fake_key(DIK_RMENU, true, 5);
  EXPECT_EQ(client.log.wait_for(5), (std::vector<std::string>{"down 42", "down 30", "up 30", "up 42", "down 184"}));
  EXPECT_EQ(global_key_modifiers(), MODIFIER_RALT);
  // The letter's case follows the shift state of the moment: only right Alt is held now, so the
  // same call that gave 'A' gives 'a'.
  EXPECT_EQ(device->getKeyChar(DIK_A, true), 'a');
  EXPECT_EQ(device->getKeyChar(DIK_RETURN, true), 0);
  EXPECT_EQ(device->getKeyChar(DIK_RETURN, false), 13);
  // Released and waited for, so that the test ends with no key held in the global state.
  dinput8_fake_key(DIK_RMENU, false, 6);
  client.log.wait_for(6);
}

TEST_F(Keyboard, ReleaseOfAKeyNotHeldIsIgnored)
{
  dinput8_fake_key(DIK_C, false, 2);
  dinput8_fake_key(DIK_D, true, 3);
  // The release of C was pushed first, so it would be the first entry here if it were reported.
  EXPECT_EQ(client.log.wait_for(1), std::vector<std::string>{"down 32"});
  dinput8_fake_key(DIK_D, false, 5);
  EXPECT_EQ(client.log.wait_for(2), (std::vector<std::string>{"down 32", "up 32"}));
}

TEST_F(Keyboard, KeyNames)
{
  EXPECT_STREQ(device->getName(), "Keyboard @ dinput8");
  EXPECT_EQ(device->getKeyCount(), 238);
  EXPECT_EQ(device->getKeyName(0), nullptr);
  EXPECT_EQ(device->getKeyName(239), nullptr);
  // 0x54 (84) lies below the key count and still has no name, so callers must check for null.
  EXPECT_EQ(device->getKeyName(0x54), nullptr);
  struct Case
  {
    int code;
    const char *name;
  } cases[] = {{0x01, "Esc"}, {0x29, "`"}, {0x2B, "\\"}, {0xA2, "Plae/Pause"}, {0xED, "Media Select"}, {0x7E, "Num ."}};
  for (const Case &c : cases)
    EXPECT_STREQ(device->getKeyName(c.code), c.name);
  // The total catches a name gained or lost at a code that the cases above do not list.
  int named = 0;
  for (int code = 0; code < 256; code++)
    named += device->getKeyName(code) != nullptr;
  EXPECT_EQ(named, 144);
}

TEST(InputModules, DirectInputStaysAheadOfEveryInputModule)
{
  register_keyboard_module();
  register_mouse_module();
  // Registered last, yet expected first below: the drivers cannot be created without the
  // DirectInput object, so its place must not depend on the order of these calls.
  register_dinput8_module();
  std::vector<std::string> names;
  for (int i = 0; i < startup_module_count(); i++)
    names.push_back(get_startup_module(i)->getModuleName());
  EXPECT_EQ(names, (std::vector<std::string>{"DINPUT8", "keyboard@DInput", "mouse@DInput"}));
  // The handle is only the address of a local, not a real window, so it is reset to null before
  // the test returns.
  set_main_window(reinterpret_cast<HWND>(&names));
  init_startup_modules(0x7FFFFFFF);
  EXPECT_NE(global_keyboard_driver, nullptr);
  EXPECT_NE(global_mouse_driver, nullptr);
  term_startup_modules(0x7FFFFFFF);
  EXPECT_EQ(global_keyboard_driver, nullptr);
  EXPECT_EQ(global_mouse_driver, nullptr);
  EXPECT_EQ(get_dinput8(), nullptr);
  set_main_window(nullptr);
}

TEST(InputModules, FailedDirectInputLeavesTheInputModulesWithoutDrivers)
{
  dinput8_fake_create_result(E_FAIL);
  register_keyboard_module();
  register_mouse_module();
  init_startup_modules(0x7FFFFFFF);
  EXPECT_EQ(get_dinput8(), nullptr);
  EXPECT_EQ(global_keyboard_driver, nullptr);
  EXPECT_EQ(global_mouse_driver, nullptr);
  acquire_input_devices(); // nothing to acquire: harmless
  term_startup_modules(0x7FFFFFFF);
  dinput8_fake_create_result(DI_OK);
}

TEST(InputModules, MouseModuleReadsItsSensitivities)
{
  // Static, so that the lambda below can return its address without a capture.
  static DataBlock settings;
  settings.addBlock("mouse")->addReal("mouse_sens_xy", 2.5f);
  settings.addBlock("mouse")->addReal("mouse_sens_z", 0.5f);
  get_settings_tree = [] { return &settings; };
  register_mouse_module();
  set_main_window(reinterpret_cast<HWND>(&settings));
  init_startup_modules(0x7FFFFFFF);
  // One setting feeds both axes: mouse_sens_xy of 2.5 sets x and y alike, while the wheel has its
  // own.
  EXPECT_FLOAT_EQ(mouse_sens_x, 2.5f);
  EXPECT_FLOAT_EQ(mouse_sens_y, 2.5f);
  EXPECT_FLOAT_EQ(mouse_sens_z, 0.5f);
  term_startup_modules(0x7FFFFFFF);
  get_settings_tree = nullptr;
  set_main_window(nullptr);
  mouse_sens_x = mouse_sens_y = mouse_sens_z = 1.f;
}
