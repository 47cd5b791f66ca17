// A cross road's traffic light: an instance of the dynamic model its game resource names, placed by
// the level and lit by it. The model's nodes "red", "yellow" and "green" are its lit heads; the state
// the light program gives lights them by its bits 1, 2 and 4, every other node always shows.
#pragma once
#include <math/mvu_math3d.h>
#include <string>

class DynamicRenderableSceneInstance;

class TrafficLightObject
{
public:
  // Fatal "traffic light resource %s not found" when no dynamic model has the name.
  explicit TrafficLightObject(const std::string &resource);
  ~TrafficLightObject();
  TrafficLightObject(const TrafficLightObject &) = delete;
  TrafficLightObject &operator=(const TrafficLightObject &) = delete;

  void setTm(const TMatrix &tm);
  void setLighting(const float sh[27]);
  void setState(int state);
  void beforeRender();
  void render();
  void renderTrans();

  static constexpr int RED = 1, YELLOW = 2, GREEN = 4;

private:
  DynamicRenderableSceneInstance *instance = nullptr;
  TMatrix tm = TMatrix::IDENT;
  int state = 0;
  int heads[3] = {-1, -1, -1}; // node ids of the red, yellow and green heads
  void placeNodes();
};
