// Fuzz target of the DataBlock loaders: text, binary and the text container through
// loadFromStream, the same bytes once more behind an inflating stream, and every tree that loads
// must write and read back in both forms; the bytes as text parsed in place and from a copy must give
// the same tree or the same error. Fatal errors are the expected end of bad input.
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <ioSys/mvu_zlibIo.h>
#include <debug/mvu_fatal.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <stdexcept>

namespace
{
struct FatalThrown : std::runtime_error
{
  using std::runtime_error::runtime_error;
};

void throw_fatal(const char *message, int) { throw FatalThrown(message); }

void load_quietly(IGenLoad &crd, DataBlock &blk)
{
  try
  {
    blk.loadFromStream(crd, nullptr);
  }
  catch (const FatalThrown &)
  {
    blk.reset();
  }
}

// What the writers make of a loaded tree must load again without a single fatal error.
void check_written_forms(const DataBlock &blk)
{
  for (int binary = 0; binary < 2; binary++)
  {
    MemorySaveStream cwr;
    binary ? blk.saveBinary(cwr) : blk.saveText(cwr, 0);
    MemoryLoadStream crd(cwr.bytes().data(), int(cwr.bytes().size()));
    DataBlock back;
    try
    {
      if (!back.loadFromStream(crd, nullptr))
        abort();
    }
    catch (const FatalThrown &e)
    {
      fprintf(stderr, "written %s form does not load: %s\n", binary ? "binary" : "text", e.what());
      abort();
    }
  }
}
// The tree written as text, or the fatal error's message.
std::string outcome(const std::function<void(DataBlock &)> &load)
{
  DataBlock blk;
  try
  {
    load(blk);
  }
  catch (const FatalThrown &e)
  {
    return std::string("fatal: ") + e.what();
  }
  MemorySaveStream cwr;
  blk.saveText(cwr, 0);
  return std::string(cwr.bytes().begin(), cwr.bytes().end());
}

// With a line feed added, text without a NUL is parsed where it lies.
void check_in_place_as_copy(const uint8_t *data, size_t size)
{
  std::string text(reinterpret_cast<const char *>(data), size);
  text += '\n';
  std::string inPlace = outcome([&](DataBlock &blk) { blk.loadTextCopy(text.data(), int(text.size()), nullptr); });
  std::string copied = outcome([&](DataBlock &blk) {
    std::vector<char> copy(text.begin(), text.end());
    blk.loadText(copy, nullptr);
  });
  if (inPlace != copied)
  {
    fprintf(stderr, "parsed in place:\n%s\nfrom a copy:\n%s\n", inPlace.c_str(), copied.c_str());
    abort();
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool init = (set_fatal_handler(throw_fatal), true);
  (void)init;
  // No search folder is registered here, so an include never opens a file: its directive is
  // parsed and spliced up to "can't open include file", and no input can reach the disk.
  if (size > (1 << 20))
    return 0;
  DataBlock blk;
  MemoryLoadStream plain(data, int(size));
  load_quietly(plain, blk);
  // Names and strings of 64 KB or more cannot be written in binary: that fatal error is expected.
  try
  {
    check_written_forms(blk);
  }
  catch (const FatalThrown &)
  {
  }
  check_in_place_as_copy(data, size);
  MemoryLoadStream packed(data, int(size));
  ZlibLoadStream z(packed);
  load_quietly(z, blk);
  return 0;
}
