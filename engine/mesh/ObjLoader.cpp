/*
 * Turns OBJ text into a Mesh in one pass over its lines. Load reads the file and hands its text to
 * Parse, which gathers raw positions, UVs and normals, then builds output vertices and triangles
 * as face lines refer to them. The small helpers cut text into views and read numbers strictly,
 * reporting failure through their result, so Parse alone decides what to skip and log. Handedness,
 * normal lengths and missing normals are settled after the last line, once all triangles are
 * known.
 */
#include "engine/mesh/ObjLoader.h"

#include "engine/services/InputFile.h"

#include "engine/services/Log.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace Engine {

namespace {

// The whole token has to be a number: "1.5" passes, "1.5x" does not.
bool ReadFloat(std::string_view token, float& out) {
    // from_chars ignores the locale but not a leading '+', which some exporters write.
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    // strtof on an empty string would stop at its start with no error and pass as 0, so a lone "+"
    // has to be refused here.
    if (token.empty()) return false;
#if defined(__cpp_lib_to_chars)
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), out);
    // "nan" and "inf" parse, but no vertex can stand there.
    return error == std::errc() && end == token.data() + token.size() && std::isfinite(out);
#else
    // Without floating-point from_chars (older libc++): strtof in the "C" locale the game keeps.
    if (token.size() > 64) return false;
    // A view has no terminating zero, which strtof needs; 64 characters plus the zero make 65.
    char text[65];
    token.copy(text, token.size());
    text[token.size()] = '\0';
    char* end = nullptr;
    // strtof sets errno on overflow but never clears it, so an older error would otherwise fail a
    // good number.
    errno = 0;
    out = std::strtof(text, &end);
    return errno == 0 && end == text + token.size() && std::isfinite(out);
#endif
}

bool ReadIndex(std::string_view token, int& out) {
    if (token.empty()) return false;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), out);
    return error == std::errc() && end == token.data() + token.size() && out != 0;
}

// With keepEmpty, places hold their meaning: "1//3" gives "1", "" and "3", and even an empty line
// gives one empty part, so parts[0] exists. The views point into the caller's text, which must
// outlive them.
std::vector<std::string_view> Split(std::string_view line, char separator, bool keepEmpty) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= line.size()) {
        size_t end = line.find(separator, start);
        if (end == std::string_view::npos) end = line.size();
        if (keepEmpty || end > start) parts.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Runs of blanks count as one separator, and '\r' is among them so that CRLF files leave nothing
// on the last token.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// OBJ indices count from 1, negative ones back from the latest element; 0 means absent here.
bool Resolve(int index, size_t count, int& out) {
    // With count 5, index 1 gives 0 and -1 gives 4, while 6 and -6 fall outside and are refused.
    long resolved = index > 0 ? index - 1 : static_cast<long>(count) + index;
    if (resolved < 0 || resolved >= static_cast<long>(count)) return false;
    out = static_cast<int>(resolved);
    return true;
}

} // namespace

std::optional<Mesh> ObjLoader::Load(const std::string& path, const ObjLoadOptions& options) {
    std::string text, problem;
    InputFile::Failure failure = InputFile::Failure::None;
    // If problem has no '(', find returns npos, npos + 1 wraps to 0 and the CannotOpen message
    // carries the whole text.
    if (!InputFile::Read(path, MaxFileBytes, text, problem, &failure)) {
        if (failure == InputFile::Failure::NotRegular)
            Log::Error("ObjLoader: cannot open " + path + " (not a regular file)");
        else if (failure == InputFile::Failure::TooLarge)
            Log::Error("ObjLoader: " + path + " is larger than " + std::to_string(MaxFileBytes >> 20) +
                       " MB");
        else if (failure == InputFile::Failure::CannotOpen)
            Log::Error("ObjLoader: cannot open " + path + " (" + problem.substr(problem.find('(') + 1));
        else
            Log::Error("ObjLoader: " + path + " " + problem);
        return std::nullopt;
    }
    return Parse(text, path, options);
}

