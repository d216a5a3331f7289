// libFuzzer target for the host's OBJ reader with faces read as triangles; the input is the file.
// A file is either refused with std::runtime_error or read into n - 2 triangles of its own corners
// for every face of n corners. A face that lies in a plane across an axis (every corner with the
// same x, y or z, so seen along its normal without rounding) and is surely simple must be covered
// by triangles wound as the face whose areas add up to its own: also one that turns the other way
// at some corners by less than rounding its corners to floats can bend them (a finely divided
// curve), which the reader may take as convex corner by corner but must not fan where its fan
// does not hold.
//
// Built by scripts/fuzz (clang, libFuzzer); its seed corpus is fuzz/corpus/fuzz_obj_reading/.

#include "ObjFiles.h"

#include "fuzz/FuzzCheck.h"

#include <QString>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Faces of more corners are not checked for simplicity, which takes time quadratic in them.
constexpr std::size_t kMostCheckedCorners = 128;

// A sign is taken as sure when the value stands this far from zero relative to the size of the
// terms it is the difference of: thousands of times what double rounding of float coordinates can
// do, so that the reader's own arithmetic cannot see it otherwise. Whether a corner is off an
// edge that is not its own is also asked to be sure at the face's scale: the corner this far from
// the edge's line relative to the face's size. A face decided by a value nearer zero (a corner
// almost on a far edge, a spike almost folded back) is ill-conditioned, and left unchecked.
constexpr double kSure = 1e-12;

using Point = std::array<double, 2>;

