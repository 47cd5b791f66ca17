// The Windows stand-in: reserved address space and committed pages (VirtualAlloc/VirtualFree),
// over mmap and mprotect. Reserved space stays inaccessible until it is committed.
#pragma once
#include <stddef.h>
#include "w32_types.h"

#define MEM_COMMIT 0x1000u
#define MEM_RESERVE 0x2000u
#define MEM_DECOMMIT 0x4000u
#define MEM_RELEASE 0x8000u
#define PAGE_READWRITE 0x04u

// MEM_RESERVE (address null): a new reservation; MEM_COMMIT: pages inside a reservation; both at
// once reserve and commit. Null on failure.
void *VirtualAlloc(void *address, size_t size, DWORD type, DWORD protect);
// MEM_DECOMMIT: the pages go back to the system, the range stays reserved and inaccessible; pages
// committed again read as zeros, pages that stayed committed keep their bytes. MEM_RELEASE (size 0):
// the whole reservation made at address. Both work on every page holding a byte of the range.
BOOL VirtualFree(void *address, size_t size, DWORD type);
