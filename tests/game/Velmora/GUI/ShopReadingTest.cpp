// The words the screens use to explain the game: the goal, the reason of a verdict, the short
// names of the shop's rows and the level's title.
#include "Velmora/Component/LevelTitleText.h"
#include "Velmora/Presenter/GUI/ShopRowLook.h"
#include "Velmora/Presenter/GUI/WinGoal.h"

#include <gtest/gtest.h>

using Velmora::Presenter::GUI::ShopRowLook;
using Velmora::Presenter::GUI::WinGoal;

// With two groups or more, one may be left undone, so 6 groups need 5. With 1 or 0 the needed
// count is 0, never negative, and the goal speaks of the whole chair instead.
TEST(WinGoalWords, TheGoalAndTheReasonFollowTheCountOfGroups) {
    struct Case {
        int groups;
        int needed;
        const char* goal;
    };
    const Case cases[] = {
        {6, 5, "Fix at least 5 of the 6 parts within the budget!"},
        {4, 3, "Fix at least 3 of the 4 parts within the budget!"},
        {2, 1, "Fix at least 1 of the 2 parts within the budget!"},
        {1, 0, "Fix the chair within the budget!"},
        {0, 0, "Fix the chair within the budget!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WinGoal::Needed(c.groups), c.needed) << c.groups;
        EXPECT_EQ(WinGoal::GoalLine(c.groups), c.goal) << c.groups;
    }
    // The flag puts a line break in place of the space before the last three words.
    EXPECT_EQ(WinGoal::GoalLine(6, true), "Fix at least 5 of the 6 parts\nwithin the budget!");
    EXPECT_EQ(WinGoal::Explanation(4, 6), "4 of 6 parts fixed: the customer wanted at least 5");
    // The line states the counts and does not judge them: a full 6 of 6 still reads that at least
    // 5 were wanted.
    EXPECT_EQ(WinGoal::Explanation(6, 6), "6 of 6 parts fixed: the customer wanted at least 5");
    EXPECT_EQ(WinGoal::Explanation(0, 1), "0 of 1 part fixed: the customer wanted at least 0");
    // No shop: nothing counted.
    EXPECT_EQ(WinGoal::Groups(nullptr), 0);
    EXPECT_EQ(WinGoal::Bought(nullptr), 0);
}

TEST(ShopRowNames, TheWordsOfTheGroupAreLeftOut) {
    struct Case {
        const char* detail;
        const char* icon;
        const char* name;
    };
    // LegsThick2 loses the leading Legs, and the rest is split before the digit into Thick 2.
    // NoArms becomes None by its name alone, as its icon is not StopIcon. An underscore becomes a
    // space.
    const Case cases[] = {
        {"BackrestTall", "BackrestTall", "Tall"},
        {"ArmrestsPadded", "ArmrestsPadded", "Padded"},
        {"SidesWing", "SidesWing", "Wing"},
        {"SeatRound", "SeatRound", "Round"},
        {"LegsThick2", "LegsThick2", "Thick 2"},
        {"NoPillows", "StopIcon", "None"},
        {"PillowsNone", "StopIcon", "None"}, // the no-detail icon decides whatever the name
        {"NoArms", "NoArms", "None"},
        {"Pillows", "Pillows", "Pillows"}, // nothing but the group's word: kept whole
        {"round_cushion", "x", "round cushion"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShopRowLook::ShortName(c.detail, c.icon), c.name) << c.detail;
}

TEST(LevelTitle, TheStoredNumberAndTheRoom) {
    // The component stands alone here, with no scene object: the title comes from the number,
    // format and roomName.
    Velmora::Component::LevelTitleText title;
    EXPECT_EQ(title.Title(7), "Level 7");
    title.roomName = "Corner cafe";
    EXPECT_EQ(title.Title(12), "Level 12  -  Corner cafe");
    title.format = "Stage {0} of the week";
    // With the room name empty again, the dash goes too.
    title.roomName.clear();
    EXPECT_EQ(title.Title(3), "Stage 3 of the week");
}
