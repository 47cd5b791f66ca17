// The names of the keyboard's scan codes and their characters.
#include "keyNames.h"

namespace hid
{
namespace
{
// One row of named_keys. The text is a string literal, so the pointers key_name() returns stay
// valid for the whole run and must not be freed.
struct KeyName
{
  unsigned char code;
  const char *name;
};
// Rows rise by scan code, with gaps such as 0x54 and 0x55 for codes without a name. Codes are
// unique but names are not: 0x35 and 0x73 are both "/", so a name can't be turned back into one
// code. key_char() reads this table too, so renaming a letter's key, or giving another key a
// single capital as its name, changes the character it yields.
const KeyName named_keys[] = {{0x01, "Esc"}, {0x02, "1"}, {0x03, "2"}, {0x04, "3"}, {0x05, "4"}, {0x06, "5"},
  {0x07, "6"}, {0x08, "7"}, {0x09, "8"}, {0x0A, "9"}, {0x0B, "0"}, {0x0C, "-"}, {0x0D, "="}, {0x0E, "Backspace"},
  {0x0F, "Tab"}, {0x10, "Q"}, {0x11, "W"}, {0x12, "E"}, {0x13, "R"}, {0x14, "T"}, {0x15, "Y"}, {0x16, "U"},
  {0x17, "I"}, {0x18, "O"}, {0x19, "P"}, {0x1A, "["}, {0x1B, "]"}, {0x1C, "Enter"}, {0x1D, "L Ctrl"}, {0x1E, "A"},
  {0x1F, "S"}, {0x20, "D"}, {0x21, "F"}, {0x22, "G"}, {0x23, "H"}, {0x24, "J"}, {0x25, "K"}, {0x26, "L"},
  {0x27, ";"}, {0x28, "'"}, {0x29, "`"}, {0x2A, "L Shift"}, {0x2B, "\\"}, {0x2C, "Z"}, {0x2D, "X"}, {0x2E, "C"},
  {0x2F, "V"}, {0x30, "B"}, {0x31, "N"}, {0x32, "M"}, {0x33, ","}, {0x34, "."}, {0x35, "/"}, {0x36, "R Shift"},
  {0x37, "Num *"}, {0x38, "L Alt"}, {0x39, "Space"}, {0x3A, "Capital"}, {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"},
  {0x3E, "F4"}, {0x3F, "F5"}, {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "F10"},
  {0x45, "Num Lock"}, {0x46, "Scroll Lock"}, {0x47, "Num 7"}, {0x48, "Num 8"}, {0x49, "Num 9"}, {0x4A, "Num -"},
  {0x4B, "Num 4"}, {0x4C, "Num 5"}, {0x4D, "Num 6"}, {0x4E, "Num +"}, {0x4F, "Num 1"}, {0x50, "Num 2"},
  {0x51, "Num 3"}, {0x52, "Num 0"}, {0x53, "Num ."}, {0x56, "Oem102"}, {0x57, "F11"}, {0x58, "F12"}, {0x64, "F13"},
  {0x65, "F14"}, {0x66, "F15"}, {0x70, "KANA"}, {0x73, "/"}, {0x79, "CONVERT"}, {0x7B, "NOCONVERT"}, {0x7D, "YEN"},
  {0x7E, "Num ."}, {0x8D, "Num ="}, {0x90, "Prev Track"}, {0x91, "@"}, {0x92, ","}, {0x93, "_"}, {0x94, "KANJI"},
  {0x95, "Stop"}, {0x96, "AX"}, {0x97, "UNL"}, {0x99, "Next Track"}, {0x9C, "Num Enter"}, {0x9D, "R Ctrl"},
  {0xA0, "Mute"}, {0xA1, "Calc"}, {0xA2, "Plae/Pause"}, {0xA4, "MediaStop"}, {0xAE, "Volume -"}, {0xB0, "Volume +"},
  {0xB2, "Web Home"}, {0xB3, "Num ,"}, {0xB5, "Num /"}, {0xB7, "SysRq"}, {0xB8, "R Alt"}, {0xC5, "Pause"},
  {0xC7, "Home"}, {0xC8, "Up"}, {0xC9, "PageUp"}, {0xCB, "Left"}, {0xCD, "Right"}, {0xCF, "End"}, {0xD0, "Down"},
  {0xD1, "PageDown"}, {0xD2, "Ins"}, {0xD3, "Del"}, {0xDB, "L Win"}, {0xDC, "R Win"}, {0xDD, "AppMenu"},
  {0xDE, "Sys Power"}, {0xDF, "Sys Sleep"}, {0xE3, "Sys Wake"}, {0xE5, "Web Search"}, {0xE6, "Web Fav."},
  {0xE7, "Web Refresh"}, {0xE8, "Web Stop"}, {0xE9, "Web Fwd"}, {0xEA, "Web Back"}, {0xEB, "My Computer"},
  {0xEC, "Mail"}, {0xED, "Media Select"}};
// A row added or dropped stops the build until this number is changed with it.
static_assert(sizeof(named_keys) / sizeof(named_keys[0]) == 144);

// The US layout's characters of the main block: unshifted and shifted, by scan code.
struct KeyChars
{
  unsigned char code;
  char plain, shifted;
};
// The values 8, 9, 13 and 27 are the ASCII control characters of Backspace, Tab, both Enter keys
// and Esc. KeyboardDevice::getKeyChar() turns them into 0 when asked for printable characters.
const KeyChars key_chars[] = {{0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'},
  {0x06, '5', '%'}, {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
  {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
  {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x33, ',', '<'}, {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
  {0x37, '*', '*'}, {0x4A, '-', '-'}, {0x4E, '+', '+'}, {0xB5, '/', '/'}, {0x0E, 8, 8}, {0x0F, 9, 9},
  {0x1C, 13, 13}, {0x9C, 13, 13}, {0x01, 27, 27}};
// Indexed by scan code minus 0x47, so the order must follow the codes: 0x4C gives index 5, which
// is '5'.
const char numpad[] = "789-456+1230."; // scan codes 0x47 on
} // namespace

const char *key_name(int code)
{
  // The upper bound equals KeyboardDevice::getKeyCount(). The last named code is 0xED, or 237, so
  // 238 passes this test but finds no row and still gives null.
  if (code < 1 || code > 238)
    return nullptr;
  for (const KeyName &k : named_keys)
    if (k.code == code)
      return k.name;
  return nullptr;
}

// Tries single-letter names first, then the numpad string, then key_chars; a code found in none of
// them gives 0. For example, 0x10 is named "Q" and gives 'q' (81 - 65 + 97 = 113), or 'Q' with
// shift, while "F1" isn't taken for a letter because it has a second character.
int key_char(int code, bool shifted)
{
  // A letter key is named by its capital, so the names table is the one place that places letters.
  if (const char *name = key_name(code); name && name[0] >= 'A' && name[0] <= 'Z' && !name[1])
    return shifted ? name[0] : name[0] - 'A' + 'a';
  // Shift isn't consulted for this block: 0x47 gives '7' either way.
  if (code >= 0x47 && code <= 0x53)
    return numpad[code - 0x47];
  for (const KeyChars &k : key_chars)
    if (k.code == code)
      return shifted ? k.shifted : k.plain;
  return 0;
}
} // namespace hid
