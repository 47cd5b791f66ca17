// Writes the starting corpus of fuzz_texOptions: name suffixes of every group and ".dtx" files.
#include <blkWriter.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <texWriters.h>

int main(int argc, char **argv)
{
  // The target folder is the one argument; without it nothing is written.
  if (argc != 2)
    return 2;
  std::filesystem::create_directories(argv[1]);
  const std::string folder = std::string(argv[1]) + "/";
  // Together the names use the F, A, Q and P groups, with and without an extension.
  const char *names[] = {"tex@Acm.dds", "a@Frgbm_Acc_Q123.dds", "b@P0.dds", "c@Fdxt5_Ab.dds", "d@QF", "e@Aw_Q1"};
  int n = 0;
  // Written without the closing zero, since the fuzz target takes the length from the input size.
  for (const char *name : names)
    write_bytes_file((folder + "name" + std::to_string(n++)).c_str(), std::vector<uint8_t>(name, name + strlen(name)));
  std::vector<uint8_t> pixels(8 * 8 * 4, 0x7F);
  TextureFileInfo info;
  info.addrU = 3;
  // A zero V mode gives the corpus a footer whose addressing has to be mended on reading.
  info.addrV = 0;
  info.qualityLevel0 = 2;
  write_bytes_file((folder + "dtx0").c_str(), with_texture_footer(dds_dxt_bytes(DXT_MODE_DXT1, pixels.data(), 8, 8, 0), info));
  write_bytes_file((folder + "dtx1").c_str(), with_texture_footer(dds_argb_bytes(pixels.data(), 8, 8, 1), TextureFileInfo()));
  return 0;
}
