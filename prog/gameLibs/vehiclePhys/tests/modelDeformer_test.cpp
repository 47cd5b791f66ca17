// The body deformer on the headless device: registration into private vertex copies, the rest pass that
// reproduces positions, slices of the vertex budget, impacts that merge, ripen and apply one per
// update, the movement caps, scratches, packed normals, repair, total destruction and the zero extent.
#include "dynSceneFixture.h"

#include <dataBlock/mvu_dataBlock.h>
#include <dynPaint/mvu_dynPaint.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <math/mvu_noise.h>
#include <paintTexWriter.h>
#include <resFileWriter.h>
#include <texWriters.h>
#include <vehiclePhys/mvu_modelDeformer.h>

#include <3d/mvu_drv3dBuffers.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using ::testing::HasSubstr;

namespace
{
// The position takes bytes 0 to 11 and the packed normal bytes 12 to 15, so a vertex is 16 bytes
// long; the tests below read the normal's bytes at those offsets.
std::vector<ShaderChannel> packed_layout() { return {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_D3DCOLOR, CHANNEL_USAGE_NORMAL, 0}}; }

// The car's body box: 2 x 1 x 4, bottom at y = 0.
const Point3 LO(-1, 0, -2), HI(1, 1, 2);

// The fixture builds small box models, hands them to a deformer and compares raw vertex bytes
// before and after. Models, instances and the deformer are kept here so that the pointers and
// references the helpers return stay valid for a whole test.
class ModelDeformerTest : public DynSceneDevice
{
protected:
  void SetUp() override
  {
    DynSceneDevice::SetUp();
    // A fixed seed gives each test the same noise, so that a result which depends on it repeats
    // from run to run.
    init_noise(0x42C5FFB1);
  }
  void TearDown() override
  {
    // The order matters: the deformer holds references to the vertex data it gave the elements,
    // the instances draw from the models, and the buffers of all of them belong to the device,
    // which goes last.
    deformer.reset();
    instances.clear();
    models.clear();
    DynSceneDevice::TearDown();
  }

  struct Part
  {
    const char *cls;
    Point3 lo, hi;
    // The number of vertices to pad the mesh to; 0 leaves the box at its own 24, four for each of
    // six faces.
    int padTo = 0;
  };
  // One node per part, each with one box mesh of its class.
  DynamicRenderableSceneInstance *model(const std::vector<Part> &parts, const TMatrix &nodeTm = TMatrix::IDENT)
  {
    ModelRecord m;
    ModelLodRecord lod;
    for (size_t i = 0; i < parts.size(); i++)
    {
      m.block.materials.push_back(material_record(parts[i].cls));
      m.nodeNames.push_back("n" + std::to_string(i));
      ModelNodeRecord n;
      n.nodeId = int(i);
      // The class name picks the vertex layout: a packed normal, no normal, a normal of two floats
      // that the deformer refuses, or for any other name a normal of three floats.
      const bool packed = std::string(parts[i].cls) == "model_packed_normal";
      const bool bare = std::string(parts[i].cls) == "model_no_normal";
      const bool bad = std::string(parts[i].cls) == "model_bad_normal";
      const std::vector<ShaderChannel> layout = packed ? packed_layout()
                                                : bare ? std::vector<ShaderChannel>{{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}}
                                                : bad  ? std::vector<ShaderChannel>{{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0},
                                                          {CHANNEL_FLOAT2, CHANNEL_USAGE_NORMAL, 0}}
                                                       : position_normal_layout();
      n.meshes = {box_mesh(m, int(i), parts[i].lo, parts[i].hi, -1, layout, parts[i].padTo)};
      lod.nodes.push_back(n);
    }
    m.lods = {lod};
    // The resource is stored before the instance is made from it. Instances sit behind unique_ptr,
    // so a pointer returned earlier stays good when a second call grows the vector.
    models.push_back(hold(load_lods(model_bytes(m))));
    instances.push_back(std::make_unique<DynamicRenderableSceneInstance>(models.back().get()));
    for (size_t i = 0; i < parts.size(); i++)
      instances.back()->setNodeTm(int(i), nodeTm);
    return instances.back().get();
  }

  ModelDeformer &make(const std::string &params = "")
  {
    // Each call replaces the fixture's deformer, so a reference from an earlier call must not be
    // used after the next one. An empty text gives an empty block, which leaves the settings at
    // their defaults.
    DataBlock blk;
    EXPECT_TRUE(blk.loadTextCopy(params.c_str(), int(params.size()), "test"));
    deformer = std::make_unique<ModelDeformer>(&blk);
    return *deformer;
  }

