// Value conversions of the ".blk" text form. The common shapes (plain decimal and hexadecimal
// numbers between separators) are read directly; anything else goes to the C library call whose
// result the format defines, so both paths give the same values. The text needs no terminator: those
// calls get a terminated copy. The readers are inlined into each conversion, which then runs for its
// own count and base.
#include "blkArena.h"
#include "blkText.h"
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace
{
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
int hex_digit(char c)
{
  if (is_digit(c))
    return c - '0';
  char l = char(c | 0x20);
  return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

enum class Scan
{
  Read,   // one number converted
  Stop,   // what follows is no number: a scanf matching failure
  Unsure, // a shape left to the C library
};

// Might continue a number in a way the direct readers do not follow.
bool continues_number(const char *p, const char *e) { return p < e && (is_alnum(*p) || *p == '.' || *p == '+' || *p == '-' || *p == '_'); }

// A plain decimal with few enough digits that m / 10^k of two exact values, rounded once, is the
// correctly rounded result (the fast path of decimal conversion); false for anything else.
template <class F>
[[gnu::always_inline]] inline bool exact_decimal(const char *&s, const char *e, F &out)
{
  constexpr uint64_t max_mantissa = std::is_same_v<F, float> ? uint64_t(1) << 24 : uint64_t(1) << 53;
  constexpr int max_power = std::is_same_v<F, float> ? 10 : 22;
  static const F powers[23] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17,
    1e18, 1e19, 1e20, 1e21, 1e22};
  const char *p = s;
  bool neg = *p == '-';
  if (*p == '+' || *p == '-')
    p++;
  uint64_t m = 0;
  int digits = 0, power = 0;
  for (; p < e && is_digit(*p); p++, digits++)
    m = m * 10 + uint64_t(*p - '0');
  if (p < e && *p == '.')
    for (p++; p < e && is_digit(*p); p++, digits++, power++)
      m = m * 10 + uint64_t(*p - '0');
  if (digits > 19 || m > max_mantissa || power > max_power || (p < e && (*p | 0x20) == 'e'))
    return false;
  F v = F(m) / powers[power];
  out = neg ? -v : v;
  s = p;
  return true;
}

template <class F>
[[gnu::always_inline]] inline Scan scan_float(const char *&s, const char *e, F &out)
{
  const char *p = s;
  if (p == e)
    return Scan::Stop;
  if (*p == '+' || *p == '-')
    p++;
  bool starts = p < e && (is_digit(*p) || (*p == '.' && p + 1 < e && is_digit(p[1])));
  if (!starts)
    return p != s || *p == '.' || (*p | 0x20) == 'i' || (*p | 0x20) == 'n' ? Scan::Unsure : Scan::Stop;
  const char *q = s;
  F v;
  if (exact_decimal(q, e, v))
  {
    if (continues_number(q, e))
      return Scan::Unsure;
    out = v, s = q;
    return Scan::Read;
  }
  auto r = std::from_chars(*s == '+' ? s + 1 : s, e, out);
  if (r.ec != std::errc() || continues_number(r.ptr, e))
    return Scan::Unsure;
  s = r.ptr;
  return Scan::Read;
}

// [sign] digits in base 10, or with any_base also 0x hexadecimal and 0 octal. The magnitude saturates.
[[gnu::always_inline]] inline Scan scan_int(const char *&s, const char *e, bool any_base, int64_t &out)
{
  const char *p = s;
  if (p == e)
    return Scan::Stop;
  bool neg = *p == '-';
  if (*p == '+' || *p == '-')
    p++;
  if (p == e || !is_digit(*p))
    return p != s ? Scan::Unsure : Scan::Stop;
  int base = 10;
  if (any_base && *p == '0' && p + 1 < e && (p[1] | 0x20) == 'x')
  {
    if (p + 2 >= e || hex_digit(p[2]) < 0)
      return Scan::Unsure;
    base = 16, p += 2;
  }
  else if (any_base && *p == '0')
    base = 8;
  constexpr uint64_t saturated = uint64_t(1) << 40;
  uint64_t mag = 0;
  if (base == 10) // the common case, without the letters' test
    for (; p < e && is_digit(*p); p++)
      mag = mag > saturated ? mag : mag * 10 + uint64_t(*p - '0');
  else
    for (int d; p < e && (d = hex_digit(*p)) >= 0 && d < base; p++)
      mag = mag > saturated ? mag : mag * base + uint64_t(d);
  if (continues_number(p, e))
    return Scan::Unsure;
  out = neg ? -int64_t(mag) : int64_t(mag);
  s = p;
  return Scan::Read;
}

bool fits_int32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

[[gnu::always_inline]] inline Scan scan_number(const char *&s, const char *e, bool, float &out) { return scan_float(s, e, out); }
[[gnu::always_inline]] inline Scan scan_number(const char *&s, const char *e, bool any_base, int64_t &out) { return scan_int(s, e, any_base, out); }

[[gnu::always_inline]] inline void skip_spaces(const char *&s, const char *e)
{
  while (s < e && is_space(*s))
    s++;
}

// A scanf format of blanks, literal characters and %f or %i / %d conversions, over floats or
// int64s; returns the conversions made, or -1 when a number has a shape left to sscanf.
template <class T>
int scan_format(const char *s, const char *e, const char *format, T *out)
{
  int n = 0;
  for (const char *f = format; *f; f++)
  {
    if (*f == ' ')
    {
      skip_spaces(s, e);
      continue;
    }
    if (*f != '%')
    {
      if (s == e || *s != *f)
        return n;
      s++;
      continue;
    }
    f++;
    skip_spaces(s, e);
    Scan r = scan_number(s, e, *f == 'i', out[n]);
    if (r == Scan::Unsure)
      return -1;
    if (r == Scan::Stop)
      return n;
    n++;
  }
  return n;
}

// As scan_format with the list format " %f , %f , ..." of count conversions (%i with any_base,
// else %d), without walking a format.
template <class T>
[[gnu::always_inline]] inline int scan_list(const char *s, const char *e, int count, bool any_base, T *out)
{
  for (int n = 0; n < count; n++)
  {
    skip_spaces(s, e);
    if (n)
    {
      if (s == e || *s != ',')
        return n;
      s++;
      skip_spaces(s, e);
    }
    Scan r = scan_number(s, e, any_base, out[n]);
    if (r == Scan::Unsure)
      return -1;
    if (r == Scan::Stop)
      return n;
  }
  return count;
}

// format: the list of count floats, for sscanf when a number has a shape the direct readers leave to it.
[[gnu::always_inline]] inline void scan_floats(const char *text, int len, int count, const char *format, float *out)
{
  if (scan_list(text, text + len, count, false, out) < 0)
  {
    float *f = out;
    sscanf(std::string(text, size_t(len)).c_str(), format, f, f + 1, f + 2, f + 3);
  }
}

// Components not read keep their value in out; false when one read lies outside the int32 range.
// wide_format: the list for sscanf, with %lli (any_base) or %lld conversions.
[[gnu::always_inline]] inline bool scan_ints(const char *text, int len, int count, bool any_base, const char *wide_format, int32_t *out)
{
  int64_t v[4];
  for (int i = 0; i < count; i++)
    v[i] = out[i];
  int n = scan_list(text, text + len, count, any_base, v);
  if (n < 0)
  {
    long long w[4] = {v[0], v[1], v[2], v[3]};
    sscanf(std::string(text, size_t(len)).c_str(), wide_format, w, w + 1, w + 2, w + 3);
    for (int i = 0; i < count; i++)
      v[i] = w[i];
  }
  for (int i = 0; i < count; i++)
  {
    if (!fits_int32(v[i]))
      return false;
    out[i] = int32_t(v[i]);
  }
  return true;
}

// strtol with base 0: what follows the number is ignored and no digits give 0.
[[gnu::always_inline]] inline bool convert_int(const char *text, int len, int32_t &out)
{
  const char *s = text, *e = text + len;
  skip_spaces(s, e);
  int64_t v = 0;
  Scan r = scan_int(s, e, true, v);
  if (r == Scan::Unsure)
    v = strtoll(std::string(text, size_t(len)).c_str(), nullptr, 0);
  else if (r == Scan::Stop)
    v = 0;
  if (!fits_int32(v))
    return false;
  out = int32_t(v);
  return true;
}

[[gnu::always_inline]] inline float convert_real(const char *text, int len)
{
  const char *s = text, *e = text + len;
  skip_spaces(s, e);
  double d = 0;
  return scan_float(s, e, d) == Scan::Read ? float(d) : float(strtod(std::string(text, size_t(len)).c_str(), nullptr));
}

// Letters of the same length in any case (what strcasecmp finds for these words).
bool same_word(const char *s, const char *lower, int len)
{
  for (int i = 0; i < len; i++)
    if ((s[i] | 0x20) != lower[i])
      return false;
  return true;
}

bool text_is_true(const char *s, int len)
{
  switch (len)
  {
    case 1: return s[0] == '1';
    case 2: return same_word(s, "on", 2);
    case 3: return same_word(s, "yes", 3);
    case 4: return same_word(s, "true", 4);
  }
  return false;
}
} // namespace

