// Direct3D 8 vertex-shader declaration tokens turned into Direct3D 9 vertex elements.
#pragma once
#include <d3d9types.h>

#include <generic/mvu_dynArray.h>

// Appends the elements of the tokens (read up to the end token 0xFFFFFFFF) and the end element.
void convert_vsd_to_vdecl(const uint32_t *tokens, Tab<D3DVERTEXELEMENT9> &elements);
