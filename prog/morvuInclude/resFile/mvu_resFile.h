// Resource files: one object per file (or per stretch of a stream), tagged with a four-character
// class id that a registry of ResourceFileFactory objects turns into its loader. The older of the
// engine's two resource mechanisms; game-resource packs embed such objects.
#pragma once
#include <generic/mvu_DObject.h>
#include <ioSys/mvu_genIo.h>

class ResourceFileFactory
{
public:
  virtual void getClassId(int *out) = 0;
  virtual bool isClass(const int *id) = 0;
  // A readable name for messages.
  virtual const char *className() = 0;
  // A new object read from the stream; null on failure.
  virtual DObject *load(IGenLoad &stream, int extra) = 0;

protected:
  ~ResourceFileFactory() = default;
};

// Null and a factory already registered are ignored; another factory of the same class id is fatal.
void register_resource_file_factory(ResourceFileFactory *factory);

// fileName names the source in messages only.
DObject *load_resource_from_stream(IGenLoad &stream, const char *fileName, int requiredClassId, int extra, bool fatal);
DObject *load_resource_file(const char *path, int extra, int requiredClassId, bool fatal);

// The folder (with its trailing slash) of the resource file being loaded; "" outside a load.
const char *get_current_resource_file_name();

// The shader system's record of the file whose resources are being loaded, kept here because the
// resource-file loads set it. The pointer is stored, not copied; null clears it.
void set_shader_load_file_name(const char *name);
const char *get_shader_load_file_name();
