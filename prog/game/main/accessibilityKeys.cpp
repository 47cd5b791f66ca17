// Saving, switching off and restoring the accessibility keys.
#include "accessibilityKeys.h"

#include <debug/mvu_fatal.h>
#include <win32/w32_process.h>

namespace
{
// Reads the three settings into one process-wide record, registers the restore for exit, then
// writes each setting with zero flags. The restore writes the record back only after a complete
// read.
struct Saved
{
  // Windows requires the structure's size in its first field before the call.
  FILTERKEYS filter{sizeof(FILTERKEYS), 0, 0, 0, 0, 0};
  STICKYKEYS sticky{sizeof(STICKYKEYS), 0};
  TOGGLEKEYS toggle{sizeof(TOGGLEKEYS), 0};
  bool saved = false;
  bool tried = false;
} keys;
} // namespace

void switch_off_accessibility_keys()
{
  if (keys.tried)
    return;
  // Set before reading, so a failed read is not retried, and a later call cannot save the
  // switched-off values over the user's.
  keys.tried = true;
  if (!SystemParametersInfoA(SPI_GETFILTERKEYS, sizeof(FILTERKEYS), &keys.filter, 0) ||
      !SystemParametersInfoA(SPI_GETSTICKYKEYS, sizeof(STICKYKEYS), &keys.sticky, 0) ||
      !SystemParametersInfoA(SPI_GETTOGGLEKEYS, sizeof(TOGGLEKEYS), &keys.toggle, 0))
    return;
  keys.saved = true;
  add_pre_exit_callback(restore_accessibility_keys);
  FILTERKEYS filter{sizeof(FILTERKEYS), 0, 0, 0, 0, 0};
  STICKYKEYS sticky{sizeof(STICKYKEYS), 0};
  TOGGLEKEYS toggle{sizeof(TOGGLEKEYS), 0};
  SystemParametersInfoA(SPI_SETFILTERKEYS, sizeof(FILTERKEYS), &filter, 0);
  SystemParametersInfoA(SPI_SETSTICKYKEYS, sizeof(STICKYKEYS), &sticky, 0);
  SystemParametersInfoA(SPI_SETTOGGLEKEYS, sizeof(TOGGLEKEYS), &toggle, 0);
}

void restore_accessibility_keys()
{
  if (!keys.saved)
    return;
  SystemParametersInfoA(SPI_SETFILTERKEYS, sizeof(FILTERKEYS), &keys.filter, 0);
  SystemParametersInfoA(SPI_SETSTICKYKEYS, sizeof(STICKYKEYS), &keys.sticky, 0);
  SystemParametersInfoA(SPI_SETTOGGLEKEYS, sizeof(TOGGLEKEYS), &keys.toggle, 0);
  // A second call, such as the exit callback after a direct one, then writes nothing.
  keys.saved = false;
}
