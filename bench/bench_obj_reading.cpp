// Reading OBJ files as minihost does for a scenario or an import: a million faces of a grid
// (triangles; quads, read as quads and as triangles; convex hexagons), where splitting faces must
// cost next to nothing beside reading the text, and one face of 10,000 corners that is not convex
// (a star, a comb, a spiral arm), which is split by ear clipping. Then one face of 10,000, 100,000
// and a million corners of shapes that crowd a tree or a grid of its corners (a comb with a long
// spike, a star of long spikes, an L of straight runs), that are convex or cross themselves or
// have no area: the time a corner should stay about the same. Then the sides shared round one
// vertex of as many triangles. Last, one face of 125,000, a million and two million corners of a
// star with radii over five orders of magnitude, a finely divided spiral arm and the comb with a
// spike, which all take ear clipping.
//
// The program uses only ReadObj, so the same file built in another checkout (with its line in
// that checkout's bench/CMakeLists.txt) compares two versions on the same machine.

#include "ObjFiles.h"
#include "mudbox/Mesh.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

QByteArray Vertex(double x, double y)
{
    char line[64];
    std::snprintf(line, sizeof line, "v %.6g %.6g 0\n", x, y);
    return line;
}

QByteArray Face(std::initializer_list<long> corners)
{
    QByteArray line = "f";
    for (const long c : corners)
        line += ' ' + QByteArray::number(qlonglong(c));
    return line + '\n';
}

/// A grid of columns x rows squares, as quads or as two triangles each.
QByteArray Grid(long columns, long rows, bool quads)
{
    QByteArray text;
    for (long j = 0; j <= rows; ++j)
        for (long i = 0; i <= columns; ++i)
            text += Vertex(double(i), double(j));
    for (long j = 0; j < rows; ++j)
        for (long i = 0; i < columns; ++i) {
            const long a = j * (columns + 1) + i + 1, b = a + 1, c = a + columns + 2, d = a + columns + 1;
            text += quads ? Face({a, b, c, d}) : Face({a, b, c}) + Face({a, c, d});
        }
    return text;
}

/// A honeycomb of columns x rows convex hexagons laid like bricks: each row of vertices zigzags,
/// so that a brick's middle corners stand out below and above.
QByteArray Honeycomb(long columns, long rows)
{
    const long width = 2 * columns + 2;
    QByteArray text;
    for (long j = 0; j <= rows; ++j)
        for (long i = 0; i < width; ++i)
            text += Vertex(double(i), double(j) + ((i - j % 2) % 2 == 0 ? 0.25 : -0.25));
    for (long j = 0; j < rows; ++j)
        for (long b = 0; b < columns; ++b) {
            const long low = j * width + 2 * b + j % 2 + 1, high = low + width;
            text += Face({low, low + 1, low + 2, high + 2, high + 1, high});
        }
    return text;
}

QByteArray OneFace(const std::vector<std::pair<double, double>>& corners)
{
    QByteArray text, face = "f";
    for (std::size_t i = 0; i < corners.size(); ++i) {
        text += Vertex(corners[i].first, corners[i].second);
        face += ' ' + QByteArray::number(qulonglong(i + 1));
    }
    return text + face + '\n';
}

