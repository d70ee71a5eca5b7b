#include "core/angles.h"

#include <cmath>

#include "core/numeric.h"

namespace Angle {

namespace {

// The tables are computed in extended precision and stored as doubles, as the engine always did.
constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Halves away from zero, then truncation toward zero.
long double RoundHalfAway(long double t) { return t >= 0 ? std::truncl(t + 0.5L) : std::truncl(t - 0.5L); }

// RoundHalfAway(t) as an integer, for |t| far below 2^52: truncating in extended precision switches
// the x87 rounding mode twice a value, which costs more than the arithmetic. The double nearest to the
// magnitude truncates in the vector unit instead; it can lie across an integer from the exact value
// only by rounding, which one exact comparison each way puts right.
int32_t RoundedHalfAway(long double t) {
  const long double z = (t >= 0 ? t : -t) + 0.5L;
  int64_t a = static_cast<int64_t>(static_cast<double>(z));
  if (static_cast<long double>(a) > z)
    --a;
  else if (static_cast<long double>(a + 1) <= z)
    ++a;
  return static_cast<int32_t>(t >= 0 ? a : -a);
}

}  // namespace

double SinTable256[kSin256Size];
double SinTable4096[kSin4096Size];
uint8_t DirGrid128[kGridCells];
uint8_t DirGrid64[kGridCells];
uint8_t DirGrid32[kGridCells];
uint8_t DirGrid16[kGridCells];
uint8_t DirGrid8[kGridCells];

void SetUnits(int32_t units) {
  if (units != 4096) units = 256;
  angleUnits = units;
  angleMask = units - 1;
  angleHalf = units / 2;
  radiansPerUnit = static_cast<double>(kPi / (units * 0.5L));
  angleShift = units == 4096 ? 4 : 0;
}

void BuildTables(uint8_t* grid, int32_t n, int32_t r) {
  if (grid != nullptr && n > 0 && r > 0) {
    const long double k = kPi / (n * 0.5L);
    int32_t i = 0;
    for (int32_t v = r - 1; v >= -(r - 1); --v) {
      for (int32_t u = -(r - 1); u <= r - 1; ++u) {
        long double d = RoundHalfAway(std::atan2(static_cast<long double>(u), static_cast<long double>(v)) / k);
        if (d < 0) d += n;
        grid[i++] = static_cast<uint8_t>(static_cast<int32_t>(d));
      }
    }
  }
  for (int32_t j = 0; j < kSin256Size; ++j)
    SinTable256[j] = static_cast<double>(std::sin(j * 2 * kPi / 256));
  for (int32_t j = 0; j < kSin4096Size; ++j)
    SinTable4096[j] = static_cast<double>(std::sin(j * 2 * kPi / 4096));
}

namespace {

constexpr int32_t kAllDirections[5] = {128, 64, 32, 16, 8};

// One cell of the five grids and its mirror, for u >= 0, from t, the double arctangent of (u, v) to
// within 1e-15. The extended-precision arctangent that BuildTables rounds costs several times the
// double one, and only decides where a quotient lies next to a rounding boundary: the double quotients
// (of at most 64) lie within 1e-13 of the extended ones, so a quotient more than kMargin from every half
// rounds as the extended one does, and only a cell with a quotient within it takes the extended path.
// The arctangent is odd in u, and so are the quotient and the rounding: the cell at -u takes the
// negated direction of the cell at u.
struct GridCells {
  uint8_t* grids[5] = {DirGrid128, DirGrid64, DirGrid32, DirGrid16, DirGrid8};
  long double k[5];
  double perRadian[5];  // the directions of one radian, n / (2 pi)

  GridCells() {
    for (int g = 0; g < 5; ++g) {
      k[g] = kPi / (kAllDirections[g] * 0.5L);
      perRadian[g] = static_cast<double>(kAllDirections[g] * 0.5L / kPi);
    }
  }

