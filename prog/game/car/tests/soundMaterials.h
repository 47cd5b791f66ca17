// The game's sound world with named physical materials and nothing else, for the car tests: its own
// file, since the sound's car interface and the vehicle's share a name.
#pragma once
#include <string>
#include <vector>

// Installs a sound world whose materials are these names (ids in order); empty puts the null world back.
void use_sound_materials(std::vector<std::string> names);
