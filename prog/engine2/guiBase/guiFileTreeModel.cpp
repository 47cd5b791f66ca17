// The file list's model: a directory of the search folders listed as its folders, then its plain
// files, each in the order the search finds them.
#include <guiBase/mvu_guiHierList.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_findFile.h>
#include <osApiWrappers/mvu_path.h>
#include <string.h>

namespace
{
const char *skip_slash(const char *p) { return *p == '/' || *p == '\\' ? p + 1 : p; }

std::string normalized(std::string path)
{
  normalize_path(path.data());
  return path.c_str();
}
} // namespace

bool FileTreeModel::setRootDirectory(const char *directory)
{
  if (!directory || !path_exists(directory))
    return false;
  const char *rest = skip_slash(directory);
  root.name = rest;
  root.path = rest;
  return open("");
}

bool FileTreeModel::open(const char *relative_path)
{
  const std::string p = relative_path ? relative_path : "";
  if (!path_exists(normalized(root.name + p).c_str()))
    return false;
  owner->clearItems();
  root.clearChildren();
  walk = &root;
  const char *rest = skip_slash(p.c_str());
  while (*rest)
  {
    const char *slash = strchr(rest, '/');
    const std::string component = slash ? std::string(rest, slash) : std::string(rest);
    auto *node = new TreeNode(TreeNode::FOLDER, component.c_str(), walk->name.empty() ? walk->path.c_str() : walk->fullPath().c_str());
    walk->children.push_back(node);
    walk = node;
    if (!slash)
      break;
    rest = slash + 1;
  }
  const std::string dir = walk->path + "/" + walk->name;
  addEntries(dir, true);
  addEntries(dir, false);
  return true;
}

void FileTreeModel::addEntries(const std::string &dir, bool folders)
{
  // Relative, so the search stays inside the search folders (an absolute mask would list the
  // disk's own root).
  std::string search = normalized(dir + "/" + mask);
  search.erase(0, search.find_first_not_of("/\\"));
  FindData find;
  for (bool found = find_first_file(search.c_str(), FIND_FOLDERS, &find); found; found = find_next_file(&find))
    if (bool(find.attr & FILE_ATTR_FOLDER) == folders)
      owner->addFileItem(new TreeNode(folders ? TreeNode::FOLDER : TreeNode::FILE, find.name, dir.c_str()));
  find_close(&find);
}
