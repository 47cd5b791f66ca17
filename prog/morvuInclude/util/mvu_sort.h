// Sorting and binary search over arrays of fixed-size elements with a caller's comparator.
// sort_elements keeps process-wide state: main thread only, and a comparator must not sort.
#pragma once

// Negative, 0 or positive when a sorts before, equal to or after b.
typedef int (*ElementCompare)(const void *a, const void *b);

// In-place quicksort (not stable); nothing for a null base or comparator, count < 2 or size 0.
void sort_elements(void *base, int count, int elem_size, ElementCompare cmp);

// A matching element or null. Without a comparator: the first element bytewise equal to the key.
void *bin_search(const void *key, const void *base, int count, int elem_size, ElementCompare cmp);
