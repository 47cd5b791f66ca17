// Scan-code names and characters of the keyboard device.
#pragma once

namespace hid
{
// The name of a scan code (1..238), or null.
const char *key_name(int code);
// The character a scan code gives on the US layout (0 for none).
int key_char(int code, bool shifted);
} // namespace hid
