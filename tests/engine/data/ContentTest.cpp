/*
 * Checks the way of content from JSON text to objects and back: reading scenes and templates,
 * refusing broken ones with precise errors, writing, instantiating, loading assets and switching
 * scenes by name. The types at the top are registered with descriptions that tie each JSON key to
 * a member, and the texts after them are written in terms of those keys. Each test gets its own
 * content folder holding one config and one template, which the rich scene needs as well, and adds
 * further files where it wants them.
 */
#include "engine/data/Assets.h"
#include "engine/data/ContentReader.h"
#include "engine/data/ContentWriter.h"
#include "engine/data/Instantiate.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/Template.h"
#include "support/ContentFolder.h"
#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;
using Json = nlohmann::json;

namespace ContentTests {

// The gap makes the value of Sour, 5, differ from its place in the list, 2, so mixing up the two
// would show. Content may give the name or the number: the rich scene uses "Sour" in one place and
// 1, for Sweet, in another.
enum class Flavor { Plain, Sweet, Sour = 5 };
EnumRegistration<Flavor>
    flavors({{"Plain", Flavor::Plain}, {"Sweet", Flavor::Sweet}, {"Sour", Flavor::Sour}});

struct Row {
    std::string label;
    int score = 0;
    // A reference inside a record inside a list, which has to be resolved by id just like one held
    // directly by a component.
    Ref<SceneObject> marker;
    static void Describe(TypeBuilder<Row>& type) {
        type.Field("label", &Row::label).Field("score", &Row::score).Field("marker", &Row::marker);
    }
};
RecordRegistration<Row> rowRegistration;

class TestConfig : public Asset {
public:
    int budget = 0;
    std::vector<Ref<Template>> templates;
    // Lets one asset name another by path; both paths must lead to the same loaded object as a
    // direct load.
    Ref<TestConfig> other;
    static void Describe(TypeBuilder<TestConfig>& type) {
        type.Field("budget", &TestConfig::budget)
            .Field("templates", &TestConfig::templates)
            .Field("other", &TestConfig::other);
    }
};
TypeRegistration<TestConfig, Asset> configRegistration;

class SpecialConfig : public TestConfig {};
// Describes nothing itself, yet its file may set "budget", which comes from the base. A search for
// TestConfig has to find it too.
TypeRegistration<SpecialConfig, TestConfig> specialRegistration;

class Holder : public Component {
public:
    int count = 0;
    float ratio = 0;
    bool flag = false;
    std::string label;
    Vector2 size{0};
    Vector3 offset{0};
    Color tint;
    std::pair<float, float> range{0, 0};
    Flavor flavor = Flavor::Plain;
    Ref<SceneObject> target;
    // A component reference is written with the id of an object, just like target above. The type
    // of the member decides whether the object or its Holder is stored.
    Ref<Holder> peer;
    Ref<TestConfig> config;
    std::vector<int> numbers;
    std::vector<Ref<SceneObject>> items;
    std::vector<Row> rows;
    ListenerList onClick;
    // Not named in Describe, so a file cannot set it, and an instance copied from a live object
    // starts at 0 again.
    int runtimeCounter = 0; // not authored
    int pings = 0;
    // Called through the name "Ping" given in the onClick lists of the content, which is why it is
    // described as a method.
    void Ping() { ++pings; }

