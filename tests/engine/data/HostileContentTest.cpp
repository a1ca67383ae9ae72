// Content written to break the reader: numbers no double or field holds, nesting deep enough to
// end the stack, file paths that leave the content folder, broken pictures. Each is an error that
// names the file, and nothing crashes.
#include "engine/data/Assets.h"
#include "engine/data/ContentReader.h"
#include "engine/data/ContentValidator.h"
#include "engine/data/SceneCatalog.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/PixelBuffer.h"
#include "engine/services/Log.h"
#include "support/ContentFolder.h"
#include "support/RuntimeFixture.h"

#include <cstring>

using namespace Engine;
using namespace EngineTests;
using Json = nlohmann::json;

namespace {

std::string Repeat(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Children nested depth levels below one root object.
std::string NestedChildren(size_t depth) {
    // Each level adds an object and an array, so the JSON is 2 × depth + 3 brackets deep: root,
    // its array, the levels, the leaf. Depth 20000 gives 40003, the number one case below expects
    // in the message; depth 100 gives 203.
    return R"({"type": "scene", "objects": [)" + Repeat(R"({"name": "N", "children": [)", depth) +
           R"({"name": "Leaf"})" + Repeat("]}", depth) + "]}";
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

class HostileContent : public RuntimeTest {
protected:
    // The folder is made after the base set-up and dropped after the base tear-down, so it is
    // still there while the runtime fixture shuts down.
    void SetUp() override {
        RuntimeTest::SetUp();
        folder = std::make_unique<ContentFolder>();
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        folder.reset();
    }
    // Reads a scene file as the game would: parse, then the objects.
    std::string SceneErrors(const std::string& text) {
        folder->Write("scenes/Test.json", text);
        std::vector<std::string> errors;
        Json document =
            ContentReader::ParseFile(Assets::FullPath("scenes/Test.json"), "scenes/Test.json", errors);
        // Objects are read from a document that parsed without errors; otherwise the parse errors
        // are the result. The reader must be all or nothing: a result with errors may not also
        // carry roots, or a half-built scene could be used.
        if (errors.empty()) {
            ContentReader::Result result = ContentReader::ReadObjects(document, "scenes/Test.json");
            errors = result.errors;
            EXPECT_TRUE(result.errors.empty() || result.roots.empty());
        }
        return Joined(errors);
    }
    std::unique_ptr<ContentFolder> folder;
};

} // namespace

TEST_F(HostileContent, NumbersOutOfRangeAndDeepNestingAreContentErrors) {
    // A chain of templates, each instancing the next.
    for (int i = 0; i < 100; ++i) {
        folder->Write("templates/Chain" + std::to_string(i) + ".json",
                      R"({"type": "template", "objects": [{"name": "C", "instance": "templates/Chain)" +
                          std::to_string(i + 1) + R"(.json"}]})");
    }
    // The chain ends in a plain object, so it is finite, has no cycle and no file is absent.
    // Starting at Chain0 the depth limit is the one thing left to stop it.
    folder->Write("templates/Chain100.json", R"({"type": "template", "objects": [{"name": "End"}]})");
    // A template 40 deep placed 40 deep: each is fine alone, together too deep.
    folder->Write("templates/Deep.json", R"({"type": "template", "objects": [)" +
                                             Repeat(R"({"name": "D", "children": [)", 39) +
                                             R"({"name": "Leaf"})" + Repeat("]}", 39) + "]}");
    // The fields are pasted in as raw text rather than built as Json, so a number such as 1e999
    // reaches the parser exactly as written.
    auto component = [](const std::string& type, const std::string& fields) {
        return R"({"type": "scene", "objects": [{"name": "A", "components": [{"type": ")" + type +
               R"(", "fields": )" + fields + "}]}]}";
    };
    // The error is a fragment searched for in the joined messages, so other text around it does
    // not matter.
    struct Case {
        std::string text;
        const char* error;
    };
    // The values sit just past different limits. 1e999 overflows a double, so parsing itself
    // fails; 1e300 fits a double but not a float. 18446744071562067968 is 2^64 - 2^31, which would
    // wrap to a valid -2147483648 if cast to a signed integer before the range check. 4294967296
    // is 2^32, whose low 32 bits are zero. The 100 nested children stay under the 256 bracket
    // levels and so reach the separate limit of 64 objects. Deep.json has 40 levels and sits below
    // 30 parents, which makes at least 70.
    const Case cases[] = {
        {component("Engine.Demo.Turntable", R"({"degreesPerSecond": 1e999})"),
         "scenes/Test.json: not valid JSON"},
        {component("Engine.Demo.Turntable", R"({"degreesPerSecond": 1e300})"),
         "field 'Turntable.degreesPerSecond': 1e+300 is too large for a float"},
        {component("Engine.Demo.Beacon", R"({"blinks": 18446744071562067968})"),
         "field 'Beacon.blinks': 18446744071562067968 is outside the range of 32-bit whole numbers"},
        {component("Engine.Demo.Beacon", R"({"blinks": -9223372036854775808})"), "is outside the range"},
        {component("Engine.MeshFilter", R"({"shape": {"kind": "box", "size": [1, 1e300, 1]}})"),
         "item 1 (1e+300) is too large for a float"},
        {component("Engine.MeshFilter", R"({"shape": {"kind": "sphere", "segments": 4294967296}})"),
         "is outside the range"},
        {R"({"type": "scene", "objects": [{"name": "A", "transform": {"position": [0, 1e39, 0]}}]})",
         "too large for a float"},
        {NestedChildren(20000), "nested 40003 levels deep; content files nest at most 256"},
        {"[" + Repeat("[", 49000) + Repeat("]", 49000) + "]", "levels deep"},
        {NestedChildren(100), "children nest deeper than 64 levels"},
        {R"({"type": "scene", "objects": [{"name": "A", "instance": "templates/Chain0.json"}]})",
         "more than 64 files deep, starting at templates/Chain0.json"},
        {R"({"type": "scene", "objects": [)" + Repeat(R"({"name": "N", "children": [)", 30) +
             R"({"name": "I", "instance": "templates/Deep.json"})" + Repeat("]}", 30) + "]}",
         "the template \"templates/Deep.json\" placed here nests objects deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        std::string errors = SceneErrors(c.text);
        // The output is cut short because the nested texts run to hundreds of thousands of
        // characters.
        EXPECT_NE(errors.find(c.error), std::string::npos)
            << "expected: " << c.error << "\ngot: " << errors.substr(0, 2000)
            << "\nin: " << c.text.substr(0, 200);
    }

    // Assets: texture paths stay inside the content folder.
    const Case assets[] = {
        {R"({"type": "Engine.Material", "fields": {"texture": "../../etc/passwd.png"}})",
         "Resources/A.json: field 'texture': \"../../etc/passwd.png\" leaves the content folder"},
        {R"({"type": "Engine.Sprite", "fields": {"texture": "/etc/x.png"}})",
         "must be a relative path inside the content folder"},
    };
    for (const Case& c : assets) {
        // Both cases write the same path, so the assets are cleared first to keep the first case
        // from answering for the second.
        Assets::Clear();
        folder->Write("Resources/A.json", c.text);
        std::vector<std::string> errors;
        EXPECT_EQ(Assets::Load("Resources/A.json", &errors), nullptr);
        EXPECT_NE(Joined(errors).find(c.error), std::string::npos) << Joined(errors);
    }

    // Layer masks: bits beyond 32, and a bad item named without walking it.
    for (const char* text : {"18446744073709551615", "4294967296", "[1, [[[[2]]]]]", "[32]"}) {
        std::vector<std::string> errors;
        // The context points at this pass's own error list, so each count starts from zero.
        ReadContext context;
        context.file = "x.json";
        context.errors = &errors;
        LayerMask mask;
        FieldCodec<LayerMask>::Read(mask, Json::parse(text), context);
        EXPECT_EQ(errors.size(), 1u) << text;
    }
}

