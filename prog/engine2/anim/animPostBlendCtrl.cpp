// The post-blend controllers alignNode and rotateNode and their description readers.
#include <anim/mvu_animGraphState.h>
#include <anim/mvu_animPostBlendCtrl.h>
#include <dataBlock/mvu_dataBlock.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Turns skeleton nodes after blending, either to follow another node or by an angle parameter. The
// readers fill a controller with settings and node names and register it with the graph. initNodes
// resolves the names against a tree and stores the indices in the animation state, not in the
// controller, so one controller can serve several states. process reads those indices back and
// rewrites node matrices, so initNodes has to run first for each state. Both controllers do
// nothing at weights up to 0.001 and skip the quaternion blend from 0.999 up.
const float DEG = 3.1415927f / 180.0f;

[[noreturn]] void missing(const char *key)
{
  set_fatal_location("anim/animPostBlendCtrl", 40);
  fatal_error_no_callbacks("not found '%s' param", key);
}

// Rounding can push a term that should be zero slightly negative, and a plain square root would
// then yield NaN.
float root_or_zero(float x) { return x > 0 ? std::sqrt(x) : 0.0f; }

// Element r of column c.
float at(const TMatrix &m, int r, int c) { return m.col[c][r]; }

TMatrix rotation_part(const TMatrix &m) { return {{m.col[0], m.col[1], m.col[2], Point3()}}; }

// At 90 degrees Y goes to -Z, the opposite sense to anim_rotation_of_quat with a positive angle.
// rot_y and rot_z follow the same convention.
TMatrix rot_x(float a)
{
  if (a == 0)
    return TMatrix::IDENT;
  const float c = std::cos(a), s = std::sin(a);
  return {{Point3(1, 0, 0), Point3(0, c, -s), Point3(0, s, c), Point3()}};
}
TMatrix rot_y(float a)
{
  if (a == 0)
    return TMatrix::IDENT;
  const float c = std::cos(a), s = std::sin(a);
  return {{Point3(c, 0, s), Point3(0, 1, 0), Point3(-s, 0, c), Point3()}};
}
TMatrix rot_z(float a)
{
  if (a == 0)
    return TMatrix::IDENT;
  const float c = std::cos(a), s = std::sin(a);
  return {{Point3(c, -s, 0), Point3(s, c, 0), Point3(0, 0, 1), Point3()}};
}

// Multiplying by this on the right swaps the X and Z columns, and doing so twice restores them.
// Its determinant is -1, so one swap also changes handedness.
const TMatrix EXCHANGE = {{Point3(0, 0, 1), Point3(0, 1, 0), Point3(1, 0, 0), Point3()}};

float length(const Point3 &p) { return root_or_zero(p * p); }

// The blended rotation from a (weight 0) to b, scaled by the length of b's X axis.
TMatrix blend_rotation(const TMatrix &a, const TMatrix &b, float weight, float scale)
{
  const Quat q = quat_corrected_nlerp(anim_quat_of_rotation(a), anim_quat_of_rotation(b), weight);
  TMatrix m = anim_rotation_of_quat(q);
  for (int c = 0; c < 3; c++)
    m.col[c] = m.col[c] * scale;
  return m;
}

// Gives -1 for a name that is not found, and also for "::root" in an empty tree.
int resolve(const std::string &name, GeomNodeTree &tree)
{
  const int i = name == "::root" ? 0 : tree.findNodeIndexCI(name.c_str());
  return i >= 0 && i < tree.nodesCount() ? i : -1;
}

// Stored indices are checked again in process, against the tree passed to that call.
bool valid(int i, const GeomNodeTree &tree) { return i >= 0 && i < tree.nodesCount(); }

// Leaves column 3 alone, so the node keeps its position.
void set_world_rotation(GeomNode &node, const TMatrix &r)
{
  for (int c = 0; c < 3; c++)
    node.world.col[c] = r.col[c];
}
} // namespace

