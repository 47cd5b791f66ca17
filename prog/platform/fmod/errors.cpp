/*
 * Turns a result code into a fixed English text by indexing a constant table.
 */
#include <fmod/fmod_errors.h>

namespace
{
// Entries follow the numeric order of FMOD_RESULT, so a new code needs its text at the same
// position. A list shorter than FMOD_RESULT_COUNT would still compile and leave null pointers at
// its end.
const char *const result_texts[FMOD_RESULT_COUNT] = {
  "No errors.",
  "Tried to call a function on a data type that does not allow this type of functionality.",
  "Error trying to allocate a channel.",
  "Error loading file.",
  "File not found.",
  "Unsupported file or audio format.",
  "Cannot call this command after System::init.",
  "An invalid object handle was used.",
  "An invalid parameter was passed to this function.",
  "Not enough memory or resources.",
  "Error initializing output device.",
  "The specified channel has been reused to play another sound.",
  "This command failed because System::init or EventSystem::init was not called.",
  "An Event failed to be retrieved, most likely due to 'just fail' being specified as the max playbacks behavior.",
  "Can't execute this command on an EVENT_INFOONLY event.",
  "The requested event, event group, event category or event property could not be found.",
  "The specified tag could not be found or there are no tags.",
  "A command issued was not supported by this object.",
};
} // namespace

const char *FMOD_ErrorString(FMOD_RESULT errcode)
{
  // As unsigned, a negative code becomes huge (-1 turns into 4294967295), so one comparison
  // rejects codes off either end.
  unsigned code = unsigned(errcode);
  return code < FMOD_RESULT_COUNT ? result_texts[code] : "Unknown error.";
}