  static std::vector<uint8_t> bytes_of(GlobalVertexData *vd)
  {
    // Copies the whole buffer, so a snapshot taken before a pass is unaffected by later writes to
    // the same vertex data.
    Vbuffer *vb = vd->getVB();
    std::vector<uint8_t> out(size_t(vb->ressize()));
    void *p = nullptr;
    EXPECT_TRUE(vb->lock(0, 0, &p, VBLOCK_READONLY));
    memcpy(out.data(), p, out.size());
    vb->unlock();
    return out;
  }
  static Point3 position(const std::vector<uint8_t> &bytes, int stride, int v)
  {
    // Relies on the position being the first channel of each layout used here, so only the stride
    // differs between them.
    Point3 p;
    memcpy(&p, bytes.data() + size_t(v) * stride, sizeof(p));
    return p;
  }
  static ShaderMesh::RElem &elem(DynamicRenderableSceneInstance *inst, int node)
  {
    // Returned by reference and looked up anew on each call, because addMesh replaces the
    // element's vertexData; nameId is only there to satisfy the call.
    int nameId;
    return inst->getLods()->lods[0].scene->getNodeMesh(node, 0, nameId)->getMesh()->elems[0];
  }
  // Runs updates until the pass in progress (or the one dirty starts) is done.
  static void finish_pass(ModelDeformer &d)
  {
    // No time passes, so waiting impacts do not ripen here. Both cursors at zero mean that no pass
    // is under way; the bound on the loop turns a pass that never ends into a failed check instead
    // of a hang. If dirty was set again during the pass, it is still set on return.
    d.update(0);
    for (int i = 0; i < 100000 && (d.meshCursor || d.vertexCursor); i++)
      d.update(0);
  }
  static float max_move(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int stride)
  {
    // Both snapshots must have the same layout and vertex count, since the count is taken from the
    // first one alone.
    float m = 0;
    for (int v = 0; v < int(a.size()) / stride; v++)
      m = std::max(m, (position(a, stride, v) - position(b, stride, v)).length());
    return m;
  }
  // Lattice points are kept in fractions of the box, four along each axis, and stored at 16 * i +
  // 4 * j + k. For example rest(1, 1, 3) is (1/3, 1/3, 1) at index 23: an inner point of the face
  // with the greatest z.
  static Point3 rest(int i, int j, int k) { return Point3(i / 3.0f, j / 3.0f, k / 3.0f); }

  std::vector<HeldRef<DynamicRenderableSceneLodsResource>> models;
  std::vector<std::unique_ptr<DynamicRenderableSceneInstance>> instances;
  std::unique_ptr<ModelDeformer> deformer;
};
} // namespace

TEST_F(ModelDeformerTest, SettingsAndTheirDefaults)
{
  ModelDeformer defaults(nullptr);
  EXPECT_FLOAT_EQ(defaults.impK, 0.05f);
  EXPECT_FLOAT_EQ(defaults.topDeform, 0.2f);
  EXPECT_EQ(defaults.vertexByAct, 2000);
  // Radii are stored squared, so this is a merging distance of 0.1.
  EXPECT_FLOAT_EQ(defaults.accumulationRadiusSq, 0.01f);
  EXPECT_FLOAT_EQ(defaults.impulseAccumulationTime, 0.3f);
  EXPECT_TRUE(defaults.lattice.box.isEmpty());
  ModelDeformer &d = make("scratchRadius:r=3\nvertexByAct:r=7.9\nimpulseAccumulationRadius:r=0.5\nminImpulse:r=4\n");
  EXPECT_FLOAT_EQ(d.scratchRadiusSq, 9);
  // The budget is given as a real and cut down to a whole number: 7.9 becomes 7, not 8.
  EXPECT_EQ(d.vertexByAct, 7);
  EXPECT_FLOAT_EQ(d.accumulationRadiusSq, 0.25f);
  EXPECT_FLOAT_EQ(d.minImpulse, 4);
  // A budget of no vertex would never finish a pass.
  EXPECT_EQ(make("vertexByAct:r=0\n").vertexByAct, 1);
}

