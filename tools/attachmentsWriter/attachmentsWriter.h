// Writes "VehicleAttachments" game-resource data: a car's attachment description as a data block in
// one of its self-delimiting forms, then the class id (F9 4D 67 56), and packs of such resources.
// Tests build fixtures with it; the tool makes the demo car's attachments and the fuzz corpus.
#pragma once
#include <blkWriter.h>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t VEHICLE_ATTACHMENTS_CLASS = 0x56674DF9;

// form: BlkForm::Binary or BlkForm::TextContainer (the forms that carry their own length).
std::vector<uint8_t> vehicle_attachments_bytes(const DataBlock &desc, BlkForm form = BlkForm::Binary);
// One data record and one resource of that name in a "GRP0" pack.
bool write_vehicle_attachments_pack(const char *path, const std::string &name, const DataBlock &desc);
// Sample resources in both forms and some damaged ones; the number of files.
int write_vehicle_attachments_corpus(const char *folder);
