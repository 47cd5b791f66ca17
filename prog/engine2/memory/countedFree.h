// Freeing with the statistics of free: shared by the allocators and the global operator delete,
// which live in separate files so that linking either one brings in the other.
#pragma once

void counted_free(void *block);