TEST_F(ModelDeformerTest, RegisteredElementsDrawPrivateCopiesAndTheRestPassKeepsPositions)
{
  // The owner is turned a quarter about y and moved; the node has the same turn and sits 0.5
  // higher. Relative to the owner only the shift is left, so a deformer that forgot to undo the
  // owner's transform would get a wrong box below.
  TMatrix owner = TMatrix::IDENT, node = TMatrix::IDENT;
  owner.col[0] = Point3(0, 0, -1), owner.col[2] = Point3(1, 0, 0), owner.col[3] = Point3(5, 1, 2);
  node = owner;
  node.col[3] = Point3(5, 1.5f, 2);
  DynamicRenderableSceneInstance *inst =
    model({{"model_lit", LO, HI}, {"model_packed_normal", LO, {1, 0.5f, 0}}, {"model_no_normal", LO, HI}}, node);
  // Taken before addMesh, which puts private copies in place of these buffers.
  GlobalVertexData *sources[2] = {elem(inst, 0).vertexData, elem(inst, 1).vertexData};
  const std::vector<uint8_t> before[2] = {bytes_of(sources[0]), bytes_of(sources[1])};
  ModelDeformer &d = make();
  d.addMesh(inst, owner);

  ASSERT_EQ(d.meshes.size(), 2); // the element without normals is left alone
  EXPECT_EQ(d.meshes[0]->normalType, CHANNEL_FLOAT3);
  EXPECT_EQ(d.meshes[1]->normalType, CHANNEL_D3DCOLOR);
  EXPECT_EQ(d.meshes[1]->stride, 16);
  EXPECT_EQ(d.meshes[1]->normalOffset, 12);
  EXPECT_EQ(d.meshes[0]->vertices.size(), 24);
  for (int i = 0; i < 2; i++)
  {
    EXPECT_EQ(elem(inst, i).vertexData, d.meshes[i]->vertexData);
    EXPECT_NE(d.meshes[i]->vertexData, sources[i]);
    EXPECT_EQ(d.meshes[i]->vertexData->getRefCount(), 2); // the element's and the deformer's
  }
  // Car space: the node sits 0.5 above the owner.
  EXPECT_FLOAT_EQ(d.lattice.box.lim[0].y, 0.5f);
  // The box's y range of 0 to 1, raised by the node's 0.5; x and z keep their limits.
  EXPECT_FLOAT_EQ(d.lattice.box.lim[1].y, 1.5f);
  EXPECT_FLOAT_EQ(d.lattice.box.lim[1].z, 2);

  // Nothing has been hit, so the lattice is at rest. Setting the flag by hand forces a pass that
  // writes each vertex through the lattice, which must give back the source positions to within
  // rounding.
  d.dirty = true;
  finish_pass(d);
  EXPECT_FALSE(d.dirty);
  for (int i = 0; i < 2; i++)
  {
    const std::vector<uint8_t> after = bytes_of(d.meshes[i]->vertexData);
    const int stride = d.meshes[i]->stride;
    EXPECT_LT(max_move(before[i], after, stride), 1e-5f);
  }
  // The packed normal (0, 0, 1) with no scratch: z, y, x, alpha in memory.
  const std::vector<uint8_t> packed = bytes_of(d.meshes[1]->vertexData);
  // Guards the loop below: without a vertex whose normal is (0, 0, 1), where 1 is stored as 255
  // and 0 as 128, it would check nothing and still pass.
  bool seen = false;
  for (int v = 0; v < 24; v++)
    if (before[1][v * 16 + 12] == 255 && before[1][v * 16 + 13] == 128)
    {
      EXPECT_EQ(std::vector<uint8_t>(packed.begin() + v * 16 + 12, packed.begin() + v * 16 + 16), (std::vector<uint8_t>{255, 128, 128, 128}));
      seen = true;
    }
  EXPECT_TRUE(seen);
}

TEST_F(ModelDeformerTest, ElementsSharingVertexDataShareOneCopy)
{
  ModelRecord m;
  m.block.materials = {material_record("model_lit")};
  m.nodeNames = {"a", "b"};
  // The vertex data is added once and both nodes' meshes refer to it, so the two elements start
  // with the same pointer.
  const int vd = add_shape_vertex_data(m.block, box_shape(LO, HI), position_normal_layout());
  ModelLodRecord lod;
  for (int node : {0, 1})
  {
    ModelNodeRecord n;
    n.nodeId = node;
    n.meshes = {{-1, whole_block_mesh(m.block, vd, 0)}};
    lod.nodes.push_back(n);
  }
  m.lods = {lod};
  models.push_back(hold(load_lods(model_bytes(m))));
  instances.push_back(std::make_unique<DynamicRenderableSceneInstance>(models.back().get()));
  DynamicRenderableSceneInstance *inst = instances.back().get();
  ASSERT_EQ(elem(inst, 0).vertexData, elem(inst, 1).vertexData);
  ModelDeformer &d = make();
  d.addMesh(inst, TMatrix::IDENT);
  ASSERT_EQ(d.meshes.size(), 1);
  EXPECT_EQ(elem(inst, 0).vertexData, d.meshes[0]->vertexData);
  EXPECT_EQ(elem(inst, 1).vertexData, d.meshes[0]->vertexData);
  GlobalVertexData *copy = d.meshes[0]->vertexData;
  // One reference for each of the two elements and one for the deformer. Removing the model gives
  // up only the deformer's, which leaves 2.
  EXPECT_EQ(copy->getRefCount(), 3);
  d.removeMesh(inst);
  EXPECT_EQ(d.meshes.size(), 0);
  EXPECT_EQ(copy->getRefCount(), 2); // the elements keep drawing it
}

TEST_F(ModelDeformerTest, RemovingAModelDuringAPassLeavesTheOthersRight)
{
  DynamicRenderableSceneInstance *a = model({{"model_lit", LO, HI}}), *b = model({{"model_lit", {-1, 0, 0}, {1, 1, 2}}});
  const std::vector<uint8_t> before = bytes_of(elem(b, 0).vertexData);
  // The first box uses 24 of the 30 vertices and the other 6 go to the second, so one update stops
  // inside mesh 1.
  ModelDeformer &d = make("vertexByAct:r=30\n");
  d.addMesh(a, TMatrix::IDENT);
  d.addMesh(b, TMatrix::IDENT);
  d.dirty = true;
  d.update(0.01f); // the second mesh is under way
  ASSERT_EQ(d.meshCursor, 1);
  // The second model moves to index 0 while the cursor still says 1. The interrupted pass has to
  // end without harm, and the full pass after it must leave the remaining model at its original
  // positions.
  d.removeMesh(a);
  finish_pass(d);
  d.dirty = true;
  finish_pass(d);
  EXPECT_LT(max_move(before, bytes_of(d.meshes[0]->vertexData), 24), 1e-5f);
}

