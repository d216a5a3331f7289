#pragma once
// Value types of the host: vectors, 4x4 matrices and axis-aligned boxes.
// All arithmetic is in 32-bit floats, as the host stores its geometry.

#include <cmath>
#include <limits>

namespace mudbox {

class Vector {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    Vector() = default;
    Vector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    void Set(float ax, float ay, float az) { x = ax; y = ay; z = az; }

    Vector operator+(const Vector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector operator-(const Vector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector operator-() const { return {-x, -y, -z}; }
    Vector operator*(float f) const { return {x * f, y * f, z * f}; }
    Vector operator/(float f) const { return {x / f, y / f, z / f}; }
    Vector& operator+=(const Vector& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector& operator-=(const Vector& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    Vector& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }
    bool operator==(const Vector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector& o) const { return !(*this == o); }

    /// True for the zero vector (every coordinate exactly 0).
    bool operator!() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

    float Dot(const Vector& o) const { return x * o.x + y * o.y + z * o.z; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }

    /// Unit vector in the same direction; the zero vector, and a vector with an infinite or NaN
    /// coordinate, give the zero vector (never NaN).
    Vector Normalized() const
    {
        const float l = Length();
        // 2^-63 squares to the smallest normal float: from there to the float range the float
        // length is exact enough, and ordinary vectors keep their float result bit for bit.
        if (l > 0x1p-63f && l <= std::numeric_limits<float>::max())
            return {x / l, y / l, z / l};
        // Tiny vectors square below the normal range and huge ones (3e38) to infinity in floats;
        // in double both keep their length.
        const double dx = x, dy = y, dz = z;
        const double dl = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(dl > 0.0) || !std::isfinite(dl))
            return {};
        return {static_cast<float>(dx / dl), static_cast<float>(dy / dl), static_cast<float>(dz / dl)};
    }
};

inline Vector operator*(float f, const Vector& v) { return v * f; }

/// Row-major 4x4 matrix acting on column vectors: world = M * (x, y, z, w).
class Matrix {
public:
    float m[4][4];

    Matrix() { SetIdentity(); }

    void SetIdentity()
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
    }

    /// Maps p with the given w (1 for a point, 0 for a direction); no division by w.
    Vector Transform(const Vector& p, float w = 1.0f) const
    {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3] * w,
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3] * w,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3] * w};
    }

    Matrix operator*(const Matrix& o) const
    {
        Matrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0.0f;
                for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
                r.m[i][j] = s;
            }
        return r;
    }
};

/// Axis-aligned box. A default box is empty (min above max) until a point extends it.
class AxisAlignedBoundingBox {
public:
    Vector min{1e30f, 1e30f, 1e30f};
    Vector max{-1e30f, -1e30f, -1e30f};

    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }

    void Extend(const Vector& p)
    {
        min.Set(std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z));
        max.Set(std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z));
    }

    /// Replaces the box by the box around its eight corners mapped by m.
    void Transform(const Matrix& mat)
    {
        if (IsEmpty()) return;
        AxisAlignedBoundingBox out;
        for (int i = 0; i < 8; ++i)
            out.Extend(mat.Transform({(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y,
                                      (i & 4) ? max.z : min.z}));
        *this = out;
    }

    Vector Center() const { return IsEmpty() ? Vector() : (min + max) * 0.5f; }

    /// The box's measure: the length of its diagonal (0 for an empty box).
    float Size() const { return IsEmpty() ? 0.0f : (max - min).Length(); }
};

} // namespace mudbox
