// The game's cameras: ICarCamera, the interface the game scene updates with the car it shows and
// asks for the frame's camera matrix, and CarCamera, a camera whose behaviour is all in a script class
// derived from it. Camera matrices: x right, y up, z forward, the eye as translation.
#pragma once
#include "scriptLink.h"
#include <math/mvu_math3d.h>

class ICarCamera
{
public:
  virtual void reset() = 0;
  virtual void update(IPhysCar *car, float dt) = 0;
  virtual bool getViewTm(TMatrix &out) = 0; // the inverse of the camera matrix
  virtual bool getITm(TMatrix &out) = 0;    // the camera matrix
  virtual bool getFov(float &out) = 0;      // false: out unchanged
  virtual void lookBack(bool on) = 0;

protected:
  ~ICarCamera() = default; // deleted through the script link
};

// Axes of unit length and at right angles, built from x and y: z = x × y, y = z × x, x = y × z
// (a zero vector stays zero).
void orthonormalize_axes(TMatrix &tm);

class CarCamera final : public ICarCamera, public ScriptLink
{
public:
  void reset() override;
  void update(IPhysCar *car, float dt) override;
  bool getViewTm(TMatrix &out) override;
  bool getITm(TMatrix &out) override
  {
    out = itm;
    return true;
  }
  bool getFov(float &out) override;
  void lookBack(bool on) override { lookBackOn = on; }

  static SQInteger construct(HSQUIRRELVM v);

  bool viewTmValid = false;
  TMatrix viewTm = TMatrix::IDENT;
  TMatrix itm = TMatrix::IDENT;
  bool lookBackOn = false;

private:
  friend class SqAutoWrapper; // its release hook deletes
  explicit CarCamera(HSQUIRRELVM v);
  SquirrelObject updateFn, resetFn, getFovFn;
};

// The script getFov hook: false without one, else its number (fatal for another value).
bool call_script_fov(ScriptLink &link, const SquirrelObject &hook, float &out);

// ICarCamera and CarCamera, the function moveCamera of the table "scene", then ChaseScriptedCamera.
void register_car_cameras();
