// GuiVisualListExt: a ready-made scrolling list, a vertical GuiVisualList with a slider along its
// right edge and an up and a down button, kept in step with the list's scroll position; and
// StdGuiVisualListRenderer, which draws a list with hilights behind the hilited and selected
// items, clipped to the list's inner area. Main thread only.
#pragma once
#include <guiBase/mvu_guiButton.h>
#include <guiBase/mvu_guiSlider.h>
#include <guiBase/mvu_guiVisualList.h>

extern int CLSID_GuiVisualListExt;

class GuiVisualListExt : public GuiNode
{
public:
  GuiVisualListExt();
  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "GuiVisualListExt"; }
  void pushToLua(lua_State *L) override;
  void initControlHandlers() override;
  virtual void createParts();

  // The slider update of GUI_LIST_ITEM_SIZE.
  void recalcSlider();
  void setUseSlider(bool on);

  // Children: the node tree owns them.
  GuiSlider *slider = nullptr;
  GuiVisualList *list = nullptr;
  GuiButton *upButton = nullptr, *downButton = nullptr;
  bool useSlider = true, buttonHeld = false, buttonRepeating = false;
  float stepScroll = 0.1f, buttonStep = 0, buttonTimer = 0, delayTime = 0.3f;
  GuiDistance sliderWidth;

private:
  int onPartEvent(Event &event);
  int onTimestep(Event &event);
  GuiButton *makeButton(int align);
};

class StdGuiVisualListRenderer : public GuiRenderer
{
public:
  ~StdGuiVisualListRenderer() noexcept(false) override;
  const char *getClassName() override { return "StdGuiVisualListRenderer"; }
  void render(GuiNode &node, Event &event) override;
  void pushToLua(lua_State *L) override;

  GuiVisual *selectedHilight = nullptr, *mouseHilight = nullptr, *defaultItem = nullptr; // owned
};

// The looks of the standard "StdVisualList" renderer.
StdGuiVisualListRenderer *make_std_visual_list_renderer();
// The standard renderers and hit testers ("StdBox", "StdButton", "StdGuiSliderRenderer",
// "StdVisualList", "StdTextEdit", "StdNodeList", "GuiSliderHittester", and "SolidBox" when none is registered yet) and the
// class that "Button" blocks create.
void register_gui_widget_renderers();
