// The game-resource factories of the engine's data classes: each registration function makes its
// factory once (on the global allocator) and registers it. Start-up calls them in a fixed order
// after the legacy resource-file readers of the scene classes.
#pragma once
#include <stdint.h>

void register_texture_gameres_factory();
void register_paintable_texture_gameres_factory();
void register_dynmodel_gameres_factory();
void register_isl_light_gameres_factory();
void register_anim2data_gameres_factory();
void register_geom_node_tree_gameres_factory();
void register_ragdoll_gameres_factory();
void register_fast_phys_gameres_factory();
void register_phys_sys_gameres_factory();
void register_phys_obj_gameres_factory();

inline constexpr uint32_t TEXTURE_GAMERES_CLASS = 0xFA2D34B4;
inline constexpr uint32_t PAINTABLE_TEXTURE_GAMERES_CLASS = 0x986DBEDD;
inline constexpr uint32_t DYNMODEL_GAMERES_CLASS = 0xB4B7D9C4;
inline constexpr uint32_t ISL_LIGHT_GAMERES_CLASS = 0x64EA5C39;
inline constexpr uint32_t ANIM2DATA_GAMERES_CLASS = 0x40C586F9;
inline constexpr uint32_t GEOM_NODE_TREE_GAMERES_CLASS = 0x56F81B6D;
inline constexpr uint32_t PHYS_SYS_GAMERES_CLASS = 0xDBBCB7D2;
inline constexpr uint32_t RAGDOLL_GAMERES_CLASS = 0xD403C21C;
inline constexpr uint32_t FAST_PHYS_GAMERES_CLASS = 0x969ECD91;
inline constexpr uint32_t PHYS_OBJ_GAMERES_CLASS = 0xD543E771;
