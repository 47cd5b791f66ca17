// Committed pages: a page committed again after a decommit reads as zeros, however the system
// gave it back, and a page that stayed committed keeps its bytes.
#include <win32/w32_memory.h>
#include "../w32_decommitted.h"
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
const size_t page = size_t(sysconf(_SC_PAGESIZE));

enum Op
{
  COMMIT,
  WRITE,
  DECOMMIT
};
struct Step
{
  Op op;
  int first;
  int count;
};

// Every byte of page i holds a nonzero mark once written.
unsigned char mark(int i) { return static_cast<unsigned char>(i % 255 + 1); }

// Per page: 'w' its mark, '0' zeros, '?' anything else.
std::string read_pages(const char *base, const std::string &which)
{
  std::string seen;
  for (size_t i = 0; i < which.size(); i++)
  {
    if (which[i] == '.')
    {
      seen += '.';
      continue;
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(base + i * page);
    bool zeros = true, marks = true;
    for (size_t b = 0; b < page; b++)
    {
      zeros = zeros && p[b] == 0;
      marks = marks && p[b] == mark(int(i));
    }
    seen += zeros ? '0' : marks ? 'w' : '?';
  }
  return seen;
}

void run(char *base, const std::vector<Step> &steps)
{
  for (const Step &s : steps)
  {
    char *at = base + size_t(s.first) * page;
    size_t size = size_t(s.count) * page;
    if (s.op == COMMIT)
      ASSERT_EQ(VirtualAlloc(at, size, MEM_COMMIT, PAGE_READWRITE), at);
    else if (s.op == DECOMMIT)
      ASSERT_TRUE(VirtualFree(at, size, MEM_DECOMMIT));
    else
      for (int i = s.first; i < s.first + s.count; i++)
        memset(base + size_t(i) * page, mark(i), page);
  }
}

struct Reservation
{
  explicit Reservation(size_t pages) : base(static_cast<char *>(VirtualAlloc(nullptr, pages * page, MEM_RESERVE, PAGE_READWRITE))) {}
  ~Reservation() { VirtualFree(base, 0, MEM_RELEASE); }
  char *base;
};
} // namespace

TEST(VirtualMemory, RecommittedPagesReadZerosAndCommittedOnesKeepTheirBytes)
{
  struct Case
  {
    const char *name;
    std::vector<Step> steps;
    const char *expect; // per page of 8: 'w' written mark, '0' zeros, '.' not read
  };
  const Case cases[] = {
    {"committed, written, decommitted, committed", {{COMMIT, 0, 4}, {WRITE, 0, 4}, {DECOMMIT, 0, 4}, {COMMIT, 0, 4}}, "0000...."},
    {"committed pages committed again", {{COMMIT, 0, 4}, {WRITE, 0, 4}, {COMMIT, 0, 4}}, "wwww...."},
    {"a commit over decommitted and committed pages", {{COMMIT, 0, 8}, {WRITE, 0, 8}, {DECOMMIT, 2, 3}, {COMMIT, 0, 8}}, "ww000www"},
    {"part of a decommitted range", {{COMMIT, 0, 8}, {WRITE, 0, 8}, {DECOMMIT, 1, 6}, {COMMIT, 3, 2}}, "w..00..w"},
    {"the rest of it later", {{COMMIT, 0, 8}, {WRITE, 0, 8}, {DECOMMIT, 1, 6}, {COMMIT, 3, 2}, {WRITE, 3, 2}, {COMMIT, 0, 8}}, "w00ww00w"},
    {"overlapping decommits", {{COMMIT, 0, 8}, {WRITE, 0, 8}, {DECOMMIT, 0, 4}, {DECOMMIT, 2, 4}, {COMMIT, 0, 8}}, "000000ww"},
    {"touching decommits, committed in pieces", {{COMMIT, 0, 8}, {WRITE, 0, 8}, {DECOMMIT, 0, 2}, {DECOMMIT, 2, 2}, {COMMIT, 1, 2}, {WRITE, 1, 2}, {COMMIT, 0, 4}}, "0ww0wwww"},
    {"written again after a recommit", {{COMMIT, 0, 4}, {WRITE, 0, 4}, {DECOMMIT, 0, 4}, {COMMIT, 0, 4}, {WRITE, 0, 2}, {COMMIT, 0, 4}}, "ww00...."},
    {"decommitted twice in rounds", {{COMMIT, 0, 4}, {WRITE, 0, 4}, {DECOMMIT, 0, 4}, {COMMIT, 0, 4}, {WRITE, 0, 4}, {DECOMMIT, 0, 4}, {COMMIT, 0, 4}}, "0000...."},
    {"reserved pages never committed", {{COMMIT, 0, 2}, {WRITE, 0, 2}, {COMMIT, 4, 3}}, "ww..000."},
    {"reserved pages next to decommitted ones", {{COMMIT, 0, 2}, {WRITE, 0, 2}, {DECOMMIT, 0, 2}, {COMMIT, 0, 8}}, "00000000"},
    {"committed, never written, decommitted", {{COMMIT, 0, 8}, {DECOMMIT, 0, 8}, {COMMIT, 0, 8}}, "00000000"},
    {"a decommit of no bytes", {{COMMIT, 0, 4}, {WRITE, 0, 4}, {DECOMMIT, 1, 0}, {COMMIT, 0, 4}}, "wwww...."},
    {"decommitted before any commit", {{DECOMMIT, 0, 4}, {COMMIT, 0, 4}}, "0000...."},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Reservation r(8);
    ASSERT_NE(r.base, nullptr);
    run(r.base, c.steps);
    EXPECT_EQ(read_pages(r.base, c.expect), c.expect);
  }
}

