// The traffic's module-wide settings: one copy shared by the rails, the cars and the manager, set to
// the defaults here and overwritten by the manager's loadConfig from config/traffic.blk.
#pragma once

struct TrafficSettings
{
  float minCarsDistance = 3;
  float stopCarsDistance = 1.5f;
  float contactTimeForBrake = 2;
  float rotateBodySpeed = 0.1f;
  float axisSnapDisperse = 1;
  float rearrangeTime = 1.5f;
  float rearrangeMaxAngle = 30.f * 3.14159265f / 180.f;
  float rearrangeMinSpeed = 20.f / 3.6f;
  float rearrangeDelay = 3;
  float physDisableDist = 1.5f;
  float lightsRange = 20;
  int trafficLightsCount = 4;
  int maxPhysActiveCrashedCars = 8;
  float averageCarLength = 6;
  float trafficCarDensity = 1; // the scripts' factor
  bool trafficLightsEnabled = false;
  int crashedActiveCount = 0; // crashed cars whose bodies are under physics
  unsigned actCounter = 0;
};

extern TrafficSettings traffic_settings;
