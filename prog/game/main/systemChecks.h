// The machine checks of the start-up: a Direct3D 9 adapter that runs pixel shader 2.0 in a window of the
// desktop's format (else the game ends), and a processor of 2400 MHz with two cores (else the player is
// asked whether to start anyway; without a display the box takes its default answer, Yes).
#pragma once

struct CommandLine;

// The processor's features, read once by the program entry, with the "sse"/"nosse" options applied.
void detect_cpu_features(const CommandLine &cmd);
bool cpu_has_sse();

bool check_system_requirements();
bool processor_below_requirements(int ticks_per_usec, int processors);
// The localized "sysReqVideo" box, then the common exit with code 1, when the video check fails.
void require_video();
// The localized "sysReqProcessor" Yes/No box when the processor is below the requirements; any answer but
// Yes ends the process with code 1.
void confirm_processor(int ticks_per_usec, int processors);
