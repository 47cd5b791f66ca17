/*
 * Draws small shapes with known edges and compares single pixels of the back buffer with the
 * colours they should have. D3d9Draw turns culling off and passes the vertex colour through, so
 * that a wrong pixel points at vertex fetching, transforms or rasterisation and not at texturing.
 * The drawing tests clear, set a vertex layout, draw from user memory or from buffers, and then
 * read back; one test inspects the declarations made from FVF codes instead. Sample points are
 * picked to suit the shapes' edges, so both have to change together. Tests that bind buffers
 * unbind and release them before TearDown checks the device's reference count.
 */
#include "d3d9_geometry.h"
#include "d3d9_test_fixture.h"

#include <cstring>

namespace {

// Base for the drawing tests. Lighting is already off, so with these stage states the pixel colour
// is the interpolated vertex colour; tests that need the texture factor or culling change the
// states themselves.
class D3d9Draw : public D3d9Test {
protected:
  void SetUp() override
  {
    // Has to come first, since it creates the device that the following calls use.
    D3d9Test::SetUp();
    // The default culls counterclockwise triangles; without culling, the winding of a test's
    // triangles does not matter.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Vertex colour straight through.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // The default first argument is the texture, and none is bound in these tests.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }

  // Draws N / 3 separate triangles from the array. fvf has to describe V exactly, because the
  // stride is sizeof(V) and the device reads the memory by the FVF's offsets. The FVF stays set
  // after the call.
  template <class V, size_t N> void drawList(const std::array<V, N> &v, DWORD fvf)
  {
    ASSERT_EQ(device->SetFVF(fvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(N / 3), v.data(), sizeof(V)), D3D_OK);
  }
};

}

TEST_F(D3d9Draw, PretransformedQuadCoversItsPixels)
{
  clear(0xFF000000);
  // The right edge at x = 32 runs through the pixel centres of column 32. Direct3D's fill rule
  // gives such centres to the shape only on left and top edges, so column 31 is the last one
  // filled.
  drawList(screen_quad(0, 0, 32, 64, 0xFFFF0000), kScreenFvf);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 0, 0), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 31, 63), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 32, 0), 0xFF000000u);
}

// Direct3D's pixel centres lie on whole coordinates: an edge at 0.4 leaves column 0 out and takes column 32.
TEST_F(D3d9Draw, HalfPixelOffsetMatchesDirect3D)
{
  clear(0xFF000000);
  // Centres 1 to 32 lie between 0.4 and 32.4, in both directions. With centres at half
  // coordinates, columns 0 to 31 would be filled instead, so the samples at 0 and 32 tell the two
  // rules apart.
  drawList(screen_quad(0.4f, 0.4f, 32.4f, 32.4f, 0xFF00FF00), kScreenFvf);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 0, 10), 0xFF000000u);
  EXPECT_COLOR(at(p, 1, 10), 0xFF00FF00u);
  EXPECT_COLOR(at(p, 32, 10), 0xFF00FF00u);
  EXPECT_COLOR(at(p, 33, 10), 0xFF000000u);
  EXPECT_COLOR(at(p, 10, 0), 0xFF000000u);
  EXPECT_COLOR(at(p, 10, 32), 0xFF00FF00u);

  clear(0xFF000000);
  // The same edges through the transform pipeline: clip x = pixel / 32 - 1 for a 64-pixel viewport.
  float e0 = 0.4f / 32.0f - 1.0f, e1 = 32.4f / 32.0f - 1.0f;
  // The numbers are e0 = -0.9875 and e1 = 0.0125. Clip y points up while rows count down, so the y
  // edges are negated and swapped: -e1 is the bottom edge at row 32.4 and -e0 the top edge at row
  // 0.4.
  drawList(clip_quad(e0, -e1, e1, -e0, 0xFF0000FF), kColorFvf);
  p = readBackBuffer();
  EXPECT_COLOR(at(p, 0, 10), 0xFF000000u);
  EXPECT_COLOR(at(p, 1, 10), 0xFF0000FFu);
  EXPECT_COLOR(at(p, 32, 10), 0xFF0000FFu);
  EXPECT_COLOR(at(p, 33, 10), 0xFF000000u);
  EXPECT_COLOR(at(p, 10, 0), 0xFF000000u);
  EXPECT_COLOR(at(p, 10, 32), 0xFF0000FFu);
}

