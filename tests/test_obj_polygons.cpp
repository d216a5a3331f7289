// OBJ polygon faces read as triangles: a concave face is covered exactly once with its own
// winding wherever its list of corners starts, checked as a whole on a closed prism built on it;
// a convex face keeps the fan from its first corner, and so does a face that crosses itself or
// has no area (one that touches itself gets one or the other, never a triangle wound backwards).
// The trees the ear test searches find a corner in a triangle exactly when one is there.

#include "HostFixture.h"

#include "ObjFiles.h"
#include "PointTree.h"
#include "RunTree.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Point {
    double x = 0.0, y = 0.0, z = 0.0;
};
using Ring = std::vector<Point>;

Point operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point operator+(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point operator*(const Point& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
Point Cross(const Point& a, const Point& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Point& a) { return std::sqrt(Dot(a, a)); }

/// The point as a 32-bit float stores it: expectations are about the corners as read. Through
/// memory the compiler must keep: GCC 12's vectorizer at -O2 drops the rounding of two coordinates
/// narrowed and widened again side by side, which shows far from the origin.
Point Stored(const Point& p)
{
    const volatile float stored[3] = {float(p.x), float(p.y), float(p.z)};
    return {stored[0], stored[1], stored[2]};
}

/// Twice the ring's area along its normal, as a vector.
Point Newell(const Ring& ring)
{
    Point sum;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i)
        sum = sum + Cross(ring[i] - ring[0], ring[i + 1] - ring[0]);
    return sum;
}

/// A ring in the xy plane, counter-clockwise, from x y pairs.
Ring Flat(std::initializer_list<std::pair<double, double>> xy)
{
    Ring ring;
    for (const auto& [x, y] : xy)
        ring.push_back({x, y, 0.0});
    return ring;
}

/// A comb of `teeth` teeth 1 wide and 2 long, 1 apart, on a base 1 high.
Ring Comb(int teeth)
{
    Ring ring = {{0, 0, 0}, {2.0 * teeth - 1, 0, 0}};
    for (int t = teeth - 1; t >= 0; --t) {
        const double left = 2.0 * t, right = left + 1;
        ring.insert(ring.end(), {{right, t == teeth - 1 ? 0.0 : 1.0, 0}, {right, 3, 0}, {left, 3, 0}});
        if (t > 0)
            ring.push_back({left, 1, 0});
    }
    ring.erase(ring.begin() + 2); // the right end of the base is the last tooth's corner
    return ring;
}

/// A star of `points` points between radii 2 and inner; a regular polygon when inner is 2.
Ring Star(int points, double inner)
{
    Ring ring;
    for (int i = 0; i < 2 * points; ++i) {
        const double angle = M_PI * i / points, radius = i % 2 == 0 ? 2.0 : inner;
        ring.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
    }
    return ring;
}

/// An arm 0.3 wide winding one and a half turns out from the centre.
Ring SpiralArm(int steps)
{
    Ring outer, inner;
    for (int k = 0; k <= steps; ++k) {
        const double angle = 3.0 * M_PI * k / steps, radius = 1.0 + 0.35 * angle;
        const Point along{std::cos(angle), std::sin(angle), 0};
        outer.push_back(along * (radius + 0.15));
        inner.push_back(along * (radius - 0.15));
    }
    Ring ring(outer.begin(), outer.end());
    ring.insert(ring.end(), inner.rbegin(), inner.rend());
    return ring;
}

struct ConcaveCase {
    const char* name;
    Ring ring; // counter-clockwise in the xy plane
    double area;
};

const ConcaveCase ConcaveCases[] = {
    {"dart", Flat({{0, 2}, {0.6, 1}, {0, 0}, {2, 1}}), 1.4},
    {"notched pentagon", Flat({{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}), 3},
    {"L", Flat({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}), 3},
    {"L with corners on straight edges",
     Flat({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}}), 3},
    {"comb of four teeth", Comb(4), 15},
    {"star of ten points", Star(10, 0.8), 10 * 2 * 0.8 * std::sin(M_PI / 10)},
    // Its area as the shoelace formula gives it, checked against the triangles' sum below.
    {"spiral arm", SpiralArm(16), 0},
};

/// The ring rotated about an oblique axis and moved away from the origin: the plane of the face
/// is no plane of the axes, and its corners are rounded.
Ring Tilted(const Ring& ring)
{
    const Point axis = Point{1, 2, 3} * (1.0 / std::sqrt(14.0));
    const double c = std::cos(0.9), s = std::sin(0.9);
    Ring out;
    for (const Point& p : ring)
        out.push_back(p * c + Cross(axis, p) * s + axis * (Dot(axis, p) * (1 - c)) + Point{100, -40, 25});
    return out;
}

/// The ring bent out of its plane, by up to about a tenth of its size.
Ring Bent(const Ring& ring)
{
    Ring out;
    for (const Point& p : ring)
        out.push_back({p.x, p.y, 0.1 * std::sin(p.x) * std::cos(0.7 * p.y)});
    return out;
}

Ring Stored(const Ring& ring)
{
    Ring out;
    for (const Point& p : ring)
        out.push_back(Stored(p));
    return out;
}

QByteArray Vertex(const Point& p)
{
    return "v " + QByteArray::number(p.x, 'g', 17) + ' ' + QByteArray::number(p.y, 'g', 17) + ' ' +
           QByteArray::number(p.z, 'g', 17) + '\n';
}

/// OBJ text of the face alone: vertices 1 to n, then the face.
QByteArray FaceObj(const Ring& face)
{
    QByteArray text;
    for (const Point& p : face)
        text += Vertex(p);
    text += 'f';
    for (std::size_t i = 1; i <= face.size(); ++i)
        text += ' ' + QByteArray::number(qulonglong(i));
    return text + '\n';
}

/// OBJ text of a closed prism with the face on top: the face first (vertices 1 to n), then a
/// copy of it moved back along its normal and reversed, then a quad wall on each edge.
QByteArray PrismObj(const Ring& face)
{
    const Point back = Newell(face) * (-1.0 / std::sqrt(Length(Newell(face))));
    QByteArray text = FaceObj(face);
    const auto n = qulonglong(face.size());
    for (const Point& p : face)
        text += Vertex(Stored(p + back));
    text += 'f';
    for (qulonglong i = 2 * n; i > n; --i)
        text += ' ' + QByteArray::number(i);
    text += '\n';
    for (qulonglong i = 1; i <= n; ++i) {
        const qulonglong j = i % n + 1;
        text += "f " + QByteArray::number(j) + ' ' + QByteArray::number(i) + ' ' + QByteArray::number(i + n) +
                ' ' + QByteArray::number(j + n) + '\n';
    }
    return text;
}

Ring Rotated(const Ring& ring, std::size_t start, bool reversed)
{
    Ring out(ring.begin() + std::ptrdiff_t(start), ring.end());
    out.insert(out.end(), ring.begin(), ring.begin() + std::ptrdiff_t(start));
    if (reversed)
        std::reverse(out.begin(), out.end());
    return out;
}

double ShoelaceArea(const Ring& ring) { return 0.5 * Length(Newell(ring)); }

class ObjPolygonTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    minihost::MeshData Read(const QByteArray& text)
    {
        return minihost::ReadObj(WriteTestFile(dir.path(), QStringLiteral("face.obj"), text), false);
    }

    /// Reads a closed prism built on face (stored corners) and checks it: every edge in exactly
    /// two triangles, once each way, so that the triangles on the face use each of its edges
    /// once and each of their own twice; none of them wound against the face, nor of no area
    /// unless the face touches itself (where a triangle may join two corners at one place); and
    /// when area is above 0, their areas adding up to it within the relative tolerance.
    void ExpectCoveredOnce(const Ring& face, double area, double tolerance, bool touching = false)
    {
        const minihost::MeshData mesh = Read(PrismObj(face));
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3)
            for (std::size_t s = 0; s < 3; ++s)
                ++edges[{mesh.indices[t + s], mesh.indices[t + (s + 1) % 3]}];
        int unpaired = 0;
        for (const auto& [edge, count] : edges) {
            const auto twin = edges.find({edge.second, edge.first});
            unpaired += count != 1 || twin == edges.end() || twin->second != 1;
        }
        EXPECT_EQ(unpaired, 0) << "edges not shared by exactly two triangles in opposite directions";

        const Point normal = Newell(face);
        double sum = 0.0;
        int onFace = 0, backwards = 0;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            const std::uint32_t* i = &mesh.indices[t];
            if (std::max({i[0], i[1], i[2]}) >= face.size())
                continue;
            const auto at = [&](std::uint32_t v) {
                return Point{mesh.positions[v].x, mesh.positions[v].y, mesh.positions[v].z};
            };
            const Point twice = Cross(at(i[1]) - at(i[0]), at(i[2]) - at(i[0]));
            ++onFace;
            backwards += touching ? Dot(twice, normal) < 0.0 : Dot(twice, normal) <= 0.0;
            sum += 0.5 * Length(twice);
        }
        EXPECT_EQ(onFace, int(face.size()) - 2);
        EXPECT_EQ(backwards, 0) << "triangles wound against the face";
        if (area > 0.0) {
            EXPECT_NEAR(sum, area, tolerance * area) << "the triangles' areas do not add up to the face's";
        }
    }

    /// Whether the face, read alone, reads as the fan from its first corner.
    bool ReadsAsFan(const Ring& face)
    {
        std::vector<std::uint32_t> fan;
        for (std::uint32_t c = 1; c + 1 < face.size(); ++c)
            fan.insert(fan.end(), {0, c, c + 1});
        return Read(FaceObj(face)).indices == fan;
    }

    QTemporaryDir dir;
};

