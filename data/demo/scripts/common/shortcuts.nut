// The scripts' own key actions: each slot of keyboard_shortcuts is the hotkey action "script/<slot>",
// bound in config/hotkey.blk like the game's. L ("script/headlights") switches the headlights of the car
// the player drives off and on (every demo car starts with them on: the city is at dusk); it belongs to
// the group "CarControl", which the car controller switches on only while the car is driven.
headlights <- { car = null, on = true }
keyboard_shortcuts <- {
  headlights = {
    group = "CarControl"
    function keydown()
    {
      local mode = game.getMode()
      local car = mode == null ? null : mode.getLocalCar()
      if (car == null)
        return
      if (car != ::headlights.car)
        ::headlights = { car = car, on = true }
      ::headlights.on = !::headlights.on
      car.getAttachments().setLights(::headlights.on)
    }
  }
}
