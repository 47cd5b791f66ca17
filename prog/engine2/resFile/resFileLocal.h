// Private to the resource-file module: the registry lookup the loaders share.
#pragma once
#include <resFile/mvu_resFile.h>

// The first registered factory of the class id; null when none.
ResourceFileFactory *find_resource_file_factory(int classId);
