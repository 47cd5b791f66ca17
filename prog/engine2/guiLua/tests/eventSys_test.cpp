// The hub dispatch: list order, the meaning of the answers, ids compared by name, and lists that
// change while they are dispatched.
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_inputEventIds.h>
#include <nameMap/mvu_nameMap.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A receiver that logs its tag and answers a fixed code.
struct Recorder
{
  // Not owned: the log has to outlive each dispatch that reaches this recorder.
  std::vector<std::string> *log;
  std::string tag;
  int answer;
  EventDelegateList *selfList = nullptr; // removes itself from this list when called
};

int record(void *object, Event &, EventHandlerHub *)
{
  Recorder &r = *static_cast<Recorder *>(object);
  r.log->push_back(r.tag);
  // The tag is logged before the removal. An entry is identified by its object and function
  // together, so the same pair used in append() has to be given here.
  if (r.selfList)
    r.selfList->remove(&r, record);
  return r.answer;
}

struct HubWithOwnHandler : EventHandlerHub
{
  std::vector<std::string> *log;
  int onEvent(Event &) override
  {
    log->push_back("onEvent");
    // A value that no recorder in the fixture's tests answers, so a result of 7 shows that the
    // event got past all the lists to onEvent().
    return 7;
  }
};

class HubDispatch : public ::testing::Test
{
protected:
  void SetUp() override { hub.log = &log; }
  Recorder &recorder(const std::string &tag, int answer)
  {
    // The lists keep the recorder's address, so each recorder is allocated on its own; stored by
    // value, the recorders would move when the vector grows and leave those addresses dangling.
    recorders.push_back(std::make_unique<Recorder>(Recorder{&log, tag, answer}));
    return *recorders.back();
  }
  int send(int id)
  {
    Event e(id);
    return hub.handleEvent(e, nullptr);
  }
  std::vector<std::string> log;
  std::vector<std::unique_ptr<Recorder>> recorders;
  HubWithOwnHandler hub;
};

std::string joined(const std::vector<std::string> &v)
{
  std::string s;
  for (const std::string &t : v)
    s += (s.empty() ? "" : " ") + t;
  return s;
}
} // namespace

TEST_F(HubDispatch, ListsRunPreThenPerEventThenOtherThenOnEvent)
{
  hub.preList.append(&recorder("pre", 0), record);
  hub.getEventDelegates(GUI_HIDE_EVENT).append(&recorder("hide", 0), record);
  hub.otherList.append(&recorder("other", 0), record);
  // With every recorder answering 0, nothing ends the dispatch early and the caller gets the
  // result of onEvent().
  EXPECT_EQ(send(GUI_HIDE_EVENT), 7);
  EXPECT_EQ(joined(log), "pre hide other onEvent");
}

TEST_F(HubDispatch, AnswersSteerTheRest)
{
  struct Case
  {
    const char *list;
    int answer, expectedResult;
    const char *expectedLog;
  };
  const Case cases[] = {
    {"pre", 2, 0, "pre"},                       // stops inside the hub, the caller sees 0
    {"pre", 1, 1, "pre"},                       //
    {"pre", 5, 5, "pre"},                       // other codes act like 1 and pass unchanged
    {"event", 0, 7, "event other onEvent"},     //
    {"event", 1, 1, "event"},                   //
    {"event", 2, 0, "event"},                   //
    {"other", 2, 0, "event other"},             //
  };
  for (const Case &c : cases)
  {
    // A new hub for each case keeps the lists free of earlier entries, while the log is shared and
    // therefore cleared. The recorders belong to the fixture and so outlive the hub.
    HubWithOwnHandler h;
    h.log = &log;
    log.clear();
    Recorder &probe = recorder(c.list, c.answer);
    Recorder &event = recorder("event", 0);
    Recorder &other = recorder("other", 0);
    if (std::string(c.list) == "pre")
      h.preList.append(&probe, record);
    // The probe takes the place of the ordinary recorder in the list under test and carries the
    // same tag, so the log reads alike and only the answer differs.
    h.getEventDelegates(GUI_HIDE_EVENT).append(std::string(c.list) == "event" ? &probe : &event, record);
    h.otherList.append(std::string(c.list) == "other" ? &probe : &other, record);
    Event e(GUI_HIDE_EVENT);
    EXPECT_EQ(h.handleEvent(e, nullptr), c.expectedResult) << c.list << " " << c.answer;
    std::string expected = c.expectedLog;
    if (std::string(c.list) == "pre")
      expected = "pre";
    EXPECT_EQ(joined(log), expected) << c.list << " " << c.answer;
  }
}