  void set(int32_t u, int32_t v, double t) {
    constexpr double kMargin = 1e-7;
    int32_t d[5];
    bool near = false;
    for (int g = 0; g < 5; ++g) {
      const double q = t * perRadian[g] + 0.5;  // t >= 0: halves away from zero are halves up
      const double whole = std::floor(q);
      near = near || q - whole < kMargin || whole + 1 - q < kMargin;
      d[g] = static_cast<int32_t>(whole);
    }
    if (near) {
      const long double te = std::atan2(static_cast<long double>(u), static_cast<long double>(v));
      for (int g = 0; g < 5; ++g) d[g] = RoundedHalfAway(te / k[g]);
    }
    const int32_t centre = (kGridRadius - 1 - v) * kGridSide + (kGridRadius - 1);
    for (int g = 0; g < 5; ++g) {
      const int32_t n = kAllDirections[g];
      grids[g][centre + u] = static_cast<uint8_t>(d[g] < 0 ? d[g] + n : d[g]);
      grids[g][centre - u] = static_cast<uint8_t>(-d[g] < 0 ? n - d[g] : -d[g]);
    }
  }
};

}  // namespace

void BuildAllTables() {
  // The grids as BuildTables fills them one by one, the same bytes at a fraction of the cost: each
  // cell's direction found once for all five (and once for a cell and its mirror, see GridCells), and
  // the double arctangent taken once an octant. With 0 <= u <= a, the arctangent t of (u, a) gives
  // those of (u, -a), (a, u) and (a, -u) as pi - t, pi/2 - t and pi/2 + t, each within 1e-15; a cell
  // met twice (on the diagonal) is written the same both times.
  constexpr double kPiD = 3.14159265358979323846;
  GridCells cells;
  cells.set(0, 0, 0.0);  // the centre, whose arctangent is 0 and has no others
  for (int32_t a = 1; a <= kGridRadius - 1; ++a) {
    for (int32_t u = 0; u <= a; ++u) {
      const double t = std::atan2(static_cast<double>(u), static_cast<double>(a));
      cells.set(u, a, t);
      cells.set(u, -a, kPiD - t);
      cells.set(a, u, kPiD / 2 - t);
      cells.set(a, -u, kPiD / 2 + t);
    }
  }
  BuildTables(nullptr, 0, 0);
}

namespace {

// t rounded half away from zero; a negative result wraps into the turn. The y offset is
// negated as 0 - dy, so a zero vector points up (0) rather than down (atan2 of -0). NaN from
// the data gives the x86 conversion's value, as every other conversion does.
int32_t RoundAngle(double t, int32_t units) {
  const int32_t a = Num::TruncToInt(t >= 0 ? t + 0.5 : t - 0.5);
  return a < 0 ? Num::WrapAdd(a, units) : a;
}

}  // namespace

int32_t FromVector4096(double dx, double dy) {
  return RoundAngle(std::atan2(dx, 0.0 - dy) * 4096 / (2 * static_cast<double>(kPi)), 4096);
}

int32_t FromVector256(double dx, double dy) {
  return RoundAngle(std::atan2(dx, 0.0 - dy) * 256 / (2 * static_cast<double>(kPi)), 256);
}

int32_t FromVector(double dx, double dy) {
  return RoundAngle(std::atan2(dx, 0.0 - dy) / radiansPerUnit, angleUnits);
}

// Fixed unit vectors of the 128..8-direction commands.
const DirVec<128> DirVec128 = {
  {
    0, 490, 980, 1467, 1950, 2429, 2902, 3368, 3826, 4275, 4713, 5141,
    5555, 5956, 6343, 6715, 7071, 7409, 7730, 8032, 8314, 8577, 8819, 9039,
    9238, 9415, 9569, 9700, 9807, 9891, 9951, 9987, 10000, 9987, 9951, 9891,
    9807, 9700, 9569, 9415, 9238, 9039, 8819, 8577, 8314, 8032, 7730, 7409,
    7071, 6715, 6343, 5956, 5555, 5141, 4713, 4275, 3826, 3368, 2902, 2429,
    1950, 1467, 980, 490, 0, -490, -980, -1467, -1950, -2429, -2902, -3368,
    -3826, -4275, -4713, -5141, -5555, -5956, -6343, -6715, -7071, -7409, -7730, -8032,
    -8314, -8577, -8819, -9039, -9238, -9415, -9569, -9700, -9807, -9891, -9951, -9987,
    -10000, -9987, -9951, -9891, -9807, -9700, -9569, -9415, -9238, -9039, -8819, -8577,
    -8314, -8032, -7730, -7409, -7071, -6715, -6343, -5956, -5555, -5141, -4713, -4275,
    -3826, -3368, -2902, -2429, -1950, -1467, -980, -490,
  },
  {
    -10000, -9987, -9951, -9891, -9807, -9700, -9569, -9415, -9238, -9039, -8819, -8577,
    -8314, -8032, -7730, -7409, -7071, -6715, -6343, -5956, -5555, -5141, -4713, -4275,
    -3826, -3368, -2902, -2429, -1950, -1467, -980, -490, 0, 490, 980, 1467,
    1950, 2429, 2902, 3368, 3826, 4275, 4713, 5141, 5555, 5956, 6343, 6715,
    7071, 7409, 7730, 8032, 8314, 8577, 8819, 9039, 9238, 9415, 9569, 9700,
    9807, 9891, 9951, 9987, 10000, 9987, 9951, 9891, 9807, 9700, 9569, 9415,
    9238, 9039, 8819, 8577, 8314, 8032, 7730, 7409, 7071, 6715, 6343, 5956,
    5555, 5141, 4713, 4275, 3826, 3368, 2902, 2429, 1950, 1467, 980, 490,
    0, -490, -980, -1467, -1950, -2429, -2902, -3368, -3826, -4275, -4713, -5141,
    -5555, -5956, -6343, -6715, -7071, -7409, -7730, -8032, -8314, -8577, -8819, -9039,
    -9238, -9415, -9569, -9700, -9807, -9891, -9951, -9987,
  },
};

const DirVec<64> DirVec64 = {
  {
    0, 980, 1950, 2902, 3826, 4713, 5555, 6343, 7071, 7730, 8314, 8819,
    9238, 9569, 9807, 9951, 10000, 9951, 9807, 9569, 9238, 8819, 8314, 7730,
    7071, 6343, 5555, 4713, 3826, 2902, 1950, 980, 0, -980, -1950, -2902,
    -3826, -4713, -5555, -6343, -7071, -7730, -8314, -8819, -9238, -9569, -9807, -9951,
    -10000, -9951, -9807, -9569, -9238, -8819, -8314, -7730, -7071, -6343, -5555, -4713,
    -3826, -2902, -1950, -980,
  },
  {
    -10000, -9951, -9807, -9569, -9238, -8819, -8314, -7730, -7071, -6343, -5555, -4713,
    -3826, -2902, -1950, -980, 0, 980, 1950, 2902, 3826, 4713, 5555, 6343,
    7071, 7730, 8314, 8819, 9238, 9569, 9807, 9951, 10000, 9951, 9807, 9569,
    9238, 8819, 8314, 7730, 7071, 6343, 5555, 4713, 3826, 2902, 1950, 980,
    0, -980, -1950, -2902, -3826, -4713, -5555, -6343, -7071, -7730, -8314, -8819,
    -9238, -9569, -9807, -9951,
  },
};

const DirVec<32> DirVec32 = {
  {
    0, 1950, 3826, 5555, 7071, 8314, 9238, 9807, 10000, 9807, 9238, 8314,
    7071, 5555, 3826, 1950, 0, -1950, -3826, -5555, -7071, -8314, -9238, -9807,
    -10000, -9807, -9238, -8314, -7071, -5555, -3826, -1950,
  },
  {
    -10000, -9807, -9238, -8314, -7071, -5555, -3826, -1950, 0, 1950, 3826, 5555,
    7071, 8314, 9238, 9807, 10000, 9807, 9238, 8314, 7071, 5555, 3826, 1950,
    0, -1950, -3826, -5555, -7071, -8314, -9238, -9807,
  },
};

const DirVec<16> DirVec16 = {
  {
    0, 3826, 7071, 9238, 10000, 9238, 7071, 3826, 0, -3826, -7071, -9238,
    -10000, -9238, -7071, -3826,
  },
  {
    -10000, -9238, -7071, -3826, 0, 3826, 7071, 9238, 10000, 9238, 7071, 3826,
    0, -3826, -7071, -9238,
  },
};

const DirVec<8> DirVec8 = {
  {
    0, 7071, 10000, 7071, 0, -7071, -10000, -7071,
  },
  {
    -10000, -7071, 0, 7071, 10000, 7071, 0, -7071,
  },
};

}  // namespace Angle