TEST_F(D3d9Draw, ClipSpaceYPointsUpAndRowsStartAtTheTop)
{
  clear(0xFF000000);
  // Clip y from 0 to 1 becomes rows 0 to 31, so row 8 is filled and row 56 is not. An image stored
  // upside down would swap the two.
  drawList(clip_quad(-1, 0, 1, 1, 0xFFFFFF00), kColorFvf); // upper half
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 32, 8), 0xFFFFFF00u);
  EXPECT_COLOR(at(p, 32, 56), 0xFF000000u);
}

TEST_F(D3d9Draw, RowVectorTransformsMoveGeometry)
{
  clear(0xFF000000);
  D3DMATRIX world = identity_matrix();
  // With row vectors x' = x + _41, so the quad's x range of -1 to 0 becomes 0 to 1. If the matrix
  // were read transposed, _41 would feed w instead of x.
  world._41 = 1.0f; // translation lives in the fourth row
  ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
  D3DMATRIX view = identity_matrix();
  // The view matrix takes the y range from 0 to 1 down to -1 to 0. Using both matrices shows that
  // world and view are combined, since either one alone leaves the quad out of the lower right
  // quarter.
  view._42 = -1.0f;
  ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &view), D3D_OK);
  drawList(clip_quad(-1, 0, 0, 1, 0xFF00FFFF), kColorFvf); // upper left moved to lower right
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 48, 48), 0xFF00FFFFu);
  EXPECT_COLOR(at(p, 16, 16), 0xFF000000u);
}

// Winding is judged as seen on the screen, with y pointing down. D3DCULL_CCW, the default, drops
// counterclockwise triangles and so keeps the clockwise ones as front faces.
TEST_F(D3d9Draw, ClockwiseFacesAreFrontFaces)
{
  struct Case {
    DWORD cull;
    bool clockwiseDrawn, counterDrawn;
  };
  const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
  for (const Case &c : cases) {
    clear(0xFF000000);
    device->SetRenderState(D3DRS_CULLMODE, c.cull);
    // From (0, 0) right to (32, 0) and then down to (0, 32) is a clockwise turn.
    std::array<ScreenVertex, 3> cw = {{{0, 0, 0.5f, 1, 0xFFFF0000}, {32, 0, 0.5f, 1, 0xFFFF0000},
                                       {0, 32, 0.5f, 1, 0xFFFF0000}}};
    // From (64, 64) up to (64, 32) and then to (32, 64) is a counterclockwise turn. This triangle
    // sits in the opposite corner, so the two never overlap and can be sampled separately.
    std::array<ScreenVertex, 3> ccw = {{{64, 64, 0.5f, 1, 0xFF00FF00}, {64, 32, 0.5f, 1, 0xFF00FF00},
                                        {32, 64, 0.5f, 1, 0xFF00FF00}}};
    drawList(cw, kScreenFvf);
    drawList(ccw, kScreenFvf);
    std::vector<uint32_t> p = readBackBuffer();
    // Compares the two truth values, so the test fails when a culled triangle appears as well as
    // when a visible one is missing.
    EXPECT_EQ(near(at(p, 5, 5), 0xFFFF0000u), c.clockwiseDrawn) << "cull " << c.cull;
    EXPECT_EQ(near(at(p, 60, 60), 0xFF00FF00u), c.counterDrawn) << "cull " << c.cull;
  }
}

TEST_F(D3d9Draw, DepthIsClippedToZeroOne)
{
  clear(0xFF000000);
  // With the depth test off, only clipping can remove a quad, so the two missing ones prove the
  // clip range itself.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  // One quad in each quarter of the screen, at depths just outside and just inside both ends of
  // the range. A clip volume from -1 to 1, as in OpenGL's default, would let the quad at -0.1
  // through.
  drawList(clip_quad(-1, 0, 0, 1, 0xFFFF0000, -0.1f), kColorFvf);
  drawList(clip_quad(0, 0, 1, 1, 0xFF00FF00, 0.01f), kColorFvf);
  drawList(clip_quad(-1, -1, 0, 0, 0xFF0000FF, 0.99f), kColorFvf);
  drawList(clip_quad(0, -1, 1, 0, 0xFFFFFFFF, 1.1f), kColorFvf);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 16, 16), 0xFF000000u);
  EXPECT_COLOR(at(p, 48, 16), 0xFF00FF00u);
  EXPECT_COLOR(at(p, 16, 48), 0xFF0000FFu);
  EXPECT_COLOR(at(p, 48, 48), 0xFF000000u);
}

