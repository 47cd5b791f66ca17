#!/bin/sh
# Runs the real program headless in the ways its tests need and checks how it ended.
#   programRun.sh <program> <demo folder> <case>
# Each case works in the current folder (a fresh one per test) unless it says otherwise.
program=$1
demo=$2
case=$3
fail() { echo "FAILED: $*" >&2; exit 1; }
# The demo starts on its main menu; runs that test the drive go straight into it.
drive=-racemode:FreeDrive
# The demo's settings without the intro video, which a run that starts on the main menu would sit
# through first (the intro case plays it).
test_settings() { grep -v '^ *intro:' "$demo/settings.blk"; }

# Runs the autotest script <folder>/<name>.nut in the game on the demo data (the script opens through
# the search folders, so it is copied here); the game must end with 0, its log in log.txt. Further
# arguments are options of the game, after the drive's (-racemode) unless the first of them is "".
# Without settings here it runs on the test settings.
run_autotest() {
  test -e settings.blk || test_settings >settings.blk
  cp "$1/$2.nut" . || fail "no script $2.nut"
  script=$2
  shift 2
  mode=$drive
  if [ $# -gt 0 ] && [ -z "$1" ]; then mode=; shift; fi
  "$program" -dev -quiet -frames:100000 "-addpath:$demo" "-autotest:$script.nut" -autotest-log:log.txt $mode "$@"
  code=$?
  test $code -eq 0 || fail "exit code $code: $(cat log.txt)"
}

# The demo's settings here, with the city's traffic and pedestrians off: for runs whose frames must hold
# still or whose checks another car would disturb.
quiet_city() { { test_settings; printf 'cityai{\n  traffic:b=no\n  pedestrians:b=no\n}\n'; } >settings.blk; }

# shadow_against_none FOLDER SCRIPT SWITCH_OFF DARKER TEXT: SCRIPT's still frame in the quiet city, then
# again with the config file SWITCH_OFF writes over the demo's; the script logs the sum of the street
# points in the shadow ("shade") and of four far ones ("far"). The shade must be DARKER lower with the
# shadow (else TEXT), the far points within 2 each.
shadow_against_none() {
  quiet_city
  run_autotest "$1" "$2" -autotest-onestep
  mv log.txt on.txt
  if [ -e frame.jpg ]; then mv frame.jpg on.jpg; fi # the frame a script saved, kept for a look
  mkdir -p config && $3
  run_autotest "$1" "$2" -autotest-onestep
  rm -r config
  value() { sed -n "s/^$1 //p" "$2"; }
  shade_on=$(value shade on.txt) shade_off=$(value shade log.txt) far_on=$(value far on.txt) far_off=$(value far log.txt)
  echo "shadows on: shade $shade_on, far $far_on; off: shade $shade_off, far $far_off"
  test -n "$shade_on" && test -n "$shade_off" && test -n "$far_on" && test -n "$far_off" || fail "no readings: $(cat on.txt log.txt)"
  test "$shade_on" -le $((shade_off - $4)) || fail "$5"
  test $((far_on - far_off)) -le 8 && test $((far_off - far_on)) -le 8 || fail "the frames differ away from the cars"
}

case $case in
headless)
  # The demo folder: start, 30 frames, quit; exit code 0 and no marker left behind (old ones go at start).
  cd "$demo" || fail "no demo folder"
  touch fatalerr except debug
  "$program" -dev -quiet -frames:30 || fail "exit code $?"
  for marker in running fatalerr except debug; do test ! -e $marker || fail "$marker left behind"; done
  ;;
second_instance)
  # A second start while one runs ends at once with 0 and leaves the first one's "running" alone.
  cd "$demo" || fail "no demo folder"
  rm -f running
  "$program" -quiet -frames:100000 >first.txt 2>&1 &
  first=$!
  tries=0
  until grep -q "Kestrovan2: running" first.txt; do
    tries=$((tries + 1)); test $tries -lt 600 || { kill $first; fail "the first instance did not start"; }
    sleep 0.1
  done
  "$program" -quiet -frames:5 >/dev/null 2>second.txt; code=$?
  test -e running; kept=$?
  kill -TERM $first; wait $first
  said=$(cat second.txt)
  rm -f first.txt second.txt running
  test $code -eq 0 || fail "second instance exit code $code"
  test $kept -eq 0 || fail "the first instance's running marker went"
  test "$said" = "Kestrovan2 is already running" || fail "the second instance said: $said"
  ;;
read_only_folder)
  # Nothing can be written where the game starts (a folder of the name "running" keeps even root from
  # making the marker): it runs from its search folder and ends cleanly.
  mkdir -p ro/running && chmod a-w ro && cd ro || fail "no folder"
  "$program" -dev -quiet -frames:10 "-addpath:$demo"; code=$?
  cd .. && chmod u+w ro
  test $code -eq 0 || fail "exit code $code"
  test -d ro/running || fail "the folder in the marker's place went"
  ;;
