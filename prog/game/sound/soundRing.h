// A running sum over a fixed ring of the last N values: constant time per value.
#pragma once

template <class T, int N>
struct SoundRing
{
  T values[N] = {};
  int next = 0;
  T sum = {};

  void add(const T &v)
  {
    sum = sum - values[next] + v;
    values[next] = v;
    next = next + 1 == N ? 0 : next + 1;
  }
  T average() const { return sum * (1.0f / N); }
};