TEST_F(ModelDeformerTest, PassesRunInSlicesOfTheBudget)
{
  DynamicRenderableSceneInstance *inst = model({{"model_lit", LO, HI}, {"model_lit", LO, HI}});
  ModelDeformer &d = make("vertexByAct:r=20\n");
  d.addMesh(inst, TMatrix::IDENT);
  d.dirty = true;
  // The cursors after each update, for two meshes of 24 vertices and a budget of 20. The first
  // update does 20 of mesh 0; the second does its last 4 and 16 of mesh 1; the third does the last
  // 8 and wraps to the start; the fourth has no pass to run.
  const struct
  {
    int mesh, vertex;
  } expected[] = {{0, 20}, {1, 16}, {0, 0}, {0, 0}};
  for (const auto &e : expected)
  {
    d.update(0.01f);
    EXPECT_EQ(d.meshCursor, e.mesh);
    EXPECT_EQ(d.vertexCursor, e.vertex);
  }
  // Damage arriving during a pass makes one more full pass follow.
  d.dirty = true;
  d.update(0.01f);
  // Set after the pass has begun, so vertices already written may lack the new damage. The flag
  // has to outlive this pass, and only the update that starts the next one clears it.
  d.dirty = true;
  d.update(0.01f);
  d.update(0.01f);
  EXPECT_EQ(d.meshCursor + d.vertexCursor, 0);
  EXPECT_TRUE(d.dirty);
  d.update(0.01f);
  EXPECT_FALSE(d.dirty);
  // A cursor beyond the end of a mesh (meshes removed during the pass) writes nothing there.
  d.meshCursor = 0, d.vertexCursor = 1000;
  d.update(0.01f);
  // Mesh 0 has nothing left beyond vertex 1000 and costs no budget, so all 20 vertices go to mesh
  // 1.
  EXPECT_EQ(d.meshCursor, 1);
  EXPECT_EQ(d.vertexCursor, 20);
}

TEST_F(ModelDeformerTest, ImpulsesMergeAndApplyAfterTheAccumulationTime)
{
  DynamicRenderableSceneInstance *inst = model({{"model_lit", LO, HI}});
  ModelDeformer &merged = make();
  merged.addMesh(inst, TMatrix::IDENT);
  // Just inside the face at z = 2; the impulses along -z push into the body.
  const Point3 front(0, 0.5f, 1.9f);
  merged.addImpact(front, Point3(0, 0, -30), Point3(1, 0, 0), 0);
  merged.update(0.25f);
  // 0.05 from the waiting impact and so within the merging distance of 0.1. The impulses and
  // frictions add up, the first position is kept and the age starts again from zero.
  merged.addImpact(front + Point3(0.05f, 0, 0), Point3(0, 0, -30), Point3(1, 0, 0), 0);
  ASSERT_EQ(merged.impacts.size(), 1);
  EXPECT_EQ(merged.impacts[0].pos, front);
  EXPECT_EQ(merged.impacts[0].impulse, Point3(0, 0, -60));
  EXPECT_EQ(merged.impacts[0].friction, Point3(2, 0, 0));
  EXPECT_EQ(merged.impacts[0].age, 0);
  // The age is 0.25 here, short of the 0.3 needed. Had the merge not reset it, it would be 0.5 and
  // the dent would already have been made.
  merged.update(0.25f);
  EXPECT_FALSE(merged.isDamaged);
  merged.update(0.1f); // 0.35 s after the second
  EXPECT_TRUE(merged.isDamaged);
  EXPECT_EQ(merged.impacts.size(), 0);

  // The same dent as one impulse of the sum.
  ModelDeformer once(nullptr);
  // This deformer has no mesh, so it borrows the box; the same blow gives the same lattice only in
  // a box of the same size.
  once.lattice.box = merged.lattice.box;
  // Friction is zero here and (2, 0, 0) in the merged impact, so the equal lattices also show that
  // friction does not shape the dent.
  once.addImpact(front, Point3(0, 0, -60), Point3(), 0);
  once.update(0.31f);
  for (int i = 0; i < 64; i++)
    EXPECT_EQ(once.lattice.points[i], merged.lattice.points[i]) << i;
  // 0.1 apart is no longer merged.
  once.addImpact(front, Point3(0, 0, -1), Point3(), 0);
  once.addImpact(front + Point3(0, 0.1f, 0), Point3(0, 0, -1), Point3(), 0);
  EXPECT_EQ(once.impacts.size(), 2);
}