float Coordinate(const mudbox::Vector& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

/// The file the reader is handed; made once, removed at exit.
class InputFile {
  public:
    InputFile()
    {
        const char* dir = std::getenv("TMPDIR");
        m_path = std::string(dir && *dir ? dir : "/tmp") + "/fuzz_obj_reading.XXXXXX";
        m_fd = mkstemp(m_path.data());
        FUZZ_CHECK(m_fd >= 0);
    }
    ~InputFile()
    {
        close(m_fd);
        unlink(m_path.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    QString Write(const std::uint8_t* data, std::size_t size) const
    {
        FUZZ_CHECK(ftruncate(m_fd, 0) == 0);
        FUZZ_CHECK(pwrite(m_fd, data, size, 0) == static_cast<ssize_t>(size));
        return QString::fromLocal8Bit(m_path.c_str());
    }

  private:
    std::string m_path;
    int m_fd = -1;
};

/// Every face's corners (0-based vertices) of a file the reader has read, found anew from its
/// text: lines ended by \n or \r, # comments, tokens between spaces and tabs, the vertex of a
/// corner before its first slash, negative ones counting back from the latest vertex.
std::vector<std::vector<std::uint32_t>> FaceCorners(std::string_view text, std::size_t& vertices)
{
    std::vector<std::vector<std::uint32_t>> faces;
    vertices = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        line = line.substr(0, line.find('#'));
        std::vector<std::string_view> tokens;
        for (std::size_t i = 0; i < line.size();) {
            const std::size_t start = line.find_first_not_of(" \t", i);
            if (start == line.npos)
                break;
            const std::size_t stop = std::min(line.find_first_of(" \t", start), line.size());
            tokens.push_back(line.substr(start, stop - start));
            i = stop;
        }
        if (tokens.empty())
            continue;
        if (tokens[0] == "v")
            ++vertices;
        if (tokens[0] != "f")
            continue;
        std::vector<std::uint32_t> face;
        for (std::size_t t = 1; t < tokens.size(); ++t) {
            std::string_view number = tokens[t].substr(0, tokens[t].find('/'));
            if (number.size() > 1 && number[0] == '+' && number[1] != '+' && number[1] != '-')
                number.remove_prefix(1);
            long long index = 0;
            const auto r = std::from_chars(number.data(), number.data() + number.size(), index);
            FUZZ_CHECK(r.ec == std::errc() && r.ptr == number.data() + number.size() && index != 0);
            const long long vertex = index < 0 ? static_cast<long long>(vertices) + index : index - 1;
            FUZZ_CHECK(vertex >= 0);
            face.push_back(static_cast<std::uint32_t>(vertex));
        }
        faces.push_back(std::move(face));
    }
    return faces;
}

/// The sign of l - r when it is sure (see kSure), and not within least of zero, else 0.
int SureSign(double l, double r, double least)
{
    const double d = l - r;
    if (std::fabs(d) <= std::max(kSure * (std::fabs(l) + std::fabs(r)), least))
        return 0;
    return d > 0 ? 1 : -1;
}

/// Twice the signed area of triangle a, b, c: positive when it turns counter-clockwise.
double Twice(const Point& a, const Point& b, const Point& c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

/// The sure turn of a, b, c (see SureSign), or 0; with c surely more than distance from the line
/// through a and b.
int SureTurn(const Point& a, const Point& b, const Point& c, double distance)
{
    const double least = distance * std::hypot(b[0] - a[0], b[1] - a[1]);
    return SureSign((b[0] - a[0]) * (c[1] - a[1]), (b[1] - a[1]) * (c[0] - a[0]), least);
}

enum class Simplicity { Simple, NotSimple, Unsure };

/// Whether the edges a-b and c-d, which share no corner, surely meet (NotSimple), surely do not
/// (Simple), or are too near to tell (Unsure).
Simplicity Apart(const Point& a, const Point& b, const Point& c, const Point& d, double size)
{
    const double distance = kSure * size;
    for (int k = 0; k < 2; ++k)
        if (std::max(a[k], b[k]) + distance < std::min(c[k], d[k]) ||
            std::max(c[k], d[k]) + distance < std::min(a[k], b[k]))
            return Simplicity::Simple;
    const int s1 = SureTurn(a, b, c, distance), s2 = SureTurn(a, b, d, distance);
    const int s3 = SureTurn(c, d, a, distance), s4 = SureTurn(c, d, b, distance);
    if ((s1 != 0 && s1 == s2) || (s3 != 0 && s3 == s4))
        return Simplicity::Simple;
    if (s1 * s2 < 0 && s3 * s4 < 0)
        return Simplicity::NotSimple;
    return Simplicity::Unsure;
}

/// Whether the ring (no two neighbours equal) surely bounds a simple polygon: no two edges meet
/// but neighbours at their shared corner, where they do not fold back over each other.
Simplicity RingSimplicity(const std::vector<Point>& ring, double size)
{
    const std::size_t n = ring.size();
    bool unsure = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = ring[(i + n - 1) % n];
        const Point& b = ring[i];
        const Point& c = ring[(i + 1) % n];
        // Edges leaving b at more than a right angle meet only at b. How a corner turns is asked
        // of its own two edges alone, whatever their length against the face's.
        const double ax = a[0] - b[0], ay = a[1] - b[1], cx = c[0] - b[0], cy = c[1] - b[1];
        if (SureTurn(a, b, c, 0.0) == 0 && SureSign(ax * cx, -ay * cy, 0.0) >= 0)
            unsure = true;
        for (std::size_t j = i + 2; j < n; ++j) {
            if ((j + 1) % n == i)
                continue;
            const Simplicity s = Apart(b, c, ring[j], ring[(j + 1) % n], size);
            if (s == Simplicity::NotSimple)
                return s;
            unsure = unsure || s == Simplicity::Unsure;
        }
    }
    return unsure ? Simplicity::Unsure : Simplicity::Simple;
}

/// Checks the triangles of one face whose corners lie in a plane across an axis.
void CheckArea(const std::vector<mudbox::Vector>& positions, const std::vector<std::uint32_t>& face,
               const std::uint32_t* triangles, std::size_t faceNumber)
{
    int across = -1;
    for (int k = 0; k < 3 && across < 0; ++k) {
        const float level = Coordinate(positions[face[0]], k);
        if (std::all_of(face.begin(), face.end(),
                        [&](std::uint32_t v) { return Coordinate(positions[v], k) == level; }))
            across = k;
    }
    if (across < 0)
        return;
    const int u = (across + 1) % 3, w = (across + 2) % 3;
    const auto point = [&](std::uint32_t v) {
        return Point{Coordinate(positions[v], u), Coordinate(positions[v], w)};
    };

    // A corner where the one before it is (the same vertex twice in a row, the first again at the
    // end, or two vertices at one place) adds nothing to the face.
    std::vector<Point> ring;
    for (const std::uint32_t v : face)
        if (ring.empty() || ring.back() != point(v))
            ring.push_back(point(v));
    while (ring.size() > 1 && ring.back() == ring.front())
        ring.pop_back();
    if (ring.size() < 3)
        return;

    double lo[2] = {ring[0][0], ring[0][1]}, hi[2] = {lo[0], lo[1]};
    for (const Point& p : ring)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    const double size = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    double twiceArea = 0.0;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i)
        twiceArea += Twice(ring[0], ring[i], ring[i + 1]);
    const double orientation = twiceArea < 0.0 ? -1.0 : 1.0;
    if (RingSimplicity(ring, size) != Simplicity::Simple)
        return;

    // Each twice-area term, on either side, is a product of differences of float coordinates: double
    // gives each difference to within half an ulp of itself and the term to within a few ulps of
    // size². The n or so terms of each sum may so differ from the exact ones by some n ulps of
    // size², however far from the origin the face lies (only differences enter), while exactly the
    // sums are equal for any cover of the face by triangles of its corners. A wrong split shows
    // wherever the area it misplaces is larger than that.
    const double tolerance = 32.0 * double(face.size()) * DBL_EPSILON * size * size;
    double covered = 0.0;
    bool backward = false;
    for (std::size_t t = 0; t + 2 < 3 * (face.size() - 2); t += 3) {
        const double twice = Twice(point(triangles[t]), point(triangles[t + 1]), point(triangles[t + 2]));
        covered += std::fabs(twice);
        backward = backward || orientation * twice < -tolerance;
    }
    if (backward || std::fabs(covered - std::fabs(twiceArea)) > tolerance) {
        std::fprintf(stderr, "face %zu (%zu corners): triangles cover %.17g, the face is %.17g%s\n",
                     faceNumber, face.size(), covered / 2.0, std::fabs(twiceArea) / 2.0,
                     backward ? "; a triangle is wound backwards" : "");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const InputFile input;
    minihost::MeshData mesh;
    try {
        mesh = minihost::ReadObj(input.Write(data, size), false);
    } catch (const std::runtime_error&) {
        return 0;
    }
    FUZZ_CHECK(!mesh.quads);

    std::size_t vertices = 0;
    const std::vector<std::vector<std::uint32_t>> faces =
        FaceCorners(std::string_view(reinterpret_cast<const char*>(data), size), vertices);
    FUZZ_CHECK(vertices == mesh.positions.size());
    std::size_t triangles = 0;
    for (const std::vector<std::uint32_t>& face : faces)
        triangles += face.size() - 2;
    FUZZ_CHECK(mesh.indices.size() == 3 * triangles);

    const std::uint32_t* next = mesh.indices.data();
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const std::vector<std::uint32_t>& face = faces[f];
        std::vector<std::uint32_t> own = face;
        std::sort(own.begin(), own.end());
        for (std::size_t i = 0; i < 3 * (face.size() - 2); ++i)
            FUZZ_CHECK(std::binary_search(own.begin(), own.end(), next[i]));
        if (face.size() <= kMostCheckedCorners)
            CheckArea(mesh.positions, face, next, f + 1);
        next += 3 * (face.size() - 2);
    }
    return 0;
}
