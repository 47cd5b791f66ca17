// A class id's four characters, lowest byte first, for messages; a zero byte shows as a blank.
#pragma once

struct ClassIdChars
{
  char c[4];
};

inline ClassIdChars class_id_chars(int id)
{
  ClassIdChars out;
  for (int i = 0; i < 4; i++)
  {
    char ch = char((unsigned(id) >> (8 * i)) & 0xFF);
    out.c[i] = ch ? ch : ' ';
  }
  return out;
}
