// The game scene's slot of the GUI visuals: the effect-render, fire and lightning visuals advance at
// every act step (also paused), and the minimaps redraw before each frame. Until the game's Lua HUD
// makes its own minimap, the part can keep a HUD minimap of its own in the screen's top-right corner.
#pragma once

class GuiMinimapVisual;

// Joins the part to the game scene and the minimaps to the game modes' going.
void install_game_gui_visuals();
// The game side's HUD minimap (made on first use), drawn over the scene while shown.
GuiMinimapVisual *hud_minimap();
void show_hud_minimap(bool on);
