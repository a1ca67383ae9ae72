#pragma once
// Chairs assembled in code for the chair and painting tests: containers of details whose parts
// are 1 x 1 planes with 640 x 64 textures, so that with the part's six downsampling steps the
// counter sees ten blocks in a row and painting the first n tenths of the texture reads n / 10.
#include "Template/EventData.h"
#include "Velmora/Component/SeatPoint.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/DetailPart.h"
#include "Velmora/Presenter/DetailsGroup.h"
#include "support/GameFixture.h"

#include "engine/paint/PaintChangeCounter.h"
#include "engine/paint/PaintableSurface.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <memory>
#include <string>
#include <vector>

namespace ChairTests {

using Velmora::Presenter::BuildingUnit;
using Velmora::Presenter::Detail;
using Velmora::Presenter::DetailPart;
using Velmora::Presenter::DetailsGroup;
using Movement = Velmora::Presenter::Detail::AppearanceMovementType;

inline const Engine::Color Paint{0.9f, 0.15f, 0.1f, 1.0f};

class ChairTest : public GameTests::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        EventData::McThis = nullptr;
        content->Write("Materials/Light.json",
                       R"({"type": "Material", "fields": {"color": [1, 0.5, 0.25, 1]}})");
        content->Write("Materials/Dark.json",
                       R"({"type": "Material", "fields": {"color": [0.2, 0.2, 0.2, 1]}})");
        content->Write("Resources/Config/BuildingUnitData.json",
                       R"({"type": "Velmora.Model.BuildingUnitConfigDataSO", "fields": {"_data": {
                            "lightMaterial": "Materials/Light.json", "darkMaterial": "Materials/Dark.json"}}})");
        content->Write("Resources/Config/MiscConfigData.json",
                       R"({"type": "Velmora.Model.MiscConfigDataSO"})");
    }
    void TearDown() override {
        EventData::McThis = nullptr;
        GameTest::TearDown();
    }

    /// A detached object; parent (when given) adopts it.
    static Engine::SceneObject* Object(Engine::SceneObject* parent, const std::string& name,
                                       bool active = true) {
        auto object = std::make_unique<Engine::SceneObject>(name);
        object->SetActive(active);
        return parent->AdoptChild(std::move(object));
    }

    /// A paintable part under parent, on layer 3 until it is prepared.
    static DetailPart* Part(Engine::SceneObject* parent, const std::string& name, int index,
                            Engine::Vector3 position = Engine::Vector3(0.0f), bool withCollider = true) {
        Engine::SceneObject* object = Object(parent, name);
        object->SetLayer(3);
        object->GetTransform().SetLocalPosition(position);
        if (withCollider) object->AddComponent<Engine::BoxCollider>()->size = {1.0f, 0.02f, 1.0f};
        object->AddComponent<Engine::MeshFilter>()->shape = Engine::MeshShapeDesc::Plane({1.0f, 1.0f});
        object->AddComponent<Engine::MeshRenderer>()->materials = {
            Engine::Assets::Load<Engine::Material>("Materials/Dark.json")};
        auto* texture = object->AddComponent<Engine::PaintableTexture>();
        texture->width = 640;
        texture->height = 64;
        object->AddComponent<Engine::PaintableSurface>();
        auto* part = object->AddComponent<DetailPart>();
        part->paintingGroupIndex = index;
        return part;
    }

    /// A detail under a container, with parts of the given indices.
    static Detail* MakeDetail(Engine::SceneObject* container, const std::string& name, bool shown,
                              std::vector<int> indices = {0}, Movement movement = Movement::None) {
        Engine::SceneObject* object = Object(container, name, shown);
        auto* detail = object->AddComponent<Detail>();
        detail->appearanceMovementType = movement;
        for (size_t i = 0; i < indices.size(); ++i)
            Part(object, name + "Part" + std::to_string(i), indices[i]);
        return detail;
    }

    /// Starts building a chair; hand the root to Place once its hierarchy is complete.
    std::unique_ptr<Engine::SceneObject> NewChair() {
        auto root = std::make_unique<Engine::SceneObject>("Chair");
        root->AddComponent<BuildingUnit>();
        return root;
    }
    static Engine::SceneObject* Container(Engine::SceneObject& chair, const std::string& name) {
        return Object(&chair, name);
    }
    /// Puts the chair into the running scene (its creation runs now).
    BuildingUnit* Place(std::unique_ptr<Engine::SceneObject> chair) {
        return GetScene().Add(std::move(chair))->GetComponent<BuildingUnit>();
    }

    static Engine::PaintTexture& Pixels(DetailPart* part) {
        return part->GetComponent<Engine::PaintableTexture>()->Texture();
    }
    /// Paints the first tenths / 10 of the part's texture; the counter reads tenths / 10.
    static void PaintTenths(DetailPart* part, int tenths) {
        Engine::PaintTexture& pixels = Pixels(part);
        for (int y = 0; y < pixels.Height(); ++y)
            for (int x = 0; x < tenths * pixels.Width() / 10; ++x)
                pixels.SetPixel(x, y, Paint);
    }
    static std::vector<DetailPart*> PartsOf(const Detail* detail) {
        return detail->GetComponentsInChildren<DetailPart>(true);
    }
    static std::vector<DetailPart*> Live(const std::vector<Engine::Ref<DetailPart>>& parts) {
        std::vector<DetailPart*> live;
        for (const auto& part : parts)
            live.push_back(part.Get());
        return live;
    }
    static bool IsPaintable(DetailPart* part) {
        return part->GetSceneObject().Layer() == 6 &&
               part->GetComponent<Engine::BoxCollider>()->IsEnabled() &&
               part->GetComponent<Engine::PaintableSurface>()->IsEnabled() && part->IsPainting();
    }

    /// Long enough for a recount (every 1 s) and the poll after it (every 0.5 s).
    void Settle() { runtime->RunFor(1.6, 0.02); }

    /// Records every ratio the chair reports.
    void Record(BuildingUnit* unit) {
        unit->DetailPartPaintedRatioUpdated.Subscribe([this](float ratio) { reports.push_back(ratio); });
    }
    std::vector<float> reports;
};

} // namespace ChairTests
