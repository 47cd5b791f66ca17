// Perlin's reference gradient noise with its tables drawn from a linear congruential generator, and the
// fractal sum of octaves.
#include <math/mvu_noise.h>

#include <math.h>

namespace
{
// Must stay a power of two, because indices wrap with & (B - 1).
constexpr int B = 256;
// Doubled so that a permutation value plus a lattice index, at most 255 + 255 = 510, needs no
// second wrap.
constexpr int N = 2 * B + 2;
constexpr int MAX_OCTAVES = 50;

int perm[N];
float g1[N];
Point3 g3[N];

struct Lcg
{
  uint32_t state;
  uint32_t draw()
  {
    state = state * 1103515245u + 12345u;
    return state >> 16 & 0x7FFF;
  }
  // Ranges from -1 to 255/256 in steps of 1/256.
  float component() { return float(int(draw() % 512) - 256) / 256.0f; }
};

// Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join without a crease.
float s_curve(float t) { return t * t * (3.0f - 2.0f * t); }
float mix(float t, float a, float b) { return a + t * (b - a); }

struct Axis
{
  int b0, b1;
  float r0, r1;
};

Axis lattice(float coordinate)
{
  // The offset makes truncation act as floor for coordinates down to -4096, and as a multiple of B
  // it leaves the cell unchanged. -0.25 gives 4095.75, hence cells 255 and 0 with distances 0.75
  // and -0.25.
  float t = coordinate + 4096.0f;
  int whole = truncate_to_int(t);
  float r0 = t - float(whole);
  return {whole & (B - 1), (whole + 1) & (B - 1), r0, r0 - 1.0f};
}

float h_cached = -100000.0f;
float weights[MAX_OCTAVES + 1];
} // namespace

// The order of the draws decides every table entry, so the same start value gives the same noise.
void init_noise(uint32_t start)
{
  Lcg rng{start};
  for (int i = 0; i < B; i++)
  {
    perm[i] = i;
    g1[i] = rng.component();
    // the 2-D gradient's two draws: no operation here reads 2-D noise, but the sequence must stay Perlin's
    rng.draw();
    rng.draw();
    Point3 v3;
    v3.x = rng.component();
    v3.y = rng.component();
    v3.z = rng.component();
    float s3 = sqrtf(v3 * v3);
    g3[i] = {v3.x / s3, v3.y / s3, v3.z / s3};
  }
  for (int i = B - 1; i > 0; i--)
  {
    int j = int(rng.draw() & (B - 1));
    int k = perm[i];
    perm[i] = perm[j];
    perm[j] = k;
  }
  // Repeats the start of each table behind its end; it has to follow the shuffle, or the two
  // halves of perm would differ.
  for (int i = 0; i < B + 2; i++)
  {
    perm[B + i] = perm[i];
    g1[B + i] = g1[i];
    g3[B + i] = g3[i];
  }
}

// Zero at whole coordinates, where both r0 and its blend weight are 0.
float noise1(float x)
{
  Axis a = lattice(x);
  float u = a.r0 * g1[perm[a.b0]], v = a.r1 * g1[perm[a.b1]];
  return mix(s_curve(a.r0), u, v);
}

float noise3(const Point3 &p)
{
  Axis x = lattice(p.x), y = lattice(p.y), z = lattice(p.z);
  int i = perm[x.b0], j = perm[x.b1];
  // Hashes the four x, y corners of the cell; the first digit is the step in x, the second the
  // step in y. plane adds the z index and blends one face.
  int b00 = perm[i + y.b0], b10 = perm[j + y.b0], b01 = perm[i + y.b1], b11 = perm[j + y.b1];
  float sx = s_curve(x.r0), sy = s_curve(y.r0), sz = s_curve(z.r0);
  auto at = [](const Point3 &q, float rx, float ry, float rz) { return rx * q.x + ry * q.y + rz * q.z; };
  auto plane = [&](int bz, float rz) {
    float a = mix(sx, at(g3[b00 + bz], x.r0, y.r0, rz), at(g3[b10 + bz], x.r1, y.r0, rz));
    float b = mix(sx, at(g3[b01 + bz], x.r0, y.r1, rz), at(g3[b11 + bz], x.r1, y.r1, rz));
    return mix(sy, a, b);
  };
  return mix(sz, plane(z.b0, z.r0), plane(z.b1, z.r1));
}

// The mask accepts negative numbers too: -1 reads entry 255.
int noise_perm(int n) { return perm[n & (B - 1)]; }

// p is the caller's own point and comes back multiplied by lacunarity once per whole octave.
float noise_turbulence(Point3 &p, float H, float lacunarity, float octaves)
{
  if (octaves > MAX_OCTAVES)
    octaves = MAX_OCTAVES;
  // Every weight a later call may read is computed, so one with more octaves and the same H finds them.
  if (fabsf(H - h_cached) > 1e-5f)
  {
    h_cached = H;
    float frequency = 1.0f;
    for (float &weight : weights)
    {
      weight = powf(frequency, -H);
      frequency *= lacunarity;
    }
  }
  int whole = int(octaves);
  float value = 0.0f;
  int i = 0;
  for (; i < whole; i++)
  {
    value += noise3(p) * weights[i];
    p = p * lacunarity;
  }
  // A fractional octave count adds part of the next octave: 2.5 sums two in full and half of the
  // third.
  float rest = octaves - float(whole);
  if (rest > 0)
    value += rest * noise3(p) * weights[i];
  return value;
}
