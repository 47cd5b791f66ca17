/*
 * Two generators share one step but not their seeds, so neither disturbs the other's sequence.
 */
#include <math/mvu_random.h>

uint32_t random_seed = 1;
uint32_t draw_random_seed = 1;

namespace
{
int step(uint32_t &seed)
{
  seed = seed * 1103515245u + 12345u;
  return int((seed >> 16) & 0x7FFF);
}
} // namespace

int engine_rand() { return step(random_seed); }
int draw_rand() { return step(draw_random_seed); }
