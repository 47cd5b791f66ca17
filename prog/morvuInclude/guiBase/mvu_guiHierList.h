// GuiHierList: a GuiVisualList whose items are backed by the nodes of a hierarchical data source,
// one record per item, single selection only. GuiFileList is one over the file-system tree of the
// search folders: the folders of a directory, then its plain files. Main thread only.
#pragma once
#include <guiBase/mvu_guiVisualList.h>
#include <string>
#include <vector>

// One file-system entry or path component; owns the nodes below it.
struct TreeNode
{
  enum
  {
    FOLDER = 0,
    FILE = 1,
  };
  TreeNode(int node_type, const char *node_name, const char *node_path) : type(node_type), name(node_name), path(node_path) {}
  ~TreeNode() { clearChildren(); }
  TreeNode(const TreeNode &) = delete;
  TreeNode &operator=(const TreeNode &) = delete;
  int childCount() const { return int(children.size()); }
  // Null outside 0..count-1.
  TreeNode *child(int index) const { return index >= 0 && index < childCount() ? children[index] : nullptr; }
  void clearChildren();
  // path + "/" + name.
  std::string fullPath() const { return path + "/" + name; }

  int type;
  std::string name;
  std::string path; // of the folder holding the entry
  std::vector<TreeNode *> children;
};

class GuiHierDataSource
{
public:
  virtual ~GuiHierDataSource() = default;
  virtual bool setRootDirectory(const char *directory) = 0;
  virtual const char *currentName() = 0;
  // Relative to the current node; false (the list unchanged) when the path does not exist.
  virtual bool open(const char *relative_path) = 0;
};

class GuiHierList : public GuiVisualList
{
public:
  // The list owns the data source.
  explicit GuiHierList(GuiHierDataSource *data_source = nullptr) : source(data_source) {}
  ~GuiHierList() override;
  void pushToLua(lua_State *L) override;
  // The keyboard, timing and hide delegates do nothing; the mouse one enters chosen folders.
  void initControlHandlers() override;
  void clearItems() override;
  // Selects the first index only.
  void selectRange(int from, int to) override;
  // Always single selection.
  void setMultiselect(bool on) override;
  // The node (owned from then on) and its item visual; without a visual neither is kept.
  virtual void addHierItem(TreeNode *node, GuiVisual *visual);

  // GUI_LIST_ITEM_CHOOSEN for the selected item: a folder is opened; true when it was.
  bool chooseSelected();
  int recordCount() const { return int(records.size()); }
  TreeNode *record(int index) const { return index >= 0 && index < recordCount() ? records[index] : nullptr; }
  GuiHierDataSource *dataSource() const { return source; }

protected:
  void setDataSource(GuiHierDataSource *data_source) { source = data_source; }

private:
  GuiHierDataSource *source;
  std::vector<TreeNode *> records;
};

class GuiFileList : public GuiHierList
{
public:
  // Rooted at "/": the top level of the search folders.
  GuiFileList();
  void pushToLua(lua_State *L) override;
  // The entry's name as a text item, folders with a trailing '/'.
  virtual void addFileItem(TreeNode *node);
};

// The file-system model of GuiFileList over the search folders.
class FileTreeModel : public GuiHierDataSource
{
public:
  explicit FileTreeModel(GuiFileList *owner_list) : owner(owner_list), root(TreeNode::FOLDER, "", "/") {}
  bool setRootDirectory(const char *directory) override;
  const char *currentName() override { return root.name.c_str(); }
  bool open(const char *relative_path) override;

private:
  void addEntries(const std::string &dir, bool folders);

  GuiFileList *owner;
  TreeNode root; // the current node
  TreeNode *walk = &root;
  std::string mask = "*";
};