TEST_F(ModelDeformerTest, OneRipeImpactPerUpdateNewestFirst)
{
  ModelDeformer d(nullptr);
  d.lattice.box.lim[0] = LO, d.lattice.box.lim[1] = HI;
  // The hits are 0.5 apart, too far to merge, and after 0.5 s all three are ripe at once; still
  // only one is applied in each update.
  for (float x : {-0.5f, 0.0f, 0.5f})
    d.addImpact(Point3(x, 0.5f, 1.9f), Point3(0, 0, -1), Point3(), 0);
  d.update(0.5f);
  ASSERT_EQ(d.impacts.size(), 2);
  EXPECT_EQ(d.impacts[1].pos.x, 0); // the newest went first
  EXPECT_FLOAT_EQ(d.impacts[0].age, 0.5f); // the rest still age
  d.update(0.01f);
  ASSERT_EQ(d.impacts.size(), 1);
  EXPECT_EQ(d.impacts[0].pos.x, -0.5f);
  d.update(0.01f);
  EXPECT_EQ(d.impacts.size(), 0);
}

TEST_F(ModelDeformerTest, DentsStartAboveTheMinimumImpulse)
{
  DynamicRenderableSceneInstance *inst = model({{"model_lit", LO, HI}});
  ModelDeformer &d = make();
  d.addMesh(inst, TMatrix::IDENT);
  const Point3 hit(0, 0.5f, 1.95f);
  // The limit itself does not dent: with the default minimum, 1.0 leaves the lattice alone and
  // 1.01 moves it. Zero covers an impulse that has no direction.
  for (const auto &[length, dents] : {std::pair{0.0f, false}, {1.0f, false}, {1.01f, true}})
  {
    // The cases share one deformer, so the lattice and the flag are put back before each;
    // otherwise an earlier dent would count for the next case.
    d.lattice.resetPoints();
    d.isDamaged = false;
    d.addImpact(hit, Point3(0, 0, -length), Point3(), 0);
    d.update(0.31f);
    bool moved = false;
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++)
        for (int k = 0; k < 4; k++)
          moved = moved || !(d.lattice.points[16 * i + 4 * j + k] == rest(i, j, k));
    EXPECT_EQ(moved, dents) << length;
    EXPECT_EQ(d.isDamaged, dents) << length;
  }
}

TEST_F(ModelDeformerTest, ImpactsMoveControlPointsWithinTheirCaps)
{
  DynamicRenderableSceneInstance *inst = model({{"model_lit", LO, HI}});
  const std::vector<uint8_t> before = bytes_of(elem(inst, 0).vertexData);
  ModelDeformer &d = make();
  d.addMesh(inst, TMatrix::IDENT);
  // Hard blows from every side, each point inside the box just below a face.
  const Point3 dirs[] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
  for (int round = 0; round < 20; round++)
    for (const Point3 &n : dirs)
      for (float a : {-0.6f, 0.0f, 0.6f})
      {
        // The side axis is perpendicular to the blow, so the offset slides the hit along the face.
        // For n = (0, 0, -1) the depth is 2 and the hit is (a, 0.5, 1.95), 0.05 below the face.
        const Point3 half = (HI - LO) * 0.5f, side = n.x != 0 ? Point3(0, 0, 1) : Point3(1, 0, 0);
        const float depth = fabsf(n.x) * half.x + fabsf(n.y) * half.y + fabsf(n.z) * half.z;
        const Point3 p = (LO + HI) * 0.5f - n * (depth - 0.05f) + side * a;
        d.addImpact(p, n * 5000, Point3(), 0);
        d.update(0.31f);
      }
  EXPECT_TRUE(d.isDamaged);
  const Point3 size = HI - LO;
  int movedTop = 0, movedEdge = 0, movedSide = 0;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++)
      {
        const auto inner = [](int x) { return x == 1 || x == 2; };
        // The count of inner indices tells where a point lies: 0 is a corner, 1 an edge, 2 the
        // inside of a face and 3 the inside of the box.
        const int innerCount = inner(i) + inner(j) + inner(k);
        const Point3 P = d.lattice.points[16 * i + 4 * j + k], r = rest(i, j, k);
        // Lattice fractions are scaled by the box's size, 2 x 1 x 4, because the caps are
        // distances in car space: 0.1 of z is 0.4 there.
        const float dist = Point3((P.x - r.x) * size.x, (P.y - r.y) * size.y, (P.z - r.z) * size.z).length();
        if (innerCount == 0 || (j == 0 && inner(i) && inner(k)))
        {
          EXPECT_EQ(P, r) << i << j << k; // corners and the bottom's inner points stay
          continue;
        }
        const float cap = innerCount == 1 ? 0.1f : j == 3 ? 0.2f : 0.4f;
        EXPECT_LE(dist, cap + 1e-5f) << i << j << k;
        (innerCount == 1 ? movedEdge : j == 3 ? movedTop : movedSide) += dist > cap * 0.5f;
      }
  // The upper bounds alone would also hold for a lattice that never moved, so in each group at
  // least one point must have passed half of its cap.
  EXPECT_GT(movedTop, 0);
  EXPECT_GT(movedEdge, 0);
  EXPECT_GT(movedSide, 0);

  // Every vertex of the box is a corner of the lattice: none moves.
  finish_pass(d);
  const std::vector<uint8_t> after = bytes_of(d.meshes[0]->vertexData);
  for (int v = 0; v < 24; v++)
  {
    const Point3 p = position(before, 24, v), q = position(after, 24, v);
    EXPECT_LT((p - q).length(), 1e-5f) << v; // every vertex of a box is a corner of the lattice
  }
}

