/*
 * Places a Win32 critical section inside the caller's opaque storage, so nothing is allocated
 * here. critsec_init must have run on the storage before it is entered or left.
 */
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_critSec.h>
#include <win32/w32_sync.h>

// The storage is reinterpreted in place, so it must be at least as large and as strictly aligned.
static_assert(sizeof(CRITICAL_SECTION) <= sizeof(CritSecStorage) && alignof(CRITICAL_SECTION) <= alignof(CritSecStorage));

namespace
{
CRITICAL_SECTION *record_of(CritSecStorage *section) { return reinterpret_cast<CRITICAL_SECTION *>(section->opaque); }

void check_section(CritSecStorage *section, int line)
{
  if (section)
    return;
  set_fatal_location("osApiWrappers/critsec", line);
  fatal_error_no_callbacks("critical section is NULL!");
}
} // namespace

void critsec_init(CritSecStorage *section) { InitializeCriticalSection(record_of(section)); }

void critsec_enter(CritSecStorage *section)
{
  check_section(section, 31);
  EnterCriticalSection(record_of(section));
}

void critsec_leave(CritSecStorage *section)
{
  check_section(section, 38);
  LeaveCriticalSection(record_of(section));
}
