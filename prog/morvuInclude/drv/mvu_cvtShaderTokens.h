// Shader-token converters: turn the engine's own "fsh" pixel-shader and "vpr" vertex-program token arrays into
// Direct3D 9 shader byte code (ps_1_1, ps_1_3, ps_1_4, ps_2_0 and vs_1_1). They check the operand grammar only;
// a malformed program ends in the fatal error "exception: ExcError()" or "exception: ExcOutOfBuf()".
#pragma once
#include <stdint.h>

// Both answer the converter's own output array (valid until the next conversion of the same kind) and write the
// number of its words, end token included, to *outCount. Main thread only.
const uint32_t *convert_fsh_program(const int32_t *tokens, int count, int *outCount);
const uint32_t *convert_vpr_program(const int32_t *tokens, int count, int *outCount);
