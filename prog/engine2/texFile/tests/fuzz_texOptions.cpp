// Texture options from outside: the input is parsed as a texture name (with and without a folder),
// read as a ".dtx" file's footer and as a checked stream footer, and laid over a record as a prefix.
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <stdio.h>
#include <string>
#include <texFile/mvu_textureFileInfo.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
  static bool ready = [] {
    init_case_tables();
    add_base_path("");
    return true;
  }();
  (void)ready;
  static const std::string path = "fuzz_texOptions_" + std::to_string(getpid()) + ".dtx";

  std::string name(reinterpret_cast<const char *>(bytes), size);
  TextureFileInfo info;
  info.parseNameSuffix(name.c_str());
  info.parseNameSuffix(("tex/" + name).c_str());
  info.getQualityLevel(int(size % 6) - 1);

  if (FILE *f = fopen(path.c_str(), "wb"))
  {
    fwrite(bytes, 1, size, f);
    fclose(f);
    TextureFileInfo footer;
    footer.readFromFile(path.c_str());
  }
  if (size >= TEXTURE_FOOTER_BYTES)
  {
    TextureFileInfo checked;
    read_texture_footer(bytes + size - TEXTURE_FOOTER_BYTES, checked);
  }
  TextureFileInfo prefix;
  prefix.overlayBytes(bytes, int(size < 64 ? size : 64));
  prefix.fixAddressModes();
  return 0;
}