TEST_F(ModelDeformerTest, ScratchesMarkVerticesFacingTheImpulse)
{
  // The box is narrow so that the front face's corners, about 0.28 from the hit, are all within
  // reach. The side faces have vertices at the same places, but their normals point elsewhere and
  // they must stay unmarked.
  DynamicRenderableSceneInstance *inst = model({{"model_packed_normal", {-0.2f, 0, -2}, {0.2f, 0.4f, 2}}});
  ModelDeformer &d = make();
  d.addMesh(inst, TMatrix::IDENT);
  const Point3 front(0, 0.2f, 2);
  // An impulse of length 1 is not enough to dent, so any damage in this test comes from the
  // scratch alone.
  d.addImpact(front, Point3(0, 0, -1), Point3(), 999); // 0.999 below minScratch
  d.update(0.31f);
  EXPECT_FALSE(d.isDamaged);
  d.addImpact(front, Point3(0, 0, -1), Point3(), 1000);
  d.update(0.31f);
  EXPECT_TRUE(d.isDamaged);
  int scratched = 0;
  for (const DeformVertex &v : d.meshes[0]->vertices)
  {
    const bool facing = v.normal.z > 0.9f && (v.pos - front).length() < 1;
    EXPECT_EQ(v.scratch, facing ? 1.0f : 0.0f);
    scratched += facing;
  }
  EXPECT_EQ(scratched, 4);
  finish_pass(d);
  const std::vector<uint8_t> bytes = bytes_of(d.meshes[0]->vertexData);
  for (int v = 0; v < 24; v++)
    if (d.meshes[0]->vertices[v].scratch == 1)
      EXPECT_EQ(bytes[size_t(v) * 16 + 15], 255);
    else
      EXPECT_EQ(bytes[size_t(v) * 16 + 15], 128);
  // A zero impulse scratches nothing.
  std::vector<float> scratches;
  // The front is already scratched, so the result is compared with this snapshot and not with
  // zero.
  for (const DeformVertex &v : d.meshes[0]->vertices)
    scratches.push_back(v.scratch);
  // The scratch strength is far above the limit; what is missing is a direction for vertices to
  // face.
  d.addImpact(Point3(0, 0.2f, -2), Point3(), Point3(), 1e6f);
  d.update(0.31f);
  for (int v = 0; v < 24; v++)
    EXPECT_EQ(d.meshes[0]->vertices[v].scratch, scratches[size_t(v)]);
}

TEST_F(ModelDeformerTest, GradualRepairReturnsToRestAndClearsTheDamage)
{
  ModelDeformer d(nullptr);
  d.lattice.box.lim[0] = LO, d.lattice.box.lim[1] = HI;
  // An inner point of the front face, pushed in by 0.1 of the box's length.
  d.lattice.points[16 * 1 + 4 * 1 + 3] = rest(1, 1, 3) + Point3(0, 0, -0.1f);
  d.isDamaged = true;
  d.repairStart(1);
  for (int i = 0; i < 5; i++)
    d.update(0.01f);
  d.repairStop();
  d.update(0.01f);
  EXPECT_TRUE(d.isDamaged);
  // Repair moves points in lattice fractions per second: five steps of 0.01 s at speed 1 give back
  // 0.05 of the 0.1. The update after repairStop adds nothing, and a half repaired body still
  // counts as damaged.
  EXPECT_NEAR(d.lattice.points[16 + 4 + 3].z, 1 - 0.05f, 1e-5f);
  d.repairStart(1);
  int steps = 0;
  // The repair ends itself by setting its speed to zero; the step limit only stops the loop should
  // that not happen.
  while (d.repairSpeed > 0 && steps < 100)
    d.update(0.01f), steps++;
  EXPECT_NEAR(steps, 6, 1); // the rest of 0.05, then the step that finds nothing moving
  EXPECT_FALSE(d.isDamaged);
  EXPECT_EQ(d.lattice.points[16 + 4 + 3], rest(1, 1, 3));
}

