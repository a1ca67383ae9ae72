// The validator's game rules on small content folders that break them, and on one that does not.
#include "support/ContentFolder.h"

#include "engine/data/ContentValidator.h"
#include "engine/services/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Both scenes named here are written by the fixture, so the starting folder has no problem of its
// own and a test sees just those it adds.
const char* GameJson = R"({"bootScene": "Shop", "scenes": ["Shop", "Street"]})";
const char* EmptyScene = R"({"type": "scene", "objects": []})";

// Builds a template with one swatch per colour under a root named "Swatches". Colours are
// separated by semicolons because their own channels contain commas. Children are named from
// Swatch0 upward, which gives paths such as "Swatches/Swatch1" in the reported problems.
std::string SwatchTemplate(const std::string& colors) {
    std::string children;
    int i = 0;
    for (size_t start = 0; start < colors.size();) {
        size_t end = colors.find(';', start);
        // The last colour has no semicolon after it, so it takes the rest of the string.
        std::string color = colors.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!children.empty()) children += ",";
        children +=
            R"({"id": "s)" + std::to_string(i) + R"(", "name": "Swatch)" + std::to_string(i) +
            R"(", "components": [{"type": "Velmora.Presenter.GUI.SprayListItem", "fields": {"color": )" +
            color + "}}]}";
        ++i;
        // Moving to the string's end stops the loop. A closing semicolon leads there too and adds
        // no empty swatch.
        start = end == std::string::npos ? colors.size() : end + 1;
    }
    return R"({"type": "template", "objects": [{"id": "gui", "name": "Swatches", "children": [)" + children +
           "]}]}";
}

// Starts each test with a valid folder of two empty scenes. Tests add files to it or overwrite the
// ones written here.
class ContentRules : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::SetEcho(false);
        folder.Write("game.json", GameJson);
        folder.Write("scenes/Shop.json", EmptyScene);
        folder.Write("scenes/Street.json", EmptyScene);
    }
    EngineTests::ContentFolder folder;
};

} // namespace

TEST_F(ContentRules, ASwatchWithinTheCounterToleranceOfWhiteIsNamed) {
    // 0.95 and 0.9 lie within 0.1 of white on every channel (0.9 is stored as the byte 230, 25
    // below white, within 25.5); 0.85 on one channel is enough to count.
    folder.Write(
        "templates/Gui.json",
        SwatchTemplate("[0.9, 0.15, 0.1, 1];[0.95, 0.95, 0.95, 1];[0.9, 0.9, 0.9, 1];[0.85, 1, 1, 1]"));
    // A scene that instances the template is not reported again for the template's swatches.
    folder.Write(
        "scenes/Shop.json",
        R"({"type": "scene", "objects": [{"id": "gui", "name": "Swatches", "instance": "templates/Gui.json"}]})");
    std::vector<std::string> problems = Engine::ContentValidator::ValidateAll();
    // Of four swatches, Swatch0 and Swatch3 each have a channel far enough below white. Swatch1
    // and Swatch2 remain, each reported once and in the order of the template.
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    EXPECT_THAT(problems[0], AllOf(HasSubstr("templates/Gui.json"), HasSubstr("Swatches/Swatch1"),
                                   HasSubstr("(0.95, 0.95, 0.95)"), HasSubstr("tolerance 0.1")));
    EXPECT_THAT(problems[1], AllOf(HasSubstr("templates/Gui.json"), HasSubstr("Swatches/Swatch2")));
}

TEST_F(ContentRules, ALevelListNamingAnUnknownSceneIsNamed) {
    folder.Write("Levels/Levels.json",
                 R"({"type": "LevelLoader", "fields": {"NameScene": ["Shop", "Attic", "Street"]}})");
    folder.Write("Levels/Empty.json", R"({"type": "LevelLoader", "fields": {"NameScene": []}})");
    std::vector<std::string> problems = Engine::ContentValidator::ValidateAll();
    // "Shop" and "Street" are known from game.json, so the first list yields one problem, for
    // "Attic" at index 1 counted from zero. An empty list is a problem by itself. The checks do
    // not depend on which file is reported first.
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    EXPECT_THAT(problems,
                Contains(AllOf(HasSubstr("Levels/Levels.json"), HasSubstr("[1]"), HasSubstr("\"Attic\""))));
    EXPECT_THAT(problems, Contains(AllOf(HasSubstr("Levels/Empty.json"), HasSubstr("lists no scene"))));
}

TEST_F(ContentRules, ContentThatKeepsBothRulesHasNoProblem) {
    // Both colours have a channel well below the limit, 0.1 in the first and 0.32 in the second.
    folder.Write("templates/Gui.json", SwatchTemplate("[0.9, 0.15, 0.1, 1];[0.6, 0.32, 0.78, 1]"));
    // The scenes are listed in another order than in game.json, which the rule allows.
    folder.Write("Levels/Levels.json",
                 R"({"type": "LevelLoader", "fields": {"NameScene": ["Street", "Shop"]}})");
    EXPECT_THAT(Engine::ContentValidator::ValidateAll(), IsEmpty());
}
