// The clips of an animation bundle, for the graphs made from it: a list of AnimData pointers in
// the bundle's order, null where the bundle lists no clip; null for a handle that is no bundle.
#pragma once
#include <generic/mvu_dynArray.h>

struct GameResource;
const DynArray *anim_bundle_clips(GameResource *bundle);
