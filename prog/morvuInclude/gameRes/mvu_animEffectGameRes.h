// The game-resource factories assembled from other resources: characters, animation bundles,
// graphs and animated-character descriptions, and particle effects (whose effect classes are listed by name in the Effect factory's registry).
#pragma once
#include <stdint.h>

class EffectFactory;

void register_character_gameres_factory();
// AnimBnl, AnimGraph and AnimChar, in this order.
void register_anim_gameres_factories();
void register_effect_gameres_factory();
// Adds an effect class to the registry (a name already listed is not added again).
void register_effect_factory(EffectFactory *effectClass);

inline constexpr uint32_t ANIM_BNL_GAMERES_CLASS = 0x8F2A7018;
inline constexpr uint32_t ANIM_GRAPH_GAMERES_CLASS = 0x8F2A7019;
inline constexpr uint32_t ANIM_CHAR_GAMERES_CLASS = 0x8F2A701A;
inline constexpr uint32_t CHARACTER_GAMERES_CLASS = 0xA6F87A9B;
inline constexpr uint32_t EFFECT_GAMERES_CLASS = 0x88B7A117;
