// The Windows accessibility keys (filter, sticky and toggle keys) would open their dialogs when a
// player holds Shift or hammers keys: the game switches them off once and puts the player's settings
// back at the common exit. Nothing is stored in the user's profile.
#pragma once

// Once per process; the settings are only changed when all three could be read.
void switch_off_accessibility_keys();
// Writes the saved settings back (when they were saved) and forgets them.
void restore_accessibility_keys();
