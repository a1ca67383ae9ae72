/*
 * Exercises subscription, raising and removal on Event, and the split between authored and
 * run-time listeners in ListenerList. Handlers record what reached them in a local variable, in
 * Listener::received or in the shared Calls() log, and the tests compare that record after a
 * raise. Where an owner is destroyed, Frame() has to run before the next raise, because
 * destruction takes effect only at the end of a frame.
 */
#include "engine/core/Event.h"
#include "engine/core/ListenerList.h"
#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;
using ::testing::ElementsAre;

namespace {

class Listener : public Component {
public:
    std::vector<int> received;
    void OnValue(int value) { received.push_back(value); }
    void OnClick() { Calls().emplace_back("Listener.OnClick"); }
    // Registers OnClick under the string that AddAuthored is given below; OnValue needs no entry
    // because it is subscribed by member pointer.
    static void Describe(TypeBuilder<Listener>& type) { type.Method("OnClick", &Listener::OnClick); }
};
TypeRegistration<Listener, Component> registration;

} // namespace

using Events = RuntimeTest;

TEST_F(Events, RaiseCallsHandlersInSubscriptionOrderAndUnsubscribeRemovesExactlyOne) {
    Event<int> event;
    std::vector<std::string> seen;
    // Only this handle is kept. The next two handlers stay subscribed although their returned
    // handles are dropped, so letting go of a handle does not unsubscribe.
    Subscription a = event.Subscribe([&](int v) { seen.push_back(std::string("a").append(std::to_string(v))); });
    event.Subscribe([&](int v) { seen.push_back(std::string("b").append(std::to_string(v))); });
    event.Subscribe([&](int v) { seen.push_back(std::string("a").append(std::to_string(v))); }); // same body, other subscription
    event.Raise(1);
    EXPECT_TRUE(event.Unsubscribe(a));
    EXPECT_FALSE(event.Unsubscribe(a)); // already gone
    event.Raise(2);
    EXPECT_THAT(seen, ElementsAre("a1", "b1", "a1", "b2", "a2"));
    Event<> empty;
    empty.Raise(); // no subscribers: nothing happens
}

TEST_F(Events, HandlersAddedDuringARaiseWaitAndRemovedOnesStillRunInIt) {
    Event<> event;
    std::vector<std::string> seen;
    // Declared before the first handler, which captures it by reference, and filled in before the
    // raise that reads it.
    Subscription second;
    Subscription first = event.Subscribe([&] {
        seen.push_back("first");
        event.Subscribe([&] { seen.push_back("added"); });
        event.Unsubscribe(second);
    });
    second = event.Subscribe([&] { seen.push_back("second"); });
    event.Raise();
    EXPECT_THAT(seen, ElementsAre("first", "second"));
    seen.clear();
    // Leaves only the handler added during the first raise; otherwise the next raise would add one
    // more.
    event.Unsubscribe(first);
    event.Raise();
    EXPECT_THAT(seen, ElementsAre("added"));
}

TEST_F(Events, HandlerWhoseOwnerIsDestroyedNeverRuns) {
    Event<int> event;
    SceneObject* object = SceneObject::Create("Listener");
    auto* listener = object->AddComponent<Listener>();
    event.Subscribe(listener, &Listener::OnValue);
    int lambdaCalls = 0;
    event.Subscribe([&](int) { ++lambdaCalls; }, listener); // an inline reaction bound to the same owner
    event.Raise(1);
    EXPECT_EQ(listener->received, std::vector<int>{1});
    Object::Destroy(object);
    Frame();
    event.Raise(2); // its subscriptions were never removed
    EXPECT_EQ(lambdaCalls, 1);
    EXPECT_EQ(event.LiveCount(), 0u);
}

TEST_F(Events, MemberHandlersCanBeRemovedByTargetAndMethod) {
    Event<int> event;
    auto* listener = SceneObject::Create("Listener")->AddComponent<Listener>();
    event.Subscribe(listener, &Listener::OnValue);
    event.Subscribe(listener, &Listener::OnValue);
    // The same pair is subscribed twice and one call removes one entry, so the raise of 5 arrives
    // once rather than twice.
    EXPECT_TRUE(event.Unsubscribe(listener, &Listener::OnValue));
    event.Raise(5);
    EXPECT_EQ(listener->received, std::vector<int>{5});
}

TEST_F(Events, AFailingHandlerIsLoggedAndTheOthersRun) {
    Event<> event;
    int after = 0;
    event.Subscribe([] { throw std::runtime_error("handler broke"); });
    event.Subscribe([&] { ++after; });
    event.Raise();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(Log::Contains("handler broke"));
}

TEST_F(Events, ListenerListRemovesOnlyRunTimeListeners) {
    auto* listener = SceneObject::Create("Target")->AddComponent<Listener>();
    ListenerList clicks;
    clicks.AddAuthored(listener, "OnClick");
    // An unknown name is logged and skipped, and the listener after it still runs.
    clicks.AddAuthored(listener, "NoSuchMethod");
    clicks.AddListener([] { Calls().push_back("runtime"); });
    clicks.Invoke();
    EXPECT_THAT(Calls(), ElementsAre("Listener.OnClick", "runtime"));
    EXPECT_TRUE(Log::Contains("has no method named \"NoSuchMethod\""));

    Calls().clear();
    clicks.RemoveAllListeners();
    clicks.Invoke();
    EXPECT_THAT(Calls(), ElementsAre("Listener.OnClick"));
}
