// What the console's own files share.
#pragma once

namespace console
{
extern float console_speed;
void set_height(float fraction);
void reset_history_cursor();
} // namespace console
