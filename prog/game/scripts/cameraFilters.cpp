/*
 * Keeps the camera's filters in one global slot list and runs them in two separate passes. The
 * update pass ages them, and an expired filter deletes itself there; the apply pass changes the
 * matrix and field of view handed in, using what the last update left. Smoothing also carries
 * state from one apply to the next, because it blends with its own previous result.
 */
#include "cameraFilters.h"

#include <gameScene.h>
#include <generic/mvu_dynArray.h>
#include <math.h>

namespace
{
// Owns its filters. A null entry is a free slot, so indexes stay valid when a filter leaves in the
// middle of the update loop.
Tab<CameraFilter *> filters;

// A filter removes itself from its slot during update; the slot becomes free.
void remove_filter(CameraFilter *f)
{
  for (int i = 0; i < filters.size(); i++)
    if (filters[i] == f)
      filters[i] = nullptr;
  // This runs inside f's own update, so that method must not touch a member after the call
  // returns.
  delete f;
}

void add_filter(CameraFilter *f)
{
  // The first free slot is reused, so a new filter can come before older ones in the apply order.
  for (int i = 0; i < filters.size(); i++)
    if (!filters[i])
    {
      filters[i] = f;
      return;
    }
  filters.append(f);
}

Point3 normalized_or_zero(const Point3 &p)
{
  float len = p.length();
  return len > 0 ? p * (1.f / len) : Point3();
}

// Rodrigues' rotation of v about a unit axis; the identity for a zero axis.
Point3 rotate(const Point3 &axis, float angle, const Point3 &v)
{
  if (!(axis.length() > 0))
    return v;
  Point3 k = normalized_or_zero(axis);
  float c = cosf(angle), s = sinf(angle);
  return v * c + (k % v) * s + k * ((k * v) * (1 - c));
}

class CameraSmoothFilter final : public CameraFilter
{
public:
  // A duration of 0.001 or less means no time limit: such a filter stays until clearCameraFilters.
  // factor_ is the share taken from the previous result.
  CameraSmoothFilter(bool pos, bool dir, bool fov, float factor_, float duration) :
    timed(duration > 0.001f), smoothPos(pos), smoothDir(dir), smoothFov(fov), keep(1 - factor_), factor(factor_),
    remaining(duration)
  {
  }
  void update(float dt) override
  {
    if (!timed)
      return;
    remaining -= dt;
    if (!(remaining > 0))
      remove_filter(this);
  }
  void apply(TMatrix &tm, float &fov) override
  {
    // The first call has no history, so the camera passes unchanged and becomes the history.
    if (first)
      first = false;
    else
    {
      // With factor 0.8, a previous value of 1 and a new one of 2, the result is 0.8 + 0.4 = 1.2.
      if (smoothFov)
        fov = prevFov * factor + fov * keep;
      if (smoothPos)
        tm.col[3] = prevTm.col[3] * factor + tm.col[3] * keep;
      // A blend of two different unit vectors is shorter than one, so each axis is brought back to
      // unit length.
      if (smoothDir)
        for (int i = 0; i < 3; i++)
          tm.col[i] = normalized_or_zero(prevTm.col[i] * factor + tm.col[i] * keep);
    }
    // The filtered values are stored, not the incoming ones, so older frames fade out gradually.
    prevTm = tm;
    prevFov = fov;
  }

private:
  bool first = true, timed, smoothPos, smoothDir, smoothFov;
  TMatrix prevTm = TMatrix::IDENT;
  float prevFov = 0, keep, factor, remaining;
};

// The decaying sine shared by the three shakes: true while the envelope holds (the filter stays).
struct ShakeEnvelope
{
  float amplitude, minAmplitude, frequency, damping, time = 0;

