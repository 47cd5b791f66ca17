// The attachment set's script class "VehicleAttachments" (placing the driver, lights, sounds, effects,
// explosion, helper matrices, bolted-on models, the wheel preset) and how a car hands its set out.
#pragma once
#include <squirrel.h>

class IPhysCar;

void register_vehicle_attachments();
// Pushes the car's set as an instance cut off when the car goes; false (nothing pushed) without one.
bool push_vehicle_attachments(HSQUIRRELVM v, IPhysCar *car);
