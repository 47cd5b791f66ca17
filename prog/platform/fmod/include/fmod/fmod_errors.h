// FMOD result codes as text.
#pragma once
#include <fmod/fmod.hpp>

// The description of a result code; "Unknown error." for a code outside the table.
const char *FMOD_ErrorString(FMOD_RESULT errcode);
