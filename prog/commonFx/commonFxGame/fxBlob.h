// Private to the effects library: the reader of effect parameter blobs. Fields are read in order,
// each read bounded by the blob; a version other than the one expected, a read past the end or a
// count that does not fit in what is left is fatal, naming the resource and the loader.
#pragma once
#include <3d/mvu_texMgr.h>
#include <math/mvu_math3d.h>
#include <stdint.h>

class EffectRefResolver;

// A place that checks a version: the declaring file, the line and the loader's name.
struct FxLoader
{
  const char *path;
  int line;
  const char *name;
};

class FxBlobReader;

// The loader that errors name until the structure it read ends (the scope closes).
class [[nodiscard]] FxLoaderScope
{
public:
  FxLoaderScope(FxBlobReader &blob, const char *name);
  FxLoaderScope(const FxLoaderScope &) = delete;
  FxLoaderScope &operator=(const FxLoaderScope &) = delete;
  ~FxLoaderScope();

private:
  FxBlobReader &blob;
  const char *previous;
};

class FxBlobReader
{
public:
  FxBlobReader(const void *data, int size, EffectRefResolver *resolver);

  // Reads the int32 version and stops the program unless it is the expected one; the loader is
  // named in errors while the scope lives.
  FxLoaderScope version(int expected, const FxLoader &loader);
  int32_t i32();
  float f32();
  bool flag();
  uint8_t u8();
  // n bytes as they stand in the blob.
  const char *bytes(int n) { return need(n); }
  E3DCOLOR color();
  void cubic(float c[4]);
  // An int32 reference index, resolved at once; BAD_TEXTUREID unless it names a texture.
  TextureId texture();
  // An int32 element count (0 for a negative one) whose elements of elemBytes each must fit in
  // the bytes left.
  int count(int elemBytes);
  // An int32 pool size (0 for a negative one); one above MAX_POOL is fatal, as no effect keeps
  // that many records.
  static constexpr int MAX_POOL = 1 << 16;
  int pool();
  // Pools of pools (points of every trail): a total above MAX_POOL_TOTAL records is fatal.
  static constexpr int64_t MAX_POOL_TOTAL = int64_t(MAX_POOL) * 16;
  void checkPoolTotal(int64_t records);
  // An index of the blob into a table of its own: outside 0 .. count - 1 is fatal.
  void checkIndex(const char *what, int index, int count);

  int offset() const { return pos; }
  int left() const { return size - pos; }
  const char *at() const { return data + pos; }
  // The bytes that follow, as read by another loader (an emitter).
  void skip(int n);
  EffectRefResolver *getResolver() const { return resolver; }
  const char *resourceName() const;

private:
  friend class FxLoaderScope;
  const char *need(int n);

  const char *data;
  int size, pos = 0;
  EffectRefResolver *resolver;
  const char *loaderName = "";
};
