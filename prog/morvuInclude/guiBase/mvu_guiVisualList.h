// GuiVisualList: the GUI's general list, an ordered array of item visuals (owned) laid out along
// one axis with a fixed item size, scrolled smoothly, with single or multiple selection, per-item
// activation fed to the items' opacity, and keyboard and mouse input; everything it does is sent
// as events on its own hub. Main thread only.
#pragma once
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRect.h>

class GuiVisualListEvent;
class StdPcInputEvent;

extern int CLSID_GuiVisualList, GUI_LIST_ITEM_SELECTED, GUI_LIST_ITEM_UNSELECTED, GUI_LIST_ITEM_CHOOSEN,
  GUI_LIST_ITEM_CLICK, GUI_LIST_ITEM_DBLCLICK, GUI_LIST_ITEM_HILITE_ON_EVENT, GUI_LIST_ITEM_HILITE_OFF_EVENT,
  GUI_LIST_ITEM_SCROLL, GUI_LIST_ITEM_SIZE;

enum
{
  DKEY_HOME = 199,
  DKEY_UP = 200,
  DKEY_PRIOR = 201,
  DKEY_LEFT = 203,
  DKEY_RIGHT = 205,
  DKEY_END = 207,
  DKEY_DOWN = 208,
  DKEY_NEXT = 209,
};

// Where a selected item was drawn at the last layout (its laid-out rectangle); itemIndex is the
// index it had when selected.
struct SelectedItemRect
{
  int itemIndex;
  bool visible;
  float left, top, width, height;
};

class GuiVisualList : public GuiNode
{
public:
  GuiVisualList();
  ~GuiVisualList() override;

  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "GuiVisualList"; }
  void pushToLua(lua_State *L) override;
  void initControlHandlers() override;
  GuiVisual *findVisual(int name_id) override;
  PropertiesAccess *getPropertiesAccess() override;

  virtual void scrollUp(float pixels);
  virtual void scrollDown(float pixels);
  virtual void setScrollPos(float pixels, bool notify);
  virtual void scrollTop();
  virtual void scrollBottom();
  virtual void clearItems();
  // The list owns the visual from then on; null and a visual already in the list are refused.
  virtual bool addItem(GuiVisual *visual, int index);
  virtual bool removeItem(GuiVisual *visual);
  virtual bool removeItemAt(int index);
  virtual void setItemSpacing(const GuiDistance &d) { itemSpacing.setTerms(d); }
  virtual void setBorderSize(const GuiDistance &d) { borderSize.setTerms(d); }
  virtual void setFixedItemHeight(const GuiDistance &d) { fixedItemHeight.setTerms(d); }
  virtual void setSelection(int index);
  virtual void selectVisual(GuiVisual *visual, bool scroll);
  virtual void selectItem(int index, bool scroll);
  virtual void selectRange(int from, int to);
  virtual void unselectVisual(GuiVisual *visual);
  virtual void unselectItem(int index);
  virtual void unselectAll();
  virtual bool isVisualSelected(GuiVisual *visual) const;
  virtual bool isSelected(int index) const;
  virtual int getItemIndex(GuiVisual *visual) const;
  virtual GuiVisual *getItem(int index) const;
  virtual void setMultiselect(bool on);
  virtual void setKeepSelection(bool on);
  virtual void layoutItems();
  virtual void scrollItem(int index);

  int itemCount() const { return items.size(); }
  int getSelectedIndex() const;
  float contentLength() const;
  float viewLength() const;
  void syncActivation();
  // Unselects all, selects as selectItem does and moves the scroll at once.
  void instantSelectItem(int index, bool scroll);
  void setHiliteItem(int index);

  Tab<GuiVisual *> items;
  Tab<float> activation;
  bool multiselect = false, enableDragOrdering = false, keepSelection = false, vertical = true, centerSelection = false;
  float activationOnTime = 0, activationOffTime = 0, slowSelectThreshold = 0.5f;
  float scrollSpeed = 0, scrollSpeedRangeFactor = 0;
  Tab<GuiVisual *> selection;
  int rangeAnchor = -1;
  bool disableSelection = false;
  Tab<SelectedItemRect> selectedRects;
  float scrollPos = 0, scrollTarget = 0;
  GuiDistance itemSpacing, fixedItemHeight, borderSize;
  int firstVisible = 0, lastVisible = 0, hiliteIndex = -1, dragIndex = -1;
  bool keyHeld = false, keyRepeating = false;
  float keyTimer = 0, delayTime = 0.3f, stepScroll = 0.1f;
  int lastKey = 0, lastModifiers = 0;
  bool clearedDuringEvent = false;

private:
  float eval(const GuiDistance &d) const { return d.evalY(screen, &rect); }
  float itemSize() const { return eval(fixedItemHeight); }
  float pitch() const { return itemSize() + eval(itemSpacing); }
  float axisStart() const { return vertical ? rect.top : rect.left; }
  float axisLength() const { return vertical ? rect.height : rect.width; }
  bool validIndex(int i) const { return i >= 0 && i < items.size(); }
  int sendItemEvent(int event_id, GuiVisual *item, int index, bool *can_select = nullptr);
  void sendPassUp(int event_id);
  void applyScrollTarget(bool jump);
  void speedStep(float dt);
  void updateVisibleRange();
  void dropSelectionAt(int position, int item_index);
  int onTimestep(Event &event);
  int onKeyboard(Event &event);
  int onMouse(Event &event);
  int onHide();
  void processNavigationKey();
  void selectOnly(int index);
  int pointerIndex(const StdPcInputEvent &pc);
};
