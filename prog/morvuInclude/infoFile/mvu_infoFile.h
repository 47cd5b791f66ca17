// Info files: a small read-only text format of named values and nested blocks, where a block may inherit the
// entries of another, queried by dotted key paths with a default for every miss. Integer values are integer
// expressions evaluated by InfoExpr. The vehicle engine reads its ".crv" torque curves with it.
#pragma once

struct InfoNode
{
  enum
  {
    COMMENT = 0,
    VALUE = 1,
    BLOCK = 2,
  };
  int type;
  char *value; // C library copy, or null
  char *name;  // C library copy; comments are named ";"
  InfoNode *next;
  InfoNode *child;
  InfoNode *inherit; // searched when a name is not among the own children
  InfoNode *parent;
};

class InfoFile
{
public:
  // A file that cannot be opened leaves only the root: every query answers its default.
  explicit InfoFile(const char *fileName);
  ~InfoFile();
  InfoFile(const InfoFile &) = delete;
  InfoFile &operator=(const InfoFile &) = delete;

  int getInt(const char *path, int def) const;
  float getFloat(const char *path, float def) const;

private:
  char *fileName;
  InfoNode *root;
};

struct InfoExpr
{
  // The value of an integer expression; 0 for an empty text. When the expression needs more room than the
  // evaluator's program has, *tooLong is set (when given) and 0 is answered.
  static int evaluate(const char *text, bool *tooLong = nullptr);
};