TEST(VirtualMemory, RangesCoverEveryPageTheyTouch)
{
  Reservation r(4);
  run(r.base, {{COMMIT, 0, 4}, {WRITE, 0, 4}});
  ASSERT_TRUE(VirtualFree(r.base + page - 1, 2, MEM_DECOMMIT)); // the last byte of page 0, the first of 1
  ASSERT_EQ(VirtualAlloc(r.base + page + 10, 1, MEM_COMMIT, PAGE_READWRITE), r.base + page + 10);
  EXPECT_EQ(read_pages(r.base, ".0ww"), ".0ww");
  ASSERT_EQ(VirtualAlloc(r.base, 1, MEM_COMMIT, PAGE_READWRITE), r.base);
  EXPECT_EQ(read_pages(r.base, "0"), "0");
}

TEST(VirtualMemory, AReleasedReservationLeavesNoDecommittedPagesBehind)
{
  // A new reservation usually lands where the released one was. Reserved and committed at once, its
  // pages read zeros and keep the bytes written to them when committed again.
  for (int round = 0; round < 3; round++)
  {
    {
      Reservation old{8};
      run(old.base, {{COMMIT, 0, 8}, {WRITE, 0, 8}, {DECOMMIT, 0, 8}});
    }
    char *both = static_cast<char *>(VirtualAlloc(nullptr, 8 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(read_pages(both, "00000000"), "00000000");
    run(both, {{WRITE, 0, 8}, {COMMIT, 0, 8}});
    EXPECT_EQ(read_pages(both, "wwwwwwww"), "wwwwwwww");
    VirtualFree(both, 0, MEM_RELEASE);
  }
}

TEST(VirtualMemory, MoreDecommittedRangesThanTheRecordHolds)
{
  // Page 0-2 decommitted first, then every other page beyond: far more separate ranges than the
  // record has room for. Committing page 1 alone then splits the first range with the record full.
  const int spread = 3 * w32::DecommittedPages::CAPACITY;
  const int pages = 4 + 2 * spread;
  Reservation r{size_t(pages)};
  run(r.base, {{COMMIT, 0, pages}, {WRITE, 0, pages}, {DECOMMIT, 0, 3}});
  for (int i = 0; i < spread; i++)
    run(r.base, {{DECOMMIT, 4 + 2 * i, 1}});
  run(r.base, {{COMMIT, 1, 1}});
  EXPECT_EQ(read_pages(r.base, ".0"), ".0");
  run(r.base, {{COMMIT, 0, pages}});
  std::string expect = "000w";
  for (int i = 0; i < spread; i++)
    expect += "0w";
  EXPECT_EQ(read_pages(r.base, expect), expect);
}

TEST(VirtualMemory, PagesTheSystemTookBackReadZeros)
{
  Reservation r(8);
  run(r.base, {{COMMIT, 0, 8}, {WRITE, 0, 8}, {DECOMMIT, 2, 4}});
  // Pages 2 and 3 are taken; 4 and 5 are still held.
  unsigned char held[2] = {1, 1};
#ifdef MADV_PAGEOUT
  if (madvise(r.base + 2 * page, 2 * page, MADV_PAGEOUT) == 0)
    mincore(r.base + 2 * page, 2 * page, held);
#endif
  if ((held[0] | held[1]) & 1)
    GTEST_SKIP() << "the system cannot be made to take pages back";
  run(r.base, {{COMMIT, 0, 8}});
  EXPECT_EQ(read_pages(r.base, "ww0000ww"), "ww0000ww");
}
