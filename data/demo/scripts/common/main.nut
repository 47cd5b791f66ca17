// The demo's game rules: the main menu, free driving through the demo city and the race. The start-up
// runs this file once; settings.blk names the mode ("game"/"race_mode") that create_game_mode makes,
// the main menu, whose Drive switches to the drive and Race to the race (race.nut has its rules; the
// menu's Lua calls the menu_ functions). The player drives the demo car with the shortcuts "car/*" (W,
// S, A, D or the arrows; a joystick's hat and buttons), seen through the chase camera; C switches to
// the orbiting camera and back, and the free-fly camera stays on its own key ("game/modeswitch"). An AI
// opponent laps the road loop around the south-east block (the level's road map) anticlockwise,
// starting on its south side.

morvu.includeOnce("scripts/common/racer.nut")
morvu.includeOnce("scripts/common/garage.nut")
morvu.includeOnce("scripts/common/race.nut")
morvu.includeOnce("scripts/common/raceBorders.nut")
morvu.includeOnce("scripts/common/radio.nut")
morvu.includeOnce("scripts/common/shortcuts.nut")

// The keys the scripts declare for the car controller: the camera switch, the radio's songs and the
// car's reset onto its wheels.
demo_keys <- ["demo/camera", "demo/radio_next", "demo/radio_prev", "demo/reset"]
function guicb_keys_count() { return ::demo_keys.len() }
function guicb_key_name(i) { return ::demo_keys[i] }
function guicb_keys_shortcut(i, paused)
{
  local mode = game.getMode()
  if (paused)
    return
  if (mode != null && ::demo_keys[i] == "demo/camera")
    mode.switchCamera()
  else if (::demo_keys[i] == "demo/radio_next")
    radio_next()
  else if (::demo_keys[i] == "demo/radio_prev")
    radio_prev()
  else if (mode != null && ::demo_keys[i] == "demo/reset")
  {
    local player = mode.getCamViewPlayer()
    if (player != null)
      player.resetToRoad()
  }
}

// Key combinations of config/KeyCombos.blk: a double tap of the hand brake says so on the console.
key_combos <- {
  function handbrakeTap() { print("\nhand brake tapped twice") }
}

// A player of the mode: the car it drives and its controller (the local one for the human player).
// hits counts the impacts of other players' cars.
class P extends BaseCarPlayer
{
  damage = 0.0
  hits = 0
  function onDamage(other, amount)
  {
    damage += amount
    if (other != null)
      hits++
  }

  // Back on its wheels on the road: where it lies when that is on a road of the road map, facing the
  // way it faced on the ground (the reset key's way out for a car on its side or its roof); otherwise
  // on the nearest road (road_place), so that a car off the roads, in the land's hole or under the
  // world drives on from a road.
  function resetToRoad()
  {
    local car = getCar()
    if (car == null)
      return
    local tm = TMatrix()
    car.getTm(tm)
    local ahead = tm[2]
    if (ahead.x * ahead.x + ahead.z * ahead.z < 0.0001)
      ahead = tm[1] // nose up or down: the roof points ahead
    local l = sqrt(ahead.x * ahead.x + ahead.z * ahead.z)
    local dir = l < 0.01 ? Point3(0, 0, 1) : Point3(ahead.x / l, 0, ahead.z / l)
    local p = Point3(tm[3].x, tm[3].y + 2.0, tm[3].z)
    if (tm[3].y < ::FALL_Y || scene.findRoad(tm[3]) == null)
    {
      local place = road_place(tm[3], dir)
      if (place != null)
      {
        p = Point3(place[0].x, ::ROAD_TRACE_Y, place[0].z)
        dir = place[1]
      }
    }
    scene.traceToGround(p)
    local up = TMatrix()
    up[0] = Point3(dir.z, 0, -dir.x)
    up[2] = dir
    up[3] = Point3(p.x, p.y + 0.5, p.z)
    car.setTm(up)
    car.setAngularVelocity(Point3(0, 0, 0))
    car.postReset()
  }
}

// A car lower than this has left the world: it is under every ground of the level and the land (the
// pit under the land's hole is 6 m deep).
FALL_Y <- -3.0
// The height from which a road's ground is looked for: over the cars, under every roof.
ROAD_TRACE_Y <- 8.0

