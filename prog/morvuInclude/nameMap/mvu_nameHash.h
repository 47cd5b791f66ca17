// Hashes of names, eight bytes at a time. The case-insensitive one folds ASCII letters and hashes
// every byte above 127 alike: the case tables may pair such bytes up, but only among themselves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace name_hash_detail
{
inline uint64_t same_word(uint64_t w) { return w; }

inline uint64_t folded_word(uint64_t w)
{
  const uint64_t ones = 0x0101010101010101ull, highs = ones * 0x80;
  uint64_t high = w & highs;
  uint64_t low7 = w & ~highs;
  uint64_t from_a = (low7 + ones * (0x80 - 'a')) & highs;
  uint64_t past_z = (low7 + ones * (0x80 - 'z' - 1)) & highs;
  uint64_t lower = from_a & ~past_z & ~high;
  w -= lower >> 2; // 'a' - 'A' is 0x20, the high bit moved down two
  uint64_t high_bytes = (high >> 7) * 0xFF;
  return (w & ~high_bytes) | high;
}

template <uint64_t (*Fold)(uint64_t)>
inline uint32_t hash_words(const char *s, size_t len)
{
  const unsigned char *p = (const unsigned char *)s;
  uint64_t h = 0x9E3779B97F4A7C15ull ^ len;
  for (; len >= 8; p += 8, len -= 8)
  {
    uint64_t w;
    memcpy(&w, p, 8);
    h = (h ^ Fold(w)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  if (len)
  {
    uint64_t w = 0;
    memcpy(&w, p, len);
    h = (h ^ Fold(w)) * 0xFF51AFD7ED558CCDull;
  }
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53ull;
  return uint32_t(h ^ (h >> 32));
}
} // namespace name_hash_detail

inline uint32_t name_hash(const char *s, size_t len) { return name_hash_detail::hash_words<name_hash_detail::same_word>(s, len); }
inline uint32_t name_hash_nocase(const char *s, size_t len)
{
  return name_hash_detail::hash_words<name_hash_detail::folded_word>(s, len);
}
