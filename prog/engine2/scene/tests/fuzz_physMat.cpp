// Fuzz target of the physical-material table: any bytes as "config/physmat.blk" (its real reader,
// through the file). Whatever materials, classes, pairs and effects they give, every id the table
// answers indexes it and every pair of ids has its interaction record. Fatal errors (a text that does
// not parse, a section it requires) are the expected end of a bad input.
#include <osApiWrappers/mvu_basePath.h>
#include <scene/mvu_physMat.h>
#include <testing/mvu_fileText.h>
#include <testing/mvu_testing.h>

#include <cstdlib>
#include <string>

namespace
{
const char *const file_name = "config/physmat.blk";

void check_table()
{
  const int n = PhysMat::materialCount();
  if (n < 1)
    abort();
  for (int id = 0; id < n; id++)
  {
    const PhysMaterial &m = PhysMat::getMaterial(id);
    if (PhysMat::getMaterialId(m.name.c_str()) >= n || (m.bfClass != 0 && !PhysMat::className(m.bfClass)))
      abort();
    for (int other = -1; other <= n; other++)
    {
      const InteractProps &p = PhysMat::getInteractProps(id, other);
      for (const CollisionFxEntry *fx : p.fx)
        if (!fx)
          abort();
    }
  }
  if (PhysMat::findByPhysId(-5) >= n)
    abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool ready = add_base_path("");
  (void)ready;
  mvu::write_file_text(file_name, std::string(reinterpret_cast<const char *>(data), size));
  mvu::FatalThrowScope fatalThrows;
  try
  {
    PhysMat::init(file_name);
    check_table();
  }
  catch (const mvu::FatalError &)
  {
  }
  PhysMat::release();
  return 0;
}
