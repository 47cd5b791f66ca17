// Inside the widgets: the accessors that number a widget's own properties after the eight of
// GuiNode, made once and kept by the widget.
#pragma once
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_propertiesAccess.h>

struct GuiWidgetProp
{
  const char *name;
  int type;
};

template <class W>
class GuiWidgetPropsAccess : public GuiNodePropertiesAccess
{
public:
  template <int N>
  GuiWidgetPropsAccess(W *widget, const GuiWidgetProp (&props)[N]) : GuiNodePropertiesAccess(widget), own(props), count(N)
  {
  }
  int getPropCount() override { return 8 + count; }
  int getPropType(int i) override { return mine(i) ? own[i - 8].type : GuiNodePropertiesAccess::getPropType(i); }
  const char *getPropName(int i) override { return mine(i) ? own[i - 8].name : GuiNodePropertiesAccess::getPropName(i); }

protected:
  bool mine(int i) const { return i >= 8 && i < 8 + count; }
  // Null once the widget is gone.
  W *w() { return target ? static_cast<W *>(static_cast<GuiNode *>(target)) : nullptr; }

private:
  const GuiWidgetProp *own;
  int count;
};

template <class A, class W>
PropertiesAccess *widget_props_access(W *widget)
{
  if (!widget->properties)
  {
    widget->properties = new A(widget);
    widget->properties->addRef();
  }
  return widget->properties;
}
