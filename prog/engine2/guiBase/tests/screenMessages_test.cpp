// On-screen messages: the 16-message limit, ageing in steps of at least 0.1 s, keep-alive callbacks,
// and where the lines and their shadows are drawn.
#include "guiDevice.h"

namespace
{
int removed = 0;
bool keep = true;
bool keep_alive(bool query, void *)
{
  if (!query)
    removed++;
  return keep;
}

class ScreenMessagesTest : public GuiDevice
{
protected:
  void SetUp() override
  {
    GuiDevice::SetUp();
    clear_screen_messages();
    removed = 0;
    keep = true;
  }
  void TearDown() override
  {
    clear_screen_messages();
    GuiDevice::TearDown();
  }
};
} // namespace

TEST_F(ScreenMessagesTest, TheSeventeenthRemovesTheOldestWithoutCallback)
{
  add_screen_message("held", keep_alive, 0, E3DCOLOR(0xFFFFFFFFu));
  for (int i = 0; i < 16; i++)
    add_screen_message(std::to_string(i).c_str(), nullptr, 0, E3DCOLOR(0xFFFFFFFFu));
  ASSERT_EQ(get_screen_message_count(), 16);
  EXPECT_STREQ(get_screen_message_text(0), "held");
  EXPECT_STREQ(get_screen_message_text(1), "1");
  EXPECT_EQ(removed, 0);
}

TEST_F(ScreenMessagesTest, MessagesAgeInStepsAndFadeOut)
{
  add_screen_message("a", nullptr, 0, E3DCOLOR(0xFFFFFFFFu));
  add_screen_message("b", keep_alive, 0, E3DCOLOR(0xFFFFFFFFu));
  for (int frame = 0; frame < 6; frame++)
    act_screen_messages(0.016f);
  EXPECT_EQ(get_screen_message_fade(0), 1.0f);
  act_screen_messages(0.016f); // the seventh frame: 0.112 s
  EXPECT_NEAR(get_screen_message_fade(0), 1.0f - 0.0168f, 1e-5f);
  EXPECT_EQ(get_screen_message_fade(1), 1.0f); // held by its callback
  keep = false;
  for (int i = 0; i < 70; i++)
    act_screen_messages(0.1f);
  EXPECT_EQ(get_screen_message_count(), 0);
  EXPECT_EQ(removed, 1);
}

TEST_F(ScreenMessagesTest, LinesAreOneAndAHalfAscentsApartWithAShadow)
{
  load_box_fonts({box_font("gui/system", 14, 10)});
  add_screen_message("A", nullptr, 0, E3DCOLOR(0xFF00FF00u));
  add_screen_message("", nullptr, 0, E3DCOLOR(0xFF00FF00u));
  add_screen_message("A", nullptr, 0, E3DCOLOR(0xFFFF0000u));
  const uint32_t GREY = 0x808080;
  const std::vector<uint32_t> f = draw_frame([] { draw_screen_messages(); }, GREY);
  // Line 0: baseline 20, the glyph covers the pixels 20..29 x 6..19 exactly; its shadow is one
  // pixel right and down.
  EXPECT_PRED2(near_rgb, at(f, 20, 6), 0x00FF00u);
  EXPECT_PRED2(near_rgb, at(f, 29, 19), 0x00FF00u);
  EXPECT_PRED2(near_rgb, at(f, 19, 6), GREY);
  EXPECT_PRED2(near_rgb, at(f, 20, 5), GREY);
  EXPECT_PRED2(near_rgb, at(f, 30, 6), GREY);
  EXPECT_PRED2(near_rgb, at(f, 30, 20), 0x000000u);
  EXPECT_PRED2(near_rgb, at(f, 25, 30), GREY); // the empty line
  // Line 2: baseline trunc(14 x 1.5 x 2 + 20) = 62.
  EXPECT_PRED2(near_rgb, at(f, 25, 55), 0xFF0000u);
  EXPECT_PRED2(near_rgb, at(f, 25, 47), GREY);
}
