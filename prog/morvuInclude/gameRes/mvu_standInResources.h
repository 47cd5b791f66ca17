// Stand-ins for the objects of subsystems that do not exist yet (image-space lights): the data the
// factories share, held as it was loaded, so the factories' sharing rules are real now.
#pragma once
#include <generic/mvu_dynArray.h>
#include <ioSys/mvu_genIo.h>
#include <3d/mvu_texMgr.h>

// The image-space light description (made on data_allocator). Stand-in form after the tag "ISL2":
// float, int32 count and 12-byte elements, int32 count and 2-byte elements.
class IslLight
{
public:
  IslLight() = default;
  IslLight(const IslLight &other);
  IslLight &operator=(const IslLight &) = delete;
  ~IslLight();
  // False for another tag; the factory does not check it.
  static bool load(IslLight *light, IGenLoad &stream);

  float intensity = 1.0f;
  TextureId texture = BAD_TEXTUREID;
  Tab<uint8_t> points{data_allocator}; // 12-byte elements
  Tab<uint8_t> indices{data_allocator}; // 2-byte elements
};
