// Post-blend controllers: after a blend, alignNode gives a target node the orientation of a source
// node (with an offset rotation and an axis exchange), rotateNode turns nodes about an axis by a
// parameter's angle. Node indices are resolved per character into the state.
#pragma once
#include <anim/mvu_animGraph.h>
#include <math/mvu_math3d.h>
#include <string>
#include <utility>
#include <vector>

class DataBlock;

enum AnimPostBlendClassId : unsigned
{
  ANIM_PB_ALIGN_NODE_CID = 0x20000301,
  ANIM_PB_ROTATE_NODE_CID = 0x20000302,
};

class AnimPostBlendCtrlAlignNode : public AnimPostBlendCtrl
{
public:
  // The state keeps {int32 targetIndex; int32 srcIndex} in the inline parameter "var" + name.
  AnimPostBlendCtrlAlignNode(AnimationGraph &graph, const char *name);
  bool isSubOf(unsigned id) override { return id == ANIM_PB_ALIGN_NODE_CID || AnimPostBlendCtrl::isSubOf(id); }
  void initNodes(IAnimGraphState &state, GeomNodeTree &tree) override;
  void process(IAnimGraphState &state, float weight, GeomNodeTree &tree) override;

  std::string targetNode, srcNode;
  TMatrix rot = TMatrix::IDENT;
  TMatrix scaleTm; // X axis (0, 0, sz), Y axis (0, sy, 0), Z axis (sx, 0, 0)
  int stateParam;
  bool useLocal = false;

private:
  AnimPostBlendCtrlAlignNode(AnimationGraph &graph, int state_param);
};

class AnimPostBlendCtrlRotateNode : public AnimPostBlendCtrl
{
public:
  AnimPostBlendCtrlRotateNode(AnimationGraph &graph, const char *angle_param, const char *course_param);
  bool isSubOf(unsigned id) override { return id == ANIM_PB_ROTATE_NODE_CID || AnimPostBlendCtrl::isSubOf(id); }
  // Once the targets are known: one int32 node index per target in "var" + name.
  void declareState(const char *name);
  void initNodes(IAnimGraphState &state, GeomNodeTree &tree) override;
  void process(IAnimGraphState &state, float weight, GeomNodeTree &tree) override;

  std::vector<std::string> targets;
  float kMul = 1, kAdd = 0, kCourseAdd = 0; // kCourseAdd in degrees
  int stateParam = -1, angleParam, courseParam;
  Point3 rotAxis{0, 1, 0}, dirAxis{0, 0, 1};

private:
  AnimPostBlendCtrlRotateNode(AnimationGraph &graph, std::pair<int, int> angle_course_params);
};

// The readers of the "alignNode" and "rotateNode" description blocks: each registers its
// controller under the block's "name".
void anim_read_align_node(AnimationGraph &graph, const DataBlock &block);
void anim_read_rotate_node(AnimationGraph &graph, const DataBlock &block);

// Rotation helpers of the post-blend pass: the quaternion of a 3x3 rotation (the best of the sign
// choices for the off-diagonal entries) and the rotation of a quaternion.
Quat anim_quat_of_rotation(const TMatrix &m);
TMatrix anim_rotation_of_quat(const Quat &q);
