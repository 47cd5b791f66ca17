// Any text parses, and the getters answer for every section without crashing.
#include <cfgReader/mvu_cfgReader.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text(reinterpret_cast<const char *>(data), size);
  CfgReader reader;
  reader.parse(text.c_str(), true);
  for (int k = 0; k < reader.sectionCount(); k++)
  {
    const CfgReader::Section &section = reader.section(k);
    if (!section.name || !reader.selectSection(section.name))
      continue;
    for (const char *key : {"a", "key", "INCLUDE0", "color", "p"})
    {
      reader.getStr(key, "");
      reader.getBool(key, false);
      reader.getInt(key, 0);
      reader.getReal(key, 0);
      reader.getColor(key, E3DCOLOR());
      reader.getPoint3(key, Point3());
      reader.getPoint4(key, Point4());
      section.getPoint2(key, Point2());
    }
  }
  return 0;
}
