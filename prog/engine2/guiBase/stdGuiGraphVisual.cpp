// The line graph, drawn straight with the device: the GUI frame is ended around the line strip.
#include "guiVisuals_local.h"
#include <guiBase/mvu_stdGuiRender.h>
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_drv3dTex.h>
#include <d3d9.h>
#include <algorithm>

// Draws a list of values as one line strip from a vertex buffer of device pixel positions. New
// values or a new rect only set vertexCount to 0, and the next render rebuilds the buffer before
// drawing. Because the strip bypasses StdGuiRender, render closes the GUI frame, sets the device
// state itself and then opens a frame of the same logical size.
StdGuiGraphVisual::~StdGuiGraphVisual()
{
  if (vb)
    vb->destroy();
}

void StdGuiGraphVisual::setValues(const float *v, int count)
{
  values.assign(v, v + (count > 0 ? count : 0));
  vertexCount = 0;
}

void StdGuiGraphVisual::recalcRect(const GuiScreenInfo *screen, const GuiRect *parent_rect)
{
  GuiVisual::recalcRect(screen, parent_rect);
  vertexCount = 0;
}

// Device pixels of the target: the values spread evenly from the left edge to the right one.
void StdGuiGraphVisual::buildVertices()
{
  const int n = int(values.size());
  const Point2 s = *StdGuiRender::get_scale();
  const float x0 = rect.left * s.x, y1 = (rect.top + rect.height) * s.y - 1;
  const float w = rect.width * s.x - 1, h = rect.height * s.y - 1;
  float top = topValue;
  // Without a positive topValue the largest value reaches the top edge. max_element needs at least
  // one value, which render checks first.
  if (!(top > 0))
    top = *std::max_element(values.begin(), values.end());
  if (vb)
    vb->destroy();
  vb = Driver3d::create_vb(D3DFVF_XYZRHW, n * 16, 0);
  float *out = nullptr;
  if (!vb || !vb->lock(0, uint32_t(n) * 16, reinterpret_cast<void **>(&out), 0))
    return;
  for (int i = 0; i < n; i++)
  {
    const float k = top > 0 ? values[size_t(i)] / top : 0.f;
    // Width 100 at scale 2 gives w = 199, so five values stand 49.75 pixels apart. A lone value
    // would divide by zero, so it stays at the left edge.
    out[i * 4 + 0] = x0 + (n > 1 ? w * float(i) / float(n - 1) : 0.f);
    out[i * 4 + 1] = y1 - h * k;
    out[i * 4 + 2] = 0.f;
    out[i * 4 + 3] = 1.f;
  }
  vb->unlock();
  // Set only after a successful fill: a failed create or lock leaves 0, so nothing is drawn and
  // the next render tries again.
  vertexCount = n;
}

void StdGuiGraphVisual::render(Event &event)
{
  if (isHidden() || values.empty())
    return;
  // Flushes the GUI triangles gathered so far, so they are drawn before the line. Viewports pushed
  // inside the frame must have been restored by now, or this call is fatal.
  StdGuiRender::end_render();
  if (!vertexCount)
    buildVertices();
  IDirect3DDevice9 *d = Driver3d::get_device();
  Driver3d::set_pixel_shader(-1);
  Driver3d::set_vertex_shader(-1);
  Driver3d::settex(0, nullptr);
  Driver3d::set_cull(D3DCULL_NONE);
  Driver3d::set_z_write(false);
  d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  Driver3d::set_alpha_blend(false);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, lineColor.u);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  Driver3d::set_fvf_vdecl(D3DFVF_XYZRHW);
  Driver3d::setvsrc(0, vb, 16);
  int vx, vy, vw, vh;
  float minz, maxz;
  Driver3d::getview(vx, vy, vw, vh, minz, maxz);
  const Point2 s = *StdGuiRender::get_scale();
  Driver3d::setview(int(rect.left * s.x), int(rect.top * s.y), int(rect.width * s.x), int(rect.height * s.y), 0, 0);
  if (vertexCount > 1)
    Driver3d::draw(Driver3d::PRIM_LINESTRIP, 0, vertexCount - 1);
  // start_render does not set the device viewport, so the old one is put back here.
  Driver3d::setview(vx, vy, vw, vh, minz, maxz);
  // The logical size of the frame that was interrupted.
  const Point2 logical = *StdGuiRender::get_screen_size();
  StdGuiRender::start_render(int(logical.x), int(logical.y));
  GuiVisual::render(event);
}
