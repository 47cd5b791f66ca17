// The cross-fade of two owned visuals by an activity between 0 and 1.
#include "guiVisuals_local.h"

namespace
{
const GuiVisualProp morph_props[] = {{"activity", PROPTYPE_REAL}};

class GuiMorphingVisualPropertiesAccess final : public GuiOwnPropsAccess<GuiMorphingVisual>
{
public:
  explicit GuiMorphingVisualPropertiesAccess(GuiMorphingVisual *m) : GuiOwnPropsAccess(m, morph_props) {}
  float getReal(int i) override { return i == 5 ? v().activity : defaultGetReal(i); }
  bool setReal(int i, float a) override
  {
    if (i != 5)
      return false;
    // The negated comparison also catches NaN, which becomes 0. Likewise -0.2 gives 0 and 1.7
    // gives 1.
    v().activity = !(a >= 0.f) ? 0.f : a > 1.f ? 1.f : a;
    return true;
  }
};

// The opacity reaches the visual and, last to first and depth first, its descendants.
void set_tree_opacity(GuiVisual &v, float o)
{
  // The value replaces the opacity of each visual in the tree and is not multiplied with it, so an
  // opacity set on a descendant is lost at the next render.
  v.setOpacity(o);
  for (int i = v.children.size() - 1; i >= 0; i--)
    if (v.children[i])
      set_tree_opacity(*v.children[i], o);
}

void render_at(GuiVisual *v, float o, Event &event)
{
  if (!v)
    return;
  set_tree_opacity(*v, o);
  v->render(event);
}
} // namespace

GuiMorphingVisual::~GuiMorphingVisual() { delete_gui_visual_slots({&visual0, &visual1}); }

void GuiMorphingVisual::recalcRect(const GuiScreenInfo *screen, const GuiRect *parent_rect)
{
  // The base call must come first: it updates rect, against which both visuals are then laid out.
  GuiVisual::recalcRect(screen, parent_rect);
  for (GuiVisual *v : {visual0, visual1})
    if (v)
      v->recalcRect(screen, &rect);
}

void GuiMorphingVisual::render(Event &event)
{
  const double a = activity;
  // Near either end a single visual is drawn, at full opacity. In between both are: activity 0.25
  // gives visual0 0.75 and visual1 0.25.
  if (a <= 0.001)
    render_at(visual0, 1.f, event);
  else if (a >= 0.999)
    render_at(visual1, 1.f, event);
  else
  {
    render_at(visual0, 1.f - activity, event);
    render_at(visual1, activity, event);
  }
  // Drawn last, so the base content lies over the cross-fade.
  GuiVisual::render(event);
}

GuiVisual *GuiMorphingVisual::findVisual(int name_id)
{
  // The two slots come before the base search, and visual0 wins when both have the name.
  for (GuiVisual *v : {visual0, visual1})
    if (v && same_gui_name(v->name, name_id))
      return v;
  return GuiVisual::findVisual(name_id);
}

GuiVisual *GuiMorphingVisual::getVisual(int name_id)
{
  if (GuiVisual *v = findVisual(name_id))
    return v;
  return GuiVisual::getVisual(name_id);
}

PropertiesAccess *GuiMorphingVisual::getPropertiesAccess() { return own_props_access<GuiMorphingVisualPropertiesAccess>(properties, this); }