damaged_settings)
  # A length-prefixed settings text whose length runs past the file's end: reported, never rewritten.
  printf '\000\000SB\377\000\000\000\000blkvideo{windowed:b=yes;}' >settings.blk
  cp settings.blk settings.orig
  "$program" -dev -quiet -frames:10 "-addpath:$demo" 2>err.txt; code=$?
  test $code -eq 0 || fail "exit code $code"
  grep -q "settings.blk could not be read" err.txt || fail "no report of the damage"
  cmp -s settings.blk settings.orig || fail "settings.blk was changed"
  ;;
damaged_file)
  # A damaged data file where the game looks first: standard error names it ($6) and the run ends with
  # exit code $5; a fatal error's text in "fatalerr" stays as the format gives it, without the name.
  # $4: the file, $7: its bytes as a printf format.
  mkdir -p "$(dirname "$4")" && printf "$7" >"$4" || fail "no file"
  test_settings >settings.blk
  "$program" -dev -quiet -frames:30 "-addpath:$demo" $drive >/dev/null 2>err.txt; code=$?
  test $code -eq "$5" || fail "exit code $code: $(cat err.txt)"
  grep -qF "$6" err.txt || fail "standard error does not say \"$6\": $(cat err.txt)"
  if [ "$5" -eq 1 ]; then ! grep -qF "$4" fatalerr || fail "the fatal text names the file"; fi
  ;;
missing_file)
  # A copy of the demo folder (links) without the file $4, or with only its first 3000 bytes when $5 is
  # "cut": standard error names it before the fatal error ($6, in "fatalerr") that does not.
  cp -rs "$demo" copy && rm "copy/$4" || fail "no copy"
  if [ "$5" = cut ]; then head -c 3000 "$demo/$4" >"copy/$4"; fi
  test_settings >settings.blk
  "$program" -dev -quiet -frames:30 -addpath:copy $drive >/dev/null 2>err.txt; code=$?
  rm -rf copy
  test $code -eq 1 || fail "exit code $code: $(cat err.txt)"
  grep -q "$6" fatalerr || fail "not the expected fatal error: $(cat fatalerr)"
  grep -qF "$4: cannot be" err.txt || fail "standard error does not name $4: $(cat err.txt)"
  ;;
unreadable_settings)
  # A settings.blk (or key-binding file) that is there but cannot be read, $4 making it: reported as
  # unreadable, not stood in for by the demo folder's copy, and left as it is.
  mkdir -p config
  case $4 in
  folder) mkdir settings.blk ;;
  fifo) mkfifo settings.blk ;;
  loop) ln -s settings.blk settings.blk ;;
  hotkey_fifo) mkfifo config/hotkey.blk ;;
  esac
  before=$(ls -ldi settings.blk config/hotkey.blk 2>/dev/null)
  timeout 120 "$program" -dev -quiet -frames:10 "-addpath:$demo" >/dev/null 2>err.txt; code=$?
  test $code -eq 0 || fail "exit code $code: $(cat err.txt)"
  test "$(ls -ldi settings.blk config/hotkey.blk 2>/dev/null)" = "$before" || fail "the file was replaced"
  case $4 in
  hotkey_fifo) grep -q "^config/hotkey.blk could not be read" err.txt || fail "no report: $(cat err.txt)" ;;
  *) grep -q "^settings.blk could not be read" err.txt || fail "no report: $(cat err.txt)" ;;
  esac
  ;;
