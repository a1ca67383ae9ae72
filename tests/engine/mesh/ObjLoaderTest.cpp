#include "engine/mesh/ObjLoader.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Engine;

namespace {

class ObjLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
    }
};

using MeshObj = ObjLoaderTest;

// A unit quad in the XY plane facing +Z (counter-clockwise, right-handed), as one polygon.
const char* Quad = R"(# exported
o quad
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
f 1/1/1 2/2/1 3/3/1 4/4/1
)";

} // namespace

TEST_F(MeshObj, FansPolygonsAndSharesIdenticalCorners) {
    ObjLoadOptions asIs;
    asIs.convertToLeftHanded = false;
    std::optional<Mesh> mesh = ObjLoader::Parse(Quad, "quad", asIs);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->VertexCount(), 4u);
    EXPECT_EQ(mesh->TriangleCount(), 2u);
    EXPECT_EQ(mesh->Indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh->Uvs()[2], Vector2(1, 1));
    EXPECT_EQ(mesh->Normals()[0], Vector3(0, 0, 1));
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
}

TEST_F(MeshObj, ConvertsToLeftHandedKeepingFacesInFront) {
    std::optional<Mesh> mesh = ObjLoader::Parse(Quad);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->Positions()[1], Vector3(-1, 0, 0));
    // The face still fronts its normal, so a ray towards it from the normal's side hits.
    std::optional<MeshRaycastHit> hit = mesh->Raycast({-0.3f, 0.6f, 2}, {0, 0, -1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->faceNormal.z, 1.0f, 1e-6f);
    EXPECT_NEAR(hit->uv.x, 0.3f, 1e-5f);
}

TEST_F(MeshObj, ReadsAllIndexFormsAndComputesMissingNormals) {
    const char* text = R"(v 0 0 0
v +1 0 0
v 0 0 1
v 1 0 1
vt 0 0
vt 1 1
f 1 3 2
f -3/-1 -2/2 -1/1
f 2//1 3//1 4//1
)";
    // The last face names normal 1, which does not exist: skipped with a warning. The first face
    // has no UVs while the second has: warned too.
    std::optional<Mesh> mesh = ObjLoader::Parse(text, "mixed");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->TriangleCount(), 2u);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(Log::Contains("mixed:9: bad face"));
    // Both faces wind counter-clockwise seen from +Y in the file, so they face up once converted.
    ASSERT_EQ(mesh->Normals().size(), mesh->VertexCount());
    for (const Vector3& n : mesh->Normals())
        EXPECT_NEAR(n.y, 1.0f, 1e-5f);
}

TEST_F(MeshObj, BadInputIsLoggedNotFatal) {
    const char* cases[] = {"", "v 0 0 0\nv 1 0 0\n", "v 0 0 0\nf 1 2 3\n",
                           "v 1 2\nv 0 0 0\nv 1 0 0\nf 1 2 3 x\n"};
    for (const char* text : cases) {
        Log::ClearEntries();
        EXPECT_FALSE(ObjLoader::Parse(text)) << text;
        EXPECT_EQ(Log::Count(LogLevel::Error), 1u) << text;
    }
    Log::ClearEntries();
    EXPECT_FALSE(ObjLoader::Load("/nonexistent/mesh.obj"));
    EXPECT_TRUE(Log::Contains("cannot open"));
}

TEST_F(MeshObj, LoadsFromAFile) {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("obj_loader_" + std::to_string(getpid()) + ".obj");
    std::ofstream(path) << Quad;
    std::optional<Mesh> mesh = ObjLoader::Load(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->TriangleCount(), 2u);
    EXPECT_TRUE(mesh->IsValid());
}
