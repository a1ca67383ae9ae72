/*
 * Checks how materials, mesh shapes and renderers are read from content and how they behave once
 * code changes them. The fixture writes two material files into a temporary content folder; tests
 * load them through Assets or build a one-object template and pass it to ContentReader. Assets
 * hands out one shared Material per path, so a change meant for a single object has to go through
 * a copy owned by its MeshRenderer. Shape meshes are shared in the same spirit, with equal
 * descriptions giving the same mesh.
 */
#include "engine/data/Assets.h"
#include "engine/data/ContentReader.h"
#include "engine/data/ContentWriter.h"
#include "engine/mesh/MeshShapes.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshShapeDescCodec.h"
#include "support/ContentFolder.h"
#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;
using Json = nlohmann::json;

namespace {

class RenderComponents : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        content = std::make_unique<ContentFolder>();
        // One material sets both fields and the other sets none, so the second shows the defaults.
        content->Write(
            "Materials/Red.json",
            R"({"type": "Material", "fields": {"color": "#FF0000", "texture": "Textures/Wood.png"}})");
        content->Write("Materials/Plain.json", R"({"type": "Material"})");
    }
    void TearDown() override {
        // The content folder goes last, in the reverse order of SetUp, so its files are there for
        // as long as the runtime is.
        RuntimeTest::TearDown();
        content.reset();
    }

    /// One object read from content, with the given components.
    ContentReader::Result Read(const Json& components) {
        Json document = {
            {"type", "template"},
            {"objects", Json::array({{{"id", "chair"}, {"name", "Chair"}, {"components", components}}})}};
        // The whole reader runs, not just a field codec, so errors carry the component and field
        // path that an author would see.
        return ContentReader::ReadObjects(document, "test.json");
    }

    std::unique_ptr<ContentFolder> content;
};

TEST_F(RenderComponents, MaterialIsAuthoredAsADataAsset) {
    auto* red = Assets::Load<Material>("Materials/Red.json");
    ASSERT_NE(red, nullptr);
    // The authored colour has six digits and no alpha, which is read as fully opaque.
    EXPECT_EQ(red->color, Color(1, 0, 0, 1));
    EXPECT_EQ(red->texture, "Textures/Wood.png");
    auto* plain = Assets::Load<Material>("Materials/Plain.json");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->color, Color::White());
    EXPECT_TRUE(plain->texture.empty());
}

TEST_F(RenderComponents, MaterialCloneIsAnIndependentCopyNamedAfterItsSource) {
    auto* red = Assets::Load<Material>("Materials/Red.json");
    ASSERT_NE(red, nullptr);
    std::unique_ptr<Material> copy = red->Clone();
    EXPECT_EQ(copy->color, red->color);
    EXPECT_EQ(copy->texture, red->texture);
    EXPECT_EQ(copy->Name(), "Red (Instance)");
    // The copy did not come from a file of its own, so it has no path even though its name
    // mentions the source.
    EXPECT_TRUE(copy->Path().empty());
    copy->color = Color::Blue();
    EXPECT_EQ(red->color, Color(1, 0, 0, 1));
}

TEST_F(RenderComponents, MeshFilterShapeAndRendererMaterialsAreReadFromContent) {
    ContentReader::Result result = Read(Json::parse(R"([
        {"type": "MeshFilter", "fields": {"shape": {"kind": "roundedBox", "size": [1, 0.3, 1], "cornerRadius": 0.1, "segments": 6}}},
        {"type": "MeshRenderer", "fields": {"materials": ["Materials/Red.json", "Materials/Plain.json"]}}])"));
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty error list.
    ASSERT_TRUE(result.Ok()) << result.errors.front();
    SceneObject& chair = *result.roots.front();
    auto* filter = chair.GetComponent<MeshFilter>();
    auto* renderer = chair.GetComponent<MeshRenderer>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(filter->shape, MeshShapeDesc::RoundedBox({1, 0.3f, 1}, 0.1f, 6));
    ASSERT_EQ(renderer->Materials().size(), 2u);
    // Comparing pointers, not colours, shows that the renderer refers to the shared asset and did
    // not load a second one.
    EXPECT_EQ(renderer->MaterialAt(0).Get(), Assets::Load<Material>("Materials/Red.json"));
    EXPECT_EQ(renderer->MaterialAt(1).Get(), Assets::Load<Material>("Materials/Plain.json"));
    // An index past the end or below zero gives null, so callers can ask for a slot without
    // checking the count first.
    EXPECT_EQ(renderer->MaterialAt(2), nullptr);
    EXPECT_EQ(renderer->MaterialAt(-1), nullptr);
}

