#pragma once
// Screens for UI tests: a canvas of the default reference size (1080 x 1920), elements placed by
// their screen rectangle, a handler that records every pointer event, and input that is fed to
// the event system and delivered by one frame.
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/RuntimeFixture.h"

#include <string>

namespace EngineTests {

/// Records "tag.Event#pointer" in Calls() and keeps the record it was handed.
class UiRecorder : public Engine::Component,
                   public Engine::IPointerDownHandler,
                   public Engine::IPointerUpHandler,
                   public Engine::IPointerClickHandler,
                   public Engine::IBeginDragHandler,
                   public Engine::IDragHandler,
                   public Engine::IEndDragHandler {
public:
    std::string tag = "rec";
    Engine::PointerEventData* record = nullptr;

    void OnPointerDown(Engine::PointerEventData& data) override { Record("Down", data); }
    void OnPointerUp(Engine::PointerEventData& data) override { Record("Up", data); }
    void OnPointerClick(Engine::PointerEventData& data) override { Record("Click", data); }
    void OnBeginDrag(Engine::PointerEventData& data) override { Record("BeginDrag", data); }
    void OnDrag(Engine::PointerEventData& data) override { Record("Drag", data); }
    void OnEndDrag(Engine::PointerEventData& data) override { Record("EndDrag", data); }

private:
    void Record(const char* event, Engine::PointerEventData& data) {
        record = &data;
        Calls().push_back(tag + "." + event + "#" + std::to_string(data.pointerId));
    }
};

class UiTest : public RuntimeTest {
protected:
    Engine::SceneObject* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        Engine::SceneObject* canvas = Engine::RectTransform::CreateObject(name);
        canvas->AddComponent<Engine::Canvas>()->sortOrder = sortOrder;
        return canvas;
    }
    /// An element whose screen rectangle is (min, size) when parent fills the screen.
    static Engine::SceneObject* MakeElement(const std::string& name, Engine::SceneObject* parent,
                                            Engine::Vector2 min, Engine::Vector2 size) {
        Engine::SceneObject* object = Engine::RectTransform::CreateObject(name, parent);
        auto& rect = RectOf(*object);
        rect.SetAnchors({0, 0}, {0, 0});
        rect.pivot = {0, 0};
        rect.anchoredPosition = min;
        rect.sizeDelta = size;
        return object;
    }
    /// An element with an image and a recorder tagged with its name.
    static UiRecorder* MakeHandler(const std::string& name, Engine::SceneObject* parent, Engine::Vector2 min,
                                   Engine::Vector2 size) {
        Engine::SceneObject* object = MakeElement(name, parent, min, size);
        object->AddComponent<Engine::Image>();
        auto* recorder = object->AddComponent<UiRecorder>();
        recorder->tag = name;
        return recorder;
    }
    static Engine::RectTransform& RectOf(Engine::SceneObject& object) {
        return static_cast<Engine::RectTransform&>(object.GetTransform());
    }

    Engine::EventSystem& Events() { return *Engine::EventSystem::Current(); }
    void Down(Engine::Vector2 point, int id = 0) {
        Events().PointerDown(id, point);
        Frame();
    }
    void MoveTo(Engine::Vector2 point, int id = 0) {
        Events().PointerMove(id, point);
        Frame();
    }
    void Up(Engine::Vector2 point, int id = 0) {
        Events().PointerUp(id, point);
        Frame();
    }
    void Tap(Engine::Vector2 point, int id = 0) {
        Events().PointerDown(id, point);
        Events().PointerUp(id, point);
        Frame();
    }
};

} // namespace EngineTests