TEST_F(HostileContent, TheSceneListRefusesNumbersAndNestingItCannotRead) {
    // The oversized number sits under a key unrelated to the scene list, yet the whole file is
    // refused because it does not parse. The last case is shallow enough to parse and fails on the
    // type of the item instead.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"bootScene": "A", "scenes": ["A"], "x": 1e999})", "game.json: not valid JSON"},
        {R"({"bootScene": "A", "scenes": [)" + Repeat("[", 49000) + Repeat("]", 49000) + "]}", "levels deep"},
        {R"({"bootScene": "A", "scenes": ["A", [[["B"]]]]})", "scene names are texts"},
    };
    for (const auto& [text, error] : cases) {
        folder->Write("game.json", text);
        std::vector<std::string> errors;
        SceneCatalog catalog;
        EXPECT_FALSE(catalog.Load(&errors)) << text.substr(0, 100);
        EXPECT_NE(Joined(errors).find(error), std::string::npos) << Joined(errors).substr(0, 500);
    }
}

namespace {

// CRC-32 as PNG uses it, one bit at a time. The term 0u - (crc & 1u) is all ones when the low bit
// is set and zero otherwise, so the polynomial is applied without a branch. Bytes are read as
// unsigned char; a sign-extended one would disturb the upper bits.
uint32_t Crc(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores integers most significant byte first. The brace list keeps zero bytes: 4 becomes 00
// 00 00 04, four characters long.
std::string BigEndian(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A PNG chunk; length overrides the stored length (a chunk that lies about its size).
std::string Chunk(const std::string& type, const std::string& data, int64_t length = -1) {
    // The checksum covers type and data but not the length, so a chunk with a false length still
    // has a correct checksum.
    std::string body = type + data;
    return BigEndian(length < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(length)) + body +
           BigEndian(Crc(body));
}

// The header bytes include zeros, so their string needs its explicit length of 5; without it the
// text would end at the first zero. The idat bytes go in as given, uncompressed, so "xx" is no
// valid pixel stream.
std::string Png(uint32_t width, uint32_t height, const std::string& idat, int64_t idatLength = -1) {
    std::string header = BigEndian(width) + BigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", idat, idatLength) +
           Chunk("IEND", "");
}

} // namespace

TEST_F(HostileContent, BrokenPicturesAreRefusedWithAReasonBeforeAnyLargeAllocation) {
    Log::SetEcho(false);
    // The first picture would need 1 GiB at four bytes a pixel, so its size has to be refused from
    // the header. The expected texts end in an open bracket because a reason must follow it.
    const std::pair<std::string, const char*> cases[] = {
        {Png(16384, 16384, std::string(1 << 20, '\0')), "16384 x 16384 pixels, more than 4096 a side"},
        {Png(4, 4, "xx", 0xFFFFFFF0u), "cannot read the image pic.png ("},
        {Png(0, 4, "xx"), "cannot read the image pic.png ("},
        {std::string("\x89PNG\r\n\x1a\n", 8), "cannot read the image pic.png ("},
        {"not a picture", "cannot read the image pic.png ("},
        {"", "cannot read the image pic.png ("},
    };
    for (const auto& [bytes, error] : cases) {
        // Five of the six cases expect the same text, so a message left from the case before would
        // let the next one pass.
        Log::ClearEntries();
        PixelBuffer picture = PixelBuffer::DecodePng(bytes, "pic.png");
        EXPECT_TRUE(picture.IsEmpty());
        EXPECT_TRUE(Log::Contains(error))
            << error << " / " << (Log::Entries().empty() ? "" : Log::Entries().back().text);
        EXPECT_FALSE(Log::Contains("()")) << "a failure without a reason";
    }

    // The validator decodes every picture of the content folder.
    folder->Write("game.json", R"({"bootScene": "A", "scenes": ["A"]})");
    folder->Write("scenes/A.json", R"({"type": "scene", "objects": []})");
    // Neither the scene nor game.json names this picture, so the validator has to find it by going
    // through the folder.
    folder->Write("Textures/Huge.png", Png(16384, 16384, "x"));
    std::string problems = Joined(ContentValidator::ValidateAll());
    EXPECT_NE(problems.find("Textures/Huge.png: not a readable picture: 16384 x 16384 pixels"),
              std::string::npos)
        << problems;
}