TEST_F(RenderComponents, PlaneSizeIsAuthoredAsTwoNumbersAndShapesWriteBackAsRead) {
    struct Case {
        const char* shape;
        MeshShapeDesc expected;
    };
    // Fields left out take defaults: the cylinder gets 24 segments and the bare box a size of 1 in
    // each direction. A plane has two size numbers where a box has three.
    const Case cases[] = {
        {R"({"kind": "plane", "size": [3, 2], "subdivisions": 4})", MeshShapeDesc::Plane({3, 2}, 4)},
        {R"({"kind": "cylinder", "radius": 0.2, "height": 1.5, "caps": false})",
         MeshShapeDesc::Cylinder(0.2f, 1.5f, 24, false)},
        {R"({"kind": "sphere", "radius": 0.75, "segments": 16, "rings": 8})",
         MeshShapeDesc::Sphere(0.75f, 16, 8)},
        {R"({"kind": "box"})", MeshShapeDesc::Box({1, 1, 1})},
    };
    for (const Case& c : cases) {
        ContentReader::Result result =
            Read(Json::array({{{"type", "MeshFilter"}, {"fields", {{"shape", Json::parse(c.shape)}}}}}));
        ASSERT_TRUE(result.Ok()) << c.shape << ": " << result.errors.front();
        const MeshShapeDesc& read = result.roots.front()->GetComponent<MeshFilter>()->shape;
        // Both sides are normalized so that only differences that matter to the shape count, not
        // the raw contents of the fields.
        EXPECT_EQ(read.Normalized(), c.expected.Normalized()) << c.shape;
        WriteContext context;
        MeshShapeDesc again;
        ReadContext readBack;
        // The written form is read into a fresh description, so a field that Write leaves out or
        // Read does not understand shows up as a difference from what was first read.
        FieldCodec<MeshShapeDesc>::Read(again, FieldCodec<MeshShapeDesc>::Write(read, context), readBack);
        EXPECT_EQ(again.Normalized(), read.Normalized()) << c.shape;
    }
}

TEST_F(RenderComponents, MalformedShapesAreErrorsNamingTheField) {
    struct Case {
        const char* shape;
        const char* field;
        const char* words;
    };
    const Case cases[] = {
        {R"({"kind": "cone"})", "shape.kind", "\"cone\" is not a mesh shape"},
        {R"({"size": [1, 1, 1]})", "shape.kind", "needs a \"kind\""},
        {R"({"kind": "box", "size": [1, 2]})", "shape.size", "list of 3 numbers"},
        {R"({"kind": "plane", "size": [1, 2, 3]})", "shape.size", "list of 2 numbers"},
        {R"({"kind": "sphere", "rings": 2.5})", "shape.rings", "whole number"},
        {R"({"kind": "cylinder", "lid": true})", "shape.lid", "unknown field of a mesh shape"},
        {R"([1, 2, 3])", "shape", "as an object"},
    };
    for (const Case& c : cases) {
        ContentReader::Result result =
            Read(Json::array({{{"type", "MeshFilter"}, {"fields", {{"shape", Json::parse(c.shape)}}}}}));
        // Exactly one error is required, so a bad kind or a missing one must not set off further
        // complaints about the other fields. The assertion also guards the front() calls below.
        ASSERT_EQ(result.errors.size(), 1u) << c.shape;
        // The closing quote is part of the search: 'MeshFilter.shape' must not be satisfied by an
        // error about 'MeshFilter.shape.kind'.
        EXPECT_NE(result.errors.front().find(std::string("field 'MeshFilter.") + c.field + "'"),
                  std::string::npos)
            << result.errors.front();
        EXPECT_NE(result.errors.front().find(c.words), std::string::npos) << result.errors.front();
    }
}

