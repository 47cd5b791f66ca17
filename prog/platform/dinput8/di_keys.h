// Keyboard tables: the keys the keyboard device has, their names, and SDL's scan codes in DIK terms.
#pragma once

#include <dinput8/mvu_dinput8.h>

#include <SDL_scancode.h>

// The key's name as DirectInput reports it, or null for a code the keyboard does not have.
const char *di_key_name(DWORD dik);
// The DIK code of an SDL scan code, 0 for keys DirectInput has no code for.
DWORD di_key_from_sdl(SDL_Scancode scancode);
