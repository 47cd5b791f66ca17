// The demo's game rules: one mode, free driving through the demo city. The start-up runs this file
// once; settings.blk names the mode ("game"/"race_mode") that create_game_mode makes. The player
// drives the demo car with the shortcuts "car/*" (W, S, A, D or the arrows; a joystick's hat and
// buttons), seen through the chase camera; C switches to the orbiting camera and back, and the
// free-fly camera stays on its own key ("game/modeswitch").

// The keys the scripts declare for the car controller: the camera switch.
demo_keys <- ["demo/camera"]
function guicb_keys_count() { return ::demo_keys.len() }
function guicb_key_name(i) { return ::demo_keys[i] }
function guicb_keys_shortcut(i, paused)
{
  local mode = game.getMode()
  if (!paused && mode != null && ::demo_keys[i] == "demo/camera")
    mode.switchCamera()
}

// Key combinations of config/KeyCombos.blk: a double tap of the hand brake says so on the console.
key_combos <- {
  function handbrakeTap() { print("\nhand brake tapped twice") }
}

// The human player: the car it drives and the local controller.
class P extends BaseCarPlayer
{
  damage = 0.0
  function onDamage(other, amount) { damage += amount }
}

class FreeDrive extends GameMode
{
  car = null
  player = null
  chase = null
  orbit = null
  camera = null
  time = 0.0

  function onBegin()
  {
    time = 0.0
    scene.clearCameraFilters()
    if (car == null && "IPhysCar" in getroottable())
    {
      // The level's start point, on the road south of the crossroads, heading north (+z).
      local pos = Point3(0, 2, -50)
      scene.traceToGround(pos) // lowered onto the ground when there is one
      pos.y += 1.0 // dropped onto the road
      local start = TMatrix()
      start[3] = pos
      car = scene.createCar("demo_car", start)
    }
    if (car != null && player == null)
    {
      player = P()
      player.setCar(car)
      player.setController(game.getLocalCarController())
      chase = ChaseScriptedCamera()
      orbit = game.createAnimatedCamera("demo_camera_orbit", true, 12.0)
      camera = chase
      game.playersChanged()
      game.localCarChanged()
      game.setCarControlMode()
    }
  }

  function onEnd()
  {
    if (player != null)
      player.setCar(null)
    if (car != null)
      scene.destroyCar(car)
    car = null
    player = null
    camera = null
    chase = null
    orbit = null
    game.playersChanged()
    scene.clearCameraFilters()
  }

  function update(dt)
  {
    time += dt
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
  function playersCount() { return player == null ? 0 : 1 }
  function getPlayer(i) { return player }
}

function create_game_mode(name)
{
  if (name == "FreeDrive" || name == "MainMenu")
    return FreeDrive()
  return null
}

function on_shutdown()
{
}
