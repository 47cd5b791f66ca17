// The work cycle's 3-D driver over the engine's Direct3D 9 driver (namespace Driver3d): the one the
// program installs with set_driver3d_seam. The driver's windows are the program's own (win32 stand-in).
#pragma once

class Driver3dSeam;
Driver3dSeam *dx9_driver3d();
