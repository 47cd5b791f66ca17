#include "w32_decommitted.h"

// Records are disjoint and never touch one another: a new range absorbs every record it overlaps
// or touches, so one pass over the table finds them all.
namespace w32
{
namespace
{
bool touches(const PageRange &a, const PageRange &b) { return a.begin <= b.end && b.begin <= a.end; }
bool overlaps(const PageRange &a, const PageRange &b) { return a.begin < b.end && b.begin < a.end; }
char *lower(char *a, char *b) { return a < b ? a : b; }
char *higher(char *a, char *b) { return a > b ? a : b; }
} // namespace

bool DecommittedPages::note(PageRange range)
{
  if (range.begin >= range.end)
    return true;
  PageRange *free = nullptr;
  for (PageRange &r : ranges)
  {
    if (r.begin && touches(r, range))
    {
      range = {lower(r.begin, range.begin), higher(r.end, range.end)};
      r = {};
    }
    if (!r.begin && !free)
      free = &r;
  }
  if (!free)
    return false;
  *free = range;
  return true;
}

bool DecommittedPages::takeOne(PageRange range, PageRange &part, PageRange &spill)
{
  spill = {};
  for (PageRange &r : ranges)
  {
    if (!r.begin || !overlaps(r, range))
      continue;
    PageRange below = {r.begin, range.begin};
    PageRange above = {range.end, r.end};
    part = {higher(r.begin, range.begin), lower(r.end, range.end)};
    r = {};
    if (below.begin < below.end)
      r = below;
    if (above.begin < above.end)
    {
      if (!r.begin)
        r = above;
      else if (!note(above))
        spill = above;
    }
    return true;
  }
  return false;
}
} // namespace w32
