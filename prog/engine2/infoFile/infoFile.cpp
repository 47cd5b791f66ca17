// Info files: the parser that builds the node tree, and lookups by dotted key path.
#include <infoFile/mvu_infoFile.h>

#include "infoFileStream.h"

#include <memory/mvu_mem.h>

#include <new>
#include <stdlib.h>
#include <string.h>
#include <string>

namespace
{
constexpr int MAX_TEXT = 255;
constexpr int MAX_OPEN_BLOCKS = 10;

InfoNode *new_node(int type, const char *name, InfoNode *parent)
{
  void *block = default_allocator->alloc(sizeof(InfoNode));
  return new (block) InfoNode{type, nullptr, strdup(name), nullptr, nullptr, nullptr, parent};
}

void free_nodes(InfoNode *node)
{
  while (node)
  {
    InfoNode *next = node->next;
    free_nodes(node->child);
    free(node->value);
    free(node->name);
    default_allocator->free(node);
    node = next;
  }
}

void append_child(InfoNode *block, InfoNode *node)
{
  InfoNode **link = &block->child;
  while (*link)
    link = &(*link)->next;
  *link = node;
}

// The first child named part, looked for along the inherit chain.
const InfoNode *find_child(const InfoNode *block, const char *part, size_t length)
{
  for (; block; block = block->inherit)
    for (const InfoNode *node = block->child; node; node = node->next)
      if (strlen(node->name) == length && strncmp(node->name, part, length) == 0)
        return node;
  return nullptr;
}

// The node a dotted path names from the root, or null; an empty path names the root.
const InfoNode *resolve(const InfoNode *root, const char *path)
{
  if (!*path)
    return root;
  const InfoNode *block = root;
  for (const char *part = path;;)
  {
    const char *dot = strchr(part, '.');
    size_t length = dot ? size_t(dot - part) : strlen(part);
    const InfoNode *node = find_child(block, part, length);
    if (!node)
      return nullptr;
    if (!dot)
      return node;
    if (node->type != InfoNode::BLOCK)
      return nullptr;
    block = node;
    part = dot + 1;
  }
}

class Parser
{
public:
  Parser(InfoFileStream &in, InfoNode *root) : in(in), root(root) { open[0] = root; }
  void run();

private:
  InfoFileStream &in;
  InfoNode *root;
  InfoNode *open[MAX_OPEN_BLOCKS];
  int depth = 1;
  InfoNode *last = nullptr;

  InfoNode *innermost() const { return open[depth - 1]; }
  bool nextToken(std::string &token);
  std::string restOfLine();
  void inherit(const std::string &path);
};

bool is_blank(int ch) { return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t'; }

bool Parser::nextToken(std::string &token)
{
  int ch;
  do
    ch = in.get();
  while (is_blank(ch));
  if (ch == EOF)
    return false;
  token.assign(1, char(ch));
  if (strchr(";{}=~", ch))
    return true;
  // A name runs up to a space, a line end, "=" or "~"; TAB and braces belong to it.
  while (token.size() < MAX_TEXT)
  {
    ch = in.get();
    if (ch == EOF)
      break;
    if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '=' || ch == '~')
    {
      in.unget(ch);
      break;
    }
    token += char(ch);
  }
  return true;
}

std::string Parser::restOfLine()
{
  std::string text;
  while (text.size() < MAX_TEXT)
  {
    int ch = in.get();
    if (ch == EOF || ch == '\n' || ch == '\r')
      break;
    text += char(ch);
  }
  return text;
}

// The last node is always the newest and has no children yet, so a block only ever inherits an older one and the
// inherit chains cannot loop.
void Parser::inherit(const std::string &path)
{
  const InfoNode *target = resolve(root, path.c_str());
  if (!target || target->type != InfoNode::BLOCK || !target->child)
    return;
  last->type = InfoNode::BLOCK;
  last->inherit = const_cast<InfoNode *>(target);
}

void Parser::run()
{
  std::string token;
  while (nextToken(token))
  {
    char kind = token.size() == 1 ? token[0] : 0;
    if (kind == '=')
    {
      if (last)
      {
        free(last->value);
        last->value = strdup(restOfLine().c_str());
      }
    }
    else if (kind == '{')
    {
      if (last)
      {
        last->type = InfoNode::BLOCK;
        if (depth == MAX_OPEN_BLOCKS)
          depth--;
        open[depth++] = last;
      }
    }
    else if (kind == '}')
    {
      if (depth > 1)
        depth--;
    }
    else if (kind == ';')
    {
      InfoNode *comment = new_node(InfoNode::COMMENT, ";", innermost());
      comment->value = strdup(restOfLine().c_str());
      append_child(innermost(), comment);
      last = comment;
    }
    else if (kind == '~')
    {
      if (last)
        inherit(restOfLine());
    }
    else
    {
      last = new_node(InfoNode::VALUE, token.c_str(), innermost());
      append_child(innermost(), last);
    }
  }
}

// The value text a key path leads to, or null for a miss.
const char *lookup(const InfoNode *root, const char *path)
{
  const InfoNode *node = resolve(root, path ? path : "");
  return node ? node->value : nullptr;
}
} // namespace

InfoFile::InfoFile(const char *name) : fileName(strdup(name ? name : "")), root(new_node(InfoNode::BLOCK, "root", nullptr))
{
  InfoFileStream in(fileName);
  if (in.isOpen())
    Parser(in, root).run();
}

InfoFile::~InfoFile()
{
  free_nodes(root);
  free(fileName);
}

int InfoFile::getInt(const char *path, int def) const
{
  const char *value = lookup(root, path);
  if (!value)
    return def;
  bool tooLong = false;
  int result = InfoExpr::evaluate(value, &tooLong);
  return tooLong ? def : result;
}

float InfoFile::getFloat(const char *path, float def) const
{
  const char *value = lookup(root, path);
  return value ? float(atof(value)) : def;
}
