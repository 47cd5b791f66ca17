// Shared set-up of the stand-in's tests: one SDK with a recording output stream, scenes stepped
// like the engine's (gravity -9.8, fixed 0.01 s), cooked ground meshes and simple actors.
#pragma once
#include <NxCooking.h>
#include <NxPhysics.h>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

class RecordingOutput final : public NxUserOutputStream
{
public:
  void reportError(NxErrorCode code, const char *message, const char *, int) override
  {
    if (code < NXE_DB_INFO)
      errors.push_back(message);
  }
  NxAssertResponse reportAssertViolation(const char *message, const char *, int) override
  {
    errors.push_back(message);
    return NX_AR_CONTINUE;
  }
  void print(const char *) override {}
  std::vector<std::string> errors;
};

// Reads a byte vector; reading past its end throws.
class ByteReadStream final : public NxStream
{
public:
  explicit ByteReadStream(std::vector<NxU8> bytes) : bytes(std::move(bytes)) {}
  NxU8 readByte() const override { return take<NxU8>(); }
  NxU16 readWord() const override { return take<NxU16>(); }
  NxU32 readDword() const override { return take<NxU32>(); }
  NxF32 readFloat() const override { return take<NxF32>(); }
  NxF64 readDouble() const override { return take<NxF64>(); }
  void readBuffer(void *b, NxU32 size) const override
  {
    if (size > bytes.size() - pos)
      throw std::out_of_range("read past the end");
    std::memcpy(b, bytes.data() + pos, size);
    pos += size;
  }
  NxStream &storeByte(NxU8) override { return *this; }
  NxStream &storeWord(NxU16) override { return *this; }
  NxStream &storeDword(NxU32) override { return *this; }
  NxStream &storeFloat(NxF32) override { return *this; }
  NxStream &storeDouble(NxF64) override { return *this; }
  NxStream &storeBuffer(const void *, NxU32) override { return *this; }
  size_t position() const { return pos; }

private:
  template <class T>
  T take() const
  {
    T v;
    readBuffer(&v, sizeof(T));
    return v;
  }
  std::vector<NxU8> bytes;
  mutable size_t pos = 0;
};

NxPhysicsSDK &test_sdk();
RecordingOutput &test_output();

// The cooked bytes of a square of side 2 * half at height y, made of two triangles facing up,
// tilted about z by angle (radians).
std::vector<NxU8> cooked_ground(float half, float y = 0, float angle = 0);

struct TestScene
{
  TestScene();
  ~TestScene();
  void step(int steps);
  NxActor *ground(float half = 20, float y = 0, float angle = 0, NxMaterialIndex material = 0);
  NxActor *box(const NxVec3 &pos, const NxVec3 &half, float mass, NxMaterialIndex material = 0, NxU32 mask = 1);
  NxActor *sphere(const NxVec3 &pos, float radius, float mass, NxMaterialIndex material = 0);

  NxScene *scene = nullptr;
  std::vector<NxTriangleMesh *> meshes;
};

NxMat34 at(const NxVec3 &pos);