TEST_F(HubDispatch, AppendedRunsFirstInsertedFirstRunsLast)
{
  EventDelegateList &list = hub.getEventDelegates(GUI_HIDE_EVENT);
  list.append(&recorder("a", 0), record);
  list.insertFirst(&recorder("last", 0), record);
  list.append(&recorder("b", 0), record);
  send(GUI_HIDE_EVENT);
  // Dispatch runs from the end of the list to its start. The three calls build last, a, b, which
  // is then called as b, a, last.
  EXPECT_EQ(joined(log), "b a last onEvent");
}

TEST_F(HubDispatch, RemoveTakesEveryMatchAndAgainNothing)
{
  EventDelegateList &list = hub.getEventDelegates(GUI_HIDE_EVENT);
  Recorder &twice = recorder("twice", 0);
  list.append(&twice, record);
  list.append(&recorder("kept", 0), record);
  list.append(&twice, record);
  // One call takes out both entries of the pair, on either side of "kept"; the later calls find no
  // match and leave the size at 1.
  list.remove(&twice, record);
  EXPECT_EQ(list.size(), 1);
  list.remove(&twice, record);
  list.remove(nullptr, record);
  EXPECT_EQ(list.size(), 1);
  send(GUI_HIDE_EVENT);
  EXPECT_EQ(joined(log), "kept onEvent");
}

TEST_F(HubDispatch, IdsWithTheSameTextShareOneRecord)
{
  // -1 and an id out of range have the same (empty) name: one record serves both.
  EventDelegateList &none = hub.getEventDelegates(-1);
  EXPECT_EQ(&hub.getEventDelegates(100000), &none);
  none.append(&recorder("none", 0), record);
  hub.getEventDelegates(GUI_UNHIDE_EVENT).append(&recorder("unhide", 0), record);
  // The event carries 100000 but reaches the entry appended under -1, and the list of
  // GUI_UNHIDE_EVENT, which has a name of its own, stays out of it.
  send(100000);
  EXPECT_EQ(joined(log), "none onEvent");
  // findEventDelegates() only looks: an id whose list was never requested gives null, where
  // getEventDelegates() would return a list to append to.
  EXPECT_EQ(hub.findEventDelegates(GUI_HIDE_EVENT), nullptr);
}

TEST(EventIds, MinusOneAndFreedIdsAreTheSameName)
{
  GlobalNameMap &map = event_class_name_map();
  int id = map.addNameId("EventIds_short_lived");
  // This gives back the reference taken by addNameId(). With the name gone, the id compares equal
  // to -1 and to ids out of range.
  map.delRef(id);
  EXPECT_TRUE(same_event_id(id, -1));
  EXPECT_TRUE(same_event_id(-1, 100000));
  EXPECT_FALSE(same_event_id(-1, GUI_HIDE_EVENT));

  std::vector<std::string> log;
  Recorder r{&log, "empty", 1};
  EventHandlerHub hub;
  hub.getEventDelegates(-1).append(&r, record);
  Event e(-1);
  // The recorder's answer of 1 coming back shows that an event without a name is still delivered
  // to the list kept for -1.
  EXPECT_EQ(hub.handleEvent(e, nullptr), 1);
}

TEST(EventIds, BuiltInNamesAreRegisteredInOrder)
{
  GlobalNameMap &map = event_class_name_map();
  EXPECT_STREQ(map.getName(RECALC_GUI_RECT_EVENT), "RECALC_GUI_RECT_EVENT");
  EXPECT_STREQ(map.getName(EVENT_HUB_OTHER_LIST), "EVENT_HUB_OTHER_LIST");
  EXPECT_STREQ(map.getName(JOYSTICK_INPUT_EVENT), "JOYSTICK_INPUT_EVENT");
  EXPECT_LT(RECALC_GUI_RECT_EVENT, TIMESTEP_EVENT);
  EXPECT_LT(STD_PC_INPUT_EVENT, KEYBOARD_REPEAT_EVENT);
  // An event holds one reference on its id while it lives.
  int before = map.getRefCount(GUI_HIDE_EVENT);
  {
    Event e(GUI_HIDE_EVENT);
    // The count is compared with the one taken before, not with a fixed number, because other
    // holders may have references on the same id.
    EXPECT_EQ(map.getRefCount(GUI_HIDE_EVENT), before + 1);
  }
  EXPECT_EQ(map.getRefCount(GUI_HIDE_EVENT), before);
}

