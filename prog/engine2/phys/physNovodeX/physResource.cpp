// The physics-resource chunk stream and its resource-file reader.
#include <phys/mvu_physResource.h>
#include <resFile/mvu_resFile.h>
#include <algorithm>
#include <cmath>

namespace
{
// Packs four characters with the first in the lowest byte, so the result compares directly with an
// integer read from the stream: "Mat " becomes 0x2074614D.
constexpr int tag(const char (&s)[5]) { return s[0] | s[1] << 8 | s[2] << 16 | s[3] << 24; }

// Every read checks what is left of the chunk it belongs to.
struct ChunkReader
{
  IGenLoad &s;
  bool ok = true;

  // A failure is sticky: once ok is false, later reads return zeros or empty strings without
  // touching the stream. Callers can therefore read a whole record and look at ok afterwards.
  bool has(int bytes)
  {
    if (ok && (bytes < 0 || s.blockRemaining() < bytes))
      ok = false;
    return ok;
  }
  float real() { return has(4) ? s.readReal() : 0; }
  int integer() { return has(4) ? s.readInt() : 0; }
  Point3 point()
  {
    Point3 p;
    p.x = real(), p.y = real(), p.z = real();
    return p;
  }
  TMatrix matrix()
  {
    TMatrix tm;
    for (Point3 &c : tm.col)
      c = point();
    return tm;
  }
  std::string string()
  {
    int n = integer();
    // Checks the raw length first, which also turns away negative values; the padded length is
    // checked separately, as it can be up to three bytes longer.
    if (!has(n))
      return {};
    const int padded = int((int64_t(n) + 3) & ~int64_t(3)); // n fits its chunk: no overflow
    if (!has(padded))
      return {};
    // Read in pieces: the outermost block's length is the file's word too, so a false n must run
    // into the stream's end before it costs its memory.
    std::string text;
    for (int done = 0; done < n;)
    {
      const int piece = std::min(n - done, 1 << 16);
      text.resize(size_t(done + piece));
      s.read(text.data() + done, piece);
      done += piece;
    }
    // Text is padded to a multiple of four bytes: a length of 5 occupies 8, so 3 bytes are skipped
    // to keep the next field in place.
    if (padded > n)
      s.seekRelative(padded - n);
    return text;
  }
  // Enters a block that must fit in the current one; returns its length or -1.
  int begin()
  {
    if (!has(4))
      return -1;
    int outer = s.blockRemaining();
    int len = s.beginBlock();
    // The length word takes 4 bytes of the outer block, so with 20 left the inner block may hold
    // at most 16. A longer one is closed here, and a caller that gets -1 must not close it again.
    if (len > outer - 4)
    {
      s.endBlock();
      ok = false;
      return -1;
    }
    return len;
  }
};

void read_body(ChunkReader &r, PhysicsResource::Body &b)
{
  b.name = r.string();
  b.tm = r.matrix();
  // Derived here from the matrix just read; the stream holds only the forward transform.
  b.invTm = inverse(b.tm);
  b.mass = r.real();
  b.inertia = r.point();
  // After the fixed fields a body holds tagged blocks in no required order, and shapes and frames
  // may repeat. A repeated material name replaces the earlier one.
  while (r.ok && r.s.blockRemaining() > 0)
  {
    if (r.begin() < 0)
      break;
    switch (r.integer())
    {
      case tag("Mat "): b.material = r.string(); break;
      case tag("Htm "):
      {
        PhysicsResource::Frame f;
        f.name = r.string();
        f.tm = r.matrix();
        b.frames.push_back(f);
        break;
      }
      case tag("Csph"):
      {
        PhysicsResource::Sphere sp;
        sp.center = r.point();
        sp.radius = r.real();
        b.spheres.push_back(sp);
        break;
      }
      case tag("Ccap"):
      {
        PhysicsResource::Capsule c;
        c.center = r.point();
        c.halfAxis = r.point();
        c.radius = r.real();
        b.capsules.push_back(c);
        break;
      }
      case tag("Cbox"):
      {
        PhysicsResource::Box box;
        box.tm = r.matrix();
        box.size = r.point();
        b.boxes.push_back(box);
        break;
      }
      // An unknown tag is no error: closing the block skips its contents, so data with additional
      // kinds still loads.
      default: break;
    }
    r.s.endBlock();
  }
}

// The name is the last field of a joint and may be absent: a block that ends before it gives an
// empty name, not a failure.
std::string optional_name(ChunkReader &r) { return r.s.blockRemaining() > 0 ? r.string() : std::string(); }

class PhysicsResourceFactory final : public ResourceFileFactory
{
public:
  void getClassId(int *out) override { *out = int(PhysicsResource::classId); }
  bool isClass(const int *id) override { return unsigned(*id) == PhysicsResource::classId; }
  const char *className() override { return "MorvuPhysics"; }
  DObject *load(IGenLoad &stream, int) override
  {
    PhysicsResource *r = new PhysicsResource;
    if (!r->load(stream))
    {
      // A resource that failed to load may be partly filled, so it is deleted here and the caller
      // gets null.
      delete r;
      return nullptr;
    }
    return r;
  }
};
} // namespace

bool PhysicsResource::load(IGenLoad &stream)
{
  ChunkReader r{stream};
  // The outermost block is opened directly because there is no enclosing block whose length could
  // check it.
  stream.beginBlock();
  while (r.ok && stream.blockRemaining() > 0)
  {
    if (r.begin() < 0)
      break;
    switch (r.integer())
    {
      case tag("body"):
        // Bodies are added in stream order, and that position is the index by which joints refer
        // to them.
        bodies.emplace_back();
        read_body(r, bodies.back());
        break;
      case tag("RJba"):
      {
        BallJoint j;
        j.bodyA = r.integer(), j.bodyB = r.integer();
        j.tm = r.matrix();
        j.lowerLimits = r.point(), j.upperLimits = r.point();
        j.swingDamping = r.real(), j.twistDamping = r.real();
        j.name = optional_name(r);
        ballJoints.push_back(j);
        break;
      }
      case tag("RJhi"):
      {
        HingeJoint j;
        j.bodyA = r.integer(), j.bodyB = r.integer();
        j.anchor = r.point(), j.axis = r.point(), j.unused1 = r.point(), j.unused2 = r.point();
        j.unused3 = r.real(), j.damping = r.real();
        j.name = optional_name(r);
        hingeJoints.push_back(j);
        break;
      }
      default: break;
    }
    stream.endBlock();
  }
  stream.endBlock();
  // Joints name bodies by index: one naming no body (or a body with itself) cannot be built.
  auto valid = [&](int a, int b) { return a >= 0 && b >= 0 && a < int(bodies.size()) && b < int(bodies.size()) && a != b; };
  // The indices are checked only after the whole stream is read, as a joint block may come before
  // the bodies it names.
  for (const BallJoint &j : ballJoints)
    r.ok = r.ok && valid(j.bodyA, j.bodyB);
  for (const HingeJoint &j : hingeJoints)
    r.ok = r.ok && valid(j.bodyA, j.bodyB);
  return r.ok;
}

void register_physics_resource_factory()
{
  // The static pointer creates the factory on the first call and keeps it for the life of the
  // process; later calls register the same object.
  static PhysicsResourceFactory *factory = new PhysicsResourceFactory;
  register_resource_file_factory(factory);
}
