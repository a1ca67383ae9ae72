/*
 * Compares the cached list of a SceneQuery with a full Scene::FindAll after a series of hierarchy
 * changes. One query object lives through all the steps, so each comparison finds it holding the
 * result of the step before; a missed change would show as an out-of-date list or a wrong count.
 */
#include "engine/core/SceneQuery.h"

#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;

namespace {

class Marker : public Component {};

} // namespace

using SceneQueries = RuntimeTest;

// Whatever changes what Scene::FindAll would find, the cached list follows at the next call.
TEST_F(SceneQueries, FindWhatFindAllFindsAfterEveryKindOfChange) {
    SceneQuery<Marker> query;
    Scene& scene = runtime->ActiveScene();
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child");
    child->SetParent(parent);
    Marker* onParent = parent->AddComponent<Marker>();
    EXPECT_EQ(query.Get(scene), scene.FindAll<Marker>());
    EXPECT_EQ(query.Get(scene).size(), 1u);

    struct Step {
        const char* what;
        std::function<void()> change;
        size_t expected;
    };
    Marker* onChild = nullptr;
    // The steps build on one another, so their order fixes the expected counts: deactivating the
    // parent hides both markers and gives 0, and destroying the child leaves only the parent's,
    // giving 1.
    std::vector<Step> steps = {
        {"a component added", [&] { onChild = child->AddComponent<Marker>(); }, 2},
        {"the child deactivated", [&] { child->SetActive(false); }, 1},
        {"the child active again", [&] { child->SetActive(true); }, 2},
        {"the parent deactivated", [&] { parent->SetActive(false); }, 0},
        {"the parent active again", [&] { parent->SetActive(true); }, 2},
        {"the child moved out", [&] { child->SetParent(nullptr); }, 2},
        {"the child destroyed",
         [&] {
             Object::Destroy(child);
             Frame();
         },
         1},
        {"the parent's component destroyed",
         [&] {
             Object::Destroy(onParent);
             Frame();
         },
         0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(query.Get(scene), scene.FindAll<Marker>());
        EXPECT_EQ(query.Get(scene).size(), step.expected);
    }
    (void)onChild;
}
