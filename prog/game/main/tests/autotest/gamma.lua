-- The gamma check in the running game: the autotest sets the display gamma through the menus' own
-- game.setGamma.
function hud_update() end -- the game mode's update still calls it

function set_test_gamma(gamma)
  game.setGamma(gamma)
end

call_squirrel("gamma_script_ready", false)
