// The property editor's frame: one record per child, kept in the children's order.
#include "../guiLua/guiNames_local.h"
#include <guiBase/mvu_guiNodeList.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <debug/mvu_fatal.h>

// Statics in one source file initialise in the order they are defined, so each id set must stand
// above the id that is added to it.
static StaticNameIds prop_edit_class_ids(event_handler_class_name_map());
int CLSID_GuiPropEdit = prop_edit_class_ids.add("CLSID_GuiPropEdit");
static StaticNameIds prop_edit_event_ids(event_class_name_map());
int GUI_PROPEDIT_PROP_CHANGED = prop_edit_event_ids.add("GUI_PROPEDIT_PROP_CHANGED");

bool GuiPropEdit::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiPropEdit) || GuiNodeList::isSubOf(class_id); }

void GuiPropEdit::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_GuiPropEdit);
  class_id = CLSID_GuiPropEdit;
}

void GuiPropEdit::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiPropEdit"); }

// Keeps the rule that records[i] describes children[i]: the lookups find a child's index and use
// it directly in records, so unequal lengths would give a wrong or out-of-range record.
void GuiPropEdit::checkRecords() const
{
  if (int(records.size()) != children.size())
    MVU_FATAL("GuiPropEdit: %d edit records for %d children", int(records.size()), children.size());
}

// Call it once the child is in the list, since the closing check compares both lengths. The index
// is clamped: with 3 records, -1 inserts at 0 and 9 at 3.
void GuiPropEdit::insertRecord(int index, const GuiPropEditRecord &record)
{
  const int at = index < 0 ? 0 : index > int(records.size()) ? int(records.size()) : index;
  records.insert(records.begin() + at, record);
  checkRecords();
}

void GuiPropEdit::addChild(GuiNode *child)
{
  // A child moved to the end leaves its record first.
  if (child && child->parent == this)
    child->unlink();
  const int before = children.size();
  GuiNodeList::addChild(child);
  // A refused child (null, or one that would make a cycle) gets no record.
  if (children.size() != before)
    insertRecord(int(records.size()), {nullptr, nullptr});
}

void GuiPropEdit::addChildAtPos(GuiNode *child, int index) { addEditNode(child, index, nullptr, nullptr); }

void GuiPropEdit::removeChild(GuiNode *child)
{
  // One index serves both erasures, so it is taken before either list changes; a node that is not
  // a child changes nothing.
  const int i = getChildIndex(child);
  if (i < 0)
    return;
  checkRecords();
  children.erase(i);
  records.erase(records.begin() + i);
}

void GuiPropEdit::addEditNode(GuiNode *node, int index, PropertiesAccess *properties, GuiNode *parent_edit_node)
{
  if (!node)
    return;
  // The editor passed as its own node only sets the root properties; index and parent_edit_node
  // are ignored.
  if (node == this)
  {
    rootProperties = properties;
    return;
  }
  // A node already here leaves its place and record first, so the insertion index counts the
  // children as they are after that.
  if (node->parent == this)
    node->unlink();
  const int before = children.size();
  GuiNodeList::addChildAtPos(node, index);
  // The record goes where the child actually landed, not at the requested index, so the two lists
  // stay aligned.
  if (children.size() != before)
    insertRecord(getChildIndex(node), {properties, parent_edit_node});
}

PropertiesAccess *GuiPropEdit::getNodeEditingProp(const GuiNode *node) const
{
  checkRecords();
  const int i = getChildIndex(node);
  // Null means either that the node is not a child or that its record has no properties, as after
  // addChild.
  return i >= 0 ? records[i].properties : nullptr;
}

bool GuiPropEdit::isEditNodeExpanded(const GuiNode *node) const
{
  checkRecords();
  // Records made by addChild have a null parentEditNode, which a null node would match.
  if (!node)
    return false;
  for (const GuiPropEditRecord &r : records)
    if (r.parentEditNode == node)
      return true;
  return false;
}

bool GuiPropEdit::isChildOfEditNode(const GuiNode *node, const GuiNode *ancestor) const
{
  checkRecords();
  const int i = node && ancestor ? getChildIndex(node) : -1;
  if (i < 0)
    return false;
  for (const GuiNode *p = records[i].parentEditNode; p; p = p->parent)
    if (p == ancestor)
      return true;
  return false;
}
