// Call stacks for fatal and exception reports: capture return addresses and format them with
// module and symbol names.
#pragma once
#include <stdint.h>

constexpr int CALL_STACK_FRAMES = 32;

// Fills frames (unfilled entries hold -1) from the current thread, dropping skip innermost frames;
// the first kept frame without a skip lies in capture_call_stack itself.
void capture_call_stack(void **frames, int count, int skip);
// The stack of an exception: starts at the interrupted instruction, skips nothing. Only valid while
// the exception's signal is being handled on this thread.
void capture_call_stack_from_context(void **frames, int count, uintptr_t stack, uintptr_t code, uintptr_t frame);
// Formats the frames before the first -1 into an 8192-character static buffer and returns it.
const char *format_call_stack(void *const *frames, int count);

bool init_debug_symbols(bool invade);
// With base 0 the module is looked up among the loaded ones by its file path.
bool load_module_symbols(const char *image_path, uintptr_t base, unsigned size);