    static void Describe(TypeBuilder<Holder>& type) {
        // These strings are the keys of the file format, so renaming one makes existing content
        // fail as an unknown field. The error for such a field lists the known ones, starting with
        // count.
        type.Field("count", &Holder::count)
            .Field("ratio", &Holder::ratio)
            .Field("flag", &Holder::flag)
            .Field("label", &Holder::label)
            .Field("size", &Holder::size)
            .Field("offset", &Holder::offset)
            .Field("tint", &Holder::tint)
            .Field("range", &Holder::range)
            .Field("flavor", &Holder::flavor)
            .Field("target", &Holder::target)
            .Field("peer", &Holder::peer)
            .Field("config", &Holder::config)
            .Field("numbers", &Holder::numbers)
            .Field("items", &Holder::items)
            .Field("rows", &Holder::rows)
            .Field("onClick", &Holder::onClick)
            .Method("Ping", &Holder::Ping);
    }
};
// Content may use the full name "ContentTests.Holder" or just "Holder"; the texts below do both.
TypeRegistration<Holder, Component> holderRegistration;

// This config names the Box template, and a Holder in that template names this config. Such a
// circle of references has to load, unlike a circle of templates that instance each other, which
// is refused.
const char* ConfigFile =
    R"({"type": "ContentTests.TestConfig", "fields": {"budget": 40, "templates": ["templates/Box.json"]}})";

const char* BoxTemplate = R"({"type": "template", "objects": [
  {"id": "box", "name": "Box", "transform": {"position": [1, 0, 0]},
   "components": [{"type": "Holder", "fields": {"target": {"ref": "lid"}, "config": "Resources/Config/Test.json",
                                                  "peer": {"ref": "lid"}}}],
   "children": [{"id": "lid", "name": "Lid", "components": [{"type": "Holder", "fields": {"count": 7}}]}]}
]})";

// "a" refers to "b", which is defined further down as its child, so a reference cannot be bound
// before the objects it may lead to exist.
const char* RichScene = R"({"type": "scene", "objects": [
  {"id": "a", "name": "A", "layer": 6, "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
   "components": [{"type": "ContentTests.Holder", "fields": {
       "count": 3, "ratio": 0.25, "flag": true, "label": "Buy", "size": [1, 2], "offset": [1, 2, 3],
       "tint": "#FF8000", "range": [0.5, 1.5], "flavor": "Sour", "target": {"ref": "b"}, "peer": {"ref": "b"},
       "config": "Resources/Config/Test.json", "numbers": [1, 2, 3], "items": [{"ref": "a"}, {"ref": "b"}],
       "rows": [{"label": "first", "score": 10, "marker": {"ref": "b"}}],
       "onClick": [{"target": {"ref": "b"}, "method": "Ping"}]}}],
   "children": [{"id": "b", "name": "B", "active": false,
                 "components": [{"type": "Holder", "enabled": false, "fields": {"flavor": 1}}]}]},
  {"id": "c", "name": "C", "instance": "templates/Box.json", "transform": {"position": [0, 5, 0]}}
]})";

class Content : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        folder = std::make_unique<ContentFolder>();
        folder->Write("Resources/Config/Test.json", ConfigFile);
        folder->Write("templates/Box.json", BoxTemplate);
    }
    void TearDown() override {
        // Takes things down in the reverse order of SetUp: the runtime ends first, and the folder
        // goes after it.
        RuntimeTest::TearDown();
        folder.reset();
    }
    ContentReader::Result Read(const std::string& text) {
        // The path is only a label here, as the text comes from memory. Error messages start with
        // it, and the expected ones below rely on that.
        return ContentReader::ReadObjects(Json::parse(text), "scenes/Test.json");
    }
    // Gives plain pointers for the writer. The result keeps ownership, so it has to live as long
    // as the list is used.
    static std::vector<const SceneObject*> Roots(const ContentReader::Result& result) {
        std::vector<const SceneObject*> roots;
        for (const auto& root : result.roots)
            roots.push_back(root.get());
        return roots;
    }
    std::unique_ptr<ContentFolder> folder;
};

