// Inside the widgets: the box look the standard renderers are made of, and how a renderer draws
// a visual of its own on a node.
#pragma once
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_guiNode.h>

// A box visual filling its parent's rectangle.
inline StdGuiBoxVisual *make_filling_box(unsigned back, unsigned border, float thickness)
{
  auto *box = new StdGuiBoxVisual(E3DCOLOR(back), E3DCOLOR(border), thickness);
  box->rect.init(0, 0, 0);
  box->rect.xSize.parentWidth = box->rect.ySize.parentHeight = 100;
  return box;
}

// A renderer's own visual, laid out against the node it is drawn on; nothing for none.
inline void draw_laid_out(GuiVisual *v, GuiNode &node, Event &event)
{
  if (!v)
    return;
  v->recalcRect(node.screen, &node.rect);
  v->render(event);
}

// Pushes the viewport of the two corners (normalised); StdGuiRender::restore_viewport pops it.
inline void push_clip(float x0, float y0, float x1, float y1)
{
  BBox2 clip;
  clip.lim[0] = Point2(x0, y0);
  clip.lim[1] = Point2(x1, y1);
  StdGuiRender::normalize_viewport_rect(clip);
  StdGuiRender::set_viewport(clip);
}