special_files)
  # The demo folder as the game's own (its entries linked here), with FIFOs in place of the engine's
  # torque curve and of the sound files, where no other folder has them: refused at once, never
  # waited on; the drive starts and ends.
  # A fresh folder each time: a link made over an old one to a folder would land in the demo folder.
  rm -rf game && mkdir game && cd game || fail "no folder"
  for entry in "$demo"/*; do ln -sn "$entry" .; done
  rm config Sounds levels && mkdir config Sounds levels # levels: the load times written there stay here
  for entry in "$demo"/config/* "$demo"/Sounds/* "$demo"/levels/*; do ln -sn "$entry" "${entry#"$demo"/}"; done
  rm config/demo_engine.crv && mkfifo config/demo_engine.crv
  for sound in Sounds/*.ogg Sounds/*.wav; do test -L "$sound" && rm "$sound" && mkfifo "$sound"; done
  timeout 120 "$program" -dev -quiet -frames:30 $drive >/dev/null 2>err.txt; code=$?
  test $code -eq 0 || fail "exit code $code: $(cat err.txt)"
  ;;
data_folder_untouched)
  # The drive loads the level, whose load times are kept beside it: in the working folder only, never
  # in the demo folder it was read from.
  before=$(ls -li "$demo/levels" | grep stat.bin)
  "$program" -dev -quiet -frames:30 "-addpath:$demo" $drive >/dev/null 2>err.txt; code=$?
  test $code -eq 0 || fail "exit code $code: $(cat err.txt)"
  test "$(ls -li "$demo/levels" | grep stat.bin)" = "$before" || fail "written into the demo folder: $(ls -l "$demo/levels")"
  ;;
stuck_script)
  # A script whose step never ends ($4: the demo's script, made to stick by the sed edit $5; $6: the
  # option that starts its mode, or ""): the step is reported once with the script and line, and
  # SIGTERM still ends the game, within moments.
  mkdir -p "$(dirname "$4")"
  sed "$5" "$demo/$4" >"$4"
  cmp -s "$4" "$demo/$4" && fail "the edit changed nothing"
  : >err.txt # emptied before the game starts: a report left by an earlier run must not count
  "$program" -dev -quiet -frames:1000000 "-addpath:$demo" $6 >out.txt 2>err.txt &
  game=$!
  tries=0
  until grep -q "one step has run" err.txt; do
    kill -0 $game 2>/dev/null || fail "the game ended: $(cat err.txt)"
    tries=$((tries + 1)); test $tries -lt 900 || { kill -KILL $game; fail "no report of the stuck step: $(cat err.txt)"; }
    sleep 0.2
  done
  kill -TERM $game
  tries=0
  while kill -0 $game 2>/dev/null; do
    tries=$((tries + 1)); test $tries -lt 50 || { kill -KILL $game; fail "SIGTERM did not end the game"; }
    sleep 0.1
  done
  wait $game
  test "$(grep -c "one step has run" err.txt)" -eq 1 || fail "reported more than once: $(cat err.txt)"
  grep -q "one step has run.*, in .*$(basename "$4") line [0-9]" err.txt || fail "no script line: $(cat err.txt)"
  ;;
syntax_error)
  # A settings text the reader cannot parse: the fatal error, "fatalerr" and exit code 1; the box goes
  # to standard error without a display, and "quiet" shows none. $4: the options, $5: "quiet" or "box".
  printf 'video{\n  windowed:q=yes\n}\n' >settings.blk
  rm -f fatalerr
  "$program" -dev $4 -frames:5 >/dev/null 2>box.txt; code=$?
  test $code -eq 1 || fail "exit code $code"
  test -s fatalerr || fail "no fatalerr"
  if [ "$5" = quiet ]; then ! grep -q 'FATAL ERROR' box.txt || fail "a box was shown"
  else grep -q 'FATAL ERROR' box.txt || fail "no box"; fi
  ;;
script_mode)
  # The demo's settings start the script's game mode, which the game scene updates every step: a mode
  # whose update fails after a tenth of a second ends the run in the script call's fatal error.
  mkdir -p scripts/common
  sed 's/    time += dt/    time += dt; if (time > 0.1) throw "stop"/' "$demo/scripts/common/main.nut" >scripts/common/main.nut
  grep -q 'throw "stop"' scripts/common/main.nut || fail "the demo's mode has no update"
  "$program" -dev -quiet -frames:100 "-addpath:$demo" $drive >/dev/null 2>&1; code=$?
  test $code -eq 1 || fail "exit code $code"
  grep -q 'SquirrelFunction<> call failed' fatalerr || fail "no script call failure in fatalerr"
  ;;
autotest)
  # An autotest script steps with the game, reads the frame, and its pushed Escape quits the game from
  # the main menu.
  run_autotest "$4" escape ""
  grep -q "^step 0.01 alpha 255$" log.txt || fail "no step or frame in the log: $(cat log.txt)"
  grep -q "^saved$" log.txt && test -s frame.tga || fail "no saved frame"
  ;;
attachments)
  # The demo car's attachments while it is driven: exhaust smoke, headlights, engine voice, brake lamps.
  # No traffic, whose cars would cross the frame around the car.
  quiet_city
  cp "$4/attachments.nut" . || fail "no script"
  "$program" -dev -quiet -frames:100000 "-addpath:$demo" -autotest:attachments.nut -autotest-log:log.txt $drive; code=$?
  test $code -eq 0 || fail "exit code $code: $(cat log.txt)"
  grep -q "^exhausts 1$" log.txt || fail "no exhaust: $(cat log.txt)"
  grep -q "^ok$" log.txt || fail "$(cat log.txt)"
  ;;
drive)
  # The player drives the demo car with pushed keys: it shows, goes forward, turns left and stops.
  run_autotest "$4" drive
  grep -q "^passed$" log.txt || fail "the drive did not finish: $(cat log.txt)"
  ;;
ai_lap)
  # The demo's AI opponent laps the road loop past the player's parked car, on the roads, hitting nothing;
  # the seed makes the traffic's choices repeat. The same lap with the script holding the game's thread
  # every 7th step, so that the frames fall otherwise between the act steps, gives the same states.
  # The traffic's physical cars stay out: the opponent does not yet keep clear of them.
  { test_settings; printf 'cityai{\n  traffic:b=no\n}\n'; } >settings.blk
  run_autotest "$4" aiLap -autotest-seed:1
  grep -q "^passed$" log.txt || fail "the lap did not finish: $(cat log.txt)"
  grep "^at " log.txt >plain.txt
  mkdir -p stalled && sed 's/^STALL <- 0$/STALL <- 7/' "$4/aiLap.nut" >stalled/aiLap.nut
  grep -q "^STALL <- 7$" stalled/aiLap.nut || fail "the script has no stall"
  run_autotest stalled aiLap -autotest-seed:1
  grep -q "^passed$" log.txt || fail "the lap with stalls did not finish: $(cat log.txt)"
  grep "^at " log.txt >stalled.txt
  test -s plain.txt || fail "no states logged"
  cmp -s plain.txt stalled.txt || fail "the frames changed the lap: $(diff plain.txt stalled.txt | head -6)"
  ;;
minimap)
  # The drive HUD's minimap shows the demo's roads on its disc, and the player's marker moving up the road as
  # the car drives.
  run_autotest "$4" minimap
  grep -q "^passed$" log.txt || fail "the minimap check did not finish: $(cat log.txt)"
  ;;
effects)
  # The effects script's checks in the running city; its log says what it saw. Its frames must hold
  # still: the city runs without traffic and pedestrians.
  quiet_city
  run_autotest "$4" effects
  cat log.txt
  grep -q "^sparks started and stopped$" log.txt || fail "the script did not get to the sparks"
  ;;
crate)
  # The player's car scrapes along the level's crate: its collision sparks fly and show in the frame
  # (a frame after every step: the sparks fade by the frames' time) and its impact sound plays. No
  # traffic, whose crashes would throw sparks of their own.
  quiet_city
  run_autotest "$4" crate -autotest-onestep
  grep -q "^passed$" log.txt || fail "no sparks or impact at the crate: $(cat log.txt)"
  ;;
timings)
  # The benchmarks' natives: one time per act step and per frame, the clock, the resident memory and
  # the loading screen's clock (under the menu, which a load starts again, as the start-up benchmark).
  run_autotest "$4" timings "" -racemode:MainMenu
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
reload)
  # A level reload under the drive ends its mode before the level's cars go and starts it again: the
  # new car drives on.
  run_autotest "$4" reload
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
tire_marks)
  # The local car braked hard on the street leaves dark tyre marks behind it (a frame after every step:
  # the check reads the frame of the moment). No traffic to drive over the marks or through the frame.
  quiet_city
  run_autotest "$4" tireMarks -autotest-onestep
  cat log.txt
  grep -q "^passed$" log.txt || fail "no dark tyre marks: $(cat log.txt)"
  ;;
wheel_roll)
  # The local car's tyres roll with the sound of their ground: asphalt on the street, grass on the lot,
  # nothing standing or braked to a stop. No traffic to run into.
  quiet_city
  run_autotest "$4" wheelRoll -autotest-onestep
  cat log.txt
  grep -q "^passed$" log.txt || fail "the rolling sounds did not follow the ground: $(cat log.txt)"
  ;;
car_shadow)
  # The local car's object shadow darkens the street behind its tail: the same still frame with the
  # object shadows switched off (GameParams "shadows", "enabled" no, here over the demo's) is the
  # comparison, which the streets away from the car match. No traffic to drive through the frame.
  # Six street points in the shadow, at least 4 darker each on average.
  object_shadows_off() { { cat "$demo/config/GameParams.blk"; printf 'shadows{\n  enabled:b=no\n}\n'; } >config/GameParams.blk; }
  shadow_against_none "$4" carShadow object_shadows_off 24 "the street behind the car is not darker with its shadow"
  ;;
other_car_shadow)
  # A second car's shadow decal darkens the street under its tail in the player's view: the same still
  # frame with the car shadows switched off (car_common "carshadows", "enable" no, here over the
  # demo's) is the comparison, which the streets away from the cars match.
  # Eight street points under the tail, at least 8 darker each on average.
  car_shadows_off() {
    sed '/^carshadows{/,/^}/s/enable:b=yes/enable:b=no/' "$demo/config/car_common.blk" >config/car_common.blk
    grep -q 'enable:b=no' config/car_common.blk || fail "the car shadows were not switched off"
  }
  shadow_against_none "$4" otherCarShadow car_shadows_off 64 "the street under the other car is not darker with its shadow"
  ;;
paint)
  # The demo car's paint shows the environment cube's reflection.
  run_autotest "$4" paint
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
hud)
  # The Lua head-up display of the demo: started by the game mode, drawn at the top left, speed and
  # gear handed over through the two bridges while W is held.
  run_autotest "$4" hud
  grep -q "^driving: " log.txt || fail "the drive did not finish: $(cat log.txt)"
  ;;
console)
  # Start-up draws the loading screen while the demo level loads and writes the level's timings; the
  # console opens over the city on the grave key, a typed "fov 50" changes the field of view, and the
  # intro video plays. The timings go to the working folder's levels/, never the demo folder's.
  mkdir -p levels
  before=$(ls -li "$demo/levels" | grep stat.bin)
  run_autotest "$4" console
  grep -q "^fov before 90$" log.txt && grep -q "^fov after 50$" log.txt || fail "no field of view change: $(cat log.txt)"
  grep -q "^panel over the city$" log.txt || fail "$(cat log.txt)"
  grep -q "^movie played$" log.txt || fail "no movie: $(cat log.txt)"
  test -s levels/city.stat.bin || fail "no load timings written"
  test "$(ls -li "$demo/levels" | grep stat.bin)" = "$before" || fail "timings written into the demo folder"
  ;;
gamma)
  # The display gamma set by a Lua GUI script through game.setGamma changes the presented frame.
  quiet_city
  cp "$4/gamma.lua" . || fail "no gamma.lua"
  run_autotest "$4" gamma
  still=$(sed -n 's/^points holding still: //p' log.txt)
  test "${still:-0}" -ge 3 || fail "too few still points: $(cat log.txt)"
  grep -q "^gamma followed$" log.txt || fail "the frame did not follow the gamma: $(cat log.txt)"
  ;;
fast_typing)
  # At two frames a second "fov 40" and Enter typed into the console within one frame, each key pressed
  # and released: every press reaches the console's line, so the field of view changes.
  run_autotest "$4" fastTyping
  grep -q "^fov before 90$" log.txt && grep -q "^fov after 40$" log.txt || fail "keys lost: $(cat log.txt)"
  ;;
traffic)
  # A minute of the demo city: traffic drives the loop on the roads and waits at the red crossroads,
  # pedestrians walk the pavements on their paths, a traffic car shows in a frame. The seed fixes
  # the pedestrians' and the traffic's choices.
  run_autotest "$4" traffic -autotest-seed:5
  cat log.txt
  grep -q "^passed$" log.txt || fail "the traffic check did not pass"
  ;;
traffic_view)
  # The traffic from the lot inside the loop: its standing cars drawn whole in every render mode, their
  # lamps with the scripts' lights, their drivers seen while their cars are.
  run_autotest "$4" trafficView -autotest-seed:5
  cat log.txt
  grep -q "^passed$" log.txt || fail "the traffic view check did not pass"
  ;;
cloudy_lighting)
  # The local car's ambient lighting from the level's light set: the lamp's light under it, the
  # scripts' cloudy blend and fixed sampling position. Nothing else lights it: no traffic.
  quiet_city
  run_autotest "$4" lighting
  cat log.txt
  grep -q "^passed$" log.txt || fail "the lighting check did not pass"
  ;;
traffic_lighting)
  # Traffic cars lit from the rails: white cars only (the demo's types in one colour), the cars'
  # and the street lamp's dynamic lights off, so that the rails' lighting alone tells their look.
  { test_settings; printf 'cityai{\n  pedestrians:b=no\n}\ngraphics{\n  useDynamicLighting:b=no\n}\n'; } >settings.blk
  mkdir -p config
  sed '/^ *c:c=/s/=.*/=255, 255, 255, 255/' "$demo/config/traffic.blk" >config/traffic.blk
  run_autotest "$4" trafficLighting
  cat log.txt
  grep -q "^passed$" log.txt || fail "the traffic lighting check did not pass"
  ;;
