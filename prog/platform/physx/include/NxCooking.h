// Cooking of triangle meshes for our PhysX stand-in: the level tools turn a mesh description into
// the layer's own self-delimiting stream, which NxPhysicsSDK::createTriangleMesh reads back.
// Stream: "NXTM", version 1, flags (1 = per-triangle materials), vertex and triangle counts, the
// vertices (3 floats each), the triangles (3 uint32 indices each), the materials (uint16 each, the
// list padded to 4 bytes) and the end mark "MTXN"; all little-endian 32-bit words.
#pragma once

#include "NxPhysics.h"

constexpr NxU32 NX_COOKED_MESH_TAG = 0x4D54584E; // "NXTM"
constexpr NxU32 NX_COOKED_MESH_END = 0x4E58544D; // "MTXN"
constexpr NxU32 NX_COOKED_MESH_VERSION = 1;

bool NxInitCooking(NxUserAllocator *allocator = nullptr, NxUserOutputStream *outputStream = nullptr);
void NxCloseCooking();
// False (nothing written) for an invalid description.
bool NxCookTriangleMesh(const NxTriangleMeshDesc &desc, NxStream &stream);

// A stream that collects what is stored into it (the cooker's output); reads are not offered.
class NxMemoryWriteBuffer final : public NxStream
{
public:
  NxU8 readByte() const override { return 0; }
  NxU16 readWord() const override { return 0; }
  NxU32 readDword() const override { return 0; }
  NxF32 readFloat() const override { return 0; }
  NxF64 readDouble() const override { return 0; }
  void readBuffer(void *, NxU32) const override {}
  NxStream &storeByte(NxU8 b) override { return storeBuffer(&b, 1); }
  NxStream &storeWord(NxU16 w) override { return storeBuffer(&w, 2); }
  NxStream &storeDword(NxU32 d) override { return storeBuffer(&d, 4); }
  NxStream &storeFloat(NxF32 f) override { return storeBuffer(&f, 4); }
  NxStream &storeDouble(NxF64 f) override { return storeBuffer(&f, 8); }
  NxStream &storeBuffer(const void *buffer, NxU32 size) override
  {
    data.insert(data.end(), static_cast<const NxU8 *>(buffer), static_cast<const NxU8 *>(buffer) + size);
    return *this;
  }
  std::vector<NxU8> data;
};
