#include "d3d9_test_fixture.h"