menu_no_hud)
  # The main menu draws no HUD minimap over itself.
  run_autotest "$4" menuNoHud "" -racemode:MainMenu
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
resources)
  # The road reflection and the car paint find their shader variables; optimizeResources bakes the
  # local car's paint texture.
  run_autotest "$4" resources
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
free_camera)
  # The race mode "none": no game mode, the free camera's HUD script, and the camera flies.
  run_autotest "$4" freeCamera "" -racemode:none
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
garage)
  # The main menu's Garage: the orbit camera shows the demo car, turns round it and follows a drag;
  # the headlights light the road; a colour repaints the body, a click sprays a vinyl that a save and a
  # load keep; Escape goes back to the main menu. It starts on the demo's red: no paint of a run before
  # (the garage keeps its paint in the profile).
  rm -rf profiles
  run_autotest "$4" garage ""
  grep -q "^passed$" log.txt || fail "the garage check did not finish: $(cat log.txt)"
  ;;
garage_quiet)
  # The garage stands out of the traffic's and the pedestrians' way.
  run_autotest "$4" garageQuiet ""
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
garage_kept)
  # The garage's paint on the next drive's car and, started again in the same folder, on the car of
  # the first drive. No paint of a run before.
  rm -rf profiles again
  run_autotest "$4" garageKept ""
  grep -q "^passed$" log.txt || fail "the paint was not kept: $(cat log.txt)"
  mkdir -p again && sed 's/^AGAIN <- false$/AGAIN <- true/' "$4/garageKept.nut" >again/garageKept.nut
  grep -q "^AGAIN <- true$" again/garageKept.nut || fail "the script has no AGAIN"
  run_autotest again garageKept
  grep -q "^passed$" log.txt || fail "the paint was not kept over a restart: $(cat log.txt)"
  ;;
