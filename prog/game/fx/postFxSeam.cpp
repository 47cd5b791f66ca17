// Stands for the world renderer's chain pointer until the world renderer is linked in; its own
// definition takes the place of this one.
#include "postFxSettings.h"

__attribute__((weak)) PostFx *post_fx = nullptr;
