// Key combinations: short sequences of shortcut presses and releases within a time window (a double
// tap, a press while another key is held) that start and stop functions of the script table
// "key_combos". The car controller owns one while it is the control mode and updates it every step.
#pragma once
#include <generic/mvu_dynArray.h>
#include <sqplus/mvu_sqplus.h>

class DataBlock;

class KeyCombos
{
public:
  KeyCombos();
  ~KeyCombos();
  KeyCombos(const KeyCombos &) = delete;
  KeyCombos &operator=(const KeyCombos &) = delete;

  // Nothing is loaded while the scripts have no table "key_combos".
  void load(const DataBlock &root);
  void update(float dt);

  static constexpr int HISTORY = 16;
  struct Transition
  {
    int id;
    bool pressed;
    float time;
  };
  struct Step
  {
    int id;
    bool pressed;
  };
  struct Watched
  {
    int id;
    bool held;
  };
  struct Combo
  {
    Tab<Step> steps;
    Tab<int> modifiers;
    bool active = false;
    SquirrelObject onStart, onStop; // null when not given or not in key_combos
  };

  Transition history[HISTORY];
  int historyIndex = 0;
  float time = 0;
  float pressTimeout = 0.3f;
  Tab<Watched> watched;
  Tab<Combo *> combos;
  bool running = false;

private:
  void loadCombo(const DataBlock &blk, const SquirrelObject &table);
  bool matches(const Combo &c) const;
  void start(Combo &c);
  void stop(Combo &c);
};