desktop)
  # Under a real X server (Xvfb) the game opens its window; the window captured from outside (ImageMagick)
  # shows what the game drew: at most a few of the game's own grid points (desktop.nut) differ, where
  # something moved between the two looks.
  command -v xvfb-run >/dev/null && command -v import >/dev/null || fail "no Xvfb or ImageMagick"
  cp "$4/desktop.nut" . || fail "no script"
  rm -f log.txt window.png
  # The picture must hold still between the two looks: no traffic or pedestrians.
  quiet_city
  env -u SDL_VIDEODRIVER ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    "$1" -dev -quiet -frames:100000 "-addpath:$2" -autotest:desktop.nut -autotest-log:log.txt "$3" &
    game=$!
    tries=0
    until grep -q "^ready$" log.txt 2>/dev/null || [ $tries -gt 600 ]; do tries=$((tries + 1)); sleep 0.1; done
    # The window can be between a reset and its new title: look again a few times. A look can also
    # hang on a loaded machine (one never came back in a CI run): each gets 20 seconds.
    for try in 1 2 3 4 5 6 7 8; do timeout 20 import -window Kestrovan2 window.png && break; sleep 0.5; done
    wait $game' sh "$program" "$demo" "$drive" >out.txt 2>&1; code=$?
  test $code -eq 0 || fail "exit code $code: $(cat log.txt out.txt)"
  test -s window.png || fail "no window captured: $(cat out.txt)"
  set -- $(grep "^size " log.txt) && fw=$2 && fh=$3 || fail "no frame size: $(cat log.txt)"
  set -- $(identify -format "%w %h" window.png) && ww=$1 && wh=$2
  step=$((fw / 8)); points=0; same=0; colours=""
  for c in $(sed -n 's/^grid //p' log.txt); do
    x=$(( (step / 2 + points % 8 * step) * ww / fw )); y=$(( (step / 2 + points / 8 * step) * wh / fh ))
    got=$(convert window.png -crop "1x1+$x+$y" -depth 8 -format "%[hex:p{0,0}]" info: | cut -c1-6)
    alike=1
    for i in 1 3 5; do
      d=$(( 0x$(echo "$c" | cut -c$i-$((i + 1))) - 0x$(echo "$got" | cut -c$i-$((i + 1))) ))
      test $d -le 12 && test $d -ge -12 || alike=0
    done
    same=$((same + alike))
    colours="$colours
