#include "ObjFiles.h"

#include "FaceTriangulation.h"
#include "InputFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace minihost {
namespace {

/// A file's faces as polygons, before they are made quads or triangles.
struct Polygons {
    std::vector<mudbox::Vector> positions;
    std::vector<std::uint32_t> indices; // every face's corners, face after face
    std::vector<std::uint32_t> corners; // of each face
    std::vector<std::size_t> lines;     // the line of each face
};

/// Reads a file's lines, with the line number for messages.
class ObjParser {
public:
    ObjParser(const QString& file, const QByteArray& text) : m_file(file.toStdString()), m_text(text) {}

    Polygons Parse()
    {
        const char* p = m_text.constData();
        const char* const end = p + m_text.size();
        // A byte-order mark, which some editors put first in a UTF-8 file, is not part of the
        // first statement.
        if (m_text.startsWith("\xEF\xBB\xBF"))
            p += 3;
        while (p != end) {
            ++m_line;
            const char* lineEnd = p;
            while (lineEnd != end && *lineEnd != '\n' && *lineEnd != '\r')
                ++lineEnd;
            Statement(std::string_view(p, std::size_t(lineEnd - p)));
            p = lineEnd;
            if (p != end && *p++ == '\r' && p != end && *p == '\n')
                ++p;
        }
        if (m_largest > m_polygons.positions.size())
            Fail(m_largestLine, "face " + std::to_string(m_largestFace) + " refers to vertex " +
                                    m_largestText + " of " + std::to_string(m_polygons.positions.size()));
        return std::move(m_polygons);
    }

private:
    [[noreturn]] void Fail(std::size_t line, const std::string& what) const
    {
        throw std::runtime_error(m_file + ": line " + std::to_string(line) + ": " + what);
    }

    static bool Space(char c) { return c == ' ' || c == '\t'; }

    static std::string Quoted(std::string_view token)
    {
        const std::size_t shown = 32;
        return '"' + std::string(token.substr(0, shown)) + (token.size() > shown ? "...\"" : "\"");
    }

    void Statement(std::string_view line)
    {
        line = line.substr(0, line.find('#'));
        m_tokens.clear();
        std::size_t i = 0;
        while (true) {
            while (i < line.size() && Space(line[i]))
                ++i;
            if (i == line.size())
                break;
            const std::size_t start = i;
            while (i < line.size() && !Space(line[i]))
                ++i;
            m_tokens.push_back(line.substr(start, i - start));
        }
        if (m_tokens.empty())
            return;
        if (m_tokens[0] == "v")
            Vertex();
        else if (m_tokens[0] == "f")
            Face();
    }

    // Coordinates past the third (a weight, or a colour) are ignored.
    void Vertex()
    {
        if (m_tokens.size() < 4)
            Fail(m_line,
                 "a vertex needs 3 coordinates, but this one has " + std::to_string(m_tokens.size() - 1));
        float xyz[3];
        for (int c = 0; c < 3; ++c)
            xyz[c] = Coordinate(m_tokens[std::size_t(c) + 1]);
        m_polygons.positions.emplace_back(xyz[0], xyz[1], xyz[2]);
    }

    /// The token without a leading plus sign, which from_chars does not take ("+-1" keeps it,
    /// and is refused).
    static std::string_view WithoutPlus(std::string_view token)
    {
        if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+')
            token.remove_prefix(1);
        return token;
    }

    float Coordinate(std::string_view token) const
    {
        const std::string_view number = WithoutPlus(token);
        const char* const first = number.data();
        const char* const last = first + number.size();
        float f = 0.0f;
        const std::from_chars_result r = std::from_chars(first, last, f);
        if (r.ptr != last || r.ec == std::errc::invalid_argument)
            Fail(m_line, Quoted(token) + " is not a number");
        if (r.ec == std::errc::result_out_of_range) {
            // Out of range either way: too large is refused, too small is nearest to zero. Past
            // even a long double, only a negative exponent makes a number that small.
            long double wide = 0.0L;
            const std::from_chars_result w = std::from_chars(first, last, wide);
            const bool tiny = w.ec == std::errc()
                                  ? std::fabs(wide) < 1.0L
                                  : token.find("e-") != token.npos || token.find("E-") != token.npos;
            if (!tiny)
                Fail(m_line, Quoted(token) + " is beyond the range of 32-bit floats");
            return *first == '-' ? -0.0f : 0.0f;
        }
        if (!std::isfinite(f))
            Fail(m_line, Quoted(token) + " is not a finite number");
        return f;
    }

    void Face()
    {
        const std::size_t face = m_polygons.corners.size() + 1;
        const std::size_t corners = m_tokens.size() - 1;
        if (corners < 3)
            Fail(m_line, "face " + std::to_string(face) + " has " + std::to_string(corners) +
                             (corners == 1 ? " corner" : " corners") + "; a face needs at least 3");
        for (std::size_t c = 1; c < m_tokens.size(); ++c)
            m_polygons.indices.push_back(Corner(m_tokens[c], face));
        m_polygons.corners.push_back(std::uint32_t(corners));
        m_polygons.lines.push_back(m_line);
    }

