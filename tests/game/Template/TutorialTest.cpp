/*
 * Checks two hints that are shown by number, remembered in the settings as seen, and hidden again
 * by a timed wait. The fixture runs one frame so that the component's start has hidden both hints
 * before a test calls it. The tests then advance time around the five-second mark and compare the
 * names of the active hints.
 */
#include "Template/Tutorial.h"
#include "support/GameFixture.h"

using namespace Engine;

namespace {

class Hints : public GameTests::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SceneObject* screen = SceneObject::Create("Screen");
        hint1 = SceneObject::Create("Hint1", screen);
        hint2 = SceneObject::Create("Hint2", screen);
        tutorial = screen->AddComponent<Tutorial>();
        tutorial->_tutor1 = hint1;
        tutorial->_tutor2 = hint2;
        Frame(); // the start hides both hints
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (SceneObject* hint : {hint1, hint2}) {
            if (hint->ActiveSelf()) shown.push_back(hint->Name());
        }
        return shown;
    }
    SceneObject* hint1 = nullptr;
    SceneObject* hint2 = nullptr;
    Tutorial* tutorial = nullptr;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(Hints, AuthoredHintsAreHiddenBeforeTheFirstFrame) {
    EXPECT_EQ(Shown(), Strings{});
}

TEST_F(Hints, AHintShowsOnceAndHidesFiveSecondsLater) {
    tutorial->ShowTutor(1);
    EXPECT_EQ(Shown(), Strings{"Hint1"});
    EXPECT_EQ(Settings::GetInt("_tutor1"), 1);
    EXPECT_FALSE(Settings::HasKey("_tutor2"));
    // The runs end at 4.9 and 5.1 seconds, on either side of the five-second wait.
    runtime->RunFor(4.9, 0.02);
    EXPECT_EQ(Shown(), Strings{"Hint1"});
    runtime->RunFor(0.2, 0.02);
    EXPECT_EQ(Shown(), Strings{});

    tutorial->ShowTutor(1); // already seen: nothing shows, but the hiding is scheduled all the same
    EXPECT_EQ(Shown(), Strings{});
    // Showing the second hint by hand reveals that the wait begun by the repeated call hides both
    // hints, not just the one it was called for.
    hint2->SetActive(true);
    runtime->RunFor(5.1, 0.02);
    EXPECT_EQ(Shown(), Strings{});
}

TEST_F(Hints, AnUnknownHintShowsAndStoresNothing) {
    tutorial->ShowTutor(3);
    tutorial->ShowTutor(0);
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_TRUE(Settings::Store().Values().empty());
    // Both unknown numbers still started a wait, and the two run side by side.
    EXPECT_EQ(runtime->Routines().Count(*tutorial, "Wait"), 2u);
}

TEST_F(Hints, EarlierWaitsAreNotStoppedSoTheFirstOneHidesTheSecondHint) {
    tutorial->ShowTutor(1);
    runtime->RunFor(3.0, 0.02);
    // Showing the second hint hides the first. Its own wait would end at 8 seconds, but the first
    // call's wait ends at 5, so it is visible for only about 2.
    tutorial->ShowTutor(2);
    EXPECT_EQ(Shown(), Strings{"Hint2"});
    runtime->RunFor(1.9, 0.02);
    EXPECT_EQ(Shown(), Strings{"Hint2"});
    runtime->RunFor(0.2, 0.02); // 5 s after the first call
    EXPECT_EQ(Shown(), Strings{});
    EXPECT_EQ(Settings::GetInt("_tutor2"), 1);
}

TEST_F(Hints, StoredKeysKeepTheirHintsHiddenUntilTheSettingsAreCleared) {
    Settings::SetInt("_tutor2", 1);
    tutorial->ShowTutor(2);
    EXPECT_EQ(Shown(), Strings{});
    Settings::DeleteAll();
    // The hint shows again without a new component, so the stored key is read at the call and not
    // kept from the start.
    tutorial->ShowTutor(2);
    EXPECT_EQ(Shown(), Strings{"Hint2"});
}