TEST_F(ObjPolygonTest, ConcaveFacesAreCoveredOnceWhereverTheyStart)
{
    const struct {
        const char* name;
        Ring (*place)(const Ring&);
        double tolerance; // of the area, relative
    } placings[] = {
        {"in the xy plane", [](const Ring& r) { return r; }, 1e-6},
        {"tilted, far from the origin", Tilted, 1e-5},
        {"bent out of its plane", Bent, -1},
    };
    for (const ConcaveCase& c : ConcaveCases) {
        const double area = c.area > 0 ? c.area : ShoelaceArea(Stored(c.ring));
        for (const auto& placing : placings) {
            const Ring face = Stored(placing.place(c.ring));
            for (std::size_t start = 0; start < face.size(); ++start)
                for (const bool reversed : {false, true}) {
                    SCOPED_TRACE(std::string(c.name) + ", " + placing.name + ", from corner " +
                                 std::to_string(start) + (reversed ? ", reversed" : ""));
                    ExpectCoveredOnce(Rotated(face, start, reversed), placing.tolerance > 0 ? area : 0.0,
                                      placing.tolerance);
                }
        }
    }
}

TEST_F(ObjPolygonTest, TheDartOfTwoTrianglesReadsWithItsOwnArea)
{
    // The fan from the first corner would cover 2.6, one triangle of it wound backwards.
    const minihost::MeshData mesh = Read("v 0 2 0\nv 0.6 1 0\nv 0 0 0\nv 2 1 0\nf 1 2 3 4\n");
    ASSERT_EQ(mesh.FaceCount(), 2u);
    double sum = 0.0;
    for (std::size_t t = 0; t < 6; t += 3) {
        const mudbox::Vector &a = mesh.positions[mesh.indices[t]], &b = mesh.positions[mesh.indices[t + 1]],
                             &c = mesh.positions[mesh.indices[t + 2]];
        const double twice = double(b.x - a.x) * double(c.y - a.y) - double(b.y - a.y) * double(c.x - a.x);
        EXPECT_GT(twice, 0.0) << "triangle " << t / 3 << " wound backwards";
        sum += 0.5 * std::fabs(twice);
    }
    EXPECT_NEAR(sum, 1.4, 1e-6);
}