// The vertex formats the driver and its callers use, each drawn as a full-screen pair of triangles.
TEST_F(D3d9Draw, EachVertexFormatDrawsItsColour)
{
  // A vertex element without its offset, which the loop below works out from the sizes of the
  // elements before it.
  struct Element {
    BYTE type;
    BYTE usage;
    BYTE index;
  };
  struct Case {
    const char *name;
    std::vector<Element> elements;
    bool pretransformed;
    D3DCOLOR expected;
  };
  // The later cases rely on Direct3D filling in what a vertex lacks: missing z reads as 0, missing
  // w as 1 and a missing diffuse colour as opaque white.
  const Case cases[] = {
    {"float3 + colour", {{D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0}, {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0}},
     false, 0xFF336699},
    {"float4 positiont + colour",
     {{D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0}, {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0}}, true,
     0xFF996633},
    {"float3 + normal + colour + specular + uv",
     {{D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
      {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0},
      {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0},
      {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1},
      {D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0}},
     false, 0xFF10E020},
    {"short4 position + ubyte4n colour",
     {{D3DDECLTYPE_SHORT4, D3DDECLUSAGE_POSITION, 0}, {D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_COLOR, 0}}, false,
     0xFF0080FF},
    {"float2 position, no colour (white)", {{D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_POSITION, 0}}, false, 0xFFFFFFFF},
  };
  for (const Case &c : cases) {
    std::vector<D3DVERTEXELEMENT9> decl;
    WORD offset = 0;
    for (const Element &e : c.elements) {
      decl.push_back({0, offset, e.type, D3DDECLMETHOD_DEFAULT, e.usage, e.index});
      // Bytes per element, indexed by the D3DDECLTYPE value from FLOAT1 to UBYTE4N; a case with a
      // later type needs a longer table. For the five-element case the offsets are 0, 12, 24, 28
      // and 32, and the stride ends at 40.
      static const WORD kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4};
      offset = WORD(offset + kSizes[e.type]);
    }
    decl.push_back(D3DDECL_END());
    IDirect3DVertexDeclaration9 *vd = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(decl.data(), &vd), D3D_OK) << c.name;
    // Corner positions in clip space (or screen space), written in each element's type.
    const float corners[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {-1, -1}, {1, 1}, {1, -1}};
    // After the loop above, offset is the size of a whole vertex. The buffer starts as zeros, and
    // elements without a branch below, the normal and the texture coordinate, stay zero.
    std::vector<uint8_t> data(size_t(offset) * 6, 0);
    for (int v = 0; v < 6; v++) {
      uint8_t *out = data.data() + v * offset;
      for (size_t i = 0; i < c.elements.size(); i++) {
        uint8_t *field = out + decl[i].Offset;
        const Element &e = c.elements[i];
        float x = corners[v][0], y = corners[v][1];
        if (c.pretransformed && e.usage == D3DDECLUSAGE_POSITIONT) {
          // Pretransformed positions are in pixels: x = -1 and 1 become 0 and 64, and y is
          // flipped, so that 1 becomes row 0.
          float p[4] = {(x + 1) * 32, (1 - y) * 32, 0.5f, 1.0f};
          std::memcpy(field, p, 16);
        } else if (e.usage == D3DDECLUSAGE_POSITION && e.type == D3DDECLTYPE_SHORT4) {
          // SHORT4 is not normalised, so -1 and 1 arrive as exactly those floats. The fourth value
          // must be 1, as it becomes w.
          int16_t p[4] = {int16_t(x), int16_t(y), 0, 1};
          std::memcpy(field, p, 8);
        } else if (e.usage == D3DDECLUSAGE_POSITION) {
          float p[3] = {x, y, 0.5f};
          // For FLOAT2 only x and y are copied; writing 12 bytes would run past the 8-byte field.
          std::memcpy(field, p, e.type == D3DDECLTYPE_FLOAT2 ? 8 : 12);
        } else if (e.usage == D3DDECLUSAGE_COLOR && e.index == 0) {
          if (e.type == D3DDECLTYPE_UBYTE4N) { // bytes are r, g, b, a
            // A D3DCOLOR lies in memory as b, g, r, a, while UBYTE4N delivers its bytes in order
            // as r, g, b, a. The channels are therefore taken out one by one: 0xFF0080FF becomes
            // 00, 80, FF, FF.
            uint8_t rgba[4] = {uint8_t(c.expected >> 16), uint8_t(c.expected >> 8), uint8_t(c.expected),
                               uint8_t(c.expected >> 24)};
            std::memcpy(field, rgba, 4);
          } else {
            std::memcpy(field, &c.expected, 4);
          }
        } else if (e.usage == D3DDECLUSAGE_COLOR) {
          // The second colour is the specular one; black adds nothing to the expected colour.
          uint32_t black = 0;
          std::memcpy(field, &black, 4);
        }
      }
    }
    clear(0xFF000000);
    ASSERT_EQ(device->SetVertexDeclaration(vd), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, data.data(), offset), D3D_OK);
    std::vector<uint32_t> p = readBackBuffer();
    // Pixel (32, 32) lies on the diagonal x + y = 64 shared by the two triangles, and (2, 61) just
    // beside it in the lower left corner, so a gap along the seam would show.
    EXPECT_COLOR(at(p, 32, 32), c.expected) << c.name;
    EXPECT_COLOR(at(p, 2, 61), c.expected) << c.name;
    vd->Release();
  }
}