$c"; points=$((points + 1))
  done
  test $points -ge 40 || fail "only $points grid points: $(cat log.txt)"
  test $((same * 10)) -ge $((points * 8)) || fail "the window shows another picture: $same of $points points alike"
  test $(echo "$colours" | sort -u | wc -l) -ge 6 || fail "a nearly uniform frame: $(cat log.txt)"
  ;;
menu)
  # The main menu and the pause menu by pushed keys and the mouse: into a drive, paused, back to the
  # menu and out through Quit; the options page's Left took the effects volume from 100 to 90.
  rm -f settings.blk # the test settings, with 100, are written here and rewritten by the change
  run_autotest "$4" menu ""
  grep -q "^passed$" log.txt || fail "the menus did not finish: $(cat log.txt)"
  grep -q "fxVolume:r=90" settings.blk || fail "no effects volume written: $(cat settings.blk)"
  ;;
widgets)
  # A Lua GUI script's button, slider, list and text edit in the running game, driven by pushed SDL
  # mouse and key events (a frame after every step, so that a key's press and release come apart).
  cp "$4/widgets.lua" . || fail "no widgets.lua"
  run_autotest "$4" widgets -autotest-onestep
  grep -q "^passed$" log.txt || fail "the widgets did not answer: $(cat log.txt)"
  ;;
no_sound_device)
  # OpenAL Soft with no backend it knows, as on a machine without a sound device: the game plays on
  # without sound, says so once, and ends cleanly.
  ALSOFT_DRIVERS=none "$program" -dev -quiet -frames:30 "-addpath:$demo" 2>err.txt; code=$?
  test $code -eq 0 || fail "exit code $code: $(cat err.txt)"
  test ! -e fatalerr || fail "fatalerr: $(cat fatalerr)"
  grep -q "^FMOD: no sound device could be opened; sound is off$" err.txt || fail "no word of the missing sound: $(cat err.txt)"
  ;;
list_multiselect)
  # A Lua GUI script's multiselect list in the running game, driven by pushed SDL mouse and key events.
  cp "$4/listMulti.lua" . || fail "no listMulti.lua"
  run_autotest "$4" listMulti -autotest-onestep
  grep -q "^passed$" log.txt || fail "the list's selections went wrong: $(cat log.txt)"
  ;;