// The place on the road nearest to p and the heading there: 3 m in from the road map's nearest kerb
// (the middle of its lane), kept 3 m from the kerb's ends, facing along the kerb the way nearer to dir;
// null without a road map.
function road_place(p, dir)
{
  local kerb = scene.nearestRoadBorder(Point3(p.x, 0, p.z))
  if (kerb == null)
    return null
  local a = Point3(), b = Point3()
  kerb.getGate(0, a, b)
  local u = kerb.getVector() // from b to a
  local length = (a - b).length()
  local t = (p.x - b.x) * u.x + (p.z - b.z) * u.z
  local margin = length > 6.0 ? 3.0 : length / 2
  t = t < margin ? margin : t > length - margin ? length - margin : t
  local q = b + u * t
  local across = Point3(-u.z, 0, u.x)
  local into = q + across * 3.0
  if (scene.findRoad(Point3(into.x, 0, into.z)) == null)
    into = q - across * 3.0
  local along = u.x * dir.x + u.z * dir.z < 0 ? u * -1.0 : u
  return [Point3(into.x, 0, into.z), Point3(along.x, 0, along.z)]
}

// The opponent's start on the loop's south side, heading east, right of the player's start and out of
// its camera's view; the loop's corners in its driving order.
rival_start <- Point3(20, 2, -54)
rival_corners <- [Point3(54, 0, -54), Point3(54, 0, 0), Point3(0, 0, 0), Point3(0, 0, -54)]

// The crowd: four fans on the north pavement of the east-west street west of the crossroads, facing
// the street, each started a quarter second after its neighbour so that they move out of step.
fan_places <- [Point3(-27, 0, 7.5), Point3(-29, 0, 7.5), Point3(-31, 0, 7.5), Point3(-33, 0, 7.5)]

function create_fans()
{
  local tm = TMatrix()
  tm[0] = Point3(-1, 0, 0)
  tm[2] = Point3(0, 0, -1)
  foreach (i, p in ::fan_places)
  {
    tm[3] = p
    scene.createFan("demo_pedestrian", "walk", tm, i * 0.25)
  }
}

// The demo car's own paint, the colour of its body when the garage has kept none.
DEMO_PAINT <- Color3(0.75, 0.08, 0.06)

// A car's paint as it is made: the one the garage kept in the profile (kept, for the player's car), or
// the demo's red.
function paint_demo_car(car, kept)
{
  local paint = CarPaint()
  paint.startPaint(car)
  if (!kept || !paint.loadDiffuse(garage_paint_file()))
    paint.setPartColor("body", "diffuse", ::DEMO_PAINT)
}

// A car of the demo at pos lowered onto the ground, its forward (+z) turned to dir, in the paint the
// garage kept when it is the player's (own).
function create_demo_car(pos, dir, own)
{
  local p = Point3(pos.x, pos.y, pos.z)
  scene.traceToGround(p) // lowered onto the ground when there is one
  p.y += 1.0 // dropped onto the road
  local tm = TMatrix()
  tm[0] = Point3(dir.z, 0, -dir.x)
  tm[2] = dir
  tm[3] = p
  local car = scene.createCar("demo_car", tm)
  if (car == null)
    return null
  car.getAttachments().setLights(true) // the city is at dusk
  paint_demo_car(car, own)
  return car
}

// The driver of a traffic car: seen while its car drives in view; damage counts what its car took.
class TrafficDriver extends BaseCarPlayer
{
  police = false
  shown = false
  damage = 0.0
  function setVisible(on) { shown = on }
  function onDamage(other, amount) { damage += amount }
}

// The city's traffic, made once a level (later calls change nothing); police cars drive in it. The
// traffic's drivers live here: the game holds their cars, not them.
police_cars <- 1
traffic_drivers <- []
function create_city_traffic() { scene.createTraffic(::police_cars) }

class FreeDrive extends GameMode
{
  car = null
  player = null
  chase = null
  orbit = null
  camera = null
  rivalCar = null
  rival = null
  rivalAi = null
  time = 0.0

  // Where the player's car and the opponent's start, and their headings: the level's start point on the
  // road south of the crossroads, heading north (+z); the opponent's on the loop.
  function carStart() { return [Point3(0, 2, -50), Point3(0, 0, 1)] }
  function rivalStart() { return [::rival_start, Point3(1, 0, 0)] }

  function onBegin()
  {
    time = 0.0
    create_city_traffic()
    scene.clearCameraFilters()
    if (car == null && "IPhysCar" in getroottable())
    {
      local start = carStart()
      car = create_demo_car(start[0], start[1], true)
      if (car != null)
        car.setupForLocalPlayer() // its collision effects, wheel and skid sounds
    }
    if (car != null && player == null)
    {
      player = P()
      player.setCar(car)
      player.setController(game.getLocalCarController())
      chase = ChaseScriptedCamera()
      orbit = game.createAnimatedCamera("demo_camera_orbit", true, 12.0)
      camera = chase
      beginRival()
      game.playersChanged()
      game.localCarChanged()
      game.setCarControlMode()
      game.startGuiScript("scripts/GUI/drive.lua")
      game.updateCubeTex(true) // the car paint reflects the city around the camera from now on
      create_fans()
    }
  }

