// The numbered presets of "texturesPresets": each value is a name suffix, parsed over its entry.
#include <dataBlock/mvu_dataBlock.h>
#include <texFile/mvu_textureFileInfo.h>
#include <util/mvu_string.h>

TexturePresets &get_texture_presets(const char *blkFile)
{
  static TexturePresets *presets = new TexturePresets(global_allocator); // lives for the whole run
  static bool mustLoad = true;
  if (!mustLoad && !blkFile)
    return *presets;
  mustLoad = false; // before parsing: a "P" group inside a preset asks for the table as it stands

  DataBlock blk;
  blk.load(blkFile ? blkFile : "config/gameparams.blk");
  const DataBlock *block = blk.getBlockByNameEx("texturesPresets");
  int count = block->paramCount();
  int old = presets->size();
  if (count < old)
    presets->erase(count, old - count);
  for (int i = old; i < count; i++)
    presets->append(TextureFileInfo());
  for (int i = 0; i < count; i++)
  {
    const char *value = block->getParamType(i) == DataBlock::TYPE_STRING ? block->getStr(i) : "";
    DynString name;
    name.printf(0, "preset@%s.dds", value);
    (*presets)[i].parseNameSuffix(name.str());
  }
  return *presets;
}