// The diagonal gives the size of each component but not its sign, so all 16 sign choices are tried
// and the one that best reproduces the off-diagonal elements wins. For 90 degrees about Z the
// sizes are 0, 0, 0.707, 0.707; equal signs on z and w give error 0, opposite signs give 8. A
// quaternion and its negative tie, and the first one found is kept.
Quat anim_quat_of_rotation(const TMatrix &src)
{
  TMatrix m = rotation_part(src);
  // A negative triple product means a mirrored matrix, which no quaternion can express, so one
  // axis is flipped first.
  if (m.col[0] * (m.col[1] % m.col[2]) < 0)
    m.col[2] = -m.col[2];
  const float m00 = at(m, 0, 0), m11 = at(m, 1, 1), m22 = at(m, 2, 2);
  const float mx = 0.5f * root_or_zero(1 + m00 - m11 - m22), my = 0.5f * root_or_zero(1 - m00 + m11 - m22);
  const float mz = 0.5f * root_or_zero(1 - m00 - m11 + m22), mw = 0.5f * root_or_zero(1 + m00 + m11 + m22);
  Quat best;
  float bestErr = 3.4028235e38f;
  for (float sx : {1.0f, -1.0f})
    for (float sy : {1.0f, -1.0f})
      for (float sz : {1.0f, -1.0f})
        for (float sw : {1.0f, -1.0f})
        {
          const float x = sx * mx, y = sy * my, z = sz * mz, w = sw * mw;
          const float d[6] = {2 * (x * y - w * z) - at(m, 0, 1), 2 * (x * y + w * z) - at(m, 1, 0), 2 * (x * z + w * y) - at(m, 0, 2),
            2 * (x * z - w * y) - at(m, 2, 0), 2 * (y * z - w * x) - at(m, 1, 2), 2 * (y * z + w * x) - at(m, 2, 1)};
          float err = 0;
          for (float e : d)
            err += e * e;
          if (err < bestErr)
          {
            bestErr = err;
            best = Quat(x, y, z, w);
          }
        }
  return best;
}

// Expects a unit quaternion, since the diagonal formulas rely on the squares adding up to 1. The
// translation is cleared.
TMatrix anim_rotation_of_quat(const Quat &q)
{
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  TMatrix m;
  m.col[0] = Point3(2 * (x * x + w * w) - 1, 2 * (x * y + z * w), 2 * (x * z - y * w));
  m.col[1] = Point3(2 * (x * y - z * w), 2 * (y * y + w * w) - 1, 2 * (y * z + x * w));
  m.col[2] = Point3(2 * (x * z + y * w), 2 * (y * z - x * w), 2 * (z * z + w * w) - 1);
  m.col[3] = Point3();
  return m;
}

// Align.

// The parameters are declared before the controller registers with the graph: a clashing one is a
// fatal error, and a controller that has registered cannot be unwound out of its constructor.
AnimPostBlendCtrlAlignNode::AnimPostBlendCtrlAlignNode(AnimationGraph &g, const char *name)
  : AnimPostBlendCtrlAlignNode(g, g.addInlinePtrParam((std::string("var") + name).c_str(), 8, ANIM_PARAM_PB_DATA))
{
}

AnimPostBlendCtrlAlignNode::AnimPostBlendCtrlAlignNode(AnimationGraph &g, int state_param)
  : AnimPostBlendCtrl(g), scaleTm(EXCHANGE), stateParam(state_param)
{
}

// Fills the 8 bytes reserved by the constructor: target first, then source. An unresolved name is
// stored as -1, which makes process leave the tree alone.
void AnimPostBlendCtrlAlignNode::initNodes(IAnimGraphState &state, GeomNodeTree &tree)
{
  const int32_t idx[2] = {resolve(targetNode, tree), resolve(srcNode, tree)};
  memcpy(state.getParamData(stateParam), idx, sizeof(idx));
}