TEST_F(RenderComponents, MeshFilterSharesShapeMeshesAndPrefersOneSetInCode) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    auto* first = a->AddComponent<MeshFilter>();
    auto* second = b->AddComponent<MeshFilter>();
    first->shape = second->shape = MeshShapeDesc::Cylinder(0.3f, 1.0f);
    // Holding this pointer keeps the first mesh alive, so the comparison after the height change
    // cannot be fooled by a new mesh at a reused address.
    std::shared_ptr<const Mesh> shared = first->GetMesh();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, second->GetMesh());
    EXPECT_EQ(shared, MeshShapes::Shared(MeshShapeDesc::Cylinder(0.3f, 1.0f)));

    first->shape.height = 2.0f; // a changed field gives a new mesh on the next call
    EXPECT_NE(first->GetMesh(), shared);
    EXPECT_NEAR(first->GetMesh()->Bounds().Size().y, 2.0f, 1e-4f);

    auto own = std::make_shared<const Mesh>(MeshShapes::Box({2, 2, 2}));
    // A mesh set in code is returned as it is, ahead of the one that the shape describes.
    first->SetMesh(own);
    EXPECT_EQ(first->GetMesh(), own);
    first->SetMesh(nullptr);
    EXPECT_NEAR(first->GetMesh()->Bounds().Size().y, 2.0f, 1e-4f);
}

TEST_F(RenderComponents, InstanceMaterialsBelongToTheRendererAndDieWithIt) {
    auto* red = Assets::Load<Material>("Materials/Red.json");
    SceneObject* chair = SceneObject::Create("Chair");
    auto* renderer = chair->AddComponent<MeshRenderer>();
    renderer->materials = {red};

    // The first call copies the shared material and puts the copy in the slot; later calls find it
    // there and return the same one.
    Material* own = renderer->InstanceMaterial(0);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, red);
    own->color = Color::Green();
    EXPECT_EQ(red->color, Color(1, 0, 0, 1)) << "the shared asset is untouched";
    EXPECT_EQ(renderer->MaterialAt(0).Get(), own);
    EXPECT_EQ(renderer->InstanceMaterial(0), own) << "made once";

    // Replacing a copy frees the old one; a slot past the end grows the list.
    Ref<Material> old(own);
    Material* replacement = renderer->SetInstanceMaterial(0, red->Clone());
    EXPECT_FALSE(old.IsAlive());
    EXPECT_EQ(renderer->MaterialAt(0).Get(), replacement);
    // Only slot 0 was in use, so writing slot 3 makes the list four long and leaves slots 1 and 2
    // empty.
    renderer->SetInstanceMaterial(3, std::make_unique<Material>());
    EXPECT_EQ(renderer->Materials().size(), 4u);
    EXPECT_EQ(renderer->MaterialAt(2), nullptr);
    EXPECT_EQ(renderer->SetInstanceMaterial(-1, std::make_unique<Material>()), nullptr);
    // The single warning belongs to the negative index, so growing the list must not have logged
    // one.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);

    // Content putting a shared material back in the slot: the copy is no longer what it holds.
    renderer->materials[0] = red;
    EXPECT_FALSE(renderer->HasInstanceMaterial(0));
    EXPECT_NE(renderer->InstanceMaterial(0), red);

    Ref<Material> last = renderer->MaterialAt(3);
    Object::Destroy(chair);
    // A frame runs after Destroy so that the destruction has taken effect before the references
    // are checked.
    Frame();
    EXPECT_FALSE(last.IsAlive());
    // The shared asset belongs to Assets, so it survives a renderer that used it.
    EXPECT_TRUE(Ref<Material>(red).IsAlive());
}

} // namespace
