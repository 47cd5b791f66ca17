// StdGuiRender: the immediate-mode 2-D drawing layer under the GUI, one set of functions over one
// global render state. So far it keeps the frame bracket and the logical screen of the current
// frame, and answers the font cell size; drawing, fonts and the render cache build on this state.
#pragma once
#include <math/mvu_math3d.h>

namespace StdGuiRender
{
// Opens a frame with that logical size (0 on an axis: the device size). Frames do not nest.
void start_render(int width, int height);
void end_render();
bool is_render_started();
// The logical size of the current (or last) frame.
float screen_width();
float screen_height();
Point2 *get_screen_size();
// The render target in device pixels, {0, 0} until the renderer reads the target.
float device_width();
float device_height();
void set_device_size(float width, float height);
// {advance of the space, ascent} of the font; {1, 1} for an id at or beyond the loaded fonts.
Point2 get_font_cell_size(int font_id);
} // namespace StdGuiRender
