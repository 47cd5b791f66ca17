/*
 * Turns the slides reported by the wheels into one skid sound per object. addSlide() keeps the
 * strongest slide since the last update, with its place and velocity; slides under the threshold
 * are dropped. update() feeds that peak into a running average and plays or stops the event by it.
 * Objects enrol themselves in a shared list, which update_wheel_skid_sounds() walks.
 */
#include "occlusionSound.h"
#include <algorithm>
#include <vector>

namespace
{
std::vector<WheelSkidSound *> &skid_sounds()
{
  static std::vector<WheelSkidSound *> list; // in creation order
  return list;
}

const float min_slide_speed = 7.2f;
} // namespace

WheelSkidSound::WheelSkidSound() : sound(new SoundEvent("sounds/wheels", "wheel_skid")) { skid_sounds().push_back(this); }

WheelSkidSound::~WheelSkidSound()
{
  delete sound;
  auto &list = skid_sounds();
  list.erase(std::find(list.begin(), list.end(), this));
}

void WheelSkidSound::addSlide(const Point3 &position, const Point3 &velocity, float slide_speed)
{
  if (slide_speed >= min_slide_speed && slide_speed > frameMax)
  {
    frameMax = slide_speed;
    contactPos = position;
    contactVel = velocity;
  }
}

void WheelSkidSound::update()
{
  if (!sound->isValid())
    return;
  float a = slides.average(); // before this frame: the sound follows one frame late
  slides.add(frameMax);
  if (a >= 1.0f)
  {
    sound->play();
    if (sound->isPlaying())
    {
      sound->setParam(-1, a * 3.6f);
      sound->set3DAttributes(contactPos, contactVel);
    }
  }
  else
    sound->stop();
  frameMax = 0;
}

void update_wheel_skid_sounds(float)
{
  for (WheelSkidSound *s : skid_sounds())
    s->update();
}
