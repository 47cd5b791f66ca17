/*
 * Reads the shared shader block from the owning effect's blob in stored order, after its version
 * check.
 */
#include "stdFxShaderParams.h"

#include "fxBlob.h"

void StdFxShaderParams::load(FxBlobReader &blob)
{
  const FxLoaderScope scope = blob.version(1, {"prog/commonFx/commonFxGame/StdFxShaderParams_decl", 29, "StdFxShaderParams::load"});
  texture = blob.texture();
  shader = blob.i32();
  sorted = blob.flag();
  useColorMult = blob.flag();
}
