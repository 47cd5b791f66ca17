// Writes the starting corpus of fuzz_texPack: stream blocks of every form and "DTBP" packs.
#include <blkWriter.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <filesystem>
#include <string>
#include <texWriters.h>

// The files cover the bare image, the image with its options behind it or before it, and whole
// packs made of these blocks.
int main(int argc, char **argv)
{
  if (argc != 2)
    return 2;
  // Folders that already exist are accepted, so the writer can run again into the same place.
  std::filesystem::create_directories(argv[1]);
  const std::string folder = std::string(argv[1]) + "/";
  std::vector<uint8_t> pixels(8 * 8 * 4, 0x7F);
  const std::vector<uint8_t> dds = dds_dxt_bytes(DXT_MODE_DXT1, pixels.data(), 8, 8, 0);
  TextureFileInfo info;
  info.addrU = 3;
  info.addrV = 0;
  info.qualityLevel0 = 2;
  const std::vector<uint8_t> footed = with_texture_footer(dds, info);
  const std::vector<uint8_t> prefixed32 = prefixed_texture_bytes(dds, info, 32);
  // For a length of 40, split_prefix overlays only the first 32 option bytes but skips them all,
  // so the image starts at 4 + 40 = 44.
  const std::vector<uint8_t> prefixed40 = prefixed_texture_bytes(dds, info, 40);
  write_bytes_file((folder + "dds").c_str(), dds);
  write_bytes_file((folder + "dtx").c_str(), footed);
  write_bytes_file((folder + "prefix32").c_str(), prefixed32);
  write_bytes_file((folder + "prefix40").c_str(), prefixed40);
  TexPackWriter pack;
  // The bare dds is not packed: split_pack_texture takes the last TEXTURE_FOOTER_BYTES of a DDS
  // block as options without testing them.
  pack.add("tex/a", footed);
  pack.add("tex/b", prefixed32);
  pack.add("tex/c", prefixed40);
  write_bytes_file((folder + "pack1111").c_str(), pack.bytes(DTBP_VERSION_1111));
  write_bytes_file((folder + "pack1112").c_str(), pack.bytes(DTBP_VERSION_1112));
  write_bytes_file((folder + "packEmpty").c_str(), TexPackWriter().bytes());
  return 0;
}
