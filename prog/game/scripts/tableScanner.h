// TableScanner: the scripts' search for the cheapest order of visiting n targets. Row 0 is the start,
// row k + 1 the state after target k; a cell holds an edge's cost, the direction it leaves in and the
// direction it arrives in. The search tries every order (n! of them) and keeps the first cheapest one.
#pragma once
#include <math/mvu_math3d.h>
#include <vector>

class TableScanner
{
public:
  // n + 1 rows of n cells; cells that existed keep their values. A negative size is refused.
  bool setSize(int n);
  // False for a row or column outside the size.
  bool set(int row, int col, float cost, const Point3 &dir, const Point3 &next);
  // Finds the cheapest order; with no targets there is nothing to order.
  void scanVariants(const Point3 &start, float k);
  // The target at position i of the cheapest order (0 for i < 0; positions past the last repeat it).
  int getBest(int i) const;
  int size() const { return n; }

private:
  struct Cell
  {
    float cost = 0;
    Point3 dir, next;
  };
  struct Row
  {
    int cur = 0, best = 0;
    std::vector<Cell> cells;
    Row *parent = nullptr;
    float edgeCost = 0;
  };
  std::vector<Row> rows;
  int n = 0;
  float bestTotal = 0;

  void visit(Row &r, std::vector<bool> &used, int depth, Row *parent, const Point3 &incoming, float k);
};

// The script class TableScanner with setSize, set, scanVariants and getBest.
void register_table_scanner_class();
