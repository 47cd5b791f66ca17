// GuiSlider: the scroll bar and value slider, a value between two bounds with a knob whose length
// shows the page size, dragged, paged from the track or stepped by the wheel; its hit tester tells
// knob and track apart and StdGuiSliderRenderer draws the knob. Main thread only.
#pragma once
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>

extern int CLSID_GuiSlider, GUI_SLIDER_POS_CHANGED, GUI_SLIDER_POS_CHANGING;

class GuiSlider : public GuiNode
{
public:
  GuiSlider();
  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "GuiSlider"; }
  void pushToLua(lua_State *L) override;
  void initControlHandlers() override;
  PropertiesAccess *getPropertiesAccess() override;

  // Quantised and clamped; setPos sends the event only when the value changed.
  void setPos(float value, int event_id);
  void assignPos(float value);
  float getPos() const { return pos; }
  void setMin(float v);
  void setMax(float v);
  void setPageSize(float v) { pageSize = v > 0 ? v : 0; }
  void setUnit(float v) { unit = v > 0 ? v : 0; }
  void setWheelScrollSize(float v) { wheelScrollSize = v; }
  float getWheelScrollSize() const { return wheelScrollSize; }
  void pageScroll(float direction);
  void scrollBy(float delta) { setPos(pos + delta, GUI_SLIDER_POS_CHANGED); }
  void calcKnob();
  bool isDragging() const { return dragging; }

  float min = 0, max = 99, pos = 0, pageSize = 10, unit = 1;
  GuiDistance minKnobSize;
  GuiRect knob;
  bool horizontal = true, alwaysDragKnob = false;
  float wheelScrollSize = 10, delayTime = 0.3f, stepScroll = 0.1f;

private:
  float quantised(float v) const;
  float axisLength() const { return horizontal ? rect.width : rect.height; }
  float knobLength() const { return horizontal ? knob.width : knob.height; }
  float knobStart() const { return horizontal ? knob.left : knob.top; }
  float nodeStart() const { return horizontal ? rect.left : rect.top; }
  float along(const Point2 &p) const { return horizontal ? p.x : p.y; }
  void setPosFromKnobOffset(float offset, float free_length);
  int onMouse(Event &event);
  int onTimestep(Event &event);
  int onHide();

  bool dragging = false, autoScrollActive = false, autoScrollStarted = false;
  float grabOffset = 0, dragCoord = 0, pageDirection = 0, autoScrollTimer = 0;
  Point2 lastMouse{0, 0};
};

// 0 outside, 1 on the knob, 2 on the track toward min, 3 toward max (a bool hitTest answers
// "inside").
class GuiSliderHittester : public GuiHittester
{
public:
  const char *getClassName() override { return "GuiSliderHittester"; }
  bool hitTest(GuiNode &node, const Point2 &point, bool flag) override { return zone(node, point, flag) != 0; }
  int zone(GuiNode &node, const Point2 &point, bool flag);
};

class StdGuiSliderRenderer : public GuiRenderer
{
public:
  ~StdGuiSliderRenderer() noexcept(false) override;
  const char *getClassName() override { return "StdGuiSliderRenderer"; }
  void render(GuiNode &node, Event &event) override;
  void pushToLua(lua_State *L) override;

  GuiVisual *knobVisual = nullptr; // owned
};

// The knob look of the standard "StdGuiSliderRenderer".
StdGuiSliderRenderer *make_std_slider_renderer();
// The slider a node stands for, or the fatal RTTI_cast message.
GuiSlider &gui_slider_cast(GuiNode &node);
