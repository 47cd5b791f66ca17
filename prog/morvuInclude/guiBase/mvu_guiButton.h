// GuiButton: the push button, which turns the mouse input routed to it into button events and
// draws its up, down, hilite and grayed looks through StdGuiButtonRenderer. The widgets' event
// ids live here too. Main thread only.
#pragma once
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>

extern int GUI_BUTTON_DOWN_EVENT, GUI_BUTTON_UP_EVENT, GUI_BUTTON_PRESSED_EVENT, GUI_BUTTON_DBLCLICK_EVENT,
  GUI_BUTTON_HILITE_EVENT;

class GuiButton : public GuiNode
{
public:
  GuiButton();
  // Deletes each distinct visual it holds once, releases the event and sound ids.
  ~GuiButton() override;

  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "GuiButton"; }
  void pushToLua(lua_State *L) override;
  void initControlHandlers() override;
  GuiVisual *findVisual(int name_id) override;
  PropertiesAccess *getPropertiesAccess() override;
  virtual void setPressed(bool pressed, bool notify);

  bool isPressed() const { return flags & FLAG_PRESSED; }
  // The event of a left click, a right click or a left double click; one reference each.
  void setEventName(int &slot, const char *name);
  // Null or empty: no click sound.
  void setClickSound(const char *name);

  // Owned; a setter that replaces one hands the old visual back to its caller.
  GuiVisual *upVisual = nullptr, *downVisual = nullptr, *hiliteVisual = nullptr, *grayedVisual = nullptr;
  int pressEvent, rclickEvent, dblclickEvent;
  bool checked = false;
  int clickSound; // gui_sounds_name_map, -1 none

private:
  int onMouse(Event &event);
  int onHide();
  int onCaptureLost();
  void send(int event_id);
};

class StdGuiButtonRenderer : public GuiRenderer
{
public:
  ~StdGuiButtonRenderer() noexcept(false) override;
  const char *getClassName() override { return "StdGuiButtonRenderer"; }
  void render(GuiNode &node, Event &event) override;
  void pushToLua(lua_State *L) override;

  GuiVisual *upVisual = nullptr, *downVisual = nullptr, *hiliteVisual = nullptr, *grayedVisual = nullptr; // owned
};

// The box looks of the standard "StdButton" renderer.
StdGuiButtonRenderer *make_std_button_renderer();
