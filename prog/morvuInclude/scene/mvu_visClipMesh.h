// The vis-clip-mesh display, a debugging aid for visibility clip meshes: its settings from
// "config/visclipmesh.cfg" and the one dynamic vertex buffer it owns. Nothing fills or draws the
// buffer here.
#pragma once

class CfgReader;
class Vbuffer;

namespace VisClipMesh
{
enum
{
  MODE_NONE = 0,
  MODE_WIRE = 1,
  MODE_TRANS = 2,
};

struct State
{
  bool use = false;
  bool enable = false;
  bool zTest = false;
  float groundOffset = 0;
  float radius = 0;
  int mode = MODE_NONE;
  Vbuffer *buffer = nullptr;
};

// Reads section "visclipmesh"; with the display in use makes the buffer (a failure is fatal).
// Returns whether the display is switched on.
bool init(CfgReader &cfg);
void release();
const State &state();
} // namespace VisClipMesh