/// A band 1 long and 1e-7 high along the x axis whose sides zigzag together by 1e-7 every 0.1.
Ring ZigzagSliver()
{
    Ring bottom, top;
    for (int k = 0; k <= 10; ++k) {
        const double y = k % 2 == 0 ? 0.0 : 1e-7;
        bottom.push_back({k / 10.0, y, 0});
        top.push_back({k / 10.0, y + 1e-7, 0});
    }
    bottom.insert(bottom.end(), top.rbegin(), top.rend());
    return bottom;
}

TEST_F(ObjPolygonTest, NotchesAreFoundOnTheCornerWhereverTheFaceLiesAndHoweverLongItsSides)
{
    // Each reads as the fan when a corner's turn is weighed against the face's largest coordinate
    // or its longest side: a notch a few float steps deep beside those counts as straight.
    const struct {
        const char* name;
        Ring face;
    } cases[] = {
        {"L a million from the origin",
         Flat({{1e6 + 1, 0}, {1e6 + 1, 0.5}, {1e6 + 0.5, 0.5}, {1e6 + 0.5, 1}, {1e6, 1}, {1e6, 0}})},
        {"quad a million long with a notch", Flat({{0, 0}, {1e6, 0}, {0, 1}, {0.5, 0.5}})},
        {"zigzag sliver 1e-7 high", ZigzagSliver()},
    };
    for (const auto& c : cases) {
        const Ring face = Stored(c.face);
        for (std::size_t start = 0; start < face.size(); ++start)
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", from corner " + std::to_string(start) +
                             (reversed ? ", reversed" : ""));
                ExpectCoveredOnce(Rotated(face, start, reversed), ShoelaceArea(face), 1e-6);
            }
    }
}

