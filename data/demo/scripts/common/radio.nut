// The demo's music radio: the songs under "Sounds/music" one after another, from the main menu on and
// through the drives; the drive's keys "demo/radio_next" and "demo/radio_prev" change the song. Each
// song plays once: when it has ended the radio calls guicb_radio_final and the next one starts. The
// volume is the music volume of settings.blk (the Options page), which every song reads afresh.

radio <- { song = -1, artist = "", title = "" }

function radio_play(index)
{
  local n = game.songsCount()
  if (n == 0)
    return
  ::radio.song = (index % n + n) % n
  game.playMusic(game.songFile(::radio.song), 0)
}

// On at the first call; a song that plays goes on.
function radio_on()
{
  if (::radio.song >= 0)
    return
  game.setSongsFolder("Sounds/music", ".ogg")
  radio_play(0)
}

function radio_next() { if (::radio.song >= 0) radio_play(::radio.song + 1) }
function radio_prev() { if (::radio.song >= 0) radio_play(::radio.song - 1) }

// What plays now, for the GUI: its Lua function radio_shown (when the screen has one) shows it.
function guicb_radio_popup(artist, title)
{
  ::radio.artist = artist
  ::radio.title = title
  call_gui_lua("radio_shown", false, radio_text())
}

// The song that plays as the screen shows it; "" before the first.
function radio_text()
{
  if (::radio.song < 0 || ::radio.title == "")
    return ""
  return "Radio: " + (::radio.artist != "" ? ::radio.artist + " - " : "") + ::radio.title
}

function guicb_radio_final() { radio_next() }
