/*
 * Writes a small corpus of level files: one whole level built from an embedded level text, and two
 * dumps that hold a single section laid out by hand. All files are built in memory first and then
 * saved under numbered names.
 */
#include "levelText.h"
#include "levelWriter.h"

#include <dataBlock/mvu_dataBlock.h>

#include <cstring>
#include <string>

namespace
{
// A lot with the game's own sections, as the level text writes them.
const char *GAME_LEVEL_TEXT = R"(
collision:b=yes
physCollision:b=yes
texture{ name:t="g/ground"; color:c=96, 148, 72, 255; size:i=8; }
lightmap{ color:c=232, 232, 224, 255; size:i=8; }
material{ name:t="ground"; class:t="level_lightmap"; texture:t="g/ground"; lightmap:i=0
  static:t="none"; static:t="none"; static:c=255, 255, 255, 255; }
node{ name:t="lot"; material:t="ground"; physMat:t="ground"
  quad{ p:p3=-10, 0, -10; p:p3=-10, 0, 10; p:p3=10, 0, 10; p:p3=10, 0, -10; uvScale:p2=1, 1; } }
data{ tag:t="ENVP"; fog:b=yes; exp2:b=no; density:r=0.01; color:c=1, 2, 3, 255; zNear:r=0.5; zFar:r=900
  density2:r=0.02; color2:c=4, 5, 6, 255; fogAngle:r=1; skyAngle:r=0.5; skyScale:r=1; }
data{ tag:t="NL2D"; c0:p3=0.5, 0.5, 0.5; x:p3=1, 1, 1; y:p3=1, 1, 1; z:p3=1, 1, 1; scale:p3=1, 1, 1; }
data{ tag:t="VISR"; r1:r=0.5; r2:r=1; }
data{ tag:t="hset"; a:i=1; b:i=4; c:i=3; }
data{ tag:t="RdMp"; version:i=1; }
data{ tag:t="grsH"; any:i=7; }
blockSection{ tag:t="REpr"; blk{ object{ name:t="no_such_object"; } } }
blockSection{ tag:t="ShGV"; blk{ sky_scale:r=2; } }
)";

// The section has to go in before end() closes the dump, and the bytes are taken last.
std::vector<uint8_t> one_section(uint32_t tag, const std::vector<uint8_t> &payload)
{
  LevelDumpWriter w;
  w.section(tag, payload);
  w.end();
  return w.bytes();
}
} // namespace

int write_game_level_corpus(const char *folder)
{
  DataBlock text;
  if (!text.loadTextCopy(GAME_LEVEL_TEXT, int(strlen(GAME_LEVEL_TEXT)), "game corpus"))
    return 0;
  std::vector<std::vector<uint8_t>> files = {text_level_bytes(text)};
  // These six values are 24 bytes, matching the text's ENVP up to zFar; the eleven values there
  // make 44.
  std::vector<uint8_t> envp24, strm;
  for (uint32_t v : {1u, 0u, 0x3C23D70Au, 0xFF102030u, 0x3F000000u, 0x44480000u})
    put_u32(envp24, v);
  files.push_back(one_section(level_tag('E', 'N', 'V', 'P'), envp24));
  // The length counts the characters without padding: 5, followed by two words of 8 bytes.
  put_u32(strm, 5);
  for (uint32_t v : {0x6d727473u, 0x00000031u}) // "strm1", padded
    put_u32(strm, v);
  files.push_back(one_section(level_tag('S', 'T', 'R', 'M'), strm));
  // Both the count of saved files and the next file's number, so a failed save leaves no gap in
  // the names.
  int n = 0;
  for (const std::vector<uint8_t> &f : files)
    n += save_bytes((std::string(folder) + "/game" + std::to_string(n) + ".bin").c_str(), f);
  return n;
}