/// A C: the half of an annulus 10 wide (outer radius 5, inner 4) that opens towards +x, about
/// centre in the plane z = centre.z, each arc in `segments` segments.
Ring CShape(const Point& centre, int segments)
{
    Ring ring;
    for (int k = 0; k <= segments; ++k) {
        const double angle = M_PI / 2 + M_PI * k / segments;
        ring.push_back(centre + Point{5 * std::cos(angle), 5 * std::sin(angle), 0});
    }
    for (int k = segments; k >= 0; --k) {
        const double angle = M_PI / 2 + M_PI * k / segments;
        ring.push_back(centre + Point{4 * std::cos(angle), 4 * std::sin(angle), 0});
    }
    return ring;
}

/// The corners of the one face of an OBJ fixture, as written (the fixture writes them as 32-bit
/// floats hold them).
Ring FixtureFace(const char* name)
{
    QFile file(QStringLiteral(TARVEX_FIXTURES_DIR "/") + QLatin1String(name));
    Ring ring;
    if (!file.open(QIODevice::ReadOnly))
        return ring;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("v ")) {
            const QList<QByteArray> xyz = line.split(' ');
            ring.push_back({xyz[1].toDouble(), xyz[2].toDouble(), xyz[3].toDouble()});
        }
    return ring;
}

TEST_F(ObjPolygonTest, FinelyCurvedFacesAreCoveredOnceNearAndFarFromTheOrigin)
{
    // Each inward corner of the curve turns by less than rounding its corners to floats can bend
    // it, so that, corner by corner, each face reads as convex; its fan from the first corner
    // fills in the hollow of the curve with triangles wound backwards.
    const struct {
        const char* name;
        Ring face;
        std::vector<std::size_t> starts;
    } cases[] = {
        {"building with a curved courtyard wall, in map coordinates",
         FixtureFace("courtyard_building.obj"),
         {0, 2, 3, 25, 49}},
        {"C in 256 segments an arc at (1e4, 1e4, 1e4)", CShape({1e4, 1e4, 1e4}, 256), {0, 128, 257, 400}},
        {"C in 8192 segments an arc about the origin", CShape({0, 0, 0}, 8192), {0, 8193}},
    };
    for (const auto& c : cases) {
        const Ring face = Stored(c.face);
        ASSERT_GE(face.size(), 50u) << c.name;
        for (const std::size_t start : c.starts)
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", from corner " + std::to_string(start) +
                             (reversed ? ", reversed" : ""));
                ExpectCoveredOnce(Rotated(face, start, reversed), ShoelaceArea(face), 1e-6);
            }
    }
}

