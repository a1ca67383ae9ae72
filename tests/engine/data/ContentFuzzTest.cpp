// A bounded random-mutation run over the content reader: broken input gives errors, never a crash
// or a sanitizer report.
#include "engine/data/ContentReader.h"
#include "engine/data/ContentValidator.h"
#include "engine/data/SceneCatalog.h"
#include "support/ContentFolder.h"
#include "support/RuntimeFixture.h"

#include <random>

using namespace Engine;
using namespace EngineTests;
using Json = nlohmann::json;

namespace {

// Starting point of all mutations. It nests objects, sets fields, refers from a child back to its
// parent and uses a template, so that a random change can land in any of these.
const char* Seed = R"({"type": "scene", "objects": [
  {"id": "a", "name": "A", "layer": 6, "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0]},
   "components": [{"type": "Engine.Demo.Turntable", "fields": {"degreesPerSecond": 45}}],
   "children": [{"id": "b", "name": "B", "active": false,
                 "components": [{"type": "Engine.Demo.Beacon", "fields": {"turntable": {"ref": "a"}, "blinks": 2}}]}]},
  {"id": "c", "name": "C", "instance": "templates/T.json"}
]})";

// Has to be written under the path that object "c" names; otherwise even the unchanged scene would
// be refused.
const char* TemplateText =
    R"({"type": "template", "objects": [{"name": "T", "components": [{"type": "Engine.Demo.Turntable"}]}]})";

// Gives valid JSON that is wrong in many places: null, a number from -50 to 49, 1e30, which no
// 64-bit integer can hold, and references to an id that the seed has and to one it lacks.
Json RandomValue(std::mt19937& random) {
    switch (random() % 8) {
    case 0:
        return nullptr;
    case 1:
        return static_cast<int>(random() % 100) - 50;
    case 2:
        return 1e30;
    case 3:
        return "a";
    case 4:
        return Json::array({1, "x", nullptr});
    case 5:
        return Json{{"ref", "a"}};
    case 6:
        return Json{{"ref", "missing"}};
    default:
        return Json::object();
    }
}

// Replaces one random value somewhere in the document.
void MutateTree(Json& node, std::mt19937& random) {
    // Goes down a level three times out of four, so the root itself is replaced in a quarter of
    // the calls. The check for empty also keeps the modulo below from dividing by zero.
    if ((node.is_object() || node.is_array()) && !node.empty() && random() % 4 != 0) {
        auto it = node.begin();
        std::advance(it, random() % node.size());
        MutateTree(*it, random);
        return;
    }
    node = RandomValue(random);
}

} // namespace

using ContentFuzz = RuntimeTest;

TEST_F(ContentFuzz, MutatedFilesNeverCrashTheReader) {
    ContentFolder folder;
    folder.Write("templates/T.json", TemplateText);
    // A fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(1234);
    const std::string text = Seed;
    const std::string alphabet = "{}[]\":,0123456789.-eatrufnl \\/";
    int accepted = 0;
    for (int i = 0; i < 1500; ++i) {
        std::string mutated = text;
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
            // The size cannot reach zero: at most 4 edits remove at most 8 characters each, far
            // less than the seed text holds.
            size_t at = random() % mutated.size();
            switch (random() % 3) {
            case 0:
                mutated[at] = alphabet[random() % alphabet.size()];
                break;
            case 1:
                mutated.erase(at, 1 + random() % 8);
                break;
            default:
                mutated.insert(at, 1, alphabet[random() % alphabet.size()]);
                break;
            }
        }
        // The false turns parse exceptions off, so broken text comes back as a discarded value and
        // is skipped.
        Json document = Json::parse(mutated, nullptr, false);
        if (document.is_discarded()) continue;
        ContentReader::Result result = ContentReader::ReadObjects(document, "fuzz.json");
        accepted += result.Ok();
    }
    // Changes the parsed tree instead of the text, so each document is well formed and gets as far
    // as the reader.
    for (int i = 0; i < 1500; ++i) {
        Json document = Json::parse(text);
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits)
            MutateTree(document, random);
        ContentReader::Result result = ContentReader::ReadObjects(document, "fuzz.json");
        if (!result.Ok()) {
            // Reading is all or nothing: one error leaves no objects behind.
            EXPECT_TRUE(result.roots.empty());
        }
        accepted += result.Ok();
    }
    EXPECT_GT(accepted, 0); // some mutations stay valid, so the accepting paths ran too
}

TEST(ShippedContent, EveryFileUnderContentIsValid) {
    Log::SetEcho(false);
    // Runs without the fixture, so the test sets the content root itself.
    Assets::SetContentRoot(std::string(VELMORA_SOURCE_DIR) + "/content");
    Assets::Clear();
    std::vector<std::string> problems = ContentValidator::ValidateAll();
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    Assets::Clear();
}
