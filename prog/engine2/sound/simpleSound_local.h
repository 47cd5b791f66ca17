// Inside the sound module: which simple sound interface is current.
#pragma once

void install_null_simple_sound_api();