land_edge)
  # Driven flat out away from the city, the car meets the land's rim and stays on the land.
  quiet_city
  run_autotest "$4" landEdge
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
script_shortcut)
  # A key action of the demo's scripts (keyboard_shortcuts, bound in config/hotkey.blk) runs its
  # handler on its key, beside the car's keys.
  run_autotest "$4" scriptShortcut
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
script_shortcut_group)
  # The demo's key action of the group "CarControl" works while the car is driven and not while the
  # pause menu's input mode is current.
  run_autotest "$4" scriptShortcutGroup
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
camera_shake)
  # Field-of-view shakes on the chase camera keep the frame's field of view within their amplitude and
  # leave it as it was when they end or are cleared.
  run_autotest "$4" cameraShake -autotest-onestep
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
race_borders)
  # The race's border walls show in the frame where they stand along the road loop.
  quiet_city
  run_autotest "$4" raceBorders "" -racemode:Race -autotest-onestep
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
phys_push)
  # The script table's push moves the demo's crate away from its centre, and nothing beyond its radius.
  quiet_city
  run_autotest "$4" physPush
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
body_dent)
  # A knock at 30 km/h dents what it hits and leaves the cabins standing; a crash at 60 km/h dents the
  # front, and a frame shows it; the body never comes apart. No traffic to run into.
  quiet_city
  run_autotest "$4" bodyDent
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
land_hole)
  # The land's hole, off the streets, shows as a pit; a car driven into it, and one off the roads that
  # the reset key takes, is back on a road.
  quiet_city
  run_autotest "$4" landHole
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
car_reset)
  # The reset key puts a car lying on its side back on its wheels where it lay.
  quiet_city
  run_autotest "$4" carReset
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
race|race_finish)
  # The race end to end as a player gets to it: the main menu, Race, the countdown, a minute's drive
  # round the loop by pushed keys, the pause menu's Quit (race.nut checks what it saw); exit code 0 and
  # no marker left behind. race_finish: a race of one lap, driven to the results, whose Main menu goes
  # back to the main menu. The keys reach the game once a frame: at most 4 act steps go by between two
  # frames, however loaded the machine, and the test's player turns the keyboard steering's sensitivity
  # down, so that its driver's steering moves in small steps.
  laps=3 folder=$4
  if [ "$case" = race_finish ]; then
    laps=1 folder=finish
    mkdir -p finish && sed 's/^FINISH <- false$/FINISH <- true/' "$4/race.nut" >finish/race.nut
    grep -q "^FINISH <- true$" finish/race.nut || fail "the script has no FINISH"
  fi
  test_settings | sed "s/kb_steering_sens:r=1\$/kb_steering_sens:r=0.15/; s/race_laps:i=3\$/race_laps:i=$laps/" >settings.blk
  grep -q "kb_steering_sens:r=0.15" settings.blk && grep -q "race_laps:i=$laps" settings.blk ||
    fail "no steering sensitivity or lap count in the demo's settings"
  touch fatalerr except debug
  run_autotest "$folder" race "" -autotest-steps:4
  cat log.txt
  grep -q "^passed$" log.txt || fail "the race check did not pass"
  for marker in running fatalerr except debug; do test ! -e $marker || fail "$marker left behind"; done
  ;;
race_place)
  # The race's countdown stands large in the middle; a player ahead along the route leads, though the
  # opponent passed more checkpoints; the lap's time shows.
  quiet_city
  run_autotest "$4" racePlace "" -racemode:Race -autotest-steps:4
  cat log.txt
  grep -q "^passed$" log.txt || fail "the race's HUD check did not pass"
  ;;
menu_camera)
  # The main menu's view: the mode's own camera flies over the city, the frame changes with it.
  run_autotest "$4" menuCamera ""
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  ;;
intro)
  # The demo's settings start on the intro video, then the main menu: ended by a click, by Escape (which
  # quits nothing), or by itself, after which a second main menu comes without it.
  cp "$demo/settings.blk" . || fail "no settings"
  for skip in click key ""; do
    mkdir -p "v$skip" && sed "s/^SKIP <- \"\"$/SKIP <- \"$skip\"/" "$4/intro.nut" >"v$skip/intro.nut"
    grep -q "^SKIP <- \"$skip\"$" "v$skip/intro.nut" || fail "the script has no SKIP"
    run_autotest "v$skip" intro ""
    grep -q "^passed$" log.txt || fail "the intro ended by \"$skip\": $(cat log.txt)"
  done
  ;;
screenshot)
  # F12 saves the frame twice as the next free "shot%04d.jpg" here: a file of the first name stays as
  # it was; both shots decode to the frame's size.
  rm -f shot*.jpg
  echo "not a shot" >shot0001.jpg
  run_autotest "$4" screenshot
  set -- $(grep "^size " log.txt) && size="$2 $3" || fail "no frame size: $(cat log.txt)"
  test "$(cat shot0001.jpg)" = "not a shot" || fail "shot0001.jpg was overwritten"
  for shot in shot0002.jpg shot0003.jpg; do
    test -s $shot || fail "no $shot: $(ls)"
    test "$(identify -format "%w %h" $shot)" = "$size" || fail "$shot is not $size"
  done
  test ! -e shot0004.jpg || fail "more shots than presses"
  ;;