void AnimPostBlendCtrlAlignNode::process(IAnimGraphState &state, float weight, GeomNodeTree &tree)
{
  int32_t idx[2];
  memcpy(idx, state.getParamData(stateParam), sizeof(idx));
  const int t = idx[0], s = idx[1];
  if (weight <= 0.001f || !valid(t, tree) || !valid(s, tree))
    return;
  // Both world matrices are read below, so the calculation must reach the higher index: 7 for
  // target 3 and source 7.
  tree.calcWtmUpTo(std::max(s, t));
  tree.invalidateWtmFrom(t);
  GeomNode &target = *tree.getNode(t);
  // Multiplying on the right applies rot in the source node's own axes.
  const TMatrix sr = rotation_part(tree.getNode(s)->world * rot);
  TMatrix r = sr;
  // The dot products multiply the target's local axes by the transpose of sr, expressing them in
  // the source's frame. If sr turns 90 degrees about Z, taking X to Y, a local X axis becomes (0,
  // -1, 0).
  if (useLocal)
    for (int c = 0; c < 3; c++)
      r.col[c] = Point3(target.local.col[c] * sr.col[0], target.local.col[c] * sr.col[1], target.local.col[c] * sr.col[2]);
  // The current rotation is put through scaleTm so that both ends of the blend have X and Z
  // swapped; at scale 1 the multiplication below swaps them back.
  if (weight < 0.999f)
    r = blend_rotation(rotation_part(target.world) * scaleTm, r, weight, length(r.col[0]));
  // The target's X axis becomes r's Z times scale.z, and its Z axis becomes r's X times scale.x.
  set_world_rotation(target, r * scaleTm);
  // The tree's first node has no parent: its local matrix is its world matrix.
  target.local = target.parent ? inverse(target.parent->world) * target.world : target.world;
}

// Rotate.

namespace
{
// Runs while the delegating constructor's argument is evaluated, so both parameters exist before
// the base constructor starts.
std::pair<int, int> add_rotate_params(AnimationGraph &g, const char *angle_param, const char *course_param)
{
  const int angle = g.addParam(angle_param, ANIM_PARAM_FLOAT);
  return {angle, g.addParam(course_param, ANIM_PARAM_FLOAT)};
}
} // namespace

AnimPostBlendCtrlRotateNode::AnimPostBlendCtrlRotateNode(AnimationGraph &g, const char *angle_param, const char *course_param)
  : AnimPostBlendCtrlRotateNode(g, add_rotate_params(g, angle_param, course_param))
{
}

AnimPostBlendCtrlRotateNode::AnimPostBlendCtrlRotateNode(AnimationGraph &g, std::pair<int, int> angle_course_params)
  : AnimPostBlendCtrl(g), angleParam(angle_course_params.first), courseParam(angle_course_params.second)
{
}

// Call once the target list is complete: it reserves 4 bytes per target, 12 for three, and
// initNodes writes one index for each. A target added later would make that write run past the
// reserved space.
void AnimPostBlendCtrlRotateNode::declareState(const char *name)
{
  stateParam = graph->addInlinePtrParam((std::string("var") + name).c_str(), 4 * int(targets.size()), ANIM_PARAM_PB_DATA);
}

void AnimPostBlendCtrlRotateNode::initNodes(IAnimGraphState &state, GeomNodeTree &tree)
{
  if (stateParam < 0 || targets.empty())
    return;
  std::vector<int32_t> idx;
  for (const std::string &name : targets)
    idx.push_back(resolve(name, tree));
  // Parents come before their children in the tree, so ascending order processes them first.
  std::sort(idx.begin(), idx.end(), [](int a, int b) { return a >= 0 && (b < 0 || a < b); });
  memcpy(state.getParamData(stateParam), idx.data(), idx.size() * sizeof(int32_t));
}