TEST_F(Content, EveryKindOfFieldIsReadAsAuthored) {
    ContentReader::Result result = Read(RichScene);
    ASSERT_TRUE(result.Ok()) << ::testing::PrintToString(result.errors);
    ASSERT_EQ(result.roots.size(), 2u);
    // The objects belong to the result and are not added to the scene, so the references are good
    // only while it lives.
    SceneObject& a = *result.roots[0];
    SceneObject& b = *a.Child(0);
    auto* holder = a.GetComponent<Holder>();
    EXPECT_EQ(a.Layer(), 6);
    EXPECT_NEAR(a.GetTransform().LocalEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(holder->count, 3);
    EXPECT_FLOAT_EQ(holder->ratio, 0.25f);
    EXPECT_TRUE(holder->flag);
    EXPECT_EQ(holder->label, "Buy");
    EXPECT_EQ(holder->size, Vector2(1, 2));
    // The green part of #FF8000 is hex 80, which is 128 of 255, or about 0.502.
    EXPECT_NEAR(holder->tint.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(holder->range, std::make_pair(0.5f, 1.5f));
    EXPECT_EQ(holder->flavor, Flavor::Sour);
    EXPECT_EQ(holder->target.Get(), &b);
    EXPECT_EQ(holder->peer.Get(), b.GetComponent<Holder>());
    ASSERT_TRUE(holder->config);
    EXPECT_EQ(holder->config->budget, 40);
    EXPECT_EQ(holder->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(holder->items.size(), 2u);
    ASSERT_EQ(holder->rows.size(), 1u);
    EXPECT_EQ(holder->rows[0].marker.Get(), &b);
    EXPECT_FALSE(b.ActiveSelf());
    EXPECT_FALSE(b.GetComponent<Holder>()->IsEnabled());
    EXPECT_EQ(b.GetComponent<Holder>()->flavor, Flavor::Sweet);
    // b is inactive and its Holder disabled, and the call arrives all the same: neither state
    // holds back a listener.
    holder->onClick.Invoke();
    EXPECT_EQ(b.GetComponent<Holder>()->pings, 1);
    // The instance is a copy of the template with the entry's overrides.
    SceneObject& c = *result.roots[1];
    EXPECT_EQ(c.Name(), "C");
    // The entry's own position replaces the template's (1,0,0).
    EXPECT_EQ(c.GetTransform().LocalPosition(), Vector3(0, 5, 0));
    // The target leads to the lid of this copy and not to the one in the template.
    EXPECT_EQ(c.GetComponent<Holder>()->target.Get(), c.Child(0));
}

TEST_F(Content, ASceneWrittenAndReadBackIsEqual) {
    ContentReader::Result first = Read(RichScene);
    ASSERT_TRUE(first.Ok());
    Json written = ContentWriter::WriteObjects(Roots(first));
    ContentReader::Result second = ContentReader::ReadObjects(written, "written.json");
    ASSERT_TRUE(second.Ok()) << second.errors.front();
    // Compares two written documents and not the source text, since the source may spell things
    // differently, such as flavor 1 where the writer gives a name.
    EXPECT_EQ(ContentWriter::WriteObjects(Roots(second)), written);
    EXPECT_EQ(written["objects"][0]["components"][0]["fields"]["flavor"], "Sour");
}

TEST_F(Content, BrokenFilesAreRefusedWithAnErrorNamingFileObjectAndField) {
    // Each of the two templates instances the other, so following either one would never end. The
    // file is valid JSON and fails only when a case below uses it.
    folder->Write("templates/Loop.json",
                  R"({"type": "template", "objects": [{"name": "L", "instance": "templates/Loop2.json"}]})");
    folder->Write("templates/Loop2.json",
                  R"({"type": "template", "objects": [{"name": "M", "instance": "templates/Loop.json"}]})");
    struct Case {
        const char* text;
        // Only a part of the message, so a case can leave out the file or object when another case
        // already covers that.
        const char* error;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})",
         "scenes/Test.json: object 'A': unknown component type \"NoSuchThing\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"cuont": 1}}]}]})",
         "scenes/Test.json: object 'A': field 'Holder.cuont': unknown field of ContentTests.Holder (known: "
         "count,"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"count": "three"}}]}]})",
         "object 'A': field 'Holder.count': expected a whole number, found a text"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"offset": [1, 2]}}]}]})",
         "field 'Holder.offset': expected Vector3 as a list of 3 numbers, found a list of 2"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"flavor": "Bitter"}}]}]})",
         "\"Bitter\" is not a value of ContentTests.Flavor (one of: Plain, Sweet, Sour)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"target": {"ref": "ghost"}}}]}]})",
         "field 'Holder.target': dangling reference: no object or component has the id \"ghost\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"items": [{"ref": "x"}]}}]}]})",
         "field 'Holder.items[0]': dangling reference"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"config": "Resources/Config/Nope.json"}}]}]})",
         "field 'Holder.config': missing asset \"Resources/Config/Nope.json\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"config": "../secret.json"}}]}]})",
         "leaves the content folder"},
        {R"({"objects": [{"id": "x", "name": "A"}, {"id": "x", "name": "B"}]})",
         "object 'B': duplicate id \"x\""},
        {R"({"objects": [{"name": "A", "instance": "templates/Loop.json"}]})",
         "a cycle of templates: templates/Loop.json -> templates/Loop2.json -> templates/Loop.json"},
        {R"({"objects": [{"name": "A", "layer": 40}]})", "\"layer\" must be a whole number from 0 to 31"},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "object 'A': unknown key \"colour\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"onClick": [{"target": {"ref": "b"}, "method": "Pong"}]}}]},
                         {"id": "b", "name": "B", "components": [{"type": "Holder"}]}]})",
         "field 'Holder.onClick[0]': object \"b\" has no component with a method named \"Pong\""},
        {R"({"objects": {"name": "A"}})", "\"objects\" must be a list"},
    };
    for (const Case& c : cases) {
        ContentReader::Result result = Read(c.text);
        // One bad field refuses the whole file; objects that were fine are not handed over either.
        EXPECT_TRUE(result.roots.empty()) << c.text;
        std::string all;
        for (const std::string& error : result.errors)
            all += error + "\n";
        // The errors are joined and searched, so a case fixes neither their number nor their
        // order.
        EXPECT_NE(all.find(c.error), std::string::npos) << "expected: " << c.error << "\ngot: " << all;
    }
}