  bool step(float dt, float &sine_times_envelope)
  {
    float envelope = expf(-damping * time) * amplitude;
    // The negated test also ends the shake on a NaN. With amplitude 1, damping 2 and minimum 0.1
    // it ends after about 1.15 s; with positive amplitude and damping, a minimum of 0 never ends
    // it.
    if (!(minAmplitude <= envelope))
      return false;
    sine_times_envelope = sinf(frequency * time) * envelope;
    time += dt;
    return true;
  }
};

class CameraShakeVectorFilter : public CameraFilter
{
public:
  // The offset starts at full strength for an apply that comes before the first update; that
  // update then sets it to zero, the sine at time 0.
  CameraShakeVectorFilter(const Point3 &v, float amplitude, float damping, float frequency, float min_amplitude) :
    vector(v), shake{amplitude, min_amplitude, frequency, damping}, offset(v * amplitude)
  {
  }
  void update(float dt) override
  {
    float k;
    if (shake.step(dt, k))
      offset = vector * k;
    else
      remove_filter(this);
  }

protected:
  Point3 vector;
  ShakeEnvelope shake;
  Point3 offset;
};

class CameraShakePosFilter final : public CameraShakeVectorFilter
{
public:
  using CameraShakeVectorFilter::CameraShakeVectorFilter;
  void apply(TMatrix &tm, float &) override { tm.col[3] = tm.col[3] + offset; }
};

class CameraShakeDirFilter final : public CameraShakeVectorFilter
{
public:
  using CameraShakeVectorFilter::CameraShakeVectorFilter;
  void apply(TMatrix &tm, float &) override
  {
    // Turns forward about up by x, then about the side axis by y, then rolls up about the new
    // forward by z. The side column is rebuilt last from the other two, which keeps the axes
    // perpendicular; the position is untouched.
    Point3 u = normalized_or_zero(tm.col[1]);
    Point3 f1 = rotate(u, offset.x, tm.col[2]);
    Point3 r1 = normalized_or_zero(u % f1);
    Point3 f2 = rotate(r1, -offset.y, f1);
    Point3 u3 = rotate(f2, -offset.z, f2 % r1);
    tm.col[0] = u3 % f2;
    tm.col[1] = u3;
    tm.col[2] = f2;
  }
};

class CameraShakeFovFilter final : public CameraFilter
{
public:
  CameraShakeFovFilter(float amplitude, float damping, float frequency, float min_amplitude) :
    shake{amplitude, min_amplitude, frequency, damping}, offset(amplitude)
  {
  }
  void update(float dt) override
  {
    if (!shake.step(dt, offset))
      remove_filter(this);
  }
  void apply(TMatrix &, float &fov) override { fov += offset; }

private:
  ShakeEnvelope shake;
  float offset;
};

struct CameraFiltersPart final : GameScenePart
{
  void act(float gdt) override { update_camera_filters(gdt); }
};
} // namespace

void filterCameraSmooth(bool smooth_pos, bool smooth_dir, bool smooth_fov, float factor, float duration)
{
  add_filter(new CameraSmoothFilter(smooth_pos, smooth_dir, smooth_fov, factor, duration));
}

void filterCameraShakePos(const Point3 &vector, float amplitude, float damping, float frequency, float min_amplitude)
{
  add_filter(new CameraShakePosFilter(vector, amplitude, damping, frequency, min_amplitude));
}

void filterCameraShakeDir(const Point3 &angles_deg, float damping, float frequency, float min_amplitude)
{
  // Degrees become radians here. The angles carry the size and the amplitude is 1, so
  // min_amplitude is a fraction of them: 0.1 ends the shake at a tenth of the angles.
  add_filter(new CameraShakeDirFilter(angles_deg * 0.017453292f, 1.f, damping, frequency, min_amplitude));
}

void filterCameraShakeFov(float amplitude, float damping, float frequency, float min_amplitude)
{
  add_filter(new CameraShakeFovFilter(amplitude, damping, frequency, min_amplitude));
}

void clearCameraFilters()
{
  for (int i = 0; i < filters.size(); i++)
    delete filters[i];
  filters.clear();
}

void update_camera_filters(float dt)
{
  // A filter that expires frees its own slot; filters added meanwhile (none from here) would be seen.
  for (int i = 0; i < filters.size(); i++)
    if (filters[i])
      filters[i]->update(dt);
}

void apply_camera_filters(TMatrix &tm, float &fov)
{
  // Each filter gets the output of those before it, so a smoothing filter also smooths the shakes
  // in earlier slots.
  for (int i = 0; i < filters.size(); i++)
    if (filters[i])
      filters[i]->apply(tm, fov);
}

int camera_filter_count()
{
  int n = 0;
  for (int i = 0; i < filters.size(); i++)
    n += filters[i] != nullptr;
  return n;
}

GameScenePart &camera_filters_scene_part()
{
  static CameraFiltersPart part;
  return part;
}