bool blk_convert_value(DataBlock::Param &p, const char *text, int len)
{
  float *f = blk_floats(p);
  switch (p.type)
  {
    case DataBlock::TYPE_INT: return convert_int(text, len, p.v.i);
    case DataBlock::TYPE_REAL: p.v.r = convert_real(text, len); return true;
    case DataBlock::TYPE_POINT2: scan_floats(text, len, 2, " %f , %f", f); return true;
    case DataBlock::TYPE_POINT3: scan_floats(text, len, 3, " %f , %f , %f", f); return true;
    case DataBlock::TYPE_POINT4: scan_floats(text, len, 4, " %f , %f , %f , %f", f); return true;
    case DataBlock::TYPE_IPOINT2: return scan_ints(text, len, 2, true, " %lli , %lli", p.v.ip);
    case DataBlock::TYPE_IPOINT3: return scan_ints(text, len, 3, true, " %lli , %lli , %lli", p.v.ip);
    case DataBlock::TYPE_BOOL: p.v.b = text_is_true(text, len); return true;
    case DataBlock::TYPE_E3DCOLOR:
    {
      int32_t c[4] = {255, 255, 255, 255};
      if (!scan_ints(text, len, 4, false, " %lld , %lld , %lld , %lld", c))
        return false;
      p.v.c = E3DCOLOR(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])).u;
      return true;
    }
    case DataBlock::TYPE_MATRIX:
    {
      static const float ident[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
      memcpy(f, ident, sizeof(ident));
      const char *format = "[[ %f , %f , %f ] [ %f , %f , %f ] [ %f , %f , %f ] [ %f , %f , %f ]]";
      if (scan_format(text, text + len, format, f) < 0)
        sscanf(std::string(text, size_t(len)).c_str(), format, f, f + 1, f + 2, f + 3, f + 4, f + 5, f + 6, f + 7, f + 8, f + 9, f + 10, f + 11);
      return true;
    }
  }
  return true;
}