TEST_F(ModelDeformerTest, FullRepairRewritesEveryVertexInOneCall)
{
  // Padded to five times the default budget of 2000, so an ordinary pass needs several updates,
  // while fullRepair has to write all the vertices before it returns.
  DynamicRenderableSceneInstance *inst = model({{"model_lit", LO, HI, 10000}});
  const std::vector<uint8_t> before = bytes_of(elem(inst, 0).vertexData);
  ModelDeformer &d = make();
  d.addMesh(inst, TMatrix::IDENT);
  ASSERT_EQ(d.meshes[0]->vertices.size(), 10000);
  d.totalDestroy(true);
  EXPECT_TRUE(d.isDamaged && d.dirty);
  EXPECT_EQ(d.lattice.points[16 * 1 + 4 * 1 + 0], rest(1, 1, 0) + Point3(0, 0, 0.1f)); // crumpled inwards
  finish_pass(d);
  EXPECT_GT(max_move(before, bytes_of(d.meshes[0]->vertexData), 24), 1e-3f);
  d.update(0.01f);
  d.fullRepair();
  EXPECT_FALSE(d.isDamaged);
  EXPECT_EQ(d.meshCursor + d.vertexCursor, 0);
  EXPECT_LT(max_move(before, bytes_of(d.meshes[0]->vertexData), 24), 1e-5f);
}

TEST_F(ModelDeformerTest, AFlatModelHasNoExtentToDivideBy)
{
  // The box has no height, so turning a position into a lattice fraction along y would divide by
  // zero, and a single NaN would spread from the lattice to the vertices.
  DynamicRenderableSceneInstance *inst = model({{"model_lit", {-1, 0.5f, -2}, {1, 0.5f, 2}}});
  const std::vector<uint8_t> before = bytes_of(elem(inst, 0).vertexData);
  ModelDeformer &d = make();
  d.addMesh(inst, TMatrix::IDENT);
  d.addImpact(Point3(0, 0.5f, 1.9f), Point3(0, 0, -100), Point3(), 0);
  d.update(0.31f);
  finish_pass(d);
  const std::vector<uint8_t> after = bytes_of(d.meshes[0]->vertexData);
  for (int v = 0; v < 24; v++)
  {
    const Point3 p = position(after, 24, v);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << v;
    EXPECT_FLOAT_EQ(p.y, 0.5f);
  }
  for (const Point3 &p : d.lattice.points)
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_LT(max_move(before, after, 24), 0.5f);
}

TEST_F(ModelDeformerTest, NormalsOfAnotherTypeAreFatal)
{
  DynamicRenderableSceneInstance *inst = model({{"model_bad_normal", LO, HI}});
  ModelDeformer &d = make();
  // Unlike an element without normals, which is skipped, one whose normals have an unsupported
  // type stops the registration. The helper catches the fatal error and returns its text.
  EXPECT_THAT(mvu::fatal_text_of([&] { d.addMesh(inst, TMatrix::IDENT); }), HasSubstr("invalid normals format!"));
}

TEST_F(ModelDeformerTest, TotalDestructionOfAModelWithoutPaintOnlyCrumples)
{
  DynamicRenderableSceneInstance *inst = model({{"model_lit", LO, HI}});
  ModelDeformer &d = make();
  d.addMesh(inst, TMatrix::IDENT);
  d.totalDestroy(false);
  EXPECT_TRUE(d.isDamaged);
  EXPECT_EQ(d.meshes[0]->savedTexture, BAD_TEXTUREID); // not a paintable model
}

