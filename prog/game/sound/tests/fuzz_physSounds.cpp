// Fuzz target of the impact and slide sounds: any bytes as "config/phys_sounds.blk", read by the sound
// sets of the car and of every block the text names, over the tests' event project on the loopback
// output. Whatever groups, events and materials they give, contacts of every material start and stop
// their sounds and a set goes away cleanly. Fatal errors (a text that does not parse, a set without
// its block) are the expected end of a bad input.
#include "gameSoundTestUtil.h"
#include <physSounds.h>
#include <testing/mvu_fileText.h>
#include <testing/mvu_testing.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
soundtest::FakeWorld world;

bool set_up()
{
  world.materials = {"asphalt", "grass", nullptr, "concrete"};
  soundtest::start_sound(world);
  set_sound_category_mute("master", false);
  return true;
}

void sound_contacts(const char *set)
{
  PhysSounds sounds(set);
  for (int frame = 0; frame < 6; frame++)
  {
    for (int m = -1; m <= world.materialCount(); m++)
      sounds.addContact(Point3(float(m), 0, 0), float(frame * 4), frame < 4 ? 3.0f : 0.0f, 0, m);
    update_phys_sounds(0.016f);
    soundtest::advance_ms(16);
  }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return set_up() ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const std::string text(reinterpret_cast<const char *>(data), size);
  mvu::write_file_text("config/phys_sounds.blk", text);
  mvu::FatalThrowScope fatalThrows;
  try
  {
    DataBlock blk;
    blk.loadTextCopy(text.data(), int(text.size()), "config/phys_sounds.blk");
    std::vector<std::string> sets = {"car"};
    for (int i = 0; i < blk.blockCount() && i < 4; i++)
      sets.push_back(blk.getBlock(i)->getBlockName());
    for (const std::string &set : sets)
      sound_contacts(set.c_str());
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
