/*
 * Draws budgets, chairs and customers from configuration lists and checks both the returned value
 * and the static slot that remembers it for the rest of the level. The tests write JSON into the
 * fixture's content folder, draw, and compare. Loaded assets are cached, so a test that changes a
 * configuration it has already read must call Assets::Clear before drawing again. The last part
 * follows the location holder, which supplies the customer's standing point, across two scene
 * loads.
 */
#include "Velmora/Presenter/BuildingUnit.h"
#include "game/Velmora/Customers/CustomerFixture.h"

#include "engine/core/Scene.h"
#include "engine/data/SceneCatalog.h"
#include "engine/math/Mathf.h"
#include "engine/services/Random.h"

#include <filesystem>
#include <map>
#include <set>

using namespace Engine;
using namespace Velmora::Presenter;
using Velmora::Systems::BudgetProvider;
using Velmora::Systems::BuildingUnitProvider;

namespace {

using Providers = CustomerTests::CustomerTest;

// With a single entry, an index other than 0 would be out of range, so twenty draws also probe the
// bounds of the draw. Reading ProvidedBudget returns the remembered value.
TEST_F(Providers, ABudgetListOfOneAlwaysGivesThatBudget) {
    WriteMiscConfig("[]", "[350]");
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(BudgetProvider::GetBudget(), 350);
        EXPECT_EQ(BudgetProvider::ProvidedBudget(), 350);
    }
}

// Four budgets over 8000 draws should come up about 2000 times each, and the tolerance of 10%
// accepts 1800 to 2200. The standard deviation of a count is about 39, so the margin is over five
// deviations wide, and the fixed seed makes the outcome repeatable.
TEST_F(Providers, BudgetsAreDrawnUniformly) {
    WriteMiscConfig("[]", "[100, 200, 300, 400]");
    Random::Seed(20240611);
    std::map<int, int> seen;
    const int draws = 8000;
    for (int i = 0; i < draws; ++i) {
        int budget = BudgetProvider::GetBudget();
        ASSERT_EQ(BudgetProvider::ProvidedBudget(), budget);
        ++seen[budget];
    }
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [budget, count] : seen)
        EXPECT_NEAR(count, draws / 4, draws / 4 * 0.1) << budget;
}

TEST_F(Providers, NoBudgetsGiveZeroWithAWarning) {
    WriteMiscConfig("[]", "[500]");
    // This draw puts 500 in the slot, so the zero expected below proves that a failed draw
    // overwrites the old value instead of leaving it.
    BudgetProvider::GetBudget();
    // The rewritten configuration has no fields at all, so the list of budgets is empty. Without
    // the Clear after it, the cached asset would still give 500.
    content->Write("Resources/Config/Misc.json", R"({"type": "Velmora.Model.MiscConfigDataSO"})");
    Assets::Clear();

    EXPECT_EQ(BudgetProvider::GetBudget(), 0);
    EXPECT_EQ(BudgetProvider::ProvidedBudget(), 0); // not the last level's
    EXPECT_TRUE(
        Log::Contains("Velmora.Systems.BudgetProvider: There is no budget to draw from; the budget is 0."));

    std::filesystem::remove(content->Root() + "/Resources/Config/Misc.json");
    Assets::Clear();
    EXPECT_EQ(BudgetProvider::GetBudget(), 0); // no configuration at all: the asset's error, then ours
    EXPECT_TRUE(Log::Contains("assets Length is less than one."));
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u); // only the missing configuration asset; ours are warnings
}

// Every draw must yield a parentless object in the active scene that the slot also points to. The
// name set shows that copies keep their template's plain name and that both templates are
// reachable: missing one in 40 fair draws has a chance of about 2 in 2^40.
TEST_F(Providers, TheChairIsACopyOfADrawnTemplateInTheScene) {
    for (const char* name : {"Armchair", "Stool"}) {
        content->Write(std::string("templates/") + name + ".json",
                       R"({"type": "template", "objects": [{"name": ")" + std::string(name) +
                           R"(", "components": [
            {"type": "Velmora.Presenter.BuildingUnit"}]}]})");
    }
    content->Write("Resources/Config/Units.json",
                   R"({"type": "Velmora.Model.BuildingUnitConfigDataSO", "fields":
        {"_data": {"buildingUnits": ["templates/Armchair.json", "templates/Stool.json"]}}})");
    Random::Seed(3);
    std::set<std::string> drawn;
    for (int i = 0; i < 40; ++i) {
        BuildingUnit* unit = BuildingUnitProvider::GetBuildingUnit();
        ASSERT_TRUE(unit);
        EXPECT_EQ(BuildingUnitProvider::ProvidedUnit(), unit);
        EXPECT_EQ(unit->GetSceneObject().GetScene(), &GetScene());
        EXPECT_EQ(unit->GetSceneObject().Parent(), nullptr);
        drawn.insert(unit->Name());
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"Armchair", "Stool"}));
}