TEST_F(D3d9Draw, BuffersWith16And32BitIndices)
{
  for (D3DFORMAT indexFormat : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
    IDirect3DVertexBuffer9 *vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(ColorVertex), D3DUSAGE_WRITEONLY, kColorFvf, D3DPOOL_MANAGED, &vb,
                                         nullptr),
              D3D_OK);
    ColorVertex *v = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void **>(&v), 0), D3D_OK);
    // Vertices 0-3 unused; 4-7 a quad on the right half, reached through the base vertex.
    const ColorVertex quad[4] = {{0, 1, 0.5f, 0xFFFF00FF}, {1, 1, 0.5f, 0xFFFF00FF}, {0, -1, 0.5f, 0xFFFF00FF},
                                 {1, -1, 0.5f, 0xFFFF00FF}};
    for (int i = 0; i < 4; i++) {
      // All four share one position, so triangles made from them have no area. If the base vertex
      // were ignored, the right half would simply stay black.
      v[i] = {-1, -1, 0.5f, 0xFFFFFFFF};
      v[4 + i] = quad[i];
    }
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    // The index buffer is sized in bytes, and the same nine values are written as 4-byte or 2-byte
    // numbers to match its format.
    UINT indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    IDirect3DIndexBuffer9 *ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(9 * indexSize, 0, indexFormat, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    void *idata = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &idata, 0), D3D_OK);
    const uint32_t indices[9] = {3, 3, 3, 0, 1, 2, 2, 1, 3}; // the first three are skipped by startIndex
    for (int i = 0; i < 9; i++) {
      if (indexSize == 4)
        static_cast<uint32_t *>(idata)[i] = indices[i];
      else
        static_cast<uint16_t *>(idata)[i] = uint16_t(indices[i]);
    }
    ASSERT_EQ(ib->Unlock(), D3D_OK);
    clear(0xFF000000);
    device->SetFVF(kColorFvf);
    ASSERT_EQ(device->SetStreamSource(0, vb, 0, sizeof(ColorVertex)), D3D_OK);
    ASSERT_EQ(device->SetIndices(ib), D3D_OK);
    // Base vertex 4, indices from 0 over 4 vertices, start index 3, two triangles. The indices
    // read are 0, 1, 2, 2, 1, 3, which become vertices 4, 5, 6, 6, 5, 7. The vertex range is given
    // before the base vertex is added.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 3, 2), D3D_OK);
    std::vector<uint32_t> p = readBackBuffer();
    EXPECT_COLOR(at(p, 48, 32), 0xFFFF00FFu) << indexSize;
    EXPECT_COLOR(at(p, 16, 32), 0xFF000000u) << indexSize;
    // Unbinds before releasing, so that the device does not go on referring to buffers from this
    // pass of the loop.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
  }
}

// The usual way to stream vertices: discard at the start of the buffer, then append without
// overwriting. The first draw has to keep its picture although the buffer is written again before
// anything is read back.
TEST_F(D3d9Draw, DynamicBufferDiscardAndNoOverwrite)
{
  IDirect3DVertexBuffer9 *vb = nullptr;
  // Room for 12 vertices, two quads of two triangles each. Direct3D allows dynamic buffers in the
  // default pool but not in the managed one.
  ASSERT_EQ(device->CreateVertexBuffer(12 * sizeof(ColorVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kColorFvf,
                                       D3DPOOL_DEFAULT, &vb, nullptr),
            D3D_OK);
  device->SetFVF(kColorFvf);
  device->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
  clear(0xFF000000);
  void *data = nullptr;
  auto left = clip_quad(-1, -1, 0, 1, 0xFFFF0000);
  ASSERT_EQ(vb->Lock(0, sizeof(left), &data, D3DLOCK_DISCARD), D3D_OK);
  std::memcpy(data, left.data(), sizeof(left));
  vb->Unlock();
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  auto right = clip_quad(0, -1, 1, 1, 0xFF00FF00);
  // NOOVERWRITE promises that data used by earlier draws is left alone, so this lock starts behind
  // the first quad.
  ASSERT_EQ(vb->Lock(sizeof(left), sizeof(right), &data, D3DLOCK_NOOVERWRITE), D3D_OK);
  std::memcpy(data, right.data(), sizeof(right));
  vb->Unlock();
  // The lock offset was in bytes, but the start here counts vertices: the second quad begins at
  // vertex 6.
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 16, 32), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 48, 32), 0xFF00FF00u);
  device->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
}