TEST_F(ObjPolygonTest, RepeatedCornersAreCoveredAsIfTheRepeatWereNotThere)
{
    // An L of area 3, vertices 1 to 6 counter-clockwise from the origin, named as listed, and
    // vertex 7 a second one at the place of vertex 2: from any of these first corners, its fan has
    // a triangle wound backwards.
    const QByteArray l = "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\nv 2 0 0\n";
    const struct {
        const char* name;
        const char* face;
        int repeats;
    } cases[] = {
        {"twice in a row", "f 2 2 3 4 5 6 1\n", 1},
        {"three times in a row at the notch", "f 3 4 4 4 5 6 1 2\n", 2},
        {"the first again at the end", "f 5 6 1 2 3 4 5\n", 1},
        {"the first again at the end and twice at the start", "f 6 6 1 2 3 4 5 6\n", 2},
        {"repeated in two places", "f 2 2 3 4 5 5 6 1\n", 2},
        {"two vertices at one place in a row", "f 2 7 3 4 5 6 1\n", 1},
        {"the first's place again at the end, by another vertex", "f 2 3 4 5 6 1 7\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const minihost::MeshData mesh = Read(l + c.face);
        const int corners = int(std::count(c.face, c.face + std::strlen(c.face), ' '));
        ASSERT_EQ(int(mesh.FaceCount()), corners - 2);
        double sum = 0.0;
        int backwards = 0, flat = 0;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            const mudbox::Vector &a = mesh.positions[mesh.indices[t]],
                                 &b = mesh.positions[mesh.indices[t + 1]],
                                 &d = mesh.positions[mesh.indices[t + 2]];
            const double twice =
                double(b.x - a.x) * double(d.y - a.y) - double(b.y - a.y) * double(d.x - a.x);
            backwards += twice < 0.0;
            flat += twice == 0.0;
            sum += 0.5 * std::fabs(twice);
        }
        EXPECT_EQ(backwards, 0);
        EXPECT_EQ(flat, c.repeats);
        EXPECT_DOUBLE_EQ(sum, 3.0);
    }
}

/// The outer rings of real map and CAD polygons, keyed by what they are: "strict" for simple
/// rings, "touching" for rings that touch themselves, "crossing" for rings whose edges cross,
/// "degenerate" for rings of no area.
std::vector<std::pair<std::string, std::pair<std::string, Ring>>> FixtureRings()
{
    std::vector<std::pair<std::string, std::pair<std::string, Ring>>> rings;
    const QDir dir(QStringLiteral(TARVEX_FIXTURES_DIR "/polygons/rings"));
    for (const QString& file : dir.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (file == "index.json" || !f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject record = QJsonDocument::fromJson(f.readAll()).object();
        // Integer corners, which 32-bit floats store exactly.
        if (record["coords"].toString() != "int")
            continue;
        Ring ring;
        for (const QJsonValue& p : record["ring"].toArray()) {
            const Point point{p.toArray()[0].toDouble(), p.toArray()[1].toDouble(), 0};
            if (ring.empty() || point.x != ring.back().x || point.y != ring.back().y)
                ring.push_back(point);
        }
        if (ring.front().x == ring.back().x && ring.front().y == ring.back().y)
            ring.pop_back();
        rings.push_back({record["check"].toString().toStdString(),
                         {record["name"].toString().toStdString(), std::move(ring)}});
    }
    return rings;
}

TEST_F(ObjPolygonTest, MapAndCadPolygonsAreCoveredOnceOrKeepTheFan)
{
    std::map<std::string, int> kinds;
    for (const auto& [check, named] : FixtureRings()) {
        const auto& [name, ring] = named;
        const double area = ShoelaceArea(ring);
        for (const std::size_t start : {std::size_t(0), ring.size() / 3})
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(name + " (" + check + "), from corner " + std::to_string(start) +
                             (reversed ? ", reversed" : ""));
                const Ring face = Rotated(ring, start, reversed);
                if (check == "crossing" || check == "degenerate")
                    EXPECT_TRUE(ReadsAsFan(face));
                else if (check == "strict" || !ReadsAsFan(face)) // touching: one or the other
                    ExpectCoveredOnce(face, area, 1e-12, check == "touching");
            }
        ++kinds[check];
    }
    EXPECT_GE(kinds["strict"], 30) << "fixture folder: " << TARVEX_FIXTURES_DIR;
    EXPECT_GE(kinds["touching"], 5);
    EXPECT_GE(kinds["crossing"], 4);
    EXPECT_GE(kinds["degenerate"], 2);
}

