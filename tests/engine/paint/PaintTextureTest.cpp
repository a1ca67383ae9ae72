/*
 * Checks how PaintTexture stores, tracks and writes out texels, from a colour going in to the
 * bytes that come out. The basic tests set texels by coordinate, look straight at the RGBA storage
 * through Bytes, and follow the dirty rectangle and revision through changes and clears. The PNG
 * tests write a file and decode it with stb_image, a separate reader, to settle row order and
 * alpha. Log entries outlive a test, so the fixture empties them before each one; the exact error
 * counts depend on it.
 */
#include "engine/paint/PaintTexture.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

using namespace Engine;
namespace fs = std::filesystem;

namespace {

class PaintTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
    }
};

using PaintTextureBasics = PaintTextureTest;
using PaintTexturePng = PaintTextureTest;

// Reads the storage directly, so a test does not rely on GetPixel to judge SetPixel. Texels lie
// row by row, four bytes each: in a texture 5 wide, (2, 1) starts at byte (1 * 5 + 2) * 4 = 28.
// Coordinates are not checked here.
std::array<uint8_t, 4> Bytes(const PaintTexture& texture, int x, int y) {
    const uint8_t* p = texture.Data() + (static_cast<size_t>(y) * texture.Width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST_F(PaintTextureBasics, StartsInTheInitialColourAndClean) {
    PaintTexture texture(5, 3, Color(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(texture.Width(), 5);
    EXPECT_EQ(texture.Height(), 3);
    EXPECT_EQ(texture.ByteSize(), 5u * 3u * 4u);
    EXPECT_FALSE(texture.IsDirty());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Bytes(texture, x, y), (std::array<uint8_t, 4>{51, 102, 153, 255}));
}

TEST_F(PaintTextureBasics, StoresColoursAsRoundedBytes) {
    PaintTexture texture(2, 2);
    struct Case {
        Color in;
        std::array<uint8_t, 4> bytes;
    };
    // Channels are clamped to 0..1, scaled by 255 and rounded to nearest: 0.5 gives 127.5 and so
    // 128, 0.25 gives 63.75 and so 64. NaN has to end up as 0.
    const Case cases[] = {
        {{0.5f, 0.0f, 1.0f, 1.0f}, {128, 0, 255, 255}},
        {{-1.0f, 2.0f, 0.25f, 0.0f}, {0, 255, 64, 0}},
        {{1.0f / 255.0f, 254.4f / 255.0f, 0.6f / 255.0f, 0.8f}, {1, 254, 1, 204}},
        {{NAN, 0.0f, 0.0f, 1.0f}, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        texture.SetPixel(1, 0, c.in);
        EXPECT_EQ(Bytes(texture, 1, 0), c.bytes) << c.in.ToString();
        // Reading a stored colour and converting it again must give the same bytes, or repeated
        // read and write would drift.
        Color back = texture.GetPixel(1, 0);
        EXPECT_EQ(PaintTexture::ToRgba8(back), c.bytes);
    }
    EXPECT_EQ(Bytes(texture, 0, 0), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

TEST_F(PaintTextureBasics, DirtyRectangleGrowsUntilCleared) {
    PaintTexture texture(16, 8);
    // Only differences from this starting value are checked: each SetPixel adds one, and
    // ClearDirty leaves the revision alone.
    uint64_t revision = texture.Revision();
    texture.SetPixel(3, 2, Color::Red());
    EXPECT_EQ(texture.DirtyRect(), (TexelRect{3, 2, 1, 1}));
    texture.SetPixel(10, 6, Color::Red());
    texture.SetPixel(5, 1, Color::Red());
    // The rectangle is x, y, width, height. The three texels span x 3 to 10 and y 1 to 6, hence 8
    // by 6.
    EXPECT_EQ(texture.DirtyRect(), (TexelRect{3, 1, 8, 6}));
    EXPECT_EQ(texture.Revision(), revision + 3);

    texture.ClearDirty();
    EXPECT_FALSE(texture.IsDirty());
    EXPECT_EQ(texture.Revision(), revision + 3);
    // Columns -4 to 3 keep 0 to 3, and rows 6 to 15 keep 6 and 7.
    texture.MarkDirty({-4, 6, 8, 10}); // clipped to the texture
    EXPECT_EQ(texture.DirtyRect(), (TexelRect{0, 6, 4, 2}));
    texture.ClearDirty();
    texture.MarkDirty({20, 0, 3, 3}); // entirely outside: nothing changed
    EXPECT_FALSE(texture.IsDirty());

    texture.Fill(Color::Blue());
    EXPECT_EQ(texture.DirtyRect(), (TexelRect{0, 0, 16, 8}));
    EXPECT_EQ(Bytes(texture, 15, 7), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    texture.Reset();
    EXPECT_EQ(Bytes(texture, 15, 7), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

TEST_F(PaintTextureBasics, BadCoordinatesAndSizesAreLoggedNotFatal) {
    PaintTexture texture(4, 4);
    texture.SetPixel(4, 0, Color::Red());
    texture.SetPixel(0, -1, Color::Red());
    EXPECT_EQ(texture.GetPixel(-1, 2), Color::Clear());
    EXPECT_EQ(Log::Count(LogLevel::Error), 3u);
    EXPECT_FALSE(texture.IsDirty());

    for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {PaintTexture::MaxSize + 1, 1}}) {
        // Cleared on each turn so that the count below belongs to this one constructor.
        Log::ClearEntries();
        PaintTexture bad(w, h);
        EXPECT_TRUE(bad.IsEmpty());
        EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
        bad.Fill(Color::Red()); // no-op, no crash
    }
}

TEST_F(PaintTexturePng, WritesTopRowAsVOne) {
    // The process id keeps test processes running at the same time from sharing a file.
    fs::path path = fs::temp_directory_path() / ("paint_texture_" + std::to_string(getpid()) + ".png");
    PaintTexture texture(3, 2, Color::White());
    texture.SetPixel(0, 0, Color::Red());                  // bottom-left of the image
    texture.SetPixel(2, 1, Color(0.0f, 0.0f, 1.0f, 0.5f)); // top-right
    ASSERT_TRUE(texture.WritePng(path.string()));

    int w = 0, h = 0, channels = 0;
    // Asking for four channels fixes the layout that the lambda below indexes, whatever the file
    // holds.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    auto at = [&](int x, int row) {
        return std::array<uint8_t, 4>{data[(row * 3 + x) * 4], data[(row * 3 + x) * 4 + 1],
                                      data[(row * 3 + x) * 4 + 2], data[(row * 3 + x) * 4 + 3]};
    };
    // Image row 0 is the top, which is texture row y = 1; alpha 0.5 is stored as 128.
    EXPECT_EQ(at(2, 0), (std::array<uint8_t, 4>{0, 0, 255, 128}));
    EXPECT_EQ(at(0, 1), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(1, 1), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    stbi_image_free(data);
    fs::remove(path);
}

TEST_F(PaintTexturePng, ReportsFailure) {
    PaintTexture texture(2, 2);
    EXPECT_FALSE(texture.WritePng("/nonexistent-folder/for/sure/out.png"));
    EXPECT_TRUE(Log::Contains("could not write"));
    // An empty texture has nothing to write and logs the second of the two errors counted below.
    EXPECT_FALSE(PaintTexture().WritePng("/tmp/never.png"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 2u);
}