// Whole-buffer discards, many a frame over several presented frames (as batches of CPU-built geometry
// come): each draw shows what its own lock wrote, with its vertices and indices at an offset in their
// buffers, however the discarded data moved in the driver's storage.
TEST_F(D3d9Draw, EveryDiscardingLockDrawsItsOwnData)
{
  constexpr UINT kCells = 8, kSkip = 6; // cells of 16 x 32 pixels; vertices and indices start past kSkip
  IDirect3DVertexBuffer9 *vb = nullptr;
  IDirect3DIndexBuffer9 *ib = nullptr;
  // Twice kSkip gives 12 entries, six of padding and six for a cell; the index buffer is laid out
  // the same way.
  ASSERT_EQ(device->CreateVertexBuffer(2 * kSkip * sizeof(ColorVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kColorFvf,
                                       D3DPOOL_DEFAULT, &vb, nullptr),
            D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(2 * kSkip * sizeof(uint16_t), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                      D3DPOOL_DEFAULT, &ib, nullptr),
            D3D_OK);
  device->SetFVF(kColorFvf);
  device->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
  device->SetIndices(ib);
  // Red tells the frame and green the cell, in steps of 50 and 30, far above the tolerance of 3,
  // so data from a neighbouring cell or frame is noticed. The largest values, 40 + 50 * 3 = 190
  // and 30 * 7 = 210, still fit in a byte.
  auto colour = [](UINT frame, UINT cell) { return D3DCOLOR(0xFF000000u | (40 + 50 * frame) << 16 | (30 * cell) << 8 | 0x80); };
  for (UINT frame = 0; frame < 4; frame++) {
    clear(0xFF000000);
    device->BeginScene();
    for (UINT cell = 0; cell < kCells; cell++) {
      // Cells 0 to 3 form the upper row and 4 to 7 the lower one. Cell 5 gets x0 = -0.5 and y0 =
      // -1, which is columns 16 to 31 and rows 32 to 63.
      const float x0 = -1 + 0.5f * float(cell % 4), y0 = cell < 4 ? 0.0f : -1.0f;
      auto quad = clip_quad(x0, y0, x0 + 0.5f, y0 + 1, colour(frame, cell));
      void *data = nullptr;
      // A discard gives up the old contents of the whole buffer, so the padding has to be written
      // again each time along with the cell.
      ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
      auto *v = static_cast<ColorVertex *>(data);
      for (UINT i = 0; i < kSkip; i++)
        v[i] = clip_quad(-1, -1, 1, 1, 0xFFFFFFFF)[i]; // drawn only if an offset is lost
      std::memcpy(v + kSkip, quad.data(), sizeof(quad));
      ASSERT_EQ(vb->Unlock(), D3D_OK);
      ASSERT_EQ(ib->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
      auto *idx = static_cast<uint16_t *>(data);
      for (UINT i = 0; i < kSkip; i++) {
        // The first half points at the white full-screen quad and the second half at vertices 6 to
        // 11, the cell. Losing the start index would therefore paint the whole screen white.
        idx[i] = uint16_t(i);
        idx[kSkip + i] = uint16_t(kSkip + i);
      }
      ASSERT_EQ(ib->Unlock(), D3D_OK);
      // Base vertex 0, a range of all 12 vertices, start index 6, two triangles.
      ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 2 * kSkip, kSkip, 2), D3D_OK);
    }
    device->EndScene();
    // Read only after all eight cells are drawn, so a later lock that damaged the data of an
    // earlier draw shows up as a wrong cell.
    std::vector<uint32_t> p = readBackBuffer();
    for (UINT cell = 0; cell < kCells; cell++)
      EXPECT_COLOR(at(p, 8 + 16 * (cell % 4), cell < 4 ? 16 : 48), colour(frame, cell)) << "frame " << frame << " cell " << cell;
    // Presenting ends the frame, so the next discards happen while storage from earlier frames may
    // still be in use.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetIndices(nullptr);
  vb->Release();
  ib->Release();
}

TEST_F(D3d9Draw, IndexedUserPointerDraw)
{
  const ScreenVertex v[4] = {{0, 0, 0.5f, 1, 0xFF808080}, {64, 0, 0.5f, 1, 0xFF808080}, {0, 64, 0.5f, 1, 0xFF808080},
                             {64, 64, 0.5f, 1, 0xFF808080}};
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  clear(0xFF000000);
  device->SetFVF(kScreenFvf);
  // Minimum index 0, four vertices, two triangles. Vertices and indices both come straight from
  // the caller's memory, so no buffer is created or bound.
  ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, idx, D3DFMT_INDEX16, v, sizeof(ScreenVertex)),
            D3D_OK);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 10, 50), 0xFF808080u);
  EXPECT_COLOR(at(p, 50, 10), 0xFF808080u);
}