TEST_F(ObjPolygonTest, ConvexFacesAndFacesThatCannotBeCoveredOnceKeepTheFan)
{
    // Corners on the hypotenuse at ninths, which floats round off the line either way.
    Ring hypotenuse = Flat({{10.3, 10.3}, {11.3, 10.3}});
    for (int k = 1; k < 9; ++k)
        hypotenuse.push_back({11.3 - k / 9.0, 10.3 + k / 9.0, 0});
    hypotenuse.push_back({10.3, 11.3, 0});
    const struct {
        const char* name;
        Ring face;
    } cases[] = {
        {"square starting at a corner on a straight edge",
         Flat({{0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}, {0, 0}})},
        {"triangle with corners on its hypotenuse, rounded", hypotenuse},
        {"regular hexagon, tilted far from the origin", Tilted(Star(3, 2.0))},
        {"quad bent out of its plane", {{0, 0, 0}, {1, 0, 0.4}, {1, 1, 0}, {0, 1, 0.4}}},
        {"pentagon crossing itself", Flat({{0, 0}, {4, 0}, {4, 2}, {1, -1}, {0, 2}})},
        {"hexagon crossing itself into two loops of unequal size",
         Flat({{0, 0}, {3, 3}, {3, 0}, {0, 2}, {-1, 2}, {-1, 0}})},
        {"figure eight of equal loops: no area", Flat({{0, 0}, {1, 1}, {1, 0}, {0, 1}})},
        {"corners on a line: no area", Flat({{0, 0}, {1, 0}, {3, 0}, {2, 0}, {1, 0}})},
        {"spike out and back: no area", Flat({{0, 0}, {1, 1}, {2, 2}, {1, 1}})},
        {"notched square with a spike straight out of its plane: its shadow touches itself",
         {{1, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 1, 0}, {0.5, 1, 5}, {0.5, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ReadsAsFan(Stored(c.face)));
    }
}

/// A star of corners at even angles, each at a radius between 1 and 100,000 drawn evenly in its
/// logarithm: the triangle of a corner far out between two near the middle is long and thin.
Ring RandomRadiusStar(int corners, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> exponent(0.0, 5.0);
    Ring ring;
    for (int i = 0; i < corners; ++i) {
        const double angle = 2 * M_PI * i / corners, radius = std::pow(10.0, exponent(random));
        ring.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
    }
    return ring;
}

TEST_F(ObjPolygonTest, AStarOfLongThinSpikesIsCoveredOnce)
{
    // Large enough that the ear tests outgrow the boxes of corners grouped by place.
    const Ring face = Stored(RandomRadiusStar(5000, 3));
    for (const std::size_t start : {std::size_t(0), std::size_t(1234)})
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE("from corner " + std::to_string(start) + (reversed ? ", reversed" : ""));
            ExpectCoveredOnce(Rotated(face, start, reversed), ShoelaceArea(face), 1e-9);
        }
}

/// Whether p lies in the triangle a, b, c (counter-clockwise) or within margin of it, as a turn.
bool Near(const minihost::PlanePoint& a, const minihost::PlanePoint& b, const minihost::PlanePoint& c,
          const minihost::PlanePoint& p, double margin)
{
    const auto turn = [](const minihost::PlanePoint& s, const minihost::PlanePoint& t,
                         const minihost::PlanePoint& u) {
        return (t.x - s.x) * (u.y - s.y) - (t.y - s.y) * (u.x - s.x);
    };
    return turn(a, b, p) >= -margin && turn(b, c, p) >= -margin && turn(c, a, p) >= -margin;
}

/// The search of the tree in the triangle, to its end: whether it finds a listed point near it.
template <class Tree>
bool Finds(const Tree& tree, const std::vector<minihost::PlanePoint>& points, const std::vector<char>& listed,
           const std::array<std::uint32_t, 3>& corners, double margin)
{
    const minihost::PlanePoint &a = points[corners[0]], &b = points[corners[1]], &c = points[corners[2]];
    tree.Start(a, b, c, margin);
    for (;;)
        if (const int found = tree.Step([&](std::uint32_t p) {
                return listed[p] && p != corners[0] && p != corners[1] && p != corners[2] &&
                       Near(a, b, c, points[p], margin);
            }))
            return found > 0;
}

TEST(BlockerTrees, FindAPointInATriangleExactlyWhenOneIsThere)
{
    // Both trees are pruned by bounds, which must never leave out a point near the triangle:
    // checked against looking at every point, for triangles of corners next to each other along
    // the ring (thin ones far out among them) and of corners anywhere, before and after points
    // are taken out.
    const struct {
        const char* name;
        Ring ring;
    } cases[] = {
        {"star of random radii", RandomRadiusStar(3000, 5)},
        {"spiral arm", SpiralArm(1500)},
        {"comb", Comb(700)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<minihost::PlanePoint> points;
        for (const Point& p : c.ring)
            points.push_back({p.x, p.y});
        const auto n = std::uint32_t(points.size());
        std::mt19937 random(11);
        std::vector<std::uint32_t> chosen;
        std::vector<char> listed(n, 0);
        for (std::uint32_t i = 0; i < n; ++i)
            if (random() % 3 != 0) {
                chosen.push_back(i);
                listed[i] = 1;
            }
        minihost::PointTree byPlace;
        minihost::RunTree byRun;
        byPlace.Build(points, chosen);
        byRun.Build(points, chosen);
        const double margin = 1e-12;
        for (int round = 0; round < 2; ++round) {
            int found = 0, mismatches = 0;
            for (int t = 0; t < 3000; ++t) {
                const std::uint32_t i = random() % n;
                std::array<std::uint32_t, 3> corners = {i, (i + 1) % n, (i + 2) % n};
                if (t % 2 == 1)
                    corners = {i, std::uint32_t(random() % n), std::uint32_t(random() % n)};
                const minihost::PlanePoint &a = points[corners[0]], &b = points[corners[1]],
                                           &d = points[corners[2]];
                if ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x) < 0.0)
                    std::swap(corners[1], corners[2]);
                bool any = false;
                for (std::uint32_t p = 0; p < n && !any; ++p)
                    any = listed[p] && p != corners[0] && p != corners[1] && p != corners[2] &&
                          Near(points[corners[0]], points[corners[1]], points[corners[2]], points[p], margin);
                found += any;
                mismatches += Finds(byPlace, points, listed, corners, margin) != any;
                mismatches += Finds(byRun, points, listed, corners, margin) != any;
            }
            EXPECT_EQ(mismatches, 0) << "in round " << round;
            EXPECT_GT(found, 100) << "too few triangles hold a point to tell";
            // Half the listed points out, as corners turn convex.
            for (const std::uint32_t p : chosen)
                if (listed[p] && random() % 2 == 0) {
                    listed[p] = 0;
                    byPlace.Remove(p);
                    byRun.Remove(p);
                }
        }
    }
}

} // namespace
