// Tag texts into the engine's 8-bit text.
#include <tagText.h>
#include <gtest/gtest.h>
#include <string>

TEST(TagToAnsi, ConvertsToTheCodePageAndCutsBetweenCharacters)
{
  struct
  {
    std::string utf8, ansi;
  } cases[] = {
    {"Night Drive", "Night Drive"},
    {"Caf\xc3\xa9 \xc2\xa3", "Caf\xe9 \xa3"},
    {"\xe2\x82\xac 5 \xe2\x80\x94 ok", "\x80 5 \x97 ok"},
    {"\xe6\x97\xa5\xe6\x9c\xac", "??"},        // not in the code page
    {"\xf0\x9f\x8e\xb5!", "?!"},               // outside the basic plane: one character
    {"bad\xc3", "bad?"},                       // cut sequence
    {"\xc0\xaf", "?"},                         // overlong: one bad character
    {std::string("nul\0after", 9), "nul"},
  };
  for (auto &c : cases)
  {
    char out[256];
    int n = tag_to_ansi(c.utf8.data(), int(c.utf8.size()), out);
    EXPECT_EQ(std::string(out, n), c.ansi) << c.utf8;
  }
  std::string long_text;
  for (int i = 0; i < 300; i++)
    long_text += "\xc3\xa9";
  char out[256];
  EXPECT_EQ(tag_to_ansi(long_text.data(), int(long_text.size()), out), 255);
  EXPECT_EQ(std::string(out), std::string(255, '\xe9'));
  EXPECT_EQ(tag_to_ansi(nullptr, 5, out), 0);
  EXPECT_EQ(tag_to_ansi("abc", 3, out, 3), 2);
  EXPECT_STREQ(out, "ab");
}
