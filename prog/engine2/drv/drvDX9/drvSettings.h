// Readers of the driver's settings values: the resolution text and the adapter GUID text.
#pragma once
#include <d3d9types.h>

// Width and height from "1024 768", "1024x768"; false unless both are in 1..4096.
bool parse_resolution(const char *text, int &w, int &h);
// 35 characters, "-" at 8, 13 and 18; any other character in a digit place counts as 0.
bool parse_adapter_guid(const char *text, GUID &guid);