  // The opponent, when the level has a road map to drive on.
  function beginRival()
  {
    if (rivalCar != null || scene.roadsCount() == 0)
      return
    local start = rivalStart()
    rivalCar = create_demo_car(start[0], start[1], false)
    if (rivalCar == null)
      return
    rival = P()
    rival.setCar(rivalCar)
    rivalAi = LapRacer(rival, ::rival_corners)
    rival.setController(rivalAi)
  }

  function onEnd()
  {
    foreach (p in [player, rival])
      if (p != null)
        p.setCar(null)
    foreach (c in [car, rivalCar])
      if (c != null)
        scene.destroyCar(c)
    car = null
    player = null
    rivalCar = null
    rival = null
    rivalAi = null
    camera = null
    chase = null
    orbit = null
    game.playersChanged()
    scene.removeFans()
    scene.clearCameraFilters()
  }

  function update(dt)
  {
    time += dt
    // A car that fell out of the world is put back on the road.
    foreach (p in [player, rival])
      if (p != null && p.getCar() != null && p.getCar().getPos().y < ::FALL_Y)
        p.resetToRoad()
    // The native step: the racer's update, then the gear its gas or brake asks for.
    if (rivalAi != null)
      ICarController.update.call(rivalAi, rivalCar, dt)
    if (car != null)
      call_gui_lua("hud_update", false, car.getSpeed().length() * 3.6, car.getMachinery().getGearStep())
  }

  function switchCamera()
  {
    if (orbit != null)
      camera = camera == chase ? orbit : chase
  }

  function getLocalCar() { return car }
  function getCamera() { return camera }
  function getCamViewPlayer() { return player }
  // The HUD minimap: the player's car as a red square at its place on the map.
  function renderMinimap(m)
  {
    if (car == null)
      return
    local p = m.transform(car.getPos())
    local s = 6.0
    m.setTextureColor("", Color4(1, 0.1, 0.1, 1))
    m.renderRect(Point3(p.x - s, p.y - s, p.z), Point3(p.x - s, p.y + s, p.z), Point3(p.x + s, p.y - s, p.z),
      Point3(p.x + s, p.y + s, p.z))
  }
  function playersCount() { return player == null ? 0 : rival == null ? 1 : 2 }
  function getPlayer(i) { return i == 0 ? player : rival }
  function createTrafficPlayer(current, police, fragility)
  {
    if (current != null)
      return current
    local driver = TrafficDriver()
    driver.police = police
    ::traffic_drivers.append(driver)
    return driver
  }
}

// The text the head-up display shows now.
hud_text <- ""
function hud_shown(text) { ::hud_text = text }

// The race against the opponent round the road loop (the rules in race.nut): both cars on the grid
// behind the start line, the border from the loop's south-west corner to its south side, heading east;
// held through the countdown, then race_laps() laps. Once the player is through, the results show;
// their Main menu goes back to the main menu.
race_grid <- [Point3(1.5, 2, -56.5), Point3(1.5, 2, -51.5)] // the player's, the opponent's
race_heading <- Point3(1, 0, 0)
race_names <- ["You", "Opponent"]
// What the race's part of the head-up display shows now.
hud_race_text <- ""
function hud_race_shown(text) { ::hud_race_text = text }

class Race extends FreeDrive
{
  rules = null
  racing = false
  finishers = -1 // finishers the results show, -1 before they show

  function carStart() { return [::race_grid[0], ::race_heading] }
  function rivalStart() { return [::race_grid[1], ::race_heading] }

  function onBegin()
  {
    FreeDrive.onBegin.call(this)
    rules = RaceRules(loop_checkpoints(::race_grid[0], ::race_heading), race_laps(), ::race_names)
    add_race_borders(this, rules.checkpoints)
    racing = false
    finishers = -1
    hold(true)
    if (car != null)
      scene.removeTrafficAround(car, 30) // the grid clear of the traffic's cars
  }

  function onEnd()
  {
    hold(false)
    FreeDrive.onEnd.call(this)
    rules = null
  }

  // Both cars held, the player's controls answering nothing, or both let go.
  function hold(on)
  {
    game.getLocalCarController().disable(on)
    if (rivalAi != null)
      rivalAi.disable(on)
  }

