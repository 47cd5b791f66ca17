// A scene and a GUI hook that count what the work cycle asks of them.
#pragma once
#include <workCycle/mvu_workCycle.h>
#include <string>
#include <vector>

// Counts the calls a scene and a hook receive and keeps their latest arguments, so tests can check
// what the work cycle did. Public fields script the answers, and the defaults allow closing and
// scene steps.
struct RecordingScene final : IWorkCycleScene
{
  void act() override { acts++; }
  void draw() override
  {
    draws++;
    // Runs after the count is raised, so the callback sees the current draw included.
    if (onDraw)
      onDraw();
  }
  void beforeDraw(int real, float game) override
  {
    beforeDraws++;
    lastReal = real;
    lastGame = game;
  }
  // The text tells a scene selected over itself from one that follows another scene or none.
  void selected(IWorkCycleScene *previous) override { events.push_back(previous == this ? "selected self" : "selected"); }
  void deselected(IWorkCycleScene *next) override { events.push_back(next == this ? "deselected self" : "deselected"); }

  int acts = 0, draws = 0, beforeDraws = 0, lastReal = 0;
  float lastGame = 0.f;
  void (*onDraw)() = nullptr;
  std::vector<std::string> events;
};

struct RecordingHook final : IWorkCycleHook
{
  void act() override { acts++; }
  void beforeRender(int) override { beforeRenders++; }
  void afterRender(int) override { afterRenders++; }
  void getDrawMode(bool &draw_scene, bool &clear_screen) override
  {
    // Without the override the caller's values stay untouched, so its own draw mode applies.
    if (overrideDrawMode)
      draw_scene = drawScene, clear_screen = clearScreen;
  }
  bool canClose() override { return allowClose; }
  bool canActScene() override { return allowSceneAct; }
  void reportFps(float mn, float mx, float avg) override
  {
    reports++;
    // Only the last report is kept; the counter shows how many came.
    minFps = mn, maxFps = mx, avgFps = avg;
  }

  int acts = 0, beforeRenders = 0, afterRenders = 0, reports = 0;
  bool overrideDrawMode = false, drawScene = true, clearScreen = false, allowClose = true, allowSceneAct = true;
  float minFps = 0, maxFps = 0, avgFps = 0;
};
