/*
 * Checks praise pop-ups chosen by a type string: a random one from the small or big list, or the
 * single object. The fixture creates them hidden with a display time of one second. The component
 * remembers its current pop-up and runs one timed routine, and the tests advance time to see which
 * pop-up is active and when it goes.
 */
#include "Template/Wow.h"
#include "support/GameFixture.h"

#include "engine/services/Random.h"

#include <set>

using namespace Engine;

namespace {

class Praise : public GameTests::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // A fixed seed makes the random picks repeat from run to run.
        Random::Seed(11);
        SceneObject* screen = SceneObject::Create("Screen");
        wow = screen->AddComponent<Wow>();
        wow->TimeWaitWow = 1.0f;
        for (const char* name : {"Nice", "Good", "Cool"})
            wow->ListSmallWow.push_back(PopUp(screen, name));
        for (const char* name : {"Awesome", "Amazing", "Superb"})
            wow->ListBigWow.push_back(PopUp(screen, name));
        wow->ObjWow = PopUp(screen, "Perfect");
    }
    static SceneObject* PopUp(SceneObject* screen, const char* name) {
        SceneObject* popUp = SceneObject::Create(name, screen);
        popUp->SetActive(false);
        return popUp;
    }
    // Lists the active pop-ups, small ones first, then big ones, then the single object. That last
    // one may be null, as one test clears it.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const auto* list : {&wow->ListSmallWow, &wow->ListBigWow}) {
            for (const auto& popUp : *list) {
                if (popUp->ActiveSelf()) shown.push_back(popUp->Name());
            }
        }
        if (wow->ObjWow && wow->ObjWow->ActiveSelf()) shown.push_back(wow->ObjWow->Name());
        return shown;
    }
    Wow* wow = nullptr;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(Praise, APopUpShowsForItsTime) {
    wow->ShoveWow("obj");
    EXPECT_EQ(Shown(), Strings{"Perfect"});
    runtime->RunFor(0.9, 0.02);
    EXPECT_EQ(Shown(), Strings{"Perfect"});
    runtime->RunFor(0.2, 0.02);
    EXPECT_EQ(Shown(), Strings{});
    // Hiding does not clear the current pop-up. An unlisted type relies on this to show it again.
    EXPECT_EQ(wow->CurWow.Get(), wow->ObjWow.Get());
}

TEST_F(Praise, ANewPopUpReplacesTheCurrentOneAndRestartsTheTiming) {
    wow->ShoveWow("big");
    SceneObject* first = wow->CurWow.Get();
    ASSERT_NE(first, nullptr);
    runtime->RunFor(0.5, 0.02);
    // A random pick may return the same pop-up, so this calls again until it differs, at most 50
    // times. No frame runs in between, so the timing starts from the last call.
    for (int tries = 0; tries < 50 && wow->CurWow.Get() == first; ++tries)
        wow->ShoveWow("big");
    SceneObject* second = wow->CurWow.Get();
    ASSERT_NE(second, first);
    EXPECT_EQ(Shown(), Strings{second->Name()}); // the first is hidden at once
    // The first would end at 1.0 second and the second, begun at 0.5, ends at 1.5. The checks fall
    // at 1.4 and 1.6.
    runtime->RunFor(0.9, 0.02);                  // past the first one's end
    EXPECT_EQ(Shown(), Strings{second->Name()});
    runtime->RunFor(0.2, 0.02);
    EXPECT_EQ(Shown(), Strings{});
}

TEST_F(Praise, AnUnlistedTypeShowsTheCurrentPopUpAgainForAFullTime) {
    // "Big" and "SMALL" count as unlisted because the type is compared with its case.
    for (const char* type : {"other", "Big", "SMALL", ""}) {
        SCOPED_TRACE(type);
        wow->ShoveWow("obj");
        runtime->RunFor(0.6, 0.02);
        wow->ShoveWow(type);
        EXPECT_EQ(wow->CurWow.Get(), wow->ObjWow.Get());
        EXPECT_EQ(Shown(), Strings{"Perfect"});
        // This ends 1.5 seconds after the first call, so the pop-up is still up only if the second
        // call restarted its time.
        runtime->RunFor(0.9, 0.02);
        EXPECT_EQ(Shown(), Strings{"Perfect"});
        runtime->RunFor(0.2, 0.02);
        EXPECT_EQ(Shown(), Strings{});
    }
}

TEST_F(Praise, PicksCoverEveryEntryOfTheList) {
    std::set<std::string> picked;
    // With even picks among three, 200 tries miss one of them with a chance too small to matter.
    for (int i = 0; i < 200; ++i) {
        wow->ShoveWow("small");
        picked.insert(wow->CurWow->Name());
    }
    EXPECT_EQ(picked, (std::set<std::string>{"Nice", "Good", "Cool"}));
    EXPECT_EQ(Shown().size(), 1u);
    // After 200 calls one routine is left, so each call stops the one before it.
    EXPECT_EQ(runtime->Routines().Count(*wow, "Shove"), 1u);
}

TEST_F(Praise, NothingToShowIsReportedAndShowsNothing) {
    wow->ShoveWow("other"); // nothing chosen yet
    EXPECT_TRUE(Log::Contains("Wow: There is no praise pop-up to show for \"other\""));
    EXPECT_EQ(runtime->Routines().Count(*wow, "Shove"), 0u);

    wow->ShoveWow("small");
    wow->ListBigWow.clear();
    wow->ShoveWow("big"); // the current one is hidden, and nothing takes its place
    EXPECT_TRUE(Log::Contains("Wow: ListBigWow on 'Screen' is empty"));
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(runtime->Routines().Count(*wow, "Shove"), 0u);

    wow->ObjWow = nullptr;
    wow->ShoveWow("obj");
    EXPECT_EQ(Shown(), Strings{});
    // One warning each for the type with nothing chosen, the empty big list and the missing single
    // object.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 3u);
}
