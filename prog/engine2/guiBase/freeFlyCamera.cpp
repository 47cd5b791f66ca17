// The free-fly camera: mouse turns with smoothed yaw and pitch speeds, keys fly with smoothed velocity.
#include <guiBase/mvu_controlMode.h>
#include <math.h>

namespace
{
constexpr float half_pi = 1.5707964f;

// Slower or reversed input keeps less of the old speed than input at least as fast the same way.
float smoothed(float speed, float input, float keep_slow, float keep_fast)
{
  const bool slows = fabsf(input) < fabsf(speed) || input * speed < 0;
  const float k = slows ? keep_slow : keep_fast;
  return speed * k + input * (1 - k);
}
} // namespace

void FreeFlyCamera::setDefaults()
{
  yawPerPixel = pitchPerPixel = 0.01f;
  speed = 4.f;
  turboSpeed = 50.f;
  moveKeep = 0.95f;
  stopKeep = 0.1f;
  yawKeepSlow = pitchKeepSlow = 0.15f;
  yawKeepFast = pitchKeepFast = 0.5f;
}

void FreeFlyCamera::reset()
{
  tm = TMatrix::IDENT;
  velocity = Point3(0, 0, 0);
  yaw = pitch = yawSpeed = pitchSpeed = 0;
  moveBits = 0;
  turbo = false;
  invValid = false;
}

void FreeFlyCamera::act(float dt, float dx, float dy)
{
  yawSpeed = smoothed(yawSpeed, -dx * yawPerPixel, yawKeepSlow, yawKeepFast);
  pitchSpeed = smoothed(pitchSpeed, -dy * pitchPerPixel, pitchKeepSlow, pitchKeepFast);
  if (fabsf(yawSpeed) > 1e-6f || fabsf(pitchSpeed) > 1e-6f)
  {
    yaw += yawSpeed;
    pitch = fminf(fmaxf(pitch + pitchSpeed, -half_pi), half_pi);
    const float cy = cosf(yaw), sy = sinf(yaw), cp = cosf(pitch), sp = sinf(pitch);
    tm.col[0] = Point3(cy, 0, sy);
    tm.col[1] = Point3(sp * sy, cp, -sp * cy);
    tm.col[2] = Point3(-cp * sy, sp, cp * cy);
    invValid = false;
  }
  struct Move
  {
    unsigned bit;
    int axis; // -1: the world's up
    float sign;
  };
  static const Move moves[] = {{MOVE_FORWARD, 2, 1}, {MOVE_BACKWARD, 2, -1}, {MOVE_LEFT, 0, -1}, {MOVE_RIGHT, 0, 1},
    {MOVE_UP, 1, 1}, {MOVE_DOWN, 1, -1}, {MOVE_WORLD_UP, -1, 1}, {MOVE_WORLD_DOWN, -1, -1}};
  Point3 d(0, 0, 0);
  for (const Move &m : moves)
    if (moveBits & m.bit)
      d = d + (m.axis < 0 ? Point3(0, 1, 0) : tm.col[m.axis]) * m.sign;
  const float s = turbo ? turboSpeed : speed;
  const float k = d == Point3(0, 0, 0) ? stopKeep : moveKeep;
  velocity = velocity * k + d * (s * (1 - k));
  if (velocity * velocity > 1e-8f)
  {
    tm.col[3] = tm.col[3] + velocity * dt;
    invValid = false;
  }
}

void FreeFlyCamera::getTm(TMatrix &out) { out = tm; }

void FreeFlyCamera::getInvTm(TMatrix &out)
{
  if (!invValid)
  {
    invTm = inverse(tm);
    invValid = true;
  }
  out = invTm;
}

void FreeFlyCamera::setTm(const TMatrix &m)
{
  tm = m;
  invTm = inverse(tm);
  invValid = true;
  yaw = -atan2f(tm.col[2].x, tm.col[2].z);
  pitch = asinf(fminf(fmaxf(tm.col[2].y, -1.f), 1.f));
}

FreeFlyCamera *create_free_camera()
{
  auto *camera = new FreeFlyCamera;
  camera->setDefaults();
  camera->reset();
  return camera;
}