// An empty list and a list holding a null entry are separate faults with separate messages. The
// null list has one entry, so the drawn index is certain to be 0 and can stand in the expected
// text.
TEST_F(Providers, NoChairTemplateGivesNoChairWithAnError) {
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "Velmora.Systems.BuildingUnitProvider: There is no chair template to draw from; the level has "
               "no chair."},
        {"[null]", "Velmora.Systems.BuildingUnitProvider: The chair template at index 0 is missing; the "
                   "level has no chair."},
    };
    for (const auto& [list, message] : cases) {
        SCOPED_TRACE(list);
        // Both cases use the same path, so the configuration cached by the previous case has to go
        // before the next draw.
        Assets::Clear();
        content->Write("Resources/Config/Units.json",
                       std::string(R"({"type": "Velmora.Model.BuildingUnitConfigDataSO",
            "fields": {"_data": {"buildingUnits": )") +
                           list + "}}}");
        EXPECT_EQ(BuildingUnitProvider::GetBuildingUnit(), nullptr);
        EXPECT_EQ(BuildingUnitProvider::ProvidedUnit(), nullptr);
        EXPECT_TRUE(Log::Contains(message));
    }
}

// Prepares two customer templates, a standing point under a transformed parent, and the provider
// under test. The customer list itself is left to each test, which must write it before spawning.
class CustomerSpawn : public CustomerTests::CustomerTest {
protected:
    void SetUp() override {
        CustomerTest::SetUp();
        // Ann's own position and her tilt of 10 degrees differ from the standing point's, so a
        // spawn that failed to overwrite them would show. They also serve as the expected place
        // when no standing point exists.
        WriteCustomerTemplate("templates/Ann.json", "Ann", "[9, 9, 9]", "[10, 0, 0]");
        WriteCustomerTemplate("templates/Bob.json", "Bob");
        // The standing point turns with a moved, turned parent.
        SceneObject* location = SceneObject::Create("Location");
        // The quarter turn takes the point's local (1, 0.5, 2) to (2, 0.5, -1), which puts it at
        // (7, 0.5, 4) in the world. Its world yaw is 90 + 30 = 120 while its local yaw stays 30,
        // so world and local values cannot be confused.
        location->GetTransform().SetPosition({5.0f, 0.0f, 5.0f});
        location->GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
        point = SceneObject::Create("CustomerPoint", location);
        point->GetTransform().SetLocalPosition({1.0f, 0.5f, 2.0f});
        point->GetTransform().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
        holder = location->AddComponent<LocationHelperObjectsHolder>();
        holder->customerStandingPoint = &point->GetTransform();
        provider = SceneObject::Create("Customers")->AddComponent<CustomersProvider>();
    }

    SceneObject* point = nullptr;
    LocationHelperObjectsHolder* holder = nullptr;
    CustomersProvider* provider = nullptr;
};

// Position comes from world space but angles from the point's local values, and the customer has
// no parent to make up the difference. A change that used world rotation would turn every customer
// by the parent's 90 degrees.
TEST_F(CustomerSpawn, ACustomerStandsAtThePointsWorldPositionWithThePointsLocalAngles) {
    WriteMiscConfig(R"(["templates/Ann.json", "templates/Bob.json"])");
    Random::Seed(11);
    std::set<std::string> drawn;
    for (int i = 0; i < 30; ++i) {
        CustomerPresenter* customer = provider->SpawnCustomer();
        ASSERT_TRUE(customer);
        EXPECT_EQ(CustomersProvider::ProvidedCustomer(), customer);
        EXPECT_EQ(customer->GetSceneObject().GetScene(), &GetScene());
        EXPECT_EQ(customer->GetSceneObject().Parent(), nullptr);
        EXPECT_NEAR(glm::length(customer->GetTransform().Position() - point->GetTransform().Position()), 0.0f,
                    1e-5f);
        Vector3 angles = customer->GetTransform().LocalEulerAngles();
        EXPECT_NEAR(angles.y, 30.0f, 1e-3f); // not the point's world 120
        // DeltaAngle wraps, so an angle reported as just under 360 counts as zero. Ann's template
        // tilt must be gone.
        EXPECT_NEAR(Mathf::DeltaAngle(0.0f, angles.x), 0.0f, 1e-3f);
        drawn.insert(customer->Name());
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"Ann", "Bob"}));
}

// Goes through three faults: no templates, a null template and no standing point. The first two
// give no customer; the third still gives one, placed by its template.
TEST_F(CustomerSpawn, FaultsAreLoggedAndTheLevelGoesOn) {
    WriteMiscConfig("[]");
    EXPECT_EQ(provider->SpawnCustomer(), nullptr);
    EXPECT_EQ(CustomersProvider::ProvidedCustomer(), nullptr);
    EXPECT_TRUE(
        Log::Contains("Velmora.Presenter.CustomersProvider: There is no customer template to draw from; the "
                      "level has no customer."));

    Assets::Clear();
    WriteMiscConfig(R"([null])");
    EXPECT_EQ(provider->SpawnCustomer(), nullptr);
    EXPECT_TRUE(
        Log::Contains("Velmora.Presenter.CustomersProvider: The customer template at index 0 is missing"));

    Assets::Clear();
    WriteMiscConfig(R"(["templates/Ann.json"])");
    // The standing point is a child of this object and goes with it. The static Instance must read
    // as null once the frame has passed, which the assertion confirms before the spawn relies on
    // it.
    Object::Destroy(&holder->GetSceneObject());
    Frame();
    ASSERT_EQ(LocationHelperObjectsHolder::Instance, nullptr);
    CustomerPresenter* customer = provider->SpawnCustomer();
    ASSERT_TRUE(customer); // where its template stands
    EXPECT_EQ(CustomersProvider::ProvidedCustomer(), customer);
    EXPECT_NEAR(glm::length(customer->GetTransform().Position() - Vector3(9.0f)), 0.0f, 1e-5f);
    EXPECT_TRUE(Log::Contains("Velmora.Presenter.CustomersProvider: There is no customer standing point"));
}