TEST_F(Content, AFileThatIsNotJsonNamesTheLine) {
    folder->Write("scenes/Bad.json", "{\n  \"objects\": [\n    {\"name\": \"A\",,}\n  ]\n}");
    std::vector<std::string> errors;
    ContentReader::ParseFile(Assets::FullPath("scenes/Bad.json"), "scenes/Bad.json", errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("scenes/Bad.json: not valid JSON"), std::string::npos);
    EXPECT_NE(errors[0].find("line 3"), std::string::npos) << errors[0];
}

TEST_F(Content, InstancesOfATemplateAreIndependentAndShareOuterReferences) {
    auto* box = Assets::Load<Template>("templates/Box.json");
    ASSERT_TRUE(box);
    SceneObject* first = Instantiate(*box);
    SceneObject* second = Instantiate(*box);
    ASSERT_TRUE(first && second);
    auto* one = first->GetComponent<Holder>();
    auto* two = second->GetComponent<Holder>();
    // References to objects inside the template are redirected to each copy's own lid. One that
    // leads out of the template, such as the config, stays as it is.
    EXPECT_EQ(one->target.Get(), first->Child(0));
    EXPECT_EQ(two->target.Get(), second->Child(0));
    EXPECT_EQ(one->peer.Get(), first->Child(0)->GetComponent<Holder>());
    EXPECT_EQ(one->config.Get(), two->config.Get()); // the asset is shared
    EXPECT_EQ(first->GetTransform().Position(), Vector3(1, 0, 0));

    // Changed on the live copy only, so the checks can tell copying from that copy apart from
    // copying the template, whose count is 0.
    one->count = 99;
    one->runtimeCounter = 5;
    SceneObject* fromLive = Instantiate(*first);
    EXPECT_EQ(fromLive->GetComponent<Holder>()->count, 99);         // authored fields copied
    EXPECT_EQ(fromLive->GetComponent<Holder>()->runtimeCounter, 0); // run-time ones fresh
    EXPECT_EQ(box->Root()->GetComponent<Holder>()->count, 0);       // the template is untouched
    // The two copies of the template and the copy of the live object; the template's own root is
    // not part of the scene.
    EXPECT_EQ(GetScene().Roots().size(), 3u);
}

