// The garage from the main menu (Down twice to its row, Enter): the view goes to the orbit camera 7 m
// from the demo car, which it keeps in the middle of the frame while the view turns slowly round it
// as on a turntable; a drag with the right button turns it much further, still 7 m away and still on
// the car. The headlights light the road ahead of the car (the city is at dusk: lights on, then off).
// A click on the green colour button at the screen's left edge paints the body green (and sprays nothing:
// the stroke count stays at the one of the roof); a click of the left button on the roof
// sprays the vinyl there (a blue square), which a save keeps: repainting the body takes it away,
// loading the saved paint brings it back. The drive's HUD minimap does not show over the garage.
// Escape goes back to the main menu, and its release, read there, quits nothing.
// Quits 0 when all holds, 1 at the first failure (logged).
KEY_ESCAPE <- 0x01
KEY_RETURN <- 0x1C
KEY_DOWN <- 0xD0

steps <- 0
phase <- "menu"
at <- 0
lit <- 0
before <- null
roofX <- 0
roofY <- 0
lastFrame <- "" // the frame the approach was last looked at in, and the distance then
lastDistance <- 1000.0

function fail(text)
{
  autotest.log("FAILED: " + text)
  autotest.quit(1)
  phase = "done"
}

function car() { local m = game.getMode(); return m == null || !("getLocalCar" in m) ? null : m.getLocalCar() }
function eye() { return autotest.cameraTm()[3] }
function brightness(c) { return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) }
// Where a point of the car's frame (heading north, as the drive puts it) shows in the frame.
function screenOf(offset)
{
  local cam = autotest.cameraTm(), d = car().getPos() + offset - cam[3]
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  local f = (w / 2.0) / tan(autotest.fieldOfView() * PI / 360.0), z = dot(d, cam[2])
  return [(w / 2.0 + dot(d, cam[0]) / z * f).tointeger(), (h / 2.0 - dot(d, cam[1]) / z * f).tointeger()]
}
// Points of the road ahead of the car and beside its nose, within the headlight's reach; those in the
// frame of the current view are the ones looked at.
roadPoints <- [Point3(-1.6, 0.02, 3.0), Point3(1.6, 0.02, 3.0), Point3(0, 0.02, 6.0), Point3(-2.5, 0.02, 5.0),
  Point3(2.5, 0.02, 5.0), Point3(0, 0.02, 8.0), Point3(-3.5, 0.02, 3.0), Point3(3.5, 0.02, 3.0)]
seen <- []
function findRoad()
{
  seen = []
  local w = autotest.frameSize(false), h = autotest.frameSize(true), cam = autotest.cameraTm()
  foreach (p in roadPoints)
  {
    local s = screenOf(p)
    if (dot(car().getPos() + p - cam[3], cam[2]) > 0 && s[0] >= 0 && s[0] < w && s[1] >= 0 && s[1] < h)
      seen.append(s)
  }
}
function roadAhead()
{
  local sum = 0
  foreach (s in seen)
    sum += brightness(autotest.frameColor(s[0], s[1]))
  return sum
}
// The red body fills much of the square of 200 pixels round the middle of the frame (the middle itself
// may be the dark windscreen). Under the level's dusk light the paint shows about 120, 30, 25; the
// street's grey has green and blue above 60.
function centreIsCar()
{
  local w = autotest.frameSize(false), h = autotest.frameSize(true)
  return autotest.countRedPixels(w / 2 - 100, h / 2 - 100, w / 2 + 100, h / 2 + 100, 90, 60) > 8000
}
// The navy disc of the drive's HUD minimap, in the screen's top-right corner (a quarter of its height):
// two of four points round its middle (where the player's marker lies) are navy, the others may show roads.
function hudDisc()
{
  local side = autotest.frameSize(true) / 4, cx = autotest.frameSize(false) - 16 - side / 2, cy = 16 + side / 2
  local navy = 0
  foreach (d in [[-1, 0], [1, 0], [0, -1], [0, 1]])
  {
    local c = autotest.frameColor(cx + d[0] * side / 3, cy + d[1] * side / 3)
    if (abs(channel(c, 16) - 20) + abs(channel(c, 8) - 20) + abs(channel(c, 0) - 55) < 30)
      navy++
  }
  return navy >= 2
}
// The garage is open once the mode is the garage and its camera is the view.
function get_active_shop_camera_check() { local m = game.getMode(); return m != null && "camera" in m && m.camera == garage.camera && garage.camera != null }
function distanceToCar() { return (eye() - car().getPos()).length() }
function dot(a, b) { return a.x * b.x + a.y * b.y + a.z * b.z }
// Where the centre of the car's roof (1.3 m up, a little behind the middle) shows in the frame.
function findRoof()
{
  local p = screenOf(Point3(0, 1.3, -0.15)) // the middle of the roof
  roofX = p[0]
  roofY = p[1]
}
function roof() { return autotest.frameColor(roofX, roofY) }
// The middle of the third colour button (green) of the column at the screen's left edge.
function greenSwatch() { return [16 + 20, autotest.frameSize(true) / 2 + 50] }
function channel(c, shift) { return (c >> shift) & 255 }
function blueOnRoof() { local c = roof(); return channel(c, 0) > channel(c, 16) + 60 && channel(c, 0) > channel(c, 8) + 60 }