/// A star of points / 2 points between radii 1000 and 600.
QByteArray Star(int points)
{
    std::vector<std::pair<double, double>> corners;
    for (int i = 0; i < points; ++i) {
        const double angle = 2.0 * M_PI * i / points, radius = i % 2 == 0 ? 1000.0 : 600.0;
        corners.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return OneFace(corners);
}

/// A comb of points / 4 teeth 1 wide and 29 long, 1 apart, on a base 1 high.
QByteArray Comb(int points)
{
    const int teeth = points / 4;
    std::vector<std::pair<double, double>> corners = {{0, 0}, {2 * teeth - 1, 0}};
    for (int t = teeth - 1; t >= 0; --t) {
        if (t < teeth - 1)
            corners.emplace_back(2 * t + 1, 1);
        corners.insert(corners.end(), {{2 * t + 1, 30}, {2 * t, 30}});
        if (t > 0)
            corners.emplace_back(2 * t, 1);
    }
    return OneFace(corners);
}

/// An arm 0.3 wide winding three turns out from the centre, points / 2 corners along each side:
/// its ears come one after another from its ends.
QByteArray SpiralArm(int points)
{
    std::vector<std::pair<double, double>> outer, inner;
    const int steps = points / 2;
    for (int k = 0; k < steps; ++k) {
        const double angle = 6.0 * M_PI * k / (steps - 1), radius = 1.0 + 0.35 * angle;
        outer.emplace_back((radius + 0.15) * std::cos(angle), (radius + 0.15) * std::sin(angle));
        inner.emplace_back((radius - 0.15) * std::cos(angle), (radius - 0.15) * std::sin(angle));
    }
    outer.insert(outer.end(), inner.rbegin(), inner.rend());
    return OneFace(outer);
}

void Read(benchmark::State& state, const QString& file, bool quads)
{
    for (auto _ : state) {
        const minihost::MeshData mesh = minihost::ReadObj(file, quads);
        benchmark::DoNotOptimize(mesh.indices.data());
    }
}

/// One face of that many corners, its coordinates written in full.
QByteArray PreciseFace(const std::vector<std::pair<double, double>>& corners)
{
    QByteArray text, face = "f";
    char line[64];
    for (std::size_t i = 0; i < corners.size(); ++i) {
        std::snprintf(line, sizeof line, "v %.9g %.9g 0\n", corners[i].first, corners[i].second);
        text += line;
        face += ' ' + QByteArray::number(qulonglong(i + 1));
    }
    return text + face + '\n';
}

/// A comb of slits 0.9 deep in the unit square, with a spike out to x = 100,000.
std::vector<std::pair<double, double>> CombWithSpike(long points)
{
    const long teeth = (points - 4) / 4;
    const double w = 0.5 / double(teeth);
    std::vector<std::pair<double, double>> corners = {{0, 0}, {1, 0}, {1e5, 0.5}, {1, 1}};
    for (long t = teeth - 1; t >= 0; --t) {
        const double x = 2.0 * double(t) * w;
        corners.insert(corners.end(), {{x + w, 1}, {x + w, 0.1}, {x + w / 2, 0.1}, {x + w / 2, 1}});
    }
    corners.back() = {0, 1};
    return corners;
}

std::vector<std::pair<double, double>> ConvexPolygon(long points)
{
    std::vector<std::pair<double, double>> corners;
    for (long i = 0; i < points; ++i)
        corners.emplace_back(std::cos(2.0 * M_PI * double(i) / double(points)),
                             std::sin(2.0 * M_PI * double(i) / double(points)));
    return corners;
}

/// Points 1,000 out, with corners 1 from the centre between them.
std::vector<std::pair<double, double>> StarOfLongSpikes(long points)
{
    std::vector<std::pair<double, double>> corners;
    for (long i = 0; i < points; ++i) {
        const double angle = 2.0 * M_PI * double(i) / double(points), radius = i % 2 == 0 ? 1000.0 : 1.0;
        corners.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return corners;
}

/// An L with a corner at every whole number along its sides.
std::vector<std::pair<double, double>> LOfStraightRuns(long points)
{
    const long k = points / 8;
    std::vector<std::pair<double, double>> corners;
    const auto run = [&](double x, double y, double dx, double dy, long count) {
        for (long i = 0; i < count; ++i)
            corners.emplace_back(x + dx * double(i), y + dy * double(i));
    };
    const double side = double(k);
    run(0, 0, 1, 0, 2 * k);
    run(2 * side, 0, 0, 1, k);
    run(2 * side, side, -1, 0, k);
    run(side, side, 0, 1, k);
    run(side, 2 * side, -1, 0, k);
    run(0, 2 * side, 0, -1, points - 6 * k);
    return corners;
}

/// A zigzag band folded back over itself, so that its edges cross.
std::vector<std::pair<double, double>> CrossingBand(long points)
{
    std::vector<std::pair<double, double>> corners;
    for (long i = 0; i < points / 2; ++i)
        corners.emplace_back(double(i), double(i % 2));
    for (long i = 0; i < points - points / 2; ++i)
        corners.emplace_back(double(points / 2 - 1 - i), 0.5 + double(i % 2));
    return corners;
}

/// Out and back along a line.
std::vector<std::pair<double, double>> OutAndBack(long points)
{
    std::vector<std::pair<double, double>> corners;
    for (long i = 0; i <= points / 2; ++i)
        corners.emplace_back(double(i), 0.0);
    for (long i = points / 2 - 1; corners.size() < std::size_t(points); --i)
        corners.emplace_back(double(i), 0.0);
    return corners;
}

/// Corners at even angles round the origin, each at a radius drawn at random between 1 and
/// 100,000 (evenly in its logarithm, from a fixed seed): the triangle of a corner far out between
/// two near the middle is long and thin, and many reach near the middle.
std::vector<std::pair<double, double>> RandomRadiusStar(long points)
{
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    std::vector<std::pair<double, double>> corners;
    for (long i = 0; i < points; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u; // Knuth's MMIX generator
        const double unit = double(state >> 11) * 0x1p-53;
        const double angle = 2.0 * M_PI * double(i) / double(points), radius = std::pow(10.0, 5.0 * unit);
        corners.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return corners;
}

/// An arm 0.3 wide winding three turns out from the centre, points / 2 corners along each side;
/// from about 100,000 corners on, each corner turns by less than storing it as floats can bend it.
std::vector<std::pair<double, double>> FineSpiralArm(long points)
{
    std::vector<std::pair<double, double>> outer, inner;
    const long steps = points / 2;
    for (long k = 0; k < steps; ++k) {
        const double angle = 6.0 * M_PI * double(k) / double(steps - 1), radius = 1.0 + 0.35 * angle;
        outer.emplace_back((radius + 0.15) * std::cos(angle), (radius + 0.15) * std::sin(angle));
        inner.emplace_back((radius - 0.15) * std::cos(angle), (radius - 0.15) * std::sin(angle));
    }
    outer.insert(outer.end(), inner.rbegin(), inner.rend());
    return outer;
}

/// The file of that name holding text, written once.
template <class Make> QString File(const QString& name, const Make& make)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(make());
    }
    return path;
}

template <class Make> QString File(const char* name, const Make& make)
{
    return File(QString::fromLatin1(name), make);
}

/// Reads one face of state.range(0) corners of the shape.
void ReadOneFace(benchmark::State& state, const char* name,
                 std::vector<std::pair<double, double>> (*shape)(long))
{
    const long points = long(state.range(0));
    Read(state,
         File(QStringLiteral("%1-%2.obj").arg(QLatin1String(name)).arg(points),
              [&] { return PreciseFace(shape(points)); }),
         false);
    state.counters["s/corner"] = benchmark::Counter(
        double(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MillionTriangles(benchmark::State& state)
{
    Read(state, File("triangles.obj", [] { return Grid(708, 707, false); }), false);
}
void BM_MillionQuadsAsQuads(benchmark::State& state)
{
    Read(state, File("quads.obj", [] { return Grid(1000, 1000, true); }), true);
}
void BM_MillionQuadsAsTriangles(benchmark::State& state)
{
    Read(state, File("quads.obj", [] { return Grid(1000, 1000, true); }), false);
}
void BM_MillionHexagonsAsTriangles(benchmark::State& state)
{
    Read(state, File("hexagons.obj", [] { return Honeycomb(1000, 1000); }), false);
}
void BM_StarOf10000Corners(benchmark::State& state)
{
    Read(state, File("star.obj", [] { return Star(10000); }), false);
}
void BM_CombOf10000Corners(benchmark::State& state)
{
    Read(state, File("comb.obj", [] { return Comb(10000); }), false);
}
void BM_SpiralArmOf10000Corners(benchmark::State& state)
{
    Read(state, File("spiral.obj", [] { return SpiralArm(10000); }), false);
}

void BM_CombWithSpike(benchmark::State& state) { ReadOneFace(state, "combspike", CombWithSpike); }
void BM_ConvexPolygon(benchmark::State& state) { ReadOneFace(state, "convex", ConvexPolygon); }
void BM_StarOfLongSpikes(benchmark::State& state) { ReadOneFace(state, "longstar", StarOfLongSpikes); }
void BM_LOfStraightRuns(benchmark::State& state) { ReadOneFace(state, "runs", LOfStraightRuns); }
void BM_CrossingBand(benchmark::State& state) { ReadOneFace(state, "crossing", CrossingBand); }
void BM_OutAndBack(benchmark::State& state) { ReadOneFace(state, "outandback", OutAndBack); }
void BM_RandomRadiusStar(benchmark::State& state) { ReadOneFace(state, "randomstar", RandomRadiusStar); }
void BM_FineSpiralArm(benchmark::State& state) { ReadOneFace(state, "finespiral", FineSpiralArm); }

/// The sides shared between faces of state.range(0) triangles round one vertex (a cone's apex,
/// the fan of a large convex face), as the host finds them once a file is read.
void BM_VertexSharedByTriangles(benchmark::State& state)
{
    const auto count = std::uint32_t(state.range(0));
    mudbox::Mesh mesh(mudbox::Topology::typeTriangular);
    mesh.SetVertexCount(count + 1);
    mesh.SetFaceCount(count);
    for (std::uint32_t f = 0; f < count; ++f) {
        mesh.SetTriangleIndex(f, 0, 0);
        mesh.SetTriangleIndex(f, 1, f + 1);
        mesh.SetTriangleIndex(f, 2, f + 1 == count ? 1 : f + 2);
    }
    for (auto _ : state)
        mesh.RebuildDerived(true, false);
    state.counters["s/face"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_MillionTriangles)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_MillionQuadsAsQuads)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_MillionQuadsAsTriangles)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_MillionHexagonsAsTriangles)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_StarOf10000Corners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombOf10000Corners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpiralArmOf10000Corners)->Unit(benchmark::kMillisecond);

#define ONE_FACE(NAME) BENCHMARK(NAME)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000)->Arg(1000000)
ONE_FACE(BM_CombWithSpike);
ONE_FACE(BM_ConvexPolygon);
ONE_FACE(BM_StarOfLongSpikes);
ONE_FACE(BM_LOfStraightRuns);
ONE_FACE(BM_CrossingBand);
ONE_FACE(BM_OutAndBack);
ONE_FACE(BM_VertexSharedByTriangles);

// One large face of each kind that must be split: a star whose triangles are long and thin, an
// arm whose ears come one after another, a comb whose slits crowd a place.
#define LARGE_FACE(NAME)                                                                                     \
    BENCHMARK(NAME)->Unit(benchmark::kMillisecond)->Arg(125000)->Arg(1000000)->Arg(2000000)
LARGE_FACE(BM_RandomRadiusStar);
LARGE_FACE(BM_FineSpiralArm);
LARGE_FACE(BM_CombWithSpike);
