// The Windows stand-in: process end, priority class, the named mutex that keeps one instance
// running (an flock'ed file in the user's runtime folder: the lock dies with its process, also a
// killed one), the processor count and the accessibility-key settings (kept in memory only: the
// desktop owns those keys here).
#pragma once
#include "w32_types.h"
#include "w32_sync.h"

[[noreturn]] void TerminateProcess(HANDLE process, DWORD code);
HANDLE GetCurrentProcess();

#define NORMAL_PRIORITY_CLASS 0x20u
#define IDLE_PRIORITY_CLASS 0x40u
#define HIGH_PRIORITY_CLASS 0x80u
BOOL SetPriorityClass(HANDLE process, DWORD priority_class);
DWORD GetPriorityClass(HANDLE process);

#define MUTEX_MODIFY_STATE 0x0001u
// Null with ERROR_FILE_NOT_FOUND when no process holds the name.
HANDLE OpenMutexA(DWORD access, BOOL inherit, const char *name);
// A handle; GetLastError() is ERROR_ALREADY_EXISTS when another holder has the name.
HANDLE CreateMutexA(SECURITY_ATTRIBUTES *attributes, BOOL initial_owner, const char *name);

#define SPI_GETFILTERKEYS 0x0032u
#define SPI_SETFILTERKEYS 0x0033u
#define SPI_GETTOGGLEKEYS 0x0034u
#define SPI_SETTOGGLEKEYS 0x0035u
#define SPI_GETSTICKYKEYS 0x003Au
#define SPI_SETSTICKYKEYS 0x003Bu

struct FILTERKEYS
{
  uint32_t cbSize;
  DWORD dwFlags, iWaitMSec, iDelayMSec, iRepeatMSec, iBounceMSec;
};
struct STICKYKEYS
{
  uint32_t cbSize;
  DWORD dwFlags;
};
struct TOGGLEKEYS
{
  uint32_t cbSize;
  DWORD dwFlags;
};
static_assert(sizeof(FILTERKEYS) == 24 && sizeof(STICKYKEYS) == 8 && sizeof(TOGGLEKEYS) == 8);

// The three key records above; FALSE for other actions or a size that does not match.
BOOL SystemParametersInfoA(uint32_t action, uint32_t param, void *record, uint32_t update_flags);

// Only the processor count is filled (the processors online).
struct SYSTEM_INFO
{
  DWORD dwNumberOfProcessors;
};
void GetSystemInfo(SYSTEM_INFO *info);
