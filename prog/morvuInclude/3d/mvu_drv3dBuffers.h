// Vertex and index buffers of the 3-D driver: system-memory, dynamic (optionally double-buffered), default-pool
// without backup, or by default default-pool with a system-memory copy that refills them after a device reset.
// Locks of copied buffers go to the copy; the last unlock of nested locks uploads the dirty range once.
#pragma once
#include <3d/mvu_baseTexture.h>
#include <stdint.h>

enum
{
  VBCF_NOCLIP = 0x1,
  VBCF_READABLE = 0x2,
  VBCF_SYSMEM = 0x4,
  VBCF_DYNAMIC = 0x20,
  VBCF_NOBACKUP = 0x40,
  VBCF_POINTS = 0x80,
  VBCF_LOADLATER = 0x100,
  VBCF_INDEX32 = 0x200,
  VBCF_SINGLEBUF = 0x400,
};

enum
{
  VBLOCK_READONLY = 0x2,
  VBLOCK_NOSYSLOCK = 0x8,
  VBLOCK_DISCARD = 0x10,
  VBLOCK_NOOVERWRITE = 0x20,
};

enum
{
  RES3D_VB = 3,
  RES3D_IB = 4,
};

class Drv3dBufferImpl;

class Vbuffer : public D3dResource
{
public:
  ~Vbuffer() override;
  void destroy() override;
  int restype() const override { return RES3D_VB; }
  void preload() override;
  int ressize() const override;
  virtual bool lock(uint32_t offset, uint32_t size, void **out, int flags);
  virtual bool unlock();
  virtual void swapBuffers();
  virtual bool load();
  virtual bool unload();
  virtual bool isLoaded() const;

  // Made by Driver3d::create_vb only.
  explicit Vbuffer(Drv3dBufferImpl *b) : body(b) {}
  Drv3dBufferImpl *impl() const { return body; }

protected:
  Drv3dBufferImpl *body;
};

class Ibuffer : public D3dResource
{
public:
  ~Ibuffer() override;
  void destroy() override;
  int restype() const override { return RES3D_IB; }
  void preload() override;
  int ressize() const override;
  virtual bool lock(uint32_t offset, uint32_t size, uint16_t **out, int flags);
  virtual bool lock32(uint32_t offset, uint32_t size, uint32_t **out, int flags);
  virtual bool unlock();
  virtual void swapBuffers();
  virtual int getFlags() const;
  virtual bool load();
  virtual bool unload();
  virtual bool isLoaded() const;

  // Made by Driver3d::create_ib only.
  explicit Ibuffer(Drv3dBufferImpl *b) : body(b) {}
  Drv3dBufferImpl *impl() const { return body; }

protected:
  Drv3dBufferImpl *body;
};