  function update(dt)
  {
    FreeDrive.update.call(this, dt)
    if (rules == null)
      return
    rules.step(dt)
    if (!racing && rules.started())
    {
      racing = true
      hold(false)
    }
    foreach (i, c in [car, rivalCar])
      if (c != null)
        rules.update(i, c.getPos())
    call_gui_lua("hud_race", false, rules.lap(0), rules.laps, rules.place(0), rules.entries.len(),
      race_time_text(rules.lapTime(0)), rules.countdownText())
    if (rules.finished(0) && rules.finishers != finishers)
      showResults()
  }

  // The results panel, shown when the player is through and again when another racer is.
  function showResults()
  {
    if (finishers < 0)
    {
      game.getLocalCarController().disable(true)
      game.setMenuControlMode()
    }
    finishers = rules.finishers
    local lines = []
    foreach (at, i in rules.order())
    {
      local e = rules.entries[i]
      lines.append(format("%d. %s   %s", at + 1, e.name, e.finishTime >= 0 ? race_time_text(e.finishTime) : "racing"))
    }
    call_gui_lua("hud_results", false, lines[0], lines.len() > 1 ? lines[1] : "")
  }
}

// The garage: the drive's cars, the local one shown by the garage camera with the garage's screen, on
// the street north of the crossroads, where no traffic drives and no pedestrian walks. What it paints
// is kept in the profile when it closes.
class Garage extends FreeDrive
{
  function carStart() { return [::garage_spot, Point3(0, 0, 1)] }
  function onBegin()
  {
    FreeDrive.onBegin.call(this)
    start_garage()
  }
  function onEnd()
  {
    garage_keep()
    FreeDrive.onEnd.call(this)
  }
}

// The main menu's view: a slow flight round the city at dusk, higher than the roofs and wide of every
// building (their farthest corners stand 61 m from the crossroads, the land is flat to 80 m), looking
// down at the crossroads; a lap takes MENU_LAP seconds. It needs no car to follow.
MENU_LAP <- 90.0
MENU_ORBIT <- 70.0
class MenuCamera extends CarCamera
{
  time = 0.0
  tm = null
  function update(car, dt, lookBack)
  {
    time += dt
    local a = time * 2 * PI / ::MENU_LAP
    local eye = Point3(::MENU_ORBIT * sin(a), 54 + 4 * sin(3 * a), -::MENU_ORBIT * cos(a))
    local ahead = (Point3(0, 0, 0) - eye).norm()
    if (tm == null)
      tm = TMatrix()
    tm[0] = (Point3(0, 1, 0) % ahead).norm()
    tm[1] = ahead % tm[0]
    tm[2] = ahead
    tm[3] = eye
    return tm
  }
}

// The main menu over the city: no cars, the menus' input mode with the mouse cursor, the flight over
// the city behind it.
class MainMenu extends GameMode
{
  camera = null
  function onBegin()
  {
    camera = MenuCamera()
    create_city_traffic()
    game.setMenuControlMode()
    game.startGuiScript("scripts/GUI/mainmenu.lua")
  }
  function onEnd() { camera = null }
  function update(dt) { call_gui_lua("menu_update", false) }
  function getCamera() { return camera }
}

// What the key bindings page showed last: the row of the binding just made, and its note ("" for none).
menu_binding_text <- ""
menu_note_text <- ""
function menu_binding_shown(text) { ::menu_binding_text = text }
function menu_note_shown(text) { ::menu_note_text = text }

// The intro video plays before the first main menu of a run only; how it ended: "key", "click", "end".
menu_intro_played <- false
menu_intro_end <- ""
function menu_take_intro()
{
  local first = !::menu_intro_played
  ::menu_intro_played = true
  return first
}
function menu_intro_ended(how) { ::menu_intro_end = how }

// What the menus' Lua calls (call_squirrel).
function menu_drive() { game.setMode(FreeDrive(), "") }
function menu_race() { game.setMode(Race(), "") }
function to_main_menu() { game.setMode(MainMenu(), "") }
// The garage's way in from the main menu: the drive's car seen in the garage (garage.nut).
function open_garage() { game.setMode(Garage(), "") }
// The pause menu shows (on) or goes: the menus' input mode, or the car's again.
function menu_input(on)
{
  if (on)
    game.setMenuControlMode()
  else
    game.setCarControlMode()
}

function create_game_mode(name)
{
  if (name == "FreeDrive")
    return FreeDrive()
  if (name == "Race")
    return Race()
  if (name == "Garage")
    return Garage()
  if (name == "MainMenu")
    return MainMenu()
  return null
}

function on_shutdown()
{
}
