// The engine module "GUIbase": loads the GUI fonts from their configuration file and brings the GUI
// renderer up before every other GUI module (and takes both down after them).
#pragma once

class StartupModule;

// Made once; every call replaces the stored file name (null or empty: no fonts are loaded) and
// registers the module again.
void create_gui_base_module(const char *font_config_file);
// The module (tests); null before the first create_gui_base_module.
StartupModule *get_gui_base_module();
