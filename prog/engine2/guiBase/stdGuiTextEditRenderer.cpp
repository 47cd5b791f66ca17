// The text edit's standard renderer: the text in its font and colour inside the borders, the
// caret while the edit holds the keyboard focus.
#include "guiWidgets_local.h"
#include <guiBase/mvu_guiTextEdit.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <math.h>

void StdGuiTextEditRenderer::pushToLua(lua_State *L) { lua_gui_push(L, static_cast<GuiRenderer *>(this), "StdGuiTextEditRenderer"); }

void StdGuiTextEditRenderer::render(GuiNode &node, Event &event)
{
  GuiTextEdit &edit = gui_text_edit_cast(node);
  draw_laid_out(backVisual, node, event);
  if (node.backVisual)
    node.backVisual->render(event);
  Event recalc(RECALC_GUI_RECT_EVENT, &node, false);
  node.handleEvent(recalc, nullptr);
  // get_char_bbox is given no font, so the edit's font is made current before the caret is
  // measured.
  StdGuiRender::set_font(edit.font, 0);
  const GuiRect *parent = node.parent ? &node.parent->rect : nullptr;
  const float bx = edit.borderX.evalX(node.screen, parent), by = edit.borderY.evalY(node.screen, parent);
  const GuiRect &r = node.rect;
  float x = r.left + bx;
  const float y = r.top + by, iw = r.width - 2 * bx, ih = r.height - 2 * by;
  const BBox2 caret_box = StdGuiRender::get_char_bbox(caretChar);
  // A caret character without a box counts as 0 wide, instead of taking the difference of an empty
  // box's limits.
  const float caret_w = caret_box.isEmpty() ? 0.f : caret_box.lim[1].x - caret_box.lim[0].x;
  // This comes before the drawing, which starts the string at firstVisible and puts the caret at
  // distance before from x.
  const float before = edit.scrollToCaret(iw, caret_w);
  push_clip(x, y, x + iw, y + ih);
  StdGuiRender::set_color(edit.textColor);
  const float baseline = floorf(r.top + (ih + edit.ascent) * 0.5f + 0.5f);
  if (edit.centerAligned)
  {
    const float offset = (iw - before - caret_w) * 0.5f;
    // Text is never pushed left of the border: with iw 200, before 190 and caret_w 20 the offset
    // is -5 and x stays; with before 80 it is 50 and x moves.
    if (offset > 0)
      x += offset;
  }
  StdGuiRender::goto_xy(Point2(x, baseline));
  StdGuiRender::draw_str(edit.getText() + edit.firstVisible, -1);
  if (edit.caretOn && get_keyboard_focus() == &node)
  {
    StdGuiRender::goto_xy(Point2(x + before, baseline));
    StdGuiRender::draw_char(caretChar);
  }
  // The clip ends here, so the front visuals may cover the borders too.
  StdGuiRender::restore_viewport();
  draw_laid_out(frontVisual, node, event);
  if (node.frontVisual)
    node.frontVisual->render(event);
}
