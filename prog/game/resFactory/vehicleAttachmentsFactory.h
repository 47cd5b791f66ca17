// The game-resource class "VehicleAttachments": a car's attachment description (a data block in its
// binary or length-prefixed text form, then the class id) made into one prototype set per data
// record, shared by every resource on that data and freed when none is held any more.
#pragma once
#include <stdint.h>

inline constexpr uint32_t VEHICLE_ATTACHMENTS_GAMERES_CLASS = 0x56674DF9;

// Makes the factory once and registers it; later calls do nothing.
void register_vehicle_attachments_factory();

// For tests: the prototypes alive now.
int vehicle_attachments_prototype_count();
class GameResourceFactory;
// The one factory (made by the registration); null before it.
GameResourceFactory *vehicle_attachments_factory();
