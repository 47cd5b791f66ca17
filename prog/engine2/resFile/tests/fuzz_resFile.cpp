// Fuzz target of resource-file loading: any bytes as a tagged resource, with and without the fatal
// flag, through a test class "blob". Fatal errors are the expected end of a bad input.
#include <resFile/mvu_resFile.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>
#include <vector>

namespace
{

class Blob : public DObject
{
public:
  static const unsigned classId = 0x626F6C62;
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  std::vector<uint8_t> bytes;
};

class BlobFactory : public ResourceFileFactory
{
public:
  void getClassId(int *out) override { *out = int(Blob::classId); }
  bool isClass(const int *id) override { return unsigned(*id) == Blob::classId; }
  const char *className() override { return "blob"; }
  DObject *load(IGenLoad &stream, int) override
  {
    int n = stream.readInt();
    if (n < 0 || n > 1 << 20)
      return nullptr;
    Blob *blob = new Blob;
    blob->bytes.resize(size_t(n));
    try
    {
      stream.read(blob->bytes.data(), n);
    }
    catch (...)
    {
      delete blob;
      throw;
    }
    return blob;
  }
} blob_factory;

void load_quietly(const uint8_t *data, size_t size, unsigned required, bool fatal)
{
  MemoryLoadStream stream(data, int(size));
  try
  {
    if (DObject *object = load_resource_from_stream(stream, "<fuzz>", int(required), 0, fatal))
    {
      object->addRef();
      object->delRef();
    }
  }
  catch (const mvu::FatalError &)
  {
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool init = (register_resource_file_factory(&blob_factory), true);
  (void)init;
  mvu::FatalThrowScope fatalThrows;
  load_quietly(data, size, Blob::classId, false);
  load_quietly(data, size, Blob::classId, true);
  load_quietly(data, size, 0x12345678, false);
  return 0;
}