// The slots are static and outlive scenes. They are reset at the first load, so values left from
// before it do not leak in, but a later load must keep them so that a drawn budget survives a
// scene change.
TEST_F(CustomerSpawn, TheProvidedSlotsAreClearedBeforeTheFirstSceneLoadsOnly) {
    WriteMiscConfig(R"(["templates/Ann.json"])", "[120]");
    content->Write(
        "templates/Chair.json",
        R"({"type": "template", "objects": [{"name": "Chair", "components": [{"type": "BuildingUnit"}]}]})");
    content->Write("Resources/Config/Units.json", R"({"type": "Velmora.Model.BuildingUnitConfigDataSO",
        "fields": {"_data": {"buildingUnits": ["templates/Chair.json"]}}})");
    ASSERT_TRUE(provider->SpawnCustomer());
    ASSERT_TRUE(BuildingUnitProvider::GetBuildingUnit());
    ASSERT_EQ(BudgetProvider::GetBudget(), 120);
    // Building an empty scene for any name lets the loads below run without scene files.
    runtime->SetSceneBuilder([](const std::string& name) { return std::make_unique<Scene>(name); });

    runtime->LoadScene("First"); // the hooks run now; the objects live until the end of the frame

    EXPECT_EQ(CustomersProvider::ProvidedCustomer(), nullptr);
    EXPECT_EQ(BuildingUnitProvider::ProvidedUnit(), nullptr);
    EXPECT_EQ(BudgetProvider::ProvidedBudget(), 0);
    Frame();
    // The first load emptied the slot, so it is filled again here to give the second load
    // something to keep.
    EXPECT_EQ(BudgetProvider::GetBudget(), 120);
    runtime->LoadScene("Second");
    Frame();
    EXPECT_EQ(BudgetProvider::ProvidedBudget(), 120); // later loads keep it
}

class LocationHolder : public CustomerTests::CustomerTest {};

// Two rules meet here: inside one scene the first holder stays and a later one is ignored, yet a
// holder from a newly loaded scene takes the place of the old scene's. Both scenes have the same
// content, so names alone cannot tell their holders apart.
TEST_F(LocationHolder, TheFirstHolderServesUntilANewlyLoadedScenesHolderReplacesIt) {
    content->Write("game.json", R"({"bootScene": "L1", "scenes": ["L1", "L2"]})");
    for (const char* name : {"L1", "L2"}) {
        content->Write(std::string("scenes/") + name + ".json", R"({"type": "scene", "objects": [
          {"id": "location", "name": "Location", "components": [{"type": "Velmora.Presenter.LocationHelperObjectsHolder",
             "fields": {"buildingUnitWorkingPoint": {"ref": "work"}, "customerStandingPoint": {"ref": "stand"},
                        "buildingUnitFinalPoint": {"ref": "final"}, "table": {"ref": "table"}}}],
           "children": [{"id": "work", "name": "Work"}, {"id": "stand", "name": "Stand"}, {"id": "final", "name": "Final"},
                        {"id": "table", "name": "Table"}]},
          {"name": "Spare", "components": [{"type": "LocationHelperObjectsHolder"}]}]})");
    }
    SceneCatalog catalog;
    ASSERT_TRUE(catalog.Load());
    catalog.Attach(*runtime);

    runtime->LoadScene("L1");
    Frame();
    LocationHelperObjectsHolder* first = LocationHelperObjectsHolder::Instance.Get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Name(), "Location"); // the later "Spare" does not take over
    // The same kind of id reference resolves to what the field holds: the object itself for the
    // table, its transform for the standing point.
    EXPECT_EQ(first->table.Get(), GetScene().Find("Location/Table"));
    EXPECT_EQ(first->customerStandingPoint.Get(), &GetScene().Find("Location/Stand")->GetTransform());

    runtime->LoadScene("L2");
    Frame();
    LocationHelperObjectsHolder* second = LocationHelperObjectsHolder::Instance.Get();
    ASSERT_TRUE(second);
    EXPECT_EQ(runtime->ActiveSceneName(), "L2");
    // This is the check that tells L2's holder from L1's, since both are named "Location".
    EXPECT_EQ(second->GetSceneObject().GetScene(), &GetScene());
    EXPECT_EQ(second->Name(), "Location");
}

} // namespace