function autotest_step(dt)
{
  steps++
  if (phase == "done")
    return
  if (steps > 8000) // the turntable's whole round takes 36 s of real time
    return fail("timed out in " + phase)
  if (phase == "menu")
  {
    if (steps == 100)
      autotest.pushKey(KEY_DOWN, true)
    else if (steps == 102)
      autotest.pushKey(KEY_DOWN, false)
    else if (steps == 120)
      autotest.pushKey(KEY_DOWN, true)
    else if (steps == 122)
      autotest.pushKey(KEY_DOWN, false)
    else if (steps == 140)
      autotest.pushKey(KEY_RETURN, true)
    else if (steps == 142)
      autotest.pushKey(KEY_RETURN, false)
    else if (steps > 142 && car() != null && get_active_shop_camera_check())
    {
      phase = "garage"
      at = steps
    }
    else if (steps > 600)
      fail("the main menu's Garage did not open the garage")
    return
  }
  // The garage's steps count once the GUI has read every event pushed (the menu's keys keep their order).
  if (autotest.inputPending() > 0)
  {
    at++
    return
  }
  if (car() == null && phase != "leave")
    return fail("the car went")
  else if (phase == "garage" && steps >= at + 150) // the car has settled on the road, the view on it
  {
    // The view's approach to the car follows the frames, which a busy machine draws few of: it is
    // looked at once a new frame finds it no nearer.
    local d = distanceToCar(), frame = autotest.lastPresentUs()
    if (frame == lastFrame)
      return
    lastFrame = frame
    local nearer = d < lastDistance - 0.001
    lastDistance = d
    if (nearer && steps < at + 1000)
      return
    autotest.log("garage camera " + d + " from the car")
    if (fabs(d - 7.0) > 0.6)
      return fail("the garage camera is not 7 m from the car")
    if (!centreIsCar())
      return fail("the car is not in the middle of the garage view")
    if (hudDisc())
      return fail("the drive's HUD minimap shows over the garage")
    before = eye()
    phase = "turntable"
    at = steps
  }
  else if (phase == "turntable" && steps >= at + 100)
  {
    // The turn follows the frames' real time and the approach the frames, which a busy machine draws
    // seconds apart: the view has 15 s of game time to show it turns, and is looked at every step.
    local moved = (eye() - before).length()
    if (moved < 0.05 && steps < at + 1500)
      return
    autotest.log("turntable moved " + moved)
    if (moved < 0.05)
      return fail("the view does not turn")
    phase = "turning"
  }
  else if (phase == "turning")
  {
    // Where the turn has got to by now follows real time: the player takes the view once it shows
    // the road ahead of the car well (the view turns on until the GUI reads the mouse).
    findRoad()
    if (seen.len() < 3)
      return
    autotest.pushMouseMove(0, 1) // the player has the view: it stops turning
    phase = "still"
    at = steps
  }
  else if (phase == "still" && steps == at + 60)
  {
    findRoad()
    if (seen.len() == 0)
      return fail("no road ahead of the car in the view")
    lit = roadAhead()
    car().getAttachments().setLights(false)
    phase = "dark"
    at = steps
  }
  else if (phase == "dark" && steps >= at + 30)
  {
    // Frames come only as the game catches up with its steps: look again until one shows the change.
    local dark = roadAhead()
    if (lit < dark + 30 * seen.len() && steps < at + 300)
      return
    autotest.log(format("road ahead (%d points) lit %d dark %d", seen.len(), lit, dark))
    if (lit < dark + 30 * seen.len())
      return fail("the headlights do not light the road")
    car().getAttachments().setLights(true)
    before = eye()
    autotest.pushMouseButton(1, true)
    phase = "drag"
    at = steps
  }
  // Mouse pushes are relative to where the window last saw the mouse: they are spaced so that each
  // one has arrived before the next.
  else if (phase == "drag" && steps < at + 100 && (steps - at) % 20 == 10)
    autotest.pushMouseMove(-40, 0)
  else if (phase == "drag" && steps == at + 100)
  {
    autotest.pushMouseButton(1, false)
    phase = "dragged"
    at = steps
  }
  else if (phase == "dragged" && steps == at + 120)
  {
    local moved = (eye() - before).length(), d = distanceToCar()
    autotest.log("drag moved " + moved + ", " + d + " from the car")
    if (moved < 3.0)
      return fail("the drag did not turn the view")
    if (fabs(d - 7.0) > 0.6 || !centreIsCar())
      return fail("the dragged view lost the car")
    findRoof()
    before = roof()
    autotest.pushMouseMove(-5000, -5000) // to the corner: the next move lands where it says
    phase = "pick"
    at = steps
  }
  else if (phase == "pick" && steps == at + 20)
    autotest.pushMouseMove(greenSwatch()[0], greenSwatch()[1])
  else if (phase == "pick" && steps == at + 40)
  {
    local c = autotest.frameColor(greenSwatch()[0], greenSwatch()[1])
    if (!(channel(c, 8) > 150 && channel(c, 16) < 80 && channel(c, 0) < 90))
      return fail(format("no green colour button at the left edge: %06X", c & 0xFFFFFF))
    autotest.pushMouseButton(0, true) // green
  }
  else if (phase == "pick" && steps == at + 42)
  {
    autotest.pushMouseButton(0, false)
    phase = "colour"
    at = steps
  }
  // Frames may lag the act steps on a busy machine: the checks of the paint wait up to a second.
  else if (phase == "colour" && steps > at + 5)
  {
    local now = roof(), repainted = channel(now, 8) >= channel(before, 8) + 80
    if (!repainted && steps < at + 100)
      return
    autotest.log(format("roof at %d,%d: %06X, repainted %06X", roofX, roofY, before & 0xFFFFFF, now & 0xFFFFFF))
    if (!repainted)
      return fail("the colour choice did not repaint the body")
    // The button's own colour, not one added to the red: green above red and blue.
    if (!(channel(now, 8) > channel(now, 16) + 40 && channel(now, 8) > channel(now, 0) + 40))
      return fail(format("the green button painted %06X", now & 0xFFFFFF))
    autotest.pushMouseMove(-5000, -5000) // to the corner, off the car
    phase = "aim"
    at = steps
  }
  else if (phase == "aim" && steps == at + 20)
    autotest.pushMouseMove(roofX, roofY)
  else if (phase == "aim" && steps == at + 60) // a few painting passes over the car
  {
    autotest.pushMouseButton(0, true)
    phase = "spray"
    at = steps
  }
  else if (phase == "spray" && steps == at + 20)
    autotest.pushMouseButton(0, false)
  else if (phase == "spray" && steps == at + 40)
    autotest.pushMouseMove(-5000, -5000) // the preview follows the mouse away; the stroke stays
  else if (phase == "spray" && steps >= at + 80)
  {
    if (!blueOnRoof() && steps < at + 180)
      return
    autotest.log(format("strokes %d, roof %06X", garage.strokes, roof() & 0xFFFFFF))
    if (garage.strokes != 1 || !blueOnRoof())
      return fail("the stroke left no vinyl on the roof")
    if (!garage_save())
      return fail("the paint was not saved")
    call_gui_lua("garage_body_colour", false, 3) // repainting rebuilds the paint without the vinyl
    phase = "repainted"
    at = steps
  }
  else if (phase == "repainted" && steps > at + 5)
  {
    if (blueOnRoof() && steps < at + 100)
      return
    if (blueOnRoof())
      return fail("repainting kept the vinyl")
    if (!garage_load())
      return fail("the saved paint did not load")
    phase = "loaded"
    at = steps
  }
  else if (phase == "loaded" && steps > at + 5)
  {
    if (!blueOnRoof() && steps < at + 100)
      return
    if (!blueOnRoof())
      return fail("the loaded paint has no vinyl")
    autotest.pushKey(KEY_ESCAPE, true)
    phase = "leave"
    at = steps
  }
  else if (phase == "leave" && steps == at + 2)
    autotest.pushKey(KEY_ESCAPE, false)
  else if (phase == "leave" && steps > at + 2)
  {
    local m = game.getMode()
    if (m == null || !(m instanceof MainMenu))
      return steps > at + 300 ? fail("Escape did not go back to the main menu") : null
    autotest.log("passed")
    autotest.quit(0)
    phase = "done"
  }
}
