// Whether this build has LeakSanitizer's checks (MVU_LEAK_CHECK) and, where it does, their calls: the
// program and the test entry look for leaks before they end, which _exit and static destructors hide.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MVU_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MVU_LEAK_CHECK 1
#endif
#endif
#ifdef MVU_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif
