// The keyboard steering filter: turns the digital "left", "right" or "nothing" of the keys into a
// smooth steering angle that turns slower as the car gets faster, faster the longer a key is held,
// and comes back to straight without overshooting. One filter per activation of the car controller.
#pragma once
#include <math/mvu_math3d.h>
#include <vector>

class DataBlock;

// The keyboard steering sensitivity ("controls"/"kb_steering_sens" of settings.blk, 1 by default):
// it scales the turning, not the return.
extern float kb_steering_sens;
void read_kb_steering_sens();

class KeyboardSteeringFilter
{
public:
  // A car's sub-block of "Steer"; an empty block gives every default. Orders are kept in [2, 1024].
  explicit KeyboardSteeringFilter(const DataBlock &blk);

  // current: the car's steering angle (negative: left); the result is not clamped to the car's range.
  float update(float current, const Point3 &velocity, bool left, bool right, float dt);

  float returnRate() const { return retRate; }

private:
  template <class T>
  struct Ring
  {
    std::vector<T> samples;
    int pos = 0;
    T sum{};
    explicit Ring(int order) : samples(order, T{}) {}
    void push(const T &v)
    {
      sum = sum - samples[pos] + v;
      samples[pos] = v;
      pos = pos + 1 == int(samples.size()) ? 0 : pos + 1;
    }
  };

  float rate(const Point2 &pair, float speed) const;

  Point2 carVel, turnSpeed, returnSpeed, reverseTurnSpeed;
  int keysOrder;
  float longPressWeight, retSpeedMaxDelta;
  Ring<Point3> velocities;
  Ring<float> leftKeys, rightKeys;
  float retRate = 0;
};