std::optional<Mesh> ObjLoader::Parse(const std::string& text, const std::string& source,
                                     const ObjLoadOptions& options) {
    std::vector<Vector3> filePositions, fileNormals;
    std::vector<Vector2> fileUvs;
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;
    // Maps a (position, UV, normal) triple of file indices, -1 for an absent part, to its output
    // vertex. A cube with 8 positions and 6 face normals therefore becomes 24 vertices, three per
    // corner.
    std::map<std::tuple<int, int, int>, uint32_t> vertexOf;
    bool anyUv = false, anyNormal = false, allUv = true, allNormal = true;
    size_t skipped = 0;

    auto warn = [&](size_t line, const std::string& what) {
        ++skipped;
        if (skipped <= 20) Log::Warning("ObjLoader: " + source + ":" + std::to_string(line) + ": " + what);
    };

    size_t lineNumber = 0;
    // Empty lines are kept so that lineNumber matches the file in warnings.
    for (std::string_view line : Split(text, '\n', true)) {
        ++lineNumber;
        std::vector<std::string_view> tokens = Tokens(line);
        if (tokens.empty() || tokens[0][0] == '#') continue;
        std::string_view kind = tokens[0];
        if (kind == "v" || kind == "vn" || kind == "vt") {
            size_t wanted = kind == "vt" ? 2 : 3;
            float values[3] = {0, 0, 0};
            // The keyword is a token too, so "v 1 2 3" has 4, just over the 3 wanted; further
            // values, such as a w, are ignored.
            bool ok = tokens.size() > wanted;
            for (size_t i = 0; ok && i < wanted; ++i)
                ok = ReadFloat(tokens[i + 1], values[i]);
            if (!ok) {
                warn(lineNumber, "bad " + std::string(kind) + " line");
                values[0] = values[1] = values[2] = 0.0f; // keep the numbering of later elements
            }
            if (kind == "v") filePositions.emplace_back(values[0], values[1], values[2]);
            if (kind == "vn") fileNormals.emplace_back(values[0], values[1], values[2]);
            if (kind == "vt") fileUvs.emplace_back(values[0], values[1]);
        } else if (kind == "f") {
            std::vector<uint32_t> corners;
            bool ok = tokens.size() >= 4;
            for (size_t i = 1; ok && i < tokens.size(); ++i) {
                std::vector<std::string_view> parts = Split(tokens[i], '/', true);
                int p = 0, t = -1, n = -1, raw = 0;
                // Indices resolve against the elements read so far, which negative ones depend on:
                // -1 is the latest position above this face. A face naming a later element is
                // refused.
                ok = parts.size() <= 3 && ReadIndex(parts[0], raw) && Resolve(raw, filePositions.size(), p);
                if (ok && parts.size() > 1 && !parts[1].empty())
                    ok = ReadIndex(parts[1], raw) && Resolve(raw, fileUvs.size(), t);
                if (ok && parts.size() > 2 && !parts[2].empty())
                    ok = ReadIndex(parts[2], raw) && Resolve(raw, fileNormals.size(), n);
                if (!ok) break;
                // The offered index is the next free slot and is stored only for a new triple. The
                // three pushes below must stay together, since one index serves positions, uvs and
                // normals alike.
                auto [it, fresh] =
                    vertexOf.emplace(std::tuple{p, t, n}, static_cast<uint32_t>(positions.size()));
                if (fresh) {
                    positions.push_back(filePositions[p]);
                    uvs.push_back(t >= 0 ? fileUvs[t] : Vector2(0.0f));
                    normals.push_back(n >= 0 ? fileNormals[n] : Vector3(0.0f));
                    anyUv = anyUv || t >= 0;
                    allUv = allUv && t >= 0;
                    anyNormal = anyNormal || n >= 0;
                    allNormal = allNormal && n >= 0;
                }
                corners.push_back(it->second);
            }
            if (!ok) {
                warn(lineNumber, "bad face");
                continue;
            }
            // Fans the polygon around its first corner: corners 0 1 2 3 give (0, 1, 2) and (0, 2,
            // 3). This runs only once every corner has resolved, so a bad face adds no triangle.
            for (size_t i = 1; i + 1 < corners.size(); ++i)
                indices.insert(indices.end(), {corners[0], corners[i], corners[i + 1]});
        }
    }
    if (skipped > 20)
        Log::Warning("ObjLoader: " + source + ": " + std::to_string(skipped) + " lines skipped in all");
    if (indices.empty()) {
        Log::Error("ObjLoader: " + source + " has no usable face");
        return std::nullopt;
    }
    if (anyUv && !allUv) Log::Warning("ObjLoader: " + source + ": some corners have no UV; they get (0, 0)");

    // Negating X mirrors the mesh, which turns each triangle's winding round; swapping two of its
    // corners turns it back. The two steps must stay paired.
    if (options.convertToLeftHanded) {
        for (Vector3& p : positions)
            p.x = -p.x;
        for (Vector3& n : normals)
            n.x = -n.x;
        for (size_t i = 0; i < indices.size(); i += 3)
            std::swap(indices[i + 1], indices[i + 2]);
    }
    // Corners without a normal hold a zero vector, and dividing by its length would give NaN.
    for (Vector3& n : normals) {
        float length = glm::length(n);
        if (length > 0.0f) n /= length;
    }

    // An attribute that no vertex has goes in as an empty array rather than one full of zeros.
    Mesh mesh(std::move(positions), std::move(indices),
              anyNormal ? std::move(normals) : std::vector<Vector3>{},
              anyUv ? std::move(uvs) : std::vector<Vector2>{});
    // A single vertex without a normal is enough to trigger this. With the option off, such
    // vertices keep their zero normal when others have one.
    if ((!anyNormal || !allNormal) && options.recalculateMissingNormals) mesh.RecalculateNormals();
    return mesh;
}

} // namespace Engine
