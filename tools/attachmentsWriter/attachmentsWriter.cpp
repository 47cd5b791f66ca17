/*
 * Serialises an attachment description, appends the class id as a trailer, and either packs the
 * result or writes sample files from it. Both outputs go through vehicle_attachments_bytes, so
 * packs and corpus share one layout. The corpus starts from sample_car and derives its damaged
 * inputs from the good ones by position in the list.
 */
#include "attachmentsWriter.h"
#include <grpWriter.h>
#include <cstdio>
#include <filesystem>

std::vector<uint8_t> vehicle_attachments_bytes(const DataBlock &desc, BlkForm form)
{
  std::vector<uint8_t> bytes = blk_bytes(desc, form);
  for (int k = 0; k < 4; k++)
    bytes.push_back(uint8_t(VEHICLE_ATTACHMENTS_CLASS >> (8 * k)));
  return bytes;
}

bool write_vehicle_attachments_pack(const char *path, const std::string &name, const DataBlock &desc)
{
  GrpWriter pack;
  pack.addData(VEHICLE_ATTACHMENTS_CLASS, name, vehicle_attachments_bytes(desc));
  pack.addResource(name, VEHICLE_ATTACHMENTS_CLASS, name);
  return pack.save(path);
}

namespace
{
DataBlock sample_car()
{
  DataBlock d;
  DataBlock *engine = d.addNewBlock("engine");
  engine->addStr("groupName", "cars");
  engine->addStr("eventName", "engine");
  engine->addBool("activateAfterCreate", true);
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = Point3(0, 0.5f, 1.5f);
  engine->addTm("tm", tm);
  d.addNewBlock("exhaust")->addStr("resName", "smoke");
  d.addNewBlock("stop_l");
  d.addNewBlock("window_fl");
  DataBlock *light = d.addNewBlock("light");
  light->addStr("name", "headlight_l");
  light->addBool("castShadow", true);
  DataBlock *g = d.addNewBlock("gearboxSnd");
  g->addStr("group", "cars");
  g->addStr("event", "gear");
  return d;
}
} // namespace

int write_vehicle_attachments_corpus(const char *folder)
{
  std::error_code ec;
  // An error here is ignored; if the folder is unusable, fopen fails below and the returned count
  // drops.
  std::filesystem::create_directories(folder, ec);
  std::vector<std::vector<uint8_t>> inputs;
  DataBlock car = sample_car();
  inputs.push_back(vehicle_attachments_bytes(car, BlkForm::Binary));
  inputs.push_back(vehicle_attachments_bytes(car, BlkForm::TextContainer));
  inputs.push_back(vehicle_attachments_bytes(DataBlock(), BlkForm::Binary));
  std::vector<uint8_t> wrongTrailer = inputs[0];
  // Turns the last trailer byte 0x56 into 0xA9, so the description stays whole but the class id no
  // longer matches.
  wrongTrailer.back() ^= 0xFF;
  inputs.push_back(wrongTrailer);
  std::vector<uint8_t> cut = inputs[1];
  // Keeps the first half of the text container, whose length prefix now promises more bytes than
  // follow.
  cut.resize(cut.size() / 2);
  inputs.push_back(cut);
  int written = 0;
  for (size_t i = 0; i < inputs.size(); i++)
  {
    std::string path = std::string(folder) + "/attachments_" + std::to_string(i) + ".bin";
    if (FILE *f = fopen(path.c_str(), "wb"))
    {
      // Adds 1 for a full write and 0 for a short one.
      written += fwrite(inputs[i].data(), 1, inputs[i].size(), f) == inputs[i].size();
      fclose(f);
    }
  }
  return written;
}
