// The demo's game rules: one mode, free driving through the demo city. The start-up runs this file
// once; settings.blk names the mode ("game"/"race_mode") that create_game_mode makes.

class FreeDrive extends GameMode
{
  car = null
  time = 0.0

  function onBegin()
  {
    time = 0.0
    scene.clearCameraFilters()
    scene.filterCameraSmooth(true, true, false, 0.3, 0.0) // a steadier camera for the whole drive
    // The car joins once the game's car classes are in the program.
    if (car == null && "IPhysCar" in getroottable())
    {
      local pos = Point3(0, 2, 0)
      scene.traceToGround(pos) // lowered onto the ground when there is one
      local start = TMatrix()
      start[3] = pos
      car = scene.createCar("demo_car", start)
      game.localCarChanged()
    }
  }

  function onEnd()
  {
    if (car != null)
      scene.destroyCar(car)
    car = null
    scene.clearCameraFilters()
  }

  function update(dt)
  {
    time += dt
  }

  function getLocalCar() { return car }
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