TEST_F(Content, ResourcesLoadAllFindsSubtypesInFileNameOrder) {
    folder->Write("Resources/Config/B.json",
                  R"({"type": "ContentTests.SpecialConfig", "fields": {"budget": 2}})");
    folder->Write(
        "Resources/Config/A.json",
        R"({"type": "ContentTests.TestConfig", "fields": {"budget": 1, "other": "Resources/Config/B.json"}})");
    folder->Write("Resources/Config/C.json",
                  R"({"type": "ContentTests.TestConfig", "fields": {"budget": "broken"}})");
    std::vector<TestConfig*> configs = Resources::LoadAll<TestConfig>("Config");
    ASSERT_EQ(configs.size(), 3u); // A, B, Test; C is refused and logged
    EXPECT_EQ(configs[0]->budget, 1);
    // B is both named by A and found in the folder, and must still be a single object.
    EXPECT_EQ(configs[0]->other.Get(), configs[1]);
    EXPECT_EQ(configs[1]->Name(), "B");
    EXPECT_EQ(Resources::LoadAll<SpecialConfig>("Config").size(), 1u);
    EXPECT_TRUE(Log::Contains("Resources/Config/C.json"));
    EXPECT_EQ(Assets::Load<TestConfig>("Resources/Config/A.json"), configs[0]); // loaded once
    Object::Destroy(configs[0]);                                                // assets live for the run
    // Destruction takes effect at the end of a frame, so without this the check below would prove
    // nothing. The same pointer afterwards shows that the asset was kept and not read again.
    Frame();
    EXPECT_EQ(Assets::Load<TestConfig>("Resources/Config/A.json"), configs[0]);
}

TEST_F(Content, ScenesLoadByNameAtTheEndOfTheFrame) {
    folder->Write("game.json", R"({"bootScene": "Boot", "scenes": ["Boot", "Level"]})");
    folder->Write("scenes/Boot.json", R"({"type": "scene", "objects": [{"name": "Boot"}]})");
    folder->Write("scenes/Level.json", RichScene);
    // A proper scene file that the catalog above does not list.
    folder->Write("scenes/Secret.json", R"({"type": "scene", "objects": []})");
    SceneCatalog catalog;
    ASSERT_TRUE(catalog.Load());
    // Comes before the first LoadScene, so that the names are looked up in this catalog.
    catalog.Attach(*runtime);
    runtime->LoadScene("Boot");
    Frame();
    EXPECT_EQ(runtime->ActiveSceneName(), "Boot");
    // "Secret" has a file but is not listed, the second is a path to a real scene and not a name,
    // and "Nope" has neither. Each one leaves Boot active, and together they log the 3 errors
    // counted below.
    for (const char* bad : {"Secret", "../scenes/Level", "Nope"}) {
        runtime->LoadScene(bad);
        Frame();
        EXPECT_EQ(runtime->ActiveSceneName(), "Boot") << bad;
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 3u);
    runtime->LoadScene("Level");
    Frame();
    EXPECT_EQ(runtime->ActiveSceneName(), "Level");
    // Found although B is inactive, so a lookup by path does not skip it.
    EXPECT_TRUE(GetScene().Find("A/B"));
    // The first part of the path is the name given by the scene entry, not the template's "Box";
    // the lid keeps the name it has in the template.
    EXPECT_TRUE(GetScene().Find("C/Lid"));
}

} // namespace ContentTests
