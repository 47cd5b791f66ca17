#include <math/mvu_random.h>

uint32_t random_seed = 1;

int engine_rand()
{
  random_seed = random_seed * 1103515245u + 12345u;
  return int((random_seed >> 16) & 0x7FFF);
}
