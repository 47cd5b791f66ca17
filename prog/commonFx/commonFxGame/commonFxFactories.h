// Private to the effects library: the factory of a class of this library by name (case as
// registered), for the loaders' tests and fuzz target; null for another name.
#pragma once

class EffectFactory;

EffectFactory *find_common_fx_factory(const char *className);
