// The demo's effect pack from its text source: a data block of "texture" blocks (textures drawn
// by the tool) and "effect" blocks (an effect class with its parameters, references by name),
// written as a "GRP0" pack.
#pragma once
#include <string>

// False with the reason in error when the source cannot be read or holds something unknown.
bool write_effect_pack(const char *sourcePath, const char *packPath, std::string &error);