radio)
  # The music radio from the main menu into the drive: its songs, the Options' music volume and a key
  # bound anew there, its keys in the drive. Both options are kept: the volume in settings.blk, the key
  # (M, 50) as the next song's in config/hotkey.blk.
  rm -rf settings.blk config && mkdir config
  run_autotest "$4" radio ""
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  grep -q "musicVolume:r=90" settings.blk || fail "no music volume written: $(cat settings.blk)"
  grep -A6 'name:t="demo/radio_next"' config/hotkey.blk | grep -q "buttonId:i=50" ||
    fail "no binding written: $(cat config/hotkey.blk)"
  ;;
rebind)
  # Options' key bindings: a key another action of the page had moves to the new one and the page says
  # so; one an action off the page has stays there. Both are kept in config/hotkey.blk: N (49) Gas's
  # first, no longer the next song's.
  rm -rf settings.blk config && mkdir config
  run_autotest "$4" rebind ""
  grep -q "^passed$" log.txt || fail "$(cat log.txt)"
  event() { sed -n "\#name:t=\"$1\"#,/^}/p" config/hotkey.blk; }
  event car/gas | grep -m1 "buttonId" | grep -q "buttonId:i=49" || fail "Gas's N not first: $(event car/gas)"
  ! event demo/radio_next | grep -q "buttonId:i=49" || fail "N still the next song's: $(event demo/radio_next)"
  ;;
volumes)
  # The Options page's volumes turned down to 0 reach their sounds and settings.blk; the game started
  # again on those settings starts its sounds at 0.
  rm -f settings.blk
  run_autotest "$4" volumes "" -autotest-steps:2
  grep -q "^passed$" log.txt || fail "the volumes did not reach the sound: $(cat log.txt)"
  for v in fxVolume enginesVolume musicVolume guiVolume; do
    grep -q "$v:r=0[^0-9.]" settings.blk || fail "no $v of 0 written: $(cat settings.blk)"
  done
  mkdir -p again && sed 's/^AGAIN <- false$/AGAIN <- true/' "$4/volumes.nut" >again/volumes.nut
  grep -q "^AGAIN <- true$" again/volumes.nut || fail "the script has no AGAIN"
  run_autotest again volumes "" -autotest-steps:2
  grep -q "^passed$" log.txt || fail "the volumes of settings.blk did not start the sound: $(cat log.txt)"
  ;;
quit_paths)
  # Every way out closes the sound output once, after the sound played: OpenAL Soft's wave output writes
  # its file's sizes into the header only when the device closes (until then the RIFF size reads
  # 4294967295). The headless frame count, the autotest's quit, Escape, the menu's Quit and the window's
  # close box end with 0; a fatal error with 1 and "fatalerr".
  test_settings >settings.blk
  riff_size() { od -An -tu4 -j4 -N4 "$1" | tr -d ' '; }
  for way in frames autotest key menu window fatal; do
    mkdir -p "$way" && printf '[general]\ndrivers=wave\n[wave]\nfile=%s/%s/out.wav\n' "$PWD" "$way" >"$way/alsoft.conf"
    export ALSOFT_CONF="$PWD/$way/alsoft.conf" ALSOFT_DRIVERS=wave
    rm -f fatalerr
    if [ $way = frames ]; then
      "$program" -dev -quiet -frames:60 "-addpath:$demo" >"$way/out.txt" 2>&1; code=$?
    else
      sed "s/^QUIT <- \"autotest\"$/QUIT <- \"$way\"/" "$4/quit.nut" >"$way/quit.nut"
      grep -q "^QUIT <- \"$way\"$" "$way/quit.nut" || fail "the script has no QUIT"
      cp "$way/quit.nut" quit.nut
      "$program" -dev -quiet -frames:100000 "-addpath:$demo" -autotest:quit.nut "-autotest-log:$way/log.txt" >"$way/out.txt" 2>&1
      code=$?
      grep -q "^quit by $way$" "$way/log.txt" || fail "$way: no quit: $(cat "$way/log.txt")"
    fi
    unset ALSOFT_CONF ALSOFT_DRIVERS
    want=0 && test $way = fatal && want=1
    test $code -eq $want || fail "$way: exit code $code: $(cat "$way/out.txt")"
    test $way != fatal || test -s fatalerr || fail "fatal: no fatalerr"
    test -s "$way/out.wav" || fail "$way: no sound output written"
    size=$(riff_size "$way/out.wav") whole=$(($(wc -c <"$way/out.wav") - 8))
    test "$size" = "$whole" || fail "$way: the sound output was not closed (RIFF size $size of $whole)"
    echo "$way: exit code $code, sound output closed, $whole bytes"
  done
  ;;
*) fail "unknown case $case" ;;
esac
