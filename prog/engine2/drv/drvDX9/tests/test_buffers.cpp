// Buffers: nested locks of copied buffers uploading once, range checks, index sizes, double buffering,
// buffers made later.
#include "drvFixture.h"
#include "../drvBuffers.h"

// Starts a device before each test. A failed ASSERT in SetUp keeps the test body from running, so
// the tests need not check the driver again.
class DriverBuffers : public DriverTest
{
protected:
  void SetUp() override
  {
    DriverTest::SetUp();
    ASSERT_TRUE(start()) << lastError;
  }
  // What the Direct3D buffer holds now.
  static std::vector<uint8_t> device_bytes(Vbuffer *vb)
  {
    // Reads the Direct3D buffer itself, past the copy that vb->lock hands out, so a test can tell
    // written bytes from uploaded ones. Lock with size 0 covers the whole buffer.
    IDirect3DVertexBuffer9 *d = vb->impl()->vertexBuffer();
    D3DVERTEXBUFFER_DESC desc;
    d->GetDesc(&desc);
    void *p = nullptr;
    EXPECT_EQ(d->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint8_t> bytes(static_cast<uint8_t *>(p), static_cast<uint8_t *>(p) + desc.Size);
    d->Unlock();
    return bytes;
  }
};

TEST_F(DriverBuffers, NestedLocksUploadTheCoveringRangeOnce)
{
  Vbuffer *vb = Driver3d::create_vb(0, 256, 0);
  ASSERT_NE(vb, nullptr);
  uint8_t *all = nullptr;
  ASSERT_TRUE(vb->lock(0, 0, reinterpret_cast<void **>(&all), 0));
  // Sets a known zero in both the copy and the device buffer, so any later non-zero byte on the
  // device comes from the nested locks.
  memset(all, 0, 256);
  ASSERT_TRUE(vb->unlock());

  uint8_t *a = nullptr, *b = nullptr;
  ASSERT_TRUE(vb->lock(0, 16, reinterpret_cast<void **>(&a), 0));
  ASSERT_TRUE(vb->lock(64, 16, reinterpret_cast<void **>(&b), 0));
  memset(a, 1, 16);
  memset(b, 2, 16);
  a[40] = 3;  // inside the covering range [0, 80)
  a[100] = 4; // outside it
  ASSERT_TRUE(vb->unlock());
  EXPECT_EQ(device_bytes(vb)[0], 0); // nothing is uploaded before the last unlock
  ASSERT_TRUE(vb->unlock());
  // The locks [0, 16) and [64, 80) are joined into [0, 80), so the gap between them is uploaded as
  // well. Byte 100 was changed only in the copy.
  std::vector<uint8_t> d = device_bytes(vb);
  EXPECT_EQ(d[15], 1);
  EXPECT_EQ(d[40], 3);
  EXPECT_EQ(d[79], 2);
  EXPECT_EQ(d[100], 0);
  EXPECT_FALSE(vb->unlock());
  EXPECT_EQ(error_text(), "not locked");

  // A read-only lock uploads nothing.
  ASSERT_TRUE(vb->lock(100, 0, reinterpret_cast<void **>(&a), VBLOCK_READONLY));
  // The 4 written outside the range earlier is still in the copy, though the device buffer holds 0
  // there.
  EXPECT_EQ(a[0], 4);
  a[155] = 9; // byte 255: the lock with size 0 reaches the end
  ASSERT_TRUE(vb->unlock());
  EXPECT_EQ(device_bytes(vb)[255], 0);

  // An offset equal to the size is already out of the buffer, even with size 0. The next lock
  // starts inside, but 200 + 100 = 300 passes 256.
  EXPECT_FALSE(vb->lock(256, 0, reinterpret_cast<void **>(&a), 0));
  EXPECT_EQ(error_text(), "offset out of buffer");
  EXPECT_FALSE(vb->lock(200, 100, reinterpret_cast<void **>(&a), 0));
  EXPECT_EQ(error_text(), "lock range out of buffer");
  vb->destroy();
}

TEST_F(DriverBuffers, IndexSizesAreChecked)
{
  Ibuffer *ib32 = Driver3d::create_ib(64, VBCF_INDEX32), *ib16 = Driver3d::create_ib(64, 0);
  ASSERT_TRUE(ib32 && ib16);
  // A non-null start value shows that the refused lock clears the pointer instead of leaving it
  // alone.
  uint16_t *p16 = reinterpret_cast<uint16_t *>(1);
  EXPECT_FALSE(ib32->lock(0, 0, &p16, 0));
  EXPECT_EQ(p16, nullptr);
  EXPECT_EQ(error_text(), "Index buffer have flag VBCF_INDEX32. 'lock' not support for this buffer. Try 'lock32'");
  uint32_t *p32 = nullptr;
  EXPECT_FALSE(ib16->lock32(0, 0, &p32, 0));
  EXPECT_EQ(error_text(), "Index buffer have not flag VBCF_INDEX32. 'lock32' not support for this buffer. Try 'lock'");
  EXPECT_EQ(ib32->getFlags(), VBCF_INDEX32);
  EXPECT_EQ(ib32->restype(), RES3D_IB);
  EXPECT_EQ(ib16->ressize(), 64);
  ib32->destroy();
  ib16->destroy();
}

TEST_F(DriverBuffers, SwapRebindsEveryStreamOfTheOldBuffer)
{
  Vbuffer *dyn = Driver3d::create_vb(0, 64, VBCF_DYNAMIC);
  ASSERT_NE(dyn, nullptr);
  // The buffer is bound to two streams with different strides and stream 1 is left out, so
  // rebinding only the first match or using one stride for both would show.
  ASSERT_TRUE(Driver3d::setvsrc(0, dyn, 16));
  ASSERT_TRUE(Driver3d::setvsrc(2, dyn, 32));
  IDirect3DVertexBuffer9 *before = dyn->impl()->vertexBuffer();
  dyn->swapBuffers();
  IDirect3DVertexBuffer9 *after = dyn->impl()->vertexBuffer();
  ASSERT_NE(before, after);
  for (UINT s : {0u, 2u})
  {
    IDirect3DVertexBuffer9 *bound = nullptr;
    UINT offset = 9, stride = 0;
    Driver3d::get_device()->GetStreamSource(s, &bound, &offset, &stride);
    EXPECT_EQ(bound, after);
    EXPECT_EQ(stride, s == 0 ? 16u : 32u);
    // GetStreamSource adds a reference to the buffer it returns, which has to be given back.
    if (bound)
      bound->Release();
  }
  // With VBCF_SINGLEBUF there is no second buffer to change to, so swapBuffers keeps the same one.
  Vbuffer *single = Driver3d::create_vb(0, 64, VBCF_DYNAMIC | VBCF_SINGLEBUF);
  IDirect3DVertexBuffer9 *only = single->impl()->vertexBuffer();
  single->swapBuffers();
  EXPECT_EQ(single->impl()->vertexBuffer(), only);
  single->destroy();
  dyn->destroy();
}

TEST_F(DriverBuffers, LoadLaterAndUnload)
{
  Vbuffer *later = Driver3d::create_vb(0, 64, VBCF_LOADLATER);
  ASSERT_NE(later, nullptr);
  // The object exists before its Direct3D buffer does; load makes it and unload drops it again.
  EXPECT_FALSE(later->isLoaded());
  EXPECT_TRUE(later->load());
  EXPECT_TRUE(later->isLoaded());
  EXPECT_NE(later->impl()->vertexBuffer(), nullptr);
  EXPECT_TRUE(later->unload());
  EXPECT_FALSE(later->isLoaded());
  later->destroy();

  Vbuffer *plain = Driver3d::create_vb(0, 64, VBCF_NOBACKUP);
  // unload answers true although this buffer stays loaded, so its result does not tell that the
  // device buffer is gone; ask isLoaded.
  EXPECT_TRUE(plain->unload());
  EXPECT_TRUE(plain->isLoaded());
  plain->destroy();
}

TEST_F(DriverBuffers, BufferWithoutCopyOrDeviceBufferRefusesLocks)
{
  // The two flags together leave neither a copy nor a device buffer, so a lock has no memory to
  // hand out until load is called.
  Vbuffer *later = Driver3d::create_vb(0, 64, VBCF_NOBACKUP | VBCF_LOADLATER);
  ASSERT_NE(later, nullptr);
  void *p = reinterpret_cast<void *>(1);
  EXPECT_FALSE(later->lock(0, 0, &p, 0));
  EXPECT_EQ(error_text(), "Vbuffer not loaded");
  Ibuffer *ib = Driver3d::create_ib(64, VBCF_NOBACKUP | VBCF_LOADLATER);
  uint16_t *i = nullptr;
  EXPECT_FALSE(ib->lock(0, 0, &i, 0));
  EXPECT_EQ(error_text(), "Ibuffer not loaded");
  EXPECT_TRUE(later->load());
  EXPECT_TRUE(later->lock(0, 0, &p, 0));
  EXPECT_TRUE(later->unlock());
  ib->destroy();
  later->destroy();
}
