#pragma once
// Writers of the GUI's "DFB\x01" font files: a font described glyph by glyph (tests build small
// fixtures with it), and fonts rasterised from a TrueType face through FreeType for the demo data.
#include <guiBase/mvu_guiFont.h>

#include <cstdint>
#include <string>
#include <vector>

struct GuiFontDesc
{
  std::string name;
  uint8_t ascent = 0, lineSpacing = 0;
  int16_t biasX = 0, biasY = 0;
  uint16_t glyphIndex[256] = {};
  std::vector<GuiFontGlyph> glyphs;
  std::vector<GuiFontTexels> textures;
  int32_t secondCount = 0;
};

// The file's bytes: header, glyph table, texture table, name, then one texture block per texture.
std::vector<uint8_t> write_gui_font(const GuiFontDesc &font);

// Rasterises the 256 codes (Latin-1) of a TrueType face at a pixel size into one 8-bit texture.
// False with a message when FreeType cannot open the face or set the size.
bool make_truetype_font(const char *facePath, int pixelSize, const char *fontName, GuiFontDesc &out, std::string &error);

// The pixel size of a font made for a screen height, from its size at 600 lines.
int font_pixel_size_for_height(int sizeAt600, int screenHeight);

// Writes every font that the "sources" block of a font list names, for every standard height:
// "<game folder>/<name>.<height>.bin", faces found in faceFolder. False with a message on failure.
bool write_font_list(const char *fontListPath, const char *gameFolder, const char *faceFolder, std::string &error);

// The fuzz corpus of the font reader: a valid small font and a few damaged forms.
int write_font_corpus(const char *folder);