// Stream-frequency instancing: stream 0 holds one small quad, stream 1 a colour and offset per instance.
TEST_F(D3d9Draw, StreamFrequencyInstancing)
{
  struct Geometry {
    float x, y, z;
  };
  // The layout has to match the declaration below: the colour at byte 0 and the offset at byte 4
  // of stream 1.
  struct Instance {
    D3DCOLOR color;
    float offset[2];
  };
  const D3DVERTEXELEMENT9 decl[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {1, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {1, 4, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};
  // Fixed function ignores the offset, so the instances are told apart by a vertex shader in the shader tests;
  // here two instances of the same quad must draw the second instance's colour on top.
  IDirect3DVertexDeclaration9 *vd = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(decl, &vd), D3D_OK);
  IDirect3DVertexBuffer9 *geometry = nullptr, *instances = nullptr;
  device->CreateVertexBuffer(4 * sizeof(Geometry), 0, 0, D3DPOOL_MANAGED, &geometry, nullptr);
  device->CreateVertexBuffer(2 * sizeof(Instance), 0, 0, D3DPOOL_MANAGED, &instances, nullptr);
  void *data = nullptr;
  geometry->Lock(0, 0, &data, 0);
  // The quad fills the whole screen, and both instances have the same depth of 0.5.
  const Geometry g[4] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
  std::memcpy(data, g, sizeof(g));
  geometry->Unlock();
  instances->Lock(0, 0, &data, 0);
  const Instance inst[2] = {{0xFFFF0000, {0, 0}}, {0xFF0000FF, {0, 0}}};
  std::memcpy(data, inst, sizeof(inst));
  instances->Unlock();
  IDirect3DIndexBuffer9 *ib = nullptr;
  // Twelve bytes hold the six 16-bit indices.
  device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
  ib->Lock(0, 0, &data, 0);
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(data, idx, sizeof(idx));
  ib->Unlock();
  clear(0xFF000000);
  device->SetVertexDeclaration(vd);
  device->SetStreamSource(0, geometry, 0, sizeof(Geometry));
  device->SetStreamSource(1, instances, 0, sizeof(Instance));
  // On the indexed stream the number is how many instances to draw.
  ASSERT_EQ(device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 2), D3D_OK);
  // On the instance stream the number is how many instances share one element: with 1, the first
  // takes the red entry and the second the blue one.
  ASSERT_EQ(device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3D_OK);
  device->SetIndices(ib);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  std::vector<uint32_t> p = readBackBuffer();
  // Instances are drawn in order, and the default LESSEQUAL depth test lets the second pass at
  // equal depth, so blue ends on top. Red would mean that only one instance was drawn or that the
  // stream did not advance.
  EXPECT_COLOR(at(p, 32, 32), 0xFF0000FFu);
  // A frequency of 1 is the plain setting, which ends instancing for both streams.
  device->SetStreamSourceFreq(0, 1);
  device->SetStreamSourceFreq(1, 1);
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetStreamSource(1, nullptr, 0, 0);
  device->SetIndices(nullptr);
  device->SetVertexDeclaration(nullptr);
  geometry->Release();
  instances->Release();
  ib->Release();
  vd->Release();
}

