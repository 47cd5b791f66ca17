// The device that tests, fuzz targets and benchmarks draw with the demo's shader classes on: the
// headless driver, the demo's shader folder compiled into compiledShaders/game.ps20.shdump.bin in
// the working folder and loaded, the start-up modules run. Not for the program itself.
#pragma once

// False when the driver cannot start or the demo's shaders do not compile (Driver3d::get_last_error
// says why for the driver; a compile error throws std::runtime_error).
bool open_demo_shader_device(const char *windowTitle);
