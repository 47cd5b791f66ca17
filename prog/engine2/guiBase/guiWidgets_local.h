// Inside the widgets: the box look the standard renderers are made of.
#pragma once
#include <guiBase/mvu_stdGuiVisuals.h>

// A box visual filling its parent's rectangle.
inline StdGuiBoxVisual *make_filling_box(unsigned back, unsigned border, float thickness)
{
  auto *box = new StdGuiBoxVisual(E3DCOLOR(back), E3DCOLOR(border), thickness);
  box->rect.init(0, 0, 0);
  box->rect.xSize.parentWidth = box->rect.ySize.parentHeight = 100;
  return box;
}