    /// The 0-based vertex of a corner ("v", "v/vt", "v//vn" or "v/vt/vn"). Vertices named
    /// ahead of the latest are checked once the file is read.
    std::uint32_t Corner(std::string_view token, std::size_t face)
    {
        const std::string_view vertex = WithoutPlus(token.substr(0, token.find('/')));
        long long index = 0;
        const std::from_chars_result r = std::from_chars(vertex.data(), vertex.data() + vertex.size(), index);
        if (vertex.empty() || r.ptr != vertex.data() + vertex.size() ||
            (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
            Fail(m_line, Quoted(token) + " is not a vertex index");
        const std::size_t count = m_polygons.positions.size();
        const auto refers = [&] {
            return "face " + std::to_string(face) + " refers to vertex " + std::string(vertex);
        };
        if (r.ec == std::errc() && index == 0)
            Fail(m_line, refers() + "; vertices count from 1");
        if (vertex[0] == '-') {
            const unsigned long long back = 0ULL - static_cast<unsigned long long>(index);
            if (r.ec != std::errc() || back > count)
                Fail(m_line,
                     refers() + ", before the first of the " + std::to_string(count) + " vertices above it");
            return std::uint32_t(count - back);
        }
        const unsigned long long number = r.ec == std::errc()
                                              ? static_cast<unsigned long long>(index)
                                              : std::numeric_limits<unsigned long long>::max();
        if (number > m_largest) {
            m_largest = number;
            m_largestText = std::string(vertex);
            m_largestLine = m_line;
            m_largestFace = face;
        }
        return std::uint32_t(number - 1); // meaningful only when it passes the check at the end
    }

    const std::string m_file;
    const QByteArray& m_text;
    std::size_t m_line = 0;
    std::vector<std::string_view> m_tokens;
    Polygons m_polygons;
    unsigned long long m_largest = 0; // the largest 1-based vertex named, and where
    std::string m_largestText;
    std::size_t m_largestLine = 0, m_largestFace = 0;
};

Polygons ReadPolygons(const QString& file)
{
    const QByteArray text = ReadInputFile(file, MaxObjFileBytes);
    Polygons polygons = ObjParser(file, text).Parse();
    if (polygons.corners.empty())
        throw std::runtime_error(file.toStdString() + " holds no faces");
    return polygons;
}

/// The index of the first face that is not a quad, or the face count when all are.
std::size_t FirstNotQuad(const Polygons& polygons)
{
    return std::size_t(std::find_if(polygons.corners.begin(), polygons.corners.end(),
                                    [](std::uint32_t n) { return n != 4; }) -
                       polygons.corners.begin());
}

MeshData ToMesh(Polygons polygons, bool quads, const QString& file)
{
    MeshData data;
    data.quads = quads;
    data.positions = std::move(polygons.positions);
    if (quads) {
        const std::size_t f = FirstNotQuad(polygons);
        if (f < polygons.corners.size())
            throw std::runtime_error(file.toStdString() + ": line " + std::to_string(polygons.lines[f]) +
                                         ": face " + std::to_string(f + 1) + " has " +
                                         std::to_string(polygons.corners[f]) +
                                         " corners; read it with \"faces\": \"triangles\"");
        data.indices = std::move(polygons.indices);
        return data;
    }
    std::size_t triangles = 0;
    for (const std::uint32_t n : polygons.corners)
        triangles += n - 2;
    data.indices.reserve(3 * triangles);
    FaceTriangulator triangulator;
    std::size_t first = 0;
    for (const std::uint32_t n : polygons.corners) {
        triangulator.Split(data.positions, &polygons.indices[first], n, data.indices);
        first += n;
    }
    return data;
}

/// The name as it can stand on an "o" line without ending or continuing it.
QByteArray LineName(const QString& name)
{
    QString line = name;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QLatin1Char('\\')))
        line.chop(1);
    return line.toUtf8();
}

} // namespace

MeshData ReadObj(const QString& file, bool quads) { return ToMesh(ReadPolygons(file), quads, file); }

MeshData ReadObjAnyFaces(const QString& file)
{
    Polygons polygons = ReadPolygons(file);
    const bool quads = FirstNotQuad(polygons) == polygons.corners.size();
    return ToMesh(std::move(polygons), quads, file);
}

QByteArray WriteObj(const mudbox::Geometry* g)
{
    QByteArray out = "o " + LineName(g->Name()) + '\n';
    const mudbox::Mesh* mesh = g->CurrentLevel();
    if (!mesh)
        return out;
    const mudbox::Matrix m = g->Transform()->LocalToWorld();
    // 9 significant digits give back the very same 32-bit float when read.
    auto number = [](float f) { return QByteArray::number(double(f), 'g', 9); };
    for (std::uint32_t i = 0; i < mesh->VertexCount(); ++i) {
        const mudbox::Vector p = m.Transform(mesh->VertexPosition(i), 1.0f);
        out += "v " + number(p.x) + ' ' + number(p.y) + ' ' + number(p.z) + '\n';
    }
    for (std::uint32_t f = 0; f < mesh->FaceCount(); ++f) {
        out += 'f';
        for (int c = 0; c < mesh->CornersPerFace(); ++c)
            out += ' ' + QByteArray::number(mesh->Index(f, std::uint32_t(c)) + 1);
        out += '\n';
    }
    return out;
}

} // namespace minihost
