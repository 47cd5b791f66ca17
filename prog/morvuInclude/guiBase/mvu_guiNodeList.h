// GuiNodeList: a scrolling container whose children are laid out against its rectangle shifted by
// a vertical and a horizontal offset, reach the mouse only inside it and are drawn clipped to it
// by StdGuiNodeListRenderer. GuiPropEdit, the frame of a script-built property editor, is one
// that remembers for each child which accessor it edits and under which edit node it hangs;
// scripts report edits with GuiPropEditEvent (guiLua/mvu_widgetEvents.h) under
// GUI_PROPEDIT_PROP_CHANGED. Main thread only.
#pragma once
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <vector>

extern int CLSID_GuiNodeList, CLSID_GuiPropEdit, GUI_PROPEDIT_PROP_CHANGED;

class GuiNodeList : public GuiNode
{
public:
  GuiNodeList();
  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "GuiNodeList"; }
  void pushToLua(lua_State *L) override;
  int onEvent(Event &event) override;
  void initControlHandlers() override;
  // 8 itemSpacing, 9 borderSize after the node's eight.
  PropertiesAccess *getPropertiesAccess() override;

  // The scroll bounds from the children laid out unscrolled; nothing without children.
  void initScrollParams();
  // Computes the bounds first when they are not valid, clamps and lays the children out.
  void setVertScroll(float v);
  void setHorScroll(float v);
  float getVertScroll();
  float getHorScroll();
  // Up and left add to the offset (the content moves up and left), down and right take from it.
  void vertScrollUp(float delta) { setVertScroll(getVertScroll() + delta); }
  void vertScrollDown(float delta) { setVertScroll(getVertScroll() - delta); }
  void horScrollLeft(float delta) { setHorScroll(getHorScroll() + delta); }
  void horScrollRight(float delta) { setHorScroll(getHorScroll() - delta); }
  void vertScrollTop();
  void vertScrollBottom();
  void horScrollLeftEnd();
  void horScrollRightEnd();
  // Stacks the children from the top, itemSpacing apart, then computes the bounds.
  void arrangeVertically();
  // Unlinked from its old parent, inserted at index (clamped to the end), laid out; null does
  // nothing.
  virtual void addChildAtPos(GuiNode *child, int index);
  int getNumChildren() const { return children.size(); }
  // Null outside 0..count-1.
  GuiNode *getChild(int index) const;
  // -1 when it is not a child.
  int getChildIndex(const GuiNode *child) const;

  float vertScroll = 0, horScroll = 0;
  float minVertScroll = 0, maxVertScroll = 0, minHorScroll = 0, maxHorScroll = 0;
  bool scrollParamsValid = false;
  GuiDistance itemSpacing, borderSize;

private:
  void ensureScrollParams();
  int onWheel(Event &event);
};

// One record per child of a GuiPropEdit, in the children's order; plain pointers.
struct GuiPropEditRecord
{
  PropertiesAccess *properties;
  GuiNode *parentEditNode;
};

class GuiPropEdit : public GuiNodeList
{
public:
  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "GuiPropEdit"; }
  void pushToLua(lua_State *L) override;
  // An ordinary child gets an empty record.
  void addChild(GuiNode *child) override;
  void removeChild(GuiNode *child) override;
  void addChildAtPos(GuiNode *child, int index) override;

  // The editor itself as node records the root accessor; another node becomes a child at index
  // with its record.
  void addEditNode(GuiNode *node, int index, PropertiesAccess *properties, GuiNode *parent_edit_node);
  // Null when the node is no child or its record has no accessor.
  PropertiesAccess *getNodeEditingProp(const GuiNode *node) const;
  bool isEditNodeExpanded(const GuiNode *node) const;
  // The node is a child whose parent edit node is the ancestor or lies below it.
  bool isChildOfEditNode(const GuiNode *node, const GuiNode *ancestor) const;
  // Ends the program when the records and the children have fallen out of step.
  void checkRecords() const;

  std::vector<GuiPropEditRecord> records;
  PropertiesAccess *rootProperties = nullptr;

private:
  void insertRecord(int index, const GuiPropEditRecord &record);
};

class StdGuiNodeListRenderer : public GuiRenderer
{
public:
  const char *getClassName() override { return "StdGuiNodeListRenderer"; }
  void render(GuiNode &node, Event &event) override;
  void pushToLua(lua_State *L) override;
};

// The grey box look of the standard "StdNodeList" renderer.
StdGuiNodeListRenderer *make_std_node_list_renderer();
