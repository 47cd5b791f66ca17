/*
 * Keeps a script-driven camera's matrix and hands it to the engine. The script's update hook
 * returns the camera matrix, which is squared up and stored, and its inverse is worked out only
 * when a caller asks for the view matrix. Changing the camera matrix must therefore mark the
 * inverse stale, as reset and update do. Registration at the end exposes the classes and the
 * clipping function to scripts.
 */
#include "carCamera.h"
#include "cameraClip.h"
#include "chaseCamera.h"

void orthonormalize_axes(TMatrix &tm)
{
  Point3 &x = tm.col[0], &y = tm.col[1], &z = tm.col[2];
  // The order matters: x keeps its direction and y gives way. From x = (1,0,0) and y = (1,1,0), z
  // becomes (0,0,1) and y becomes (0,1,0).
  z = (x % y).normalized();
  y = (z % x).normalized();
  x = (y % z).normalized();
}

CarCamera::CarCamera(HSQUIRRELVM v) : ScriptLink(v)
{
  updateFn = getMember("update");
  resetFn = getMember("reset");
  getFovFn = getMember("getFov");
}

SQInteger CarCamera::construct(HSQUIRRELVM v)
{
  CarCamera *cam = new CarCamera(v);
  cam->reset();
  bind(v, cam);
  cam->callPostConstruct();
  return 0;
}

void CarCamera::reset()
{
  itm = TMatrix::IDENT;
  viewTm = itm;
  viewTmValid = false;
  if (!resetFn.IsNull())
    call(resetFn, false);
}

void CarCamera::update(IPhysCar *car, float dt)
{
  if (!updateFn.IsNull())
  {
    // The result lies on the script stack, so the matrix is copied out before the old top is
    // restored; without the restore the stack would grow at each update.
    HSQUIRRELVM v = SquirrelVM::GetVMPtr();
    SQInteger top = sq_gettop(v);
    call(updateFn, true, car, dt, lookBackOn);
    TMatrix *tm = SqPlus::GetResult<TMatrix *>(v, -1);
    if (!tm)
      SqPlus::sq_plus_fatal("sq_get*() failed (type error)");
    itm = *tm;
    sq_settop(v, top);
    orthonormalize_axes(itm);
  }
  viewTmValid = false;
}

bool CarCamera::getViewTm(TMatrix &out)
{
  if (!viewTmValid)
  {
    viewTm = inverse(itm);
    viewTmValid = true;
  }
  out = viewTm;
  return true;
}

bool call_script_fov(ScriptLink &link, const SquirrelObject &hook, float &out)
{
  if (hook.IsNull())
    return false;
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  SQInteger top = sq_gettop(v);
  link.call(hook, true);
  out = SqPlus::GetResult<float>(v, -1);
  sq_settop(v, top);
  return true;
}

bool CarCamera::getFov(float &out) { return call_script_fov(*this, getFovFn, out); }

namespace
{
void camera_look_back(ICarCamera &cam, bool on) { cam.lookBack(on); }
bool camera_itm(ICarCamera &cam, TMatrix &out) { return cam.getITm(out); }
Point3 script_move_camera(const Point3 &from, const Point3 &to, IPhysCar *car) { return moveCamera(from, to, car); }

// The root table's "scene", made when missing (the game API fills the rest of it).
SquirrelObject scene_table()
{
  SquirrelObject root = SquirrelVM::GetRootTable();
  SquirrelObject scene = root.GetValue("scene");
  if (scene.IsNull())
  {
    scene = SquirrelVM::CreateTable();
    root.SetValue("scene", scene);
  }
  return scene;
}
} // namespace

void register_car_cameras()
{
  // The interface is registered first because CarCamera names it as its base.
  SqPlus::SQClassDef<ICarCamera>("ICarCamera").func(&camera_look_back, "lookBack").func(&camera_itm, "getITm");
  SqPlus::SQClassDef<CarCamera, ICarCamera>("CarCamera", "ICarCamera")
    .staticFuncVarArgs(&CarCamera::construct, "constructor")
    .func(&CarCamera::lookBack, "lookBack")
    .func(&CarCamera::getITm, "getITm");
  SqPlus::Register(scene_table(), &script_move_camera, "moveCamera");
  register_chase_camera_class();
}
