// The list renderer: background, hilights behind the hilited and the selected items, the default
// look of the other visible items and the items, clipped to the list's inner area.
#include <guiBase/mvu_guiVisualListExt.h>
#include <guiBase/mvu_stdGuiRender.h>
#include "guiWidgets_local.h"
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiClass.h>

StdGuiVisualListRenderer::~StdGuiVisualListRenderer() noexcept(false)
{
  // The renderer owns these visuals. Without noexcept(false) on the destructor, an exception
  // thrown while deleting one would end the program.
  delete_gui_visual_slots({&selectedHilight, &mouseHilight, &defaultItem, &backVisual, &frontVisual});
}

void StdGuiVisualListRenderer::pushToLua(lua_State *L) { lua_gui_push(L, static_cast<GuiRenderer *>(this), "StdGuiVisualListRenderer"); }

namespace
{
// Fits the visual to r just before drawing it, so one hilight or default visual can serve many
// items in turn. v must not be null.
void draw_in(GuiVisual *v, const GuiScreenInfo *screen, const GuiRect &r, Event &event)
{
  v->recalcRect(screen, &r);
  v->render(event);
}

GuiRect resolved(float left, float top, float width, float height)
{
  GuiRect r;
  r.left = left, r.top = top, r.width = width, r.height = height;
  return r;
}
} // namespace

void StdGuiVisualListRenderer::render(GuiNode &node, Event &event)
{
  GuiVisualList &list = gui_rtti_cast<GuiVisualList>(node, CLSID_GuiVisualList, "GuiVisualList");
  if (backVisual)
    draw_in(backVisual, node.screen, node.rect, event);
  if (node.backVisual)
    node.backVisual->render(event);
  // The item rects, the selected rects and the visible range are read below, so the layout has to
  // come first.
  list.layoutItems();
  // One border, evaluated on the vertical axis, is used on all four sides: a 100 by 50 node at 0,
  // 0 with border 2 clips to 2, 2 and 98, 48.
  const float b = list.borderSize.evalY(node.screen, &node.rect);
  const GuiRect &r = node.rect;
  BBox2 clip;
  clip.lim[0] = Point2(r.left + b, r.top + b);
  clip.lim[1] = Point2(r.left + r.width - b, r.top + r.height - b);
  StdGuiRender::normalize_viewport_rect(clip);
  StdGuiRender::set_viewport(clip);
  const int n = list.itemCount();
  GuiVisual *first_selected = list.selection.size() ? list.selection[0] : nullptr;
  if (n > 0)
  {
    GuiVisual *hilited = list.getItem(list.hiliteIndex);
    // The first selected item gets no mouse hilight, so the two hilights do not overlap on it.
    if (mouseHilight && hilited && hilited != first_selected)
      draw_in(mouseHilight, node.screen, hilited->rect, event);
    if (selectedHilight)
      for (const SelectedItemRect &s : list.selectedRects)
        if (s.visible)
          draw_in(selectedHilight, node.screen, resolved(s.left, s.top, s.width, s.height), event);
    // The check against n keeps the loop inside the items when lastVisible lies past the end.
    for (int i = list.firstVisible; i <= list.lastVisible && i < n; i++)
    {
      GuiVisual *item = list.items[i];
      bool shown_selected = false;
      // selectedRects and selection are read with the same index, so a rect must have its item at
      // the same place in selection.
      for (int k = 0; k < list.selectedRects.size(); k++)
        shown_selected = shown_selected || (list.selectedRects[k].visible && list.selection[k] == item);
      // The hilited item goes without the default look even if no mouseHilight is set.
      if (defaultItem && i != list.hiliteIndex && !shown_selected)
        draw_in(defaultItem, node.screen, item->rect, event);
      item->render(event);
    }
  }
  StdGuiRender::restore_viewport();
  if (frontVisual)
    draw_in(frontVisual, node.screen, node.rect, event);
  if (node.frontVisual)
    node.frontVisual->render(event);
}

// The caller gets a new renderer with just a background and a selection hilight assigned here;
// both belong to the renderer and are deleted with it.
StdGuiVisualListRenderer *make_std_visual_list_renderer()
{
  auto *r = new StdGuiVisualListRenderer;
  r->backVisual = make_filling_box(0xFF787878u, 0xFF101010u, 1.f);
  r->selectedHilight = make_filling_box(0xFF646464u, 0xFF000000u, 0.f);
  return r;
}
