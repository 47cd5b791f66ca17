// The demo's fonts: every font of the list's "sources" block at every standard screen height.
#include "fontWriter.h"

#include <byteWriter.h>
#include <dataBlock/mvu_dataBlock.h>

#include <filesystem>

// Stops at the first source or height that fails; the files written before it stay on disk.
bool write_font_list(const char *fontListPath, const char *gameFolder, const char *faceFolder, std::string &error)
{
  DataBlock list;
  if (!list.load(fontListPath))
  {
    error = std::string("cannot read ") + fontListPath;
    return false;
  }
  const DataBlock *sources = list.getBlockByNameEx("sources");
  for (int i = 0; i < sources->blockCount(); i++)
  {
    const DataBlock &src = *sources->getBlock(i);
    const std::string name = src.getStr("name", ""), face = std::string(faceFolder) + "/" + src.getStr("face", "");
    const int size = src.getInt("size", 0);
    // Checked before a face is opened, so a source without a usable name or size produces no file
    // of its own.
    if (name.empty() || size <= 0)
    {
      error = "a font source needs a name and a size";
      return false;
    }
    for (int height : GUI_FONT_HEIGHTS)
    {
      GuiFontDesc font;
      if (!make_truetype_font(face.c_str(), font_pixel_size_for_height(size, height), name.c_str(), font, error))
        return false;
      // The name may hold folders: "fonts/sans" at height 480 becomes "<game
      // folder>/fonts/sans.480.bin". That is why the parent folder of the whole path is created,
      // not just the game folder.
      const std::string path = std::string(gameFolder) + "/" + name + "." + std::to_string(height) + ".bin";
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      if (!write_bytes_file(path.c_str(), write_gui_font(font)))
      {
        error = "cannot write " + path;
        return false;
      }
    }
  }
  return true;
}