// Fixed-function vertex formats become declarations with Direct3D's element order and offsets.
TEST_F(D3d9Draw, FvfCodesBecomeDeclarations)
{
  struct Case {
    DWORD fvf;
    std::vector<std::array<int, 4>> elements; // offset, type, usage, usage index
  };
  // In the third case LASTBETA_UBYTE4 turns the last of the three blend values into indices. That
  // leaves two float weights at 12 and puts the indices at 20. Texture set 0 has one float at 24
  // and set 1 three floats at 28, so sizes must be looked up per set.
  const Case cases[] = {
    {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
     {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0}, {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0},
      {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0}, {28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0}}},
    {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR,
     {{0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0}, {16, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0},
      {20, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1}}},
    {D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_TEX2 | d3dfvf_texcoordsize3(1) | d3dfvf_texcoordsize1(0),
     {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0}, {12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_BLENDWEIGHT, 0},
      {20, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0}, {24, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, 0},
      {28, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 1}}},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(device->SetFVF(c.fvf), D3D_OK);
    DWORD fvf = 0;
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, c.fvf);
    IDirect3DVertexDeclaration9 *decl = nullptr;
    // Setting an FVF makes a declaration current, and the returned pointer carries a reference
    // that the loop has to release.
    ASSERT_EQ(device->GetVertexDeclaration(&decl), D3D_OK);
    ASSERT_NE(decl, nullptr);
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    UINT count = 0;
    ASSERT_EQ(decl->GetDeclaration(elements, &count), D3D_OK);
    // The count includes the end marker, hence the + 1. It is an ASSERT because the loop below
    // reads that many elements.
    ASSERT_EQ(count, c.elements.size() + 1) << std::hex << c.fvf;
    for (size_t i = 0; i < c.elements.size(); i++) {
      EXPECT_EQ(elements[i].Offset, c.elements[i][0]) << i;
      EXPECT_EQ(elements[i].Type, c.elements[i][1]) << i;
      EXPECT_EQ(elements[i].Usage, c.elements[i][2]) << i;
      EXPECT_EQ(elements[i].UsageIndex, c.elements[i][3]) << i;
    }
    // Stream 0xFF marks the end of a declaration.
    EXPECT_EQ(elements[count - 1].Stream, 0xFF);
    decl->Release();
  }
  // The texture count is a number field, not a set of flags, so the sum asks for 8 + 1 = 9 sets,
  // one more than Direct3D allows.
  EXPECT_EQ(device->SetFVF(D3DFVF_TEX8 + D3DFVF_TEX1 + D3DFVF_XYZ), D3DERR_INVALIDCALL);
}

namespace {

// Runs the D3d9Draw setup on a 16-bit back buffer. The override takes effect because SetUp calls
// it once the object is fully built; a call from the base constructor would not reach it.
class D3d9SixteenBitTarget : public D3d9Draw {
protected:
  D3DFORMAT backBufferFormat() const override { return D3DFMT_R5G6B5; }
};

}

// A 16-bit back buffer (the "bits16" setting) draws and reads back in its own layout.
TEST_F(D3d9SixteenBitTarget, DrawsAndReadsBack)
{
  clear(0xFF000000);
  drawList(screen_quad(0, 0, 32, 64, 0xFFFF0000), kScreenFvf);
  drawList(screen_quad(32, 0, 64, 64, 0xFF00FF00), kScreenFvf);
  std::vector<uint32_t> p = readBackBuffer();
  // Full red comes back as 0xF8 and full green as 0xFC, since readPixel leaves the low bits zero.
  // The tolerance of 8 is one step of a five-bit channel.
  EXPECT_TRUE(near(at(p, 16, 32), 0xFFF80000u, 8)) << std::hex << at(p, 16, 32);
  EXPECT_TRUE(near(at(p, 48, 32), 0xFF00FC00u, 8)) << std::hex << at(p, 48, 32);
}

// Lines as the debug drawing uses them: a list and a strip through pixel centres, in the texture factor's colour.
TEST_F(D3d9Draw, LineListsAndStrips)
{
  // The vertices below carry only a position, so the colour has to come from a render state.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFF00);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  clear(0xFF000000);
  // Sixteen bytes in the order D3DFVF_XYZRHW prescribes; rhw is 1 for screen positions without
  // perspective.
  struct P {
    float x, y, z, rhw;
  };
  // A list takes two points per line: one line along row 10 and one down column 20.
  const P list[4] = {{0, 10, 0.5f, 1}, {64, 10, 0.5f, 1}, {20, 0, 0.5f, 1}, {20, 64, 0.5f, 1}};
  // A strip shares its points, so three of them give two lines, along row 40 and then down column
  // 60.
  const P strip[3] = {{40, 40, 0.5f, 1}, {60, 40, 0.5f, 1}, {60, 60, 0.5f, 1}};
  device->SetFVF(D3DFVF_XYZRHW);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 2, list, sizeof(P)), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, strip, sizeof(P)), D3D_OK);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 5, 10), 0xFFFFFF00u);
  // One row below the line: lines are a single pixel thick.
  EXPECT_COLOR(at(p, 5, 11), 0xFF000000u);
  EXPECT_COLOR(at(p, 20, 30), 0xFFFFFF00u);
  EXPECT_COLOR(at(p, 50, 40), 0xFFFFFF00u);
  EXPECT_COLOR(at(p, 60, 50), 0xFFFFFF00u);
  // Between the strip's two lines, where nothing may be filled in.
  EXPECT_COLOR(at(p, 50, 50), 0xFF000000u);
}

