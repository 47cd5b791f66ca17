// Building cars: the "PhysCar" game-resource class (the model's placement on the body, both axles'
// wheel parameters, suspension direction, box and sphere, plus the body, wheel, model and attachment
// resources it names) and create_phys_car, which makes a running ray car of one in a world.
#pragma once
#include <vehiclePhys/mvu_carInterfaces.h>

class PhysWorld;

inline constexpr uint32_t PHYSCAR_GAMERES_CLASS = 0x82BD2851;
inline constexpr int32_t PHYSCAR_VERSION = 2;

// Once at start-up; later calls do nothing.
void register_physcar_factory();

// The named resource must be of class "PhysCar".
IPhysCar *create_phys_car(const char *name, const TMatrix &tm, PhysWorld *world, bool noEffects);

// The process-wide scale of every tyre force (scripts: setGlobCarWheelFrictMul).
void setGlobCarWheelFrictMul(float k);
float getGlobCarWheelFrictMul();

// The gearbox's clock in milliseconds: the system's by default (null restores it). The game drives it
// with its act time, tests with simulated time.
typedef int (*DriveClock)();
void set_drive_line_clock(DriveClock clock);