// A paintable model from the resource system: its paint texture swapped for the destroyed one and
// back, and no swap at all while there is no destroyed texture.
TEST_F(ModelDeformerTest, TotalDestructionSwapsThePaintOnlyForADestroyedTexture)
{
  // The factories have to be known before the pack is read and the car is requested, since they
  // create the resources of its classes.
  register_dynpaint_factory();
  register_paintable_texture_gameres_factory();
  register_dynmodel_gameres_factory();
  register_texture_gameres_factory();
  PaintableTextureRecord paint;
  TextureFileInfo info;
  info.toBytes(paint.description);
  paint.width = paint.height = 4;
  paint.texels.assign(16, 0xFF102030);
  std::vector<uint8_t> paintData = paintable_texture_bytes(paint);
  // The class id follows the paint's data as four bytes, lowest first.
  for (int i = 0; i < 4; i++)
    paintData.push_back(uint8_t(PAINTABLE_TEXTURE_GAMERES_CLASS >> (8 * i)));
  ModelRecord car;
  car.block.textures = {"#0"};
  MaterialRecord lit = material_record("model_lit");
  lit.textures[0] = 0;
  car.block.materials = {lit};
  car.nodeNames = {"body"};
  ModelLodRecord lod;
  ModelNodeRecord node;
  node.meshes = {box_mesh(car, 0, LO, HI)};
  lod.nodes = {node};
  car.lods = {lod};
  std::vector<uint8_t> carData(4, 0); // the paintable form's leading word
  const std::vector<uint8_t> carModel = model_bytes(car);
  carData.insert(carData.end(), carModel.begin(), carModel.end());
  std::vector<uint8_t> white(16 * 4, 0xFF);
  GrpWriter w;
  w.addData(PAINTABLE_TEXTURE_GAMERES_CLASS, "paint", paintData);
  w.addData(DYNMODEL_GAMERES_CLASS, "car", resource_file_bytes(DynPaintResource::classId, carData));
  w.addData(TEXTURE_GAMERES_CLASS, "wreck", size_prefixed(dds_argb_bytes(white.data(), 4, 4, 1)));
  w.addResource("car_paint", PAINTABLE_TEXTURE_GAMERES_CLASS, "paint");
  // The car names its paint as a resource it refers to, so getting the car brings the paint with
  // it.
  w.addResource("painted_car", DYNMODEL_GAMERES_CLASS, "car", {"car_paint"});
  w.addResource("wreck_tex", TEXTURE_GAMERES_CLASS, "wreck");
  std::filesystem::create_directories("res");
  ASSERT_TRUE(w.save("res/painted.grp"));
  read_game_resource_pack_index("res/painted.grp");
  auto *model = reinterpret_cast<DynPaintResource *>(get_game_resource("painted_car"));
  ASSERT_TRUE(model);
  // Each car draws a private copy, with paint textures of its own.
  HeldRef<DynamicRenderableSceneLodsResource> copies[2] = {hold(DObjectRef<DynamicRenderableSceneLodsResource>(model->clone())),
    hold(DObjectRef<DynamicRenderableSceneLodsResource>(model->clone()))};
  // The clones are held on their own, so the reference from get_game_resource can go once both are
  // made.
  release_game_resource(reinterpret_cast<GameResource *>(model));
  DynamicRenderableSceneInstance first(copies[0].get()), second(copies[1].get());
  const TextureId paints[2] = {static_cast<DynPaintResource *>(copies[0].get())->paintTextures[0]->texId,
    static_cast<DynPaintResource *>(copies[1].get())->paintTextures[0]->texId};
  ASSERT_EQ(copies[0]->texture(0), paints[0]);

  // The destroyed texture is static and shared by all deformers, so the case without one has to
  // run before wreck_tex is loaded below.
  ModelDeformer &none = make("destroyedTex:t=\"no_such_texture\"\n");
  EXPECT_EQ(ModelDeformer::destroyedTexture(), BAD_TEXTUREID);
  none.addMesh(&first, TMatrix::IDENT);
  none.totalDestroy(true);
  // The car's own paint is remembered even when there is nothing to put in its place.
  EXPECT_EQ(none.meshes[0]->savedTexture, paints[0]);
  EXPECT_EQ(copies[0]->texture(0), paints[0]) << "nothing to swap the paint for";
  EXPECT_TRUE(none.isDamaged);

  ModelDeformer wrecked(nullptr);
  DataBlock blk;
  const char *text = "destroyedTex:t=\"wreck_tex\"\n";
  ASSERT_TRUE(blk.loadTextCopy(text, int(strlen(text)), "test"));
  wrecked.loadParams(blk);
  const TextureId wreck = ModelDeformer::destroyedTexture();
  ASSERT_NE(wreck, BAD_TEXTUREID);
  wrecked.addMesh(&second, TMatrix::IDENT);
  wrecked.totalDestroy(true);
  EXPECT_EQ(copies[1]->texture(0), wreck);
  // Only the second car belongs to this deformer; the swap must not reach the first, which was
  // cloned from the same resource.
  EXPECT_EQ(copies[0]->texture(0), paints[0]);
  wrecked.fullRepair();
  wrecked.totalDestroy(false); // the paint back, the body still crumpled
  EXPECT_EQ(copies[1]->texture(0), paints[1]);
  EXPECT_TRUE(wrecked.isDamaged);
  EXPECT_EQ(wrecked.lattice.points[16 * 1 + 4 * 1 + 0], rest(1, 1, 0) + Point3(0, 0, 0.1f));
}

TEST_F(ModelDeformerTest, NoNoisePeriodOrNoSideRoomKeepsVerticesFinite)
{
  // Each setting is one the deformation could divide by, so zero is tried for each alone and for
  // both together.
  for (const char *settings : {"noiseScale:r=0", "sideDeform:r=0", "noiseScale:r=0\nsideDeform:r=0"})
  {
    DynamicRenderableSceneInstance *inst = model({{"model_lit", LO, HI}});
    const std::vector<uint8_t> before = bytes_of(elem(inst, 0).vertexData);
    ModelDeformer &d = make(settings);
    d.addMesh(inst, TMatrix::IDENT);
    for (int i = 0; i < 5; i++)
    {
      // The hit is at (0, 0.5, 1.8), on the box's long axis and 0.2 below the front face, and is
      // repeated so that the points are driven towards their caps.
      d.addImpact((LO + HI) * 0.5f + Point3(0, 0, (HI.z - LO.z) * 0.45f), Point3(0, 0, -5000), Point3(), 0);
      d.update(0.31f);
    }
    finish_pass(d);
    const std::vector<uint8_t> after = bytes_of(d.meshes[0]->vertexData);
    for (int v = 0; v < 24; v++)
    {
      const Point3 q = position(after, 24, v);
      ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << settings << " vertex " << v;
      EXPECT_LT((position(before, 24, v) - q).length(), 1e-5f) << settings << " vertex " << v; // lattice corners stay
    }
  }
}
