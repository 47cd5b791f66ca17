/*
 * Searches depth first through all orders of the targets, using the rows themselves as the path
 * under trial: cur is the target tried next, parent links back to the start and edgeCost holds the
 * turn. When an order beats the best total, cur is copied to best along that chain, and getBest
 * later follows best from row to row. The cells have to be filled before scanVariants, and getBest
 * reads what the last scan left.
 */
#include "tableScanner.h"
#include <sqplus/mvu_sqplus.h>

bool TableScanner::setSize(int size)
{
  if (size < 0)
    return false;
  n = size;
  rows.resize(size_t(n) + 1);
  for (Row &r : rows)
    r.cells.resize(size_t(n));
  return true;
}

bool TableScanner::set(int row, int col, float cost, const Point3 &dir, const Point3 &next)
{
  if (row < 0 || row > n || col < 0 || col >= n)
    return false;
  rows[row].cells[col] = {cost, dir, next};
  return true;
}

namespace
{
template <class Row>
float path_cost(const Row *x)
{
  float total = 0;
  for (; x; x = x->parent)
    total += x->cells[x->cur].cost + x->edgeCost;
  return total;
}
} // namespace

void TableScanner::scanVariants(const Point3 &start, float k)
{
  if (n == 0)
    return;
  bestTotal = 3.4028235e38f;
  Row &root = rows[0];
  root.parent = nullptr;
  std::vector<bool> used(size_t(n), false);
  for (int c = 0; c < n; c++)
  {
    root.cur = c;
    // The turn penalty: for unit vectors it is 0 straight on, k at a right angle and 2k for
    // turning back.
    root.edgeCost = (1 - start * root.cells[c].dir) * k;
    used[c] = true;
    visit(rows[c + 1], used, 1, &root, root.cells[c].next, k);
    used[c] = false;
  }
}

void TableScanner::visit(Row &r, std::vector<bool> &used, int depth, Row *parent, const Point3 &incoming, float k)
{
  r.parent = parent;
  // With all targets used, r is the row of the last one and has no outgoing edge, so the cost is
  // summed from its parent.
  if (depth == n)
  {
    float total = path_cost(parent);
    // Strictly less, so of equally cheap orders the one tried first, with the lower target indices
    // in front, is kept.
    if (total < bestTotal)
    {
      bestTotal = total;
      for (Row *x = parent; x; x = x->parent)
        x->best = x->cur;
    }
    return;
  }
  for (int c = 0; c < n; c++)
  {
    if (used[c])
      continue;
    r.cur = c;
    r.edgeCost = (1 - incoming * r.cells[c].dir) * k;
    used[c] = true;
    visit(rows[c + 1], used, depth + 1, &r, r.cells[c].next, k);
    used[c] = false;
  }
}

int TableScanner::getBest(int i) const
{
  if (rows.empty() || i < 0)
    return 0;
  int x = rows[0].best;
  // Stops after n - 1 steps: the last target's own best is not set by the scan and must not be
  // followed.
  for (int step = 0; step < i && step < n - 1; step++)
  {
    if (x >= n) // a scan made before the scanner shrank
      return 0;
    x = rows[x + 1].best;
  }
  return x < n ? x : 0;
}

namespace
{
SQInteger set_size(HSQUIRRELVM v, TableScanner &s)
{
  SQInteger n = 0;
  // Accepts integers alone, so 2.5 is an error and is not rounded.
  if (sq_gettype(v, 2) != OT_INTEGER)
    return sq_throwerror(v, "Incorrect function argument");
  sq_getinteger(v, 2, &n);
  if (!s.setSize(n))
    return sq_throwerror(v, "TableScanner size out of range");
  return 0;
}

SQInteger set_cell(HSQUIRRELVM v, TableScanner &s)
{
  using SqPlus::Arg;
  // Index 1 is the scanner itself, so the five arguments take 2 to 6.
  if (sq_gettop(v) < 6 || !Arg<int>::match(v, 2) || !Arg<int>::match(v, 3) || !Arg<float>::match(v, 4) ||
      !Arg<const Point3 &>::match(v, 5) || !Arg<const Point3 &>::match(v, 6))
    return sq_throwerror(v, "Incorrect function argument");
  if (!s.set(Arg<int>::get(v, 2), Arg<int>::get(v, 3), Arg<float>::get(v, 4), Arg<const Point3 &>::get(v, 5),
        Arg<const Point3 &>::get(v, 6)))
    return sq_throwerror(v, "TableScanner cell out of range");
  return 0;
}
} // namespace

void register_table_scanner_class()
{
  SqPlus::SQClassDef<TableScanner>("TableScanner")
    .funcVarArgs(&set_size, "setSize")
    .funcVarArgs(&set_cell, "set")
    .func(&TableScanner::scanVariants, "scanVariants")
    .func(&TableScanner::getBest, "getBest");
}
