/*
 * Checks hid::key_char, which turns a scan code and a shift flag into a character code. Both tests
 * walk a local array of cases and call the function directly, with no driver or client. Failures
 * print the scan code, as the loop alone would not tell which case broke.
 */
#include "../keyNames.h"
#include <dinput8/mvu_dinput8_keys.h>
#include <gtest/gtest.h>

TEST(KeyChars, EveryLetterKeyTypesItsOwnLetter)
{
  struct Case
  {
    int code;
    char letter;
  } cases[] = {{DIK_Q, 'Q'}, {DIK_W, 'W'}, {DIK_E, 'E'}, {DIK_R, 'R'}, {DIK_T, 'T'}, {DIK_Y, 'Y'}, {DIK_U, 'U'},
    {DIK_I, 'I'}, {DIK_O, 'O'}, {DIK_P, 'P'}, {DIK_A, 'A'}, {DIK_S, 'S'}, {DIK_D, 'D'}, {DIK_F, 'F'}, {DIK_G, 'G'},
    {DIK_H, 'H'}, {DIK_J, 'J'}, {DIK_K, 'K'}, {DIK_L, 'L'}, {DIK_Z, 'Z'}, {DIK_X, 'X'}, {DIK_C, 'C'}, {DIK_V, 'V'},
    {DIK_B, 'B'}, {DIK_N, 'N'}, {DIK_M, 'M'}};
  for (const Case &c : cases)
  {
    EXPECT_EQ(hid::key_char(c.code, true), c.letter) << "scan code " << c.code;
    // The ASCII distance gives the lower-case letter: for 'Q', 81 - 65 + 97 = 113, which is 'q'.
    EXPECT_EQ(hid::key_char(c.code, false), c.letter - 'A' + 'a') << "scan code " << c.code;
  }
}

TEST(KeyChars, KeysAroundTheLetterRowsKeepTheirOwnCharacters)
{
  struct Case
  {
    int code;
    // Keys without a character expect 0, in both shift states.
    int plain, shifted;
  } cases[] = {{DIK_LBRACKET, '[', '{'}, {DIK_RETURN, 13, 13}, {DIK_LCONTROL, 0, 0}, {DIK_SEMICOLON, ';', ':'},
    {DIK_GRAVE, '`', '~'}, {DIK_LSHIFT, 0, 0}, {DIK_BACKSLASH, '\\', '|'}, {DIK_COMMA, ',', '<'},
    {DIK_SLASH, '/', '?'}, {DIK_SPACE, ' ', ' '}, {DIK_NUMPAD7, '7', '7'}, {DIK_DECIMAL, '.', '.'},
    {DIK_F1, 0, 0}};
  for (const Case &c : cases)
  {
    EXPECT_EQ(hid::key_char(c.code, false), c.plain) << "scan code " << c.code;
    EXPECT_EQ(hid::key_char(c.code, true), c.shifted) << "scan code " << c.code;
  }
}
