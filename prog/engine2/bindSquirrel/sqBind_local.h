// Shared inside the engine's Squirrel API.
#pragma once
#include <bindSquirrel/mvu_sqBind.h>
#include <sqplus/mvu_sqplus.h>

// The length of a vector from its squared length: the processor's reciprocal-square-root estimate and
// one Newton step; 0 for 0.
float estimated_length(float squared_length);

// The class BezierSpline, registered by register_math_api between BSphere3 and the table math.
void register_bezier_spline_class();

// Drops the binding's hold on referring DataBlock instances; the machine's shutdown calls it first.
void forget_block_refs();
