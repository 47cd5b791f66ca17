// The demo's garage: start_garage turns the current mode's view to the local car through the garage
// camera, makes the garage the input mode and shows scripts/GUI/garage.lua; the editor's callbacks
// count the strokes and keep the totems the player makes; garage_save and garage_load keep the paint
// in the profile's files, which the player's car is made with (main.nut), and garage_keep saves it when
// the garage closes. end_garage goes back to driving.
garage <- {
  camera = null
  paint = null // the body's colours and the saved paint
  strokes = 0
  dabs = 0
  vinyl = ""
  totems = []
}

// Where the garage shows the car: on the street north of the crossroads, off the road map's loop.
garage_spot <- Point3(0, 2, 36)

// The player's car's paint in the profile: its images "paint.0.tga" and on.
function garage_paint_file() { return game.profilesDir() + "demo_car/paint" }

function start_garage()
{
  local mode = game.getMode()
  if (mode == null || !("car" in mode) || mode.car == null)
    return false
  if (::garage.camera == null)
    ::garage.camera = game.createGuiCamera()
  mode.camera = ::garage.camera
  ::garage.paint = CarPaint()
  ::garage.paint.startPaint(mode.car)
  game.setShopControlMode()
  game.startGuiScript("scripts/GUI/garage.lua")
  return true
}

function end_garage()
{
  local mode = game.getMode()
  if (mode != null && "chase" in mode)
    mode.camera = mode.chase
  ::garage.paint = null
  game.setCarControlMode()
  game.startGuiScript("scripts/GUI/hud.lua")
}

function garage_vinyl_chosen(name) { ::garage.vinyl = name }
function garage_paint_body(r, g, b)
{
  if (::garage.paint != null)
    ::garage.paint.setPartColor("body", "diffuse", Color3(r, g, b))
}
// The car's paint images as files, and back.
function garage_save() { return ::garage.paint != null && ::garage.paint.saveDiffuse(garage_paint_file()) }
function garage_load() { return ::garage.paint != null && ::garage.paint.loadDiffuse(garage_paint_file()) }
// What the garage painted, kept for the cars made after it.
function garage_keep()
{
  garage_save()
  ::garage.paint = null
}

// A stroke may start when a vinyl is chosen.
function guicb_start_vinyl_paint(name, size, angle, colour, bodyTm)
{
  if (name == "")
    return false
  ::garage.strokes++
  return true
}
function guicb_vinyl_paint_flags(spray, mirror, flip) {}
function guicb_vinyl_paint(point, normal) { ::garage.dabs++ }
function guicb_end_vinyl_paint() {}
function guicb_totem_add(name, tm) { ::garage.totems.append({name = name, tm = tm}) }
function guicb_totem_erase(tm)
{
  foreach (i, t in ::garage.totems)
    if ((t.tm[3] - tm[3]).length() < 0.01)
      return ::garage.totems.remove(i)
}
function guicb_totem_center(name) { return false }
