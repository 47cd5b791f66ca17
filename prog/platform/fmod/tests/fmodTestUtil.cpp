#include "fmodTestUtil.h"
#include <osApiWrappers/mvu_basePath.h>
#include <sys/stat.h>

// Projects and sounds are found through the search folders, from the test's working folder.
[[maybe_unused]] static const bool base_path_added = add_base_path("");

void fmodtest::LoopbackEvents::mkdir_sounds() { mkdir("Sounds", 0755); }
