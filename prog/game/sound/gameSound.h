// The game's sound: start-up from the "sound" settings (FMOD, the event project "Sounds/sounds.fev",
// category volumes, the occlusion sounds and the reverb), and the per-frame step (listener, impacts
// and slides, skids, occlusion, reverb, then the event system). Silent when sound is disabled.
#pragma once

void init_sound();
// dt in seconds of real time since the previous frame.
void update_sound(float dt);
void set_sound_category_mute(const char *category, bool mute);
void set_sound_category_volume(const char *category, float volume);
// Deletes the occlusion sounds and the reverb, then shuts FMOD down. The game never calls it (FMOD
// lives until the process ends); a start-up after it begins afresh.
void shutdown_sound();
