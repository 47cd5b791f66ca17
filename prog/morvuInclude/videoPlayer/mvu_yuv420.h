// 4:2:0 Y'CbCr planes to 32-bit B, G, R, 0 pixels in the BT.601 studio range, in fixed point with
// scale 64. Writes exactly width x height pixels: no group or row past the picture is touched.
#pragma once
#include <stdint.h>

// The picture starts at (picX, picY) of the planes (chroma at half those, rounded down per pixel);
// strides may be negative. flip: the destination's last row first.
void yuv420_to_bgrx(uint8_t *dst, int dstPitch, const uint8_t *y, const uint8_t *u, const uint8_t *v, int yStride,
  int uvStride, int width, int height, bool flip, int picX = 0, int picY = 0);