void AnimPostBlendCtrlRotateNode::process(IAnimGraphState &state, float weight, GeomNodeTree &tree)
{
  const int n = int(targets.size());
  if (weight <= 0.001f || n == 0 || stateParam < 0)
    return;
  std::vector<int32_t> idx(n);
  memcpy(idx.data(), state.getParamData(stateParam), n * sizeof(int32_t));
  // initNodes sorts unresolved entries to the end, as in 2, 5, -1, so a leading -1 means that no
  // target was found.
  if (idx[0] == -1)
    return;
  // Each target takes an equal share: 0.9 over three targets is 0.3 each. The result goes to sin
  // and cos as radians, whereas the course below is in degrees.
  const float angle = (state.getParamFloat(angleParam) * kMul + kAdd) / float(n);
  // Halved because a quaternion holds the half angle, and negated to reverse the turn. With the
  // reader's default axes, a course of 90 turns the direction (0, 0, 1) into (-1, 0, 0).
  const float h = -(state.getParamFloat(courseParam) + kCourseAdd) * DEG * 0.5f;
  // A zero rotAxis stays zero instead of being divided by its length.
  const Point3 ra = length(rotAxis) > 0 ? rotAxis * (1.0f / length(rotAxis)) : Point3();
  const Point3 axis = anim_rotation_of_quat(Quat(ra.x * std::sin(h), ra.y * std::sin(h), ra.z * std::sin(h), std::cos(h))) * dirAxis;
  // Remains the identity when the axis has no length; otherwise it becomes the axis-angle
  // rotation.
  TMatrix rotm = TMatrix::IDENT;
  if (const float len = length(axis); len > 0)
  {
    const float x = axis.x / len, y = axis.y / len, z = axis.z / len, c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    rotm.col[0] = Point3(x * x * k + c, x * y * k + z * s, x * z * k - y * s);
    rotm.col[1] = Point3(x * y * k - z * s, y * y * k + c, y * z * k + x * s);
    rotm.col[2] = Point3(x * z * k + y * s, y * z * k - x * s, z * z * k + c);
  }
  for (int i : idx)
  {
    if (!valid(i, tree))
      continue;
    // Repeated for each target, because the previous pass changed a node and invalidated the
    // matrices from its index on.
    tree.calcWtmUpTo(i);
    GeomNode &node = *tree.getNode(i);
    // Multiplying on the left turns the node about an axis given in world space.
    TMatrix nw = rotm * rotation_part(node.world);
    // Both ends are blended with X and Z swapped, and the final EXCHANGE swaps them back.
    if (weight < 0.999f)
      nw = blend_rotation(rotation_part(node.world) * EXCHANGE, nw * EXCHANGE, weight, length(nw.col[0])) * EXCHANGE;
    set_world_rotation(node, nw);
    tree.invalidateWtmFrom(i);
  }
}

// Readers.

void anim_read_align_node(AnimationGraph &graph, const DataBlock &b)
{
  const char *name = b.getStr("name", nullptr);
  if (!name)
    missing("name");
  AnimPostBlendCtrlAlignNode *ctrl = new AnimPostBlendCtrlAlignNode(graph, name);
  // Given in degrees; a missing key means no extra rotation.
  const Point3 e = b.getPoint3("rot_euler", Point3()) * DEG;
  // Applied to a vector from right to left: X first, then Y, then Z.
  ctrl->rot = rot_z(e.z) * rot_y(e.y) * rot_x(e.x);
  ctrl->useLocal = b.getBool("useLocal", false);
  const Point3 sc = b.getPoint3("scale", Point3(1, 1, 1));
  // EXCHANGE with the scale worked in; the default scale of 1 gives EXCHANGE itself.
  ctrl->scaleTm = {{Point3(0, 0, sc.z), Point3(0, sc.y, 0), Point3(sc.x, 0, 0), Point3()}};
  ctrl->targetNode = b.getStr("targetNode", "");
  ctrl->srcNode = b.getStr("srcNode", "");
  graph.registerBlendNode(ctrl, name);
}

// The three required keys are checked before the controller is created, so a missing one stops the
// load before any parameter is declared.
void anim_read_rotate_node(AnimationGraph &graph, const DataBlock &b)
{
  const char *name = b.getStr("name", nullptr);
  if (!name)
    missing("name");
  const char *param = b.getStr("param", nullptr);
  if (!param)
    missing("param");
  const char *course = b.getStr("axis_course", nullptr);
  if (!course)
    missing("axis_course");
  AnimPostBlendCtrlRotateNode *ctrl = new AnimPostBlendCtrlRotateNode(graph, param, course);
  ctrl->kMul = b.getReal("kMul", 1.0f);
  ctrl->kAdd = b.getReal("kAdd", 0.0f);
  ctrl->kCourseAdd = b.getReal("kCourseAdd", 0.0f);
  ctrl->rotAxis = b.getPoint3("rotAxis", Point3(0, 1, 0));
  ctrl->dirAxis = b.getPoint3("dirAxis", Point3(0, 0, 1));
  // The key may repeat, once for each node to turn, so the parameters are walked by index. Only
  // string values whose key matches exactly, case included, are taken.
  for (int i = 0; i < b.paramCount(); i++)
    if (b.getParamType(i) == DataBlock::TYPE_STRING && strcmp(param_name_text(b, i), "targetNode") == 0)
      ctrl->targets.push_back(b.getStr(i));
  // Has to follow the loop, since the reserved size depends on how many targets were read.
  ctrl->declareState(name);
  graph.registerBlendNode(ctrl, name);
}
