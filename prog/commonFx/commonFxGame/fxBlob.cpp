/*
 * Walks a parameter blob front to back with a single cursor. Every typed read goes through need(),
 * which checks the bounds and advances, so callers must read fields in exactly the order they were
 * stored. Version scopes swap the loader name used in error messages and put it back when they
 * close.
 */
#include "fxBlob.h"

#include <debug/mvu_fatal.h>
#include <fx/mvu_baseEffectObject.h>
#include <gameRes/mvu_gameResFactories.h>

#include <string.h>

// Null data or a size not above zero becomes an empty blob, whose first read is fatal.
FxBlobReader::FxBlobReader(const void *data, int size, EffectRefResolver *resolver) :
  data(static_cast<const char *>(data)), size(data && size > 0 ? size : 0), resolver(resolver)
{}

const char *FxBlobReader::resourceName() const { return resolver ? resolver->resourceName() : "<no resource>"; }

const char *FxBlobReader::need(int n)
{
  // Comparing n with the bytes left avoids the overflow that pos + n could meet.
  if (n < 0 || n > left())
    MVU_FATAL("effect resource '%s': %s() reads %d bytes at offset %d of %d", resourceName(), loaderName, n, pos, size);
  const char *p = data + pos;
  pos += n;
  return p;
}

void FxBlobReader::skip(int n) { need(n); }

int32_t FxBlobReader::i32()
{
  uint32_t v;
  // Copied rather than cast, since one-byte fields can leave the cursor unaligned.
  memcpy(&v, need(4), 4); // the blob is little-endian, as this machine
  return int32_t(v);
}

float FxBlobReader::f32()
{
  float v;
  memcpy(&v, need(4), 4);
  return v;
}

bool FxBlobReader::flag() { return *need(1) != 0; }

uint8_t FxBlobReader::u8() { return uint8_t(*need(1)); }

E3DCOLOR FxBlobReader::color() { return E3DCOLOR(uint32_t(i32())); }

void FxBlobReader::cubic(float c[4])
{
  for (int k = 0; k < 4; k++)
    c[k] = f32();
}

FxLoaderScope::FxLoaderScope(FxBlobReader &blob, const char *name) : blob(blob), previous(blob.loaderName)
{
  blob.loaderName = name;
}

FxLoaderScope::~FxLoaderScope() { blob.loaderName = previous; }

FxLoaderScope FxBlobReader::version(int expected, const FxLoader &loader)
{
  const char *outer = loaderName;
  loaderName = loader.name;
  const int found = i32();
  if (found != expected)
    fatal_error("unsupported version %d (expected %d)\nin %s:%d, %s()", found, expected, loader.path, loader.line,
      loader.name);
  // The new name covers the version read itself; the outer one must be back before the scope is
  // built, as the scope saves the current name to restore later.
  loaderName = outer;
  return FxLoaderScope(*this, loader.name);
}

TextureId FxBlobReader::texture()
{
  const int index = i32();
  if (!resolver || resolver->getReferenceClassId(index) != TEXTURE_GAMERES_CLASS)
    return BAD_TEXTUREID;
  // The reference pointer carries the texture id as its value and is not dereferenced.
  return TextureId(intptr_t(resolver->getReference(index)));
}

int FxBlobReader::count(int elemBytes)
{
  const int n = i32();
  if (n <= 0)
    return 0;
  // Multiplied in 64 bits, as 2^30 elements of 4 bytes would wrap to 0 in 32.
  if (int64_t(n) * elemBytes > left())
    MVU_FATAL("effect resource '%s': %s() count %d of %d bytes each does not fit in the %d bytes left", resourceName(),
      loaderName, n, elemBytes, left());
  return n;
}

int FxBlobReader::pool()
{
  const int n = i32();
  // Pool records are not stored in the blob, so the bytes left cannot bound them; 65536 passes,
  // 65537 does not.
  if (n > MAX_POOL)
    MVU_FATAL("effect resource '%s': %s() pool of %d records above %d", resourceName(), loaderName, n, MAX_POOL);
  return n < 0 ? 0 : n;
}

void FxBlobReader::checkPoolTotal(int64_t records)
{
  if (records > MAX_POOL_TOTAL)
    MVU_FATAL("effect resource '%s': %s() pools of %lld records in all above %lld", resourceName(), loaderName,
      (long long)records, (long long)MAX_POOL_TOTAL);
}

void FxBlobReader::checkIndex(const char *what, int index, int count)
{
  if (index < 0 || index >= count)
    MVU_FATAL("effect resource '%s': %s() %s %d is not below %d", resourceName(), loaderName, what, index, count);
}
