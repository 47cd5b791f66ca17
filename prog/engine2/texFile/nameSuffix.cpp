// The "@" suffix grammar: [F xxxx [_]] then either P n (a preset) or [A uv [_]] [Q q0q1q2].
#include <ctype.h>
#include <osApiWrappers/mvu_path.h>
#include <stdlib.h>
#include <texFile/mvu_textureFileInfo.h>

namespace
{
// The dot counts as an end because the file extension may follow a group directly.
bool ends_group(char c) { return c == '\0' || c == '_' || c == '.'; }
bool is_group(const char *p, char letter) { return toupper((unsigned char)*p) == letter; }

int address_mode(char c)
{
  switch (tolower((unsigned char)c))
  {
    case 'm': return 2;
    case 'c': return 3;
    case 'b': return 4;
    default: return 1; // 'w' and anything else
  }
}

// Anything that is not a hex digit counts as 0.
int hex_digit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  c = char(toupper((unsigned char)c));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
}

// "RGBM" without regard to case; stops at the end of the text.
const char *read_format_group(const char *p, int16_t &rgbm)
{
  static const char RGBM[] = "RGBM";
  bool isRgbm = true;
  for (int i = 0; i < 4; i++, p++)
  {
    // A text that ends early, as in "Frg", leaves rgbm alone.
    if (!*p)
      return p;
    if (toupper((unsigned char)*p) != RGBM[i])
      isRgbm = false;
  }
  if (isRgbm)
    rgbm = 1;
  // Four characters are consumed whether they matched or not, so "Fdxt5_Ab" goes on at "Ab".
  return *p == '_' ? p + 1 : p;
}
} // namespace

bool TextureFileInfo::parseNameSuffix(const char *name)
{
  // The folder is cut off first, so an '@' in it does not count.
  const char *fileName = name ? get_file_name(name) : nullptr;
  const char *p = nullptr;
  for (const char *c = fileName; c && *c && !p; c++)
    if (*c == '@')
      p = c + 1;
  if (!p)
    return false;

  if (is_group(p, 'F'))
    p = read_format_group(p + 1, rgbm);
  if (is_group(p, 'P'))
  {
    long index = strtol(p + 1, nullptr, 10);
    TexturePresets &presets = get_texture_presets(nullptr);
    // A bad index fails without touching the record, except that an F group before it may have set
    // rgbm.
    if (index < 0 || index >= presets.size())
      return false;
    *this = presets[int(index)];
    return true;
  }
  // Addressing starts from wrap again, whatever the record held before.
  addrU = addrV = 1;
  if (is_group(p, 'A'))
  {
    p++;
    // "Acm" sets both to 3 and then addrV to 2; letters after the second are skipped.
    for (int letter = 0; !ends_group(*p); letter++, p++)
      if (letter == 0)
        addrU = addrV = address_mode(*p);
      else if (letter == 1)
        addrV = address_mode(*p);
    if (*p == '_')
      p++;
  }
  qualityLevel0 = 0;
  qualityLevel1 = 1;
  qualityLevel2 = 2;
  if (is_group(p, 'Q'))
  {
    int16_t *levels[3] = {&qualityLevel0, &qualityLevel1, &qualityLevel2};
    p++;
    // "Q1" changes level 0 only, while "Qa?2" gives 10, 0 and 2.
    for (int i = 0; i < 3 && !ends_group(*p); i++, p++)
      *levels[i] = int16_t(hex_digit(*p));
  }
  return true;
}