TEST(EventClasses, ClassTestsFollowTheBases)
{
  EventHandlerHub hub;
  EXPECT_TRUE(hub.isSubOf(CLSID_EventHandlerHub));
  EXPECT_TRUE(hub.isSubOf(CLSID_EventHandlerNode));
  EXPECT_FALSE(hub.isSubOf(CLSID_ScriptEventHandler));
  int id = -1;
  hub.getClassId(id);
  EXPECT_EQ(id, CLSID_EventHandlerHub);
  // getClassId() leaves the caller with a reference on the id it stores, which has to be given
  // back here.
  event_handler_class_name_map().delRef(id);
}

TEST_F(HubDispatch, EntriesRemovedDuringTheWalkAreNotCalled)
{
  EventDelegateList &list = hub.getEventDelegates(GUI_HIDE_EVENT);
  Recorder &early = recorder("early", 0), &self = recorder("self", 0), &victim = recorder("victim", 0);
  // Appended in reverse of the wanted calls, since the entry appended last runs first.
  list.append(&victim, record);
  list.append(&early, record);
  list.append(&self, record);
  self.selfList = &list;
  // Walk: self (removes itself), early, victim.
  send(GUI_HIDE_EVENT);
  // Removing the running entry does not make the walk skip its neighbour: "early" and "victim"
  // each still run once, and two entries remain.
  EXPECT_EQ(joined(log), "self early victim onEvent");
  EXPECT_EQ(list.size(), 2);

  // An entry still to come that is removed by an earlier one is skipped.
  log.clear();
  early.selfList = nullptr;
  struct
  {
    static int call(void *object, Event &e, EventHandlerHub *h)
    {
      auto *pair = static_cast<std::pair<EventDelegateList *, Recorder *> *>(object);
      pair->first->remove(pair->second, record);
      // Logs the victim's tag directly, not through the list; the factor 0 turns whatever it
      // answers into "go on", so the walk continues to "early".
      return record(&*pair->second, e, h) * 0;
    }
  } removeVictim;
  std::pair<EventDelegateList *, Recorder *> target{&list, &victim};
  // The list is now victim, early, remover, so the remover runs first and the victim's entry is
  // still ahead when it is taken out.
  list.append(&target, removeVictim.call);
  send(GUI_HIDE_EVENT);
  // The remover logs for the victim once (its own call), then the victim's entry is a hole.
  EXPECT_EQ(joined(log), "victim early onEvent");
  // "early" and the remover are left: the hole no longer counts once the dispatch is over.
  EXPECT_EQ(list.size(), 2);
}

TEST_F(HubDispatch, InsertFirstDuringTheWalkKeepsItsPlace)
{
  EventDelegateList &list = hub.getEventDelegates(GUI_HIDE_EVENT);
  Recorder &a = recorder("a", 0), &late = recorder("late", 0);
  std::pair<EventDelegateList *, Recorder *> target{&list, &late};
  struct
  {
    static int call(void *object, Event &, EventHandlerHub *)
    {
      auto *pair = static_cast<std::pair<EventDelegateList *, Recorder *> *>(object);
      pair->second->log->push_back("inserter");
      // The insertion shifts the entries still to be called. From a, inserter the list becomes
      // late, a, inserter; a walk that simply stepped from index 1 to 0 would meet "late" and miss
      // "a".
      pair->first->insertFirst(pair->second, record);
      return 0;
    }
  } inserter;
  list.append(&a, record);
  list.append(&target, inserter.call);
  send(GUI_HIDE_EVENT);
  // "a" runs exactly once despite the shift, and "late", placed at the far end of the walk, is
  // still reached in the same dispatch.
  EXPECT_EQ(joined(log), "inserter a late onEvent");
}
