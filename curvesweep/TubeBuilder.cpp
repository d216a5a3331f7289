#include "curvesweep/TubeBuilder.h"

#include "plugin/GeometryHelpers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace {

/// pi / 180 as a 32-bit float.
constexpr float DegreesToRadians = 0.017453292f;

FaceIndices Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return {{a, b, c, d}};
}

void AddRings(TubeMesh& mesh, const BlockArray<CurveSample>& samples, std::uint32_t n, float W, float X,
              float offset)
{
    const std::uint32_t S = samples.Count();
    for (std::uint32_t i = 0; i < S; ++i) {
        const mudbox::Vector P = samples[i].position;
        const mudbox::Vector N = samples[i].normal;
        const mudbox::Vector T = i + 1 < S ? (samples[i + 1].position - P).Normalized()
                                           : (P - samples[i - 1].position).Normalized();
        // The normal is not normalised: a shorter (blended) normal makes a smaller ring.
        const mudbox::Vector R = N * samples[i].radius;
        mudbox::Vector r = X != 0.0f ? RotateAroundAxis(R, T, X) : R;
        const mudbox::Vector lift = offset * N;
        for (std::uint32_t j = 0; j < n; ++j) {
            if (j > 0)
                r = RotateAroundAxis(r, T, W);
            const mudbox::Vector vertex = (r + P) + lift;
            mesh.vertices.Add(vertex);
        }
    }
}

/// Quads between ring `from` and ring `to`, wound so that `to` follows `from` along the tube.
void AddBand(TubeMesh& mesh, std::uint32_t from, std::uint32_t to, std::uint32_t n)
{
    const auto v = [n](std::uint32_t ring, std::uint32_t j) { return ring * n + j; };
    for (std::uint32_t j = 0; j + 1 < n; ++j)
        mesh.faces.Add(Quad(v(to, j), v(from, j), v(from, j + 1), v(to, j + 1)));
    mesh.faces.Add(Quad(v(to, n - 1), v(from, n - 1), v(from, 0), v(to, 0)));
}

/// A flat cap on the ring of `end`: capDiv - 1 rings stepped inward by radius / capDiv, then a
/// closing quad (n = 4) or a fan of quads around the centre. The start cap faces backwards
/// along the tube, the end cap forwards.
void AddCap(TubeMesh& mesh, const CurveSample& end, std::uint32_t endRing, bool start, std::uint32_t n,
            std::uint32_t capDiv, float offset)
{
    const mudbox::Vector C = end.position + offset * end.normal;
    const float step = end.radius / static_cast<float>(capDiv);
    BlockArray<std::uint32_t> current;
    BlockArray<std::uint32_t> inner;
    for (std::uint32_t k = 0; k < n; ++k)
        current.Add(endRing * n + k);

    for (std::uint32_t c = 0; c < capDiv; ++c) {
        if (c + 1 < capDiv) {
            inner.SetCount(0);
            for (std::uint32_t k = 0; k < n; ++k) {
                const mudbox::Vector Q = mesh.vertices[current[k]];
                const mudbox::Vector vertex = Q + (C - Q).Normalized() * step;
                inner.Add(mesh.vertices.Count());
                mesh.vertices.Add(vertex);
            }
            for (std::uint32_t k = 0; k < n; ++k) {
                const std::uint32_t l = k + 1 < n ? k + 1 : 0;
                mesh.faces.Add(start ? Quad(current[k], inner[k], inner[l], current[l])
                                     : Quad(current[k], current[l], inner[l], inner[k]));
            }
            current.TakeOver(inner);
        } else if (n == 4) {
            mesh.faces.Add(start ? Quad(current[0], current[3], current[2], current[1])
                                 : Quad(current[0], current[1], current[2], current[3]));
        } else {
            const std::uint32_t z = mesh.vertices.Count();
            mesh.vertices.Add(C);
            for (std::uint32_t k = 0; k + 2 < n; k += 2)
                mesh.faces.Add(start ? Quad(z, current[k + 2], current[k + 1], current[k])
                                     : Quad(z, current[k], current[k + 1], current[k + 2]));
            mesh.faces.Add(start ? Quad(z, current[0], current[n - 1], current[n - 2])
                                 : Quad(z, current[n - 2], current[n - 1], current[0]));
        }
    }
}

} // namespace

TubeTotals CountTube(std::uint64_t S, const TubeSettings& settings)
{
    const std::uint64_t n = static_cast<std::uint64_t>(settings.sides);
    const std::uint64_t capRings = static_cast<std::uint64_t>(settings.capDivisions) - 1;
    if (settings.closed)
        return {S * n, S * n};
    const std::uint64_t centre = n == 4 ? 0 : 1;
    const std::uint64_t fan = n == 4 ? 1 : (n - 1) / 2 + 1;
    return {S * n + 2 * (capRings * n + centre), (S - 1) * n + 2 * (capRings * n + fan)};
}

bool FitsIndices(const TubeTotals& totals)
{
    constexpr std::uint64_t mostIndices = std::numeric_limits<std::uint32_t>::max();
    return totals.vertices <= mostIndices && totals.faces <= mostIndices;
}

TubeMesh BuildTube(const BlockArray<CurveSample>& samples, const TubeSettings& settings)
{
    TubeMesh mesh;
    const std::uint32_t S = samples.Count();
    if (S < 2 || settings.sides < 3 || settings.capDivisions < 1)
        return mesh;
    if (!FitsIndices(CountTube(S, settings)))
        throw std::bad_alloc();
    for (std::uint32_t i = 0; i < S; ++i)
        if (!std::isfinite(samples[i].radius))
            throw SweepRefused(SweepFault::NotFinite);

    const std::uint32_t n = static_cast<std::uint32_t>(settings.sides);
    const std::uint32_t capDiv = static_cast<std::uint32_t>(settings.capDivisions);
    const float W = (360.0f / static_cast<float>(settings.sides)) * DegreesToRadians;
    const float X = static_cast<float>(settings.rotationDegrees) * DegreesToRadians;

    AddRings(mesh, samples, n, W, X, settings.surfaceOffset);
    for (std::uint32_t i = 0; i + 1 < S; ++i)
        AddBand(mesh, i, i + 1, n);
    if (settings.closed) {
        // The last ring normally sits on the first control point, around ring 0's centre.
        AddBand(mesh, S - 1, 0, n);
    } else {
        AddCap(mesh, samples[0], 0, true, n, capDiv, settings.surfaceOffset);
        AddCap(mesh, samples[S - 1], S - 1, false, n, capDiv, settings.surfaceOffset);
    }
    // Finite points, normals and radii can still overflow into a ring (a normal of 3e38 times
    // the radius); such a tube would put infinities and NaNs into the scene.
    for (std::uint32_t i = 0; i < mesh.vertices.Count(); ++i)
        if (!IsFinite(mesh.vertices[i]))
            throw SweepRefused(SweepFault::NotFinite);
    return mesh;
}
