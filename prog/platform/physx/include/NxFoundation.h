// PhysX 2.6 value types of our stand-in layer: vectors, matrices, rays, the error codes, and the
// user callback interfaces the SDK calls (allocator, output stream, data stream). Names and numbers
// are the public PhysX 2.6 ones; the layer runs over Bullet 3.
#pragma once

#include <cmath>
#include <cstdint>

typedef float NxReal;
typedef float NxF32;
typedef double NxF64;
typedef int32_t NxI32;
typedef uint32_t NxU32;
typedef int16_t NxI16;
typedef uint16_t NxU16;
typedef uint8_t NxU8;
typedef NxU16 NxMaterialIndex;
typedef NxU16 NxCollisionGroup;

constexpr NxU32 NX_PHYSICS_SDK_VERSION = 0x02060200;
constexpr NxReal NX_MAX_REAL = 3.402823466e+38f;

struct NxVec3
{
  NxReal x = 0, y = 0, z = 0;
  constexpr NxVec3() = default;
  constexpr NxVec3(NxReal ax, NxReal ay, NxReal az) : x(ax), y(ay), z(az) {}
  constexpr NxVec3 operator+(const NxVec3 &b) const { return {x + b.x, y + b.y, z + b.z}; }
  constexpr NxVec3 operator-(const NxVec3 &b) const { return {x - b.x, y - b.y, z - b.z}; }
  constexpr NxVec3 operator-() const { return {-x, -y, -z}; }
  constexpr NxVec3 operator*(NxReal k) const { return {x * k, y * k, z * k}; }
  NxVec3 &operator+=(const NxVec3 &b) { return *this = *this + b; }
  constexpr NxReal dot(const NxVec3 &b) const { return x * b.x + y * b.y + z * b.z; }
  constexpr NxVec3 cross(const NxVec3 &b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  NxReal magnitude() const { return std::sqrt(dot(*this)); }
  constexpr NxReal magnitudeSquared() const { return dot(*this); }
  // Returns the former length; a zero vector stays zero.
  NxReal normalize();
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  constexpr NxReal &operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
  constexpr NxReal operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
  constexpr bool operator==(const NxVec3 &) const = default;
};

// Rotation stored by columns.
struct NxMat33
{
  NxVec3 col[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  NxVec3 getColumn(int i) const { return col[i]; }
  void setColumn(int i, const NxVec3 &v) { col[i] = v; }
  NxVec3 getRow(int i) const { return {col[0][i], col[1][i], col[2][i]}; }
  void id() { *this = NxMat33(); }
  NxVec3 operator*(const NxVec3 &v) const { return col[0] * v.x + col[1] * v.y + col[2] * v.z; }
  NxMat33 operator*(const NxMat33 &b) const;
  // The inverse of a rotation.
  NxMat33 transposed() const;
  bool isFinite() const { return col[0].isFinite() && col[1].isFinite() && col[2].isFinite(); }
  bool operator==(const NxMat33 &) const = default;
};

struct NxMat34
{
  NxMat33 M;
  NxVec3 t;
  void id() { *this = NxMat34(); }
  NxVec3 operator*(const NxVec3 &p) const { return M * p + t; }
  NxMat34 operator*(const NxMat34 &b) const { return {M * b.M, M * b.t + t}; }
  // The inverse of a rigid transform.
  NxMat34 rigidInverse() const;
  bool isFinite() const { return M.isFinite() && t.isFinite(); }
  bool operator==(const NxMat34 &) const = default;
};

struct NxRay
{
  NxVec3 orig, dir; // dir of unit length
};

enum NxErrorCode
{
  NXE_NO_ERROR = 0,
  NXE_INVALID_PARAMETER = 1,
  NXE_INVALID_OPERATION = 2,
  NXE_OUT_OF_MEMORY = 3,
  NXE_INTERNAL_ERROR = 4,
  NXE_ASSERTION = 107,
  NXE_DB_INFO = 205,
  NXE_DB_WARNING = 206,
  NXE_DB_PRINT = 208,
};

enum NxAssertResponse
{
  NX_AR_CONTINUE,
  NX_AR_IGNORE,
  NX_AR_BREAKPOINT,
};

enum NxMemoryType
{
  NX_MEMORY_PERSISTENT,
  NX_MEMORY_TEMP,
};

// Every block the SDK allocates comes from here while the SDK object lives.
class NxUserAllocator
{
public:
  virtual void *mallocDEBUG(size_t size, const char *fileName, int line) = 0;
  virtual void *mallocDEBUG(size_t size, const char *fileName, int line, const char *className, NxMemoryType type)
  {
    (void)className, (void)type;
    return mallocDEBUG(size, fileName, line);
  }
  virtual void *malloc(size_t size) = 0;
  virtual void *malloc(size_t size, NxMemoryType type)
  {
    (void)type;
    return malloc(size);
  }
  virtual void *realloc(void *memory, size_t size) = 0;
  virtual void free(void *memory) = 0;
  virtual void check() {}

protected:
  virtual ~NxUserAllocator() = default;
};

// Errors, assertion failures and prints of the SDK. Codes below NXE_DB_INFO are errors: the call
// that reported one fails (returns null or does nothing) when reportError returns.
class NxUserOutputStream
{
public:
  virtual void reportError(NxErrorCode code, const char *message, const char *file, int line) = 0;
  virtual NxAssertResponse reportAssertViolation(const char *message, const char *file, int line) = 0;
  virtual void print(const char *message) = 0;

protected:
  virtual ~NxUserOutputStream() = default;
};

// Sequential data the SDK reads cooked meshes from (and the cooker writes them to).
class NxStream
{
public:
  virtual ~NxStream() = default;
  virtual NxU8 readByte() const = 0;
  virtual NxU16 readWord() const = 0;
  virtual NxU32 readDword() const = 0;
  virtual NxF32 readFloat() const = 0;
  virtual NxF64 readDouble() const = 0;
  virtual void readBuffer(void *buffer, NxU32 size) const = 0;
  virtual NxStream &storeByte(NxU8 b) = 0;
  virtual NxStream &storeWord(NxU16 w) = 0;
  virtual NxStream &storeDword(NxU32 d) = 0;
  virtual NxStream &storeFloat(NxF32 f) = 0;
  virtual NxStream &storeDouble(NxF64 f) = 0;
  virtual NxStream &storeBuffer(const void *buffer, NxU32 size) = 0;
};
