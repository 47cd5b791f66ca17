// The frame bracket and logical screen of the GUI render state.
#include <guiBase/mvu_stdGuiRender.h>

namespace
{
struct FrameState
{
  Point2 deviceSize{0, 0};
  Point2 screenSize{0, 0};
  bool started = false;
};
FrameState frame;
} // namespace

namespace StdGuiRender
{
void start_render(int width, int height)
{
  frame.screenSize = Point2(width > 0 ? float(width) : frame.deviceSize.x, height > 0 ? float(height) : frame.deviceSize.y);
  frame.started = true;
}

void end_render() { frame.started = false; }
bool is_render_started() { return frame.started; }
float screen_width() { return frame.screenSize.x; }
float screen_height() { return frame.screenSize.y; }
Point2 *get_screen_size() { return &frame.screenSize; }
float device_width() { return frame.deviceSize.x; }
float device_height() { return frame.deviceSize.y; }

void set_device_size(float width, float height)
{
  frame.deviceSize = Point2(width, height);
  frame.screenSize = frame.deviceSize;
}

// No fonts are loaded yet: every id is beyond the count.
Point2 get_font_cell_size(int) { return Point2(1, 1); }
} // namespace StdGuiRender