// Flat shading colours each triangle from its first vertex: a list's triangle from its own first, a strip's
// triangle n from vertex n; Gouraud shading blends the three.
TEST_F(D3d9Draw, FlatShadingTakesTheFirstVertexColour)
{
  const D3DCOLOR red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF;
  const ScreenVertex list[3] = {{0, 0, 0.5f, 1, red}, {64, 0, 0.5f, 1, green}, {0, 64, 0.5f, 1, blue}};
  // Triangle 0 uses vertices 0, 1, 2 and triangle 1 uses 1, 2, 3, so flat shading gives red and
  // then green. Taking the last vertex instead, as OpenGL does by default, would give blue and
  // white.
  const ScreenVertex strip[4] = {
    {0, 0, 0.5f, 1, red}, {64, 0, 0.5f, 1, green}, {0, 64, 0.5f, 1, blue}, {64, 64, 0.5f, 1, white}};
  device->SetFVF(kScreenFvf);
  struct Case {
    DWORD mode;
    D3DPRIMITIVETYPE type;
    const ScreenVertex *vertices;
    UINT triangles;
    UINT x, y;
    D3DCOLOR expected;
  };
  const Case cases[] = {
    {D3DSHADE_FLAT, D3DPT_TRIANGLELIST, list, 1, 10, 10, red},
    {D3DSHADE_FLAT, D3DPT_TRIANGLESTRIP, strip, 2, 10, 10, red},
    {D3DSHADE_FLAT, D3DPT_TRIANGLESTRIP, strip, 2, 54, 54, green},
    // Pixel centres lie on whole coordinates: weights 1 - 20/64, 10/64 and 10/64 at pixel (10, 10).
    {D3DSHADE_GOURAUD, D3DPT_TRIANGLELIST, list, 1, 10, 10, 0xFFAF2828},
  };
  for (const Case &c : cases) {
    device->SetRenderState(D3DRS_SHADEMODE, c.mode);
    clear(0xFF000000);
    ASSERT_EQ(device->DrawPrimitiveUP(c.type, c.triangles, c.vertices, sizeof(ScreenVertex)), D3D_OK);
    std::vector<uint32_t> p = readBackBuffer();
    EXPECT_TRUE(near(at(p, c.x, c.y), c.expected, 4)) << std::hex << at(p, c.x, c.y) << " mode " << c.mode
                                                      << " type " << c.type;
  }
}

// The GUI graph's line: screen positions stay in target pixels inside an offset viewport, the parts
// outside it are cut, and a depth range of 0 to 0 still passes the depth test against a cleared buffer.
TEST_F(D3d9Draw, PretransformedLineStripInAnOffsetViewportOfDepthZero)
{
  // Spelled out although these are the defaults here, because the test is about passing the depth
  // test.
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // Comes before SetViewport, since a clear reaches only the viewport and the samples outside it
  // need a known colour.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.f, 0);
  // Columns 16 to 47 and rows 8 to 39. MinZ and MaxZ are both 0, so any depth lands on 0, which
  // passes LESSEQUAL against the cleared 1.
  D3DVIEWPORT9 vp{16, 8, 32, 32, 0.f, 0.f};
  ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
  struct P {
    float x, y, z, rhw;
  };
  // Of the first line, columns 16 to 30 of row 20 remain visible; of the second, rows 20 to 39 of
  // column 30. If the viewport's corner were added, the first line would move to row 28 and miss
  // the sample at (20, 20).
  const P strip[3] = {{0, 20, 0, 1}, {30, 20, 0, 1}, {30, 60, 0, 1}};
  device->SetFVF(D3DFVF_XYZRHW);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, strip, sizeof(P)), D3D_OK);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 20, 20), 0xFF00FF00u); // at its target pixel, not moved by the viewport's corner
  EXPECT_COLOR(at(p, 30, 30), 0xFF00FF00u);
  EXPECT_COLOR(at(p, 10, 20), 0xFF000000u); // left of the viewport
  EXPECT_COLOR(at(p, 30, 45), 0xFF000000u); // below it
  // Inside the viewport but off both lines, so it shows that the strip is not filled.
  EXPECT_COLOR(at(p, 25, 25), 0xFF000000u);
}
