// The texture manager: the one table through which the program names, shares and counts textures.
// A name registered here yields a TextureId; the record's TextureFactory makes the texture on the
// first acquire and is told when the last reference goes. Main thread only; nothing here is locked.
#pragma once
#include <3d/mvu_baseTexture.h>

typedef int TextureId;
inline constexpr TextureId BAD_TEXTUREID = -1;

// The maker of a managed texture.
class TextureFactory
{
public:
  // The texture of record id (its name through texmgr_get_name); null when it cannot be made.
  virtual BaseTexture *createTexture(TextureId id) = 0;
  // The last reference of a texture this factory made for id has gone.
  virtual void releaseTexture(BaseTexture *texture, TextureId id) = 0;

protected:
  ~TextureFactory() = default;
};

// Names are matched after normalize_path and lower-casing. Every add answers -1 for a null or empty
// name and otherwise finds the record or takes the lowest free one.
// A record with neither factory nor texture gets the default factory.
TextureId texmgr_add(const char *name);
// A null factory means the default one; a name keeps the first factory or texture it was given.
TextureId texmgr_add_with_factory(const char *name, TextureFactory *factory);
// The texture becomes the record's only when it has neither factory nor texture; the count stays.
TextureId texmgr_add_texture(const char *name, BaseTexture *texture);
// Never adds; -1 when the name is unknown.
TextureId texmgr_find(const char *name);

// One more reference, making the texture on first use; null for a bad id, a free record or a
// factory that could not make it. A record with neither texture nor factory is a fatal error.
BaseTexture *texmgr_acquire(TextureId id);
// One reference less; at 0 a factory-made texture goes back to its factory. A texture registered
// without factory stays, and its count may go below 0.
void texmgr_release(TextureId id);
// Frees the record; the texture is not released and the factory is not told (release first).
void texmgr_evict(TextureId id);
// For a texture its owner made and registered (a render target): evicts the id when set and destroys
// the texture when there is one; both are forgotten.
void texmgr_release_target(BaseTexture *&tex, TextureId &id);

// The normalised, lower-cased name; null for a bad id or a free record.
const char *texmgr_get_name(TextureId id);
// -1 for a bad id or a free record.
int texmgr_get_refcount(TextureId id);

void texmgr_set_default_factory(TextureFactory *factory);
TextureFactory *texmgr_get_default_factory();
// Makes nothing: owners that bind their textures themselves register their names with it.
TextureFactory *get_stub_texture_factory();

// 0 "high", 1 "medium", 2 "low", 3 "ultralow"; set by the video start-up module.
extern int texture_quality;
extern float texture_anisotropy;

// The display gamma ramp for a gamma value: entry i = pow(i / 255, 1 / gamma) * 65535, rounded;
// gamma 0 and below behave as 1. The same ramp serves red, green and blue.
void make_gamma_ramp(float gamma, uint16_t ramp[256]);

class LoadStallCallback;
// Makes cb the current loading-stall callback (null: the default object) and gives the driver the same
// argument, null included: it marks points while it makes textures from DDS data.
void set_load_stall_cb(LoadStallCallback *cb);
// The gamma ramp of make_gamma_ramp to the display; needs the driver's device.
void set_gamma(float gamma);

// Any NaN bit pattern, of either sign; not the infinities.
bool is_nan_float(float x);
