#pragma once
// Why a curve gives no tube: the sweep's stages stop with one of these, and the window words it
// for the user.

#include <exception>

/// What makes a curve or its tube unfit to commit.
enum class SweepFault {
    TooShort,     ///< fewer distinct rings than a tube needs, or a length too small to square
    TooLong,      ///< a length whose square leaves the range of a 32-bit float
    TooManySteps, ///< a segment holding more even steps than a 32-bit running sum can count
    NotFinite,    ///< a position, normal, radius or vertex that is not a finite number
};

/// Thrown by the sampling and tube stages when the curve cannot give a sound tube; nothing has
/// been made in the scene when it is thrown.
class SweepRefused : public std::exception {
  public:
    explicit SweepRefused(SweepFault why) : fault(why) {}
    const char* what() const noexcept override { return "the curve cannot be swept"; }

    SweepFault fault;
};
