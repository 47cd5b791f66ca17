// The hierarchical list: item records parallel to the items, single selection, entering a chosen
// folder; the file list's items.
#include <guiBase/mvu_guiHierList.h>
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_luaGuiClass.h>

void TreeNode::clearChildren()
{
  for (TreeNode *c : children)
    delete c;
  children.clear();
}

GuiHierList::~GuiHierList()
{
  for (TreeNode *n : records)
    delete n;
  records.clear();
  delete source;
}

void GuiHierList::pushToLua(lua_State *L) { lua_gui_push(L, static_cast<GuiNode *>(this), "GuiHierList"); }

void GuiHierList::initControlHandlers()
{
  auto ignore = [](void *, Event &, EventHandlerHub *) { return int(CONT_HANDLING); };
  getEventDelegates(GUI_PROCESS_KEYBOARD_EVENT).append(this, ignore, 8);
  getEventDelegates(TIMESTEP_EVENT).append(this, ignore, 8);
  getEventDelegates(GUI_HIDE_EVENT).append(this, ignore, 8);
  getEventDelegates(GUI_PROCESS_MOUSE_EVENT).append(this, [](void *o, Event &e, EventHandlerHub *) {
    auto *pc = dynamic_cast<StdPcInputEvent *>(&e);
    if (!pc || !same_event_id(pc->inputEventId, GUI_LIST_ITEM_CHOOSEN))
      return int(CONT_HANDLING);
    static_cast<GuiHierList *>(o)->chooseSelected();
    return int(STOP_HANDLING);
  }, 8);
}

void GuiHierList::clearItems()
{
  for (TreeNode *n : records)
    delete n;
  records.clear();
  GuiVisualList::clearItems();
}

void GuiHierList::selectRange(int from, int) { selectItem(from, true); }

void GuiHierList::setMultiselect(bool) { GuiVisualList::setMultiselect(false); }

void GuiHierList::addHierItem(TreeNode *node, GuiVisual *visual)
{
  // Record i belongs to item i only while every record comes with its item.
  if (!visual || !addItem(visual, itemCount()))
  {
    delete node;
    return;
  }
  records.push_back(node);
}

bool GuiHierList::chooseSelected()
{
  TreeNode *node = record(getSelectedIndex());
  if (!node || node->type != TreeNode::FOLDER || !source)
    return false;
  // The model re-lists the items, which deletes this node: the path is copied first.
  const std::string path = node->fullPath();
  return source->open(path.c_str());
}

GuiFileList::GuiFileList() : GuiHierList(nullptr)
{
  setDataSource(new FileTreeModel(this));
  dataSource()->setRootDirectory("/");
}

void GuiFileList::pushToLua(lua_State *L) { lua_gui_push(L, static_cast<GuiNode *>(this), "GuiFileList"); }

void GuiFileList::addFileItem(TreeNode *node)
{
  const std::string label = node->type == TreeNode::FOLDER ? node->name + "/" : node->name;
  addHierItem(node, new StdGuiSimpleTextVisual(E3DCOLOR(255, 255, 255, 255), label.c_str()));
}
