// The record of decommitted pages that may still hold their old bytes: a decommit lets the system
// take them lazily, so a later commit must zero what the system has not taken yet. A fixed table
// off every heap, since the engine's own heap sits on top of these calls.
#pragma once

namespace w32
{
struct PageRange
{
  char *begin;
  char *end;
};

class DecommittedPages
{
public:
  static constexpr int CAPACITY = 256;

  // False when the table has no room for the range; the caller must then drop the pages itself.
  bool note(PageRange range);
  // Takes the part of one record inside range off the record; false when none is left. Where that
  // would split a record and the table is full, the record's part above range comes off too, in
  // spill, for the caller to drop (spill is empty otherwise).
  bool takeOne(PageRange range, PageRange &part, PageRange &spill);

private:
  PageRange ranges[CAPACITY] = {};
};
} // namespace w32
