#pragma once
// Pieces of the aspect events that other families and the model reuse.

#include <span>

#include "events/aspects.h"
#include "events/event_call.h"
#include "events/event_settings.h"

namespace zora {

// What the aspect procedure of kinds 2, 3 and 16 found.
struct AspectOutcome {
  bool hit = false;
  int type = 0;        // aspect type found
  int apply_code = 0;  // state mode: 1 applying, 2 separating
  bool orb_sign_changed = false;
  double strength = 0;
  double measure = 0;     // signed orb (state mode)
  double event_time = 0;  // crossing mode: moment of the exact aspect
};

// The aspect test of one type between two harmonised series a and b (index
// kPrev, kCur, kNext). State mode (0) detects at the previous and current
// moment; with the five-degree rule an orb below 5 is first detected at 5,
// and a sign change of the orb between the moments is a full hit. Crossing
// mode (1) detects at the current and next moment with the wide orb (120
// degrees at harmonics other than 1) and needs a real sign change of the
// orb; t1 and t2 are the moments' century times for the crossing time.
AspectOutcome AspectProcedure(int type, const double a[3], const double b[3], double orb,
                              bool five_degree_rule, int harmonic, int mode, double t1, double t2);

// The first test of the aspect kind (2), made on the current moment alone:
// the value of one body as the kind compares it (its quantity at the current
// moment with the harmonic applied; 1e10 when missing), and whether the
// kind's test can hold between two such values. False from AspectMayHold
// means the kind's test is false whatever the other moments hold; the kind
// begins with this test, and a walk over many pairs can make it itself with
// values read once per body. Quantity 3 (judged on the sphere) always may.
double AspectCurrentValue(const EventCall& call, std::uint8_t from_transit, int body, int quantity,
                          int harmonic);
bool AspectMayHold(const TEventParams& p, double a_cur, double b_cur);

// The same first test for the midpoint kind (3): the midpoint of A and B at
// the current moment as the kind compares it with C (1e10 when A or B is
// missing), and whether the kind's test can hold between it and C's value as
// AspectCurrentValue gives it. The kind begins with this test too.
double MidpointCurrentValue(const EventCall& call, std::uint8_t from_transit_ab, int body_a, int body_b,
                            int quantity, int harmonic);
bool MidpointMayHold(const TEventParams& p, double mid_cur, double c_cur);

// AspectMayHold prepared once for a record's mode, quantity, aspect type, orb
// and harmonic, for many pairs of values.
class AspectCurrentTest {
 public:
  // A test to be assigned before use (so that an array of them costs nothing until then).
  AspectCurrentTest() = default;
  explicit AspectCurrentTest(const TEventParams& p);
  bool MayHold(double a_cur, double b_cur) const {
    switch (how_) {
      case How::kNever: return false;
      case How::kAlways: return true;
      case How::kFixedAngle:
        return !IsMissing(a_cur) && !IsMissing(b_cur) && WithinFixedAngle(a_cur, b_cur, orb_, angle_);
      case How::kAnyType: break;
    }
    return !IsMissing(a_cur) && !IsMissing(b_cur) && FindAspect(mask_, a_cur, b_cur, orb_) != 0;
  }

 private:
  enum class How : std::uint8_t { kNever, kAlways, kFixedAngle, kAnyType };
  How how_;
  AspectTypeMask mask_;
  double orb_;
  double angle_;
};

inline AspectCurrentTest::AspectCurrentTest(const TEventParams& p)
    : how_(How::kNever), mask_(0), orb_(0), angle_(0) {
  const TAspectParams& k = p.Aspect;
  const int q = k.Quantity;
  if (q > 8 && q != 13) return;  // never
  if (QuantityOf(q) == Quantity::LongitudeWithLatitude) {
    how_ = How::kAlways;
    return;
  }
  // State mode detects at the current moment within the orb, at least 5
  // degrees (the five-degree rule); crossing mode needs the same type at the
  // current and next moment within the wide orb.
  orb_ = p.Mode == 0 ? (k.Orb < 5 ? 5.0 : k.Orb) : (k.Harmonic == 1 ? kWideOrb : kWideOrbHarmonic);
  mask_ = AspectBit(k.AspectType);
  const int t = k.AspectType;
  // FindAspect searches types 1..24 less the parallels: any other type is
  // never found, and for one of a fixed angle its test is the angle's.
  if (t < 1 || t > kAspectTypeCount || t == 22 || t == 23 || std::isnan(orb_)) return;
  angle_ = AspectTable[t].Angle;
  how_ = angle_ < 500 ? How::kFixedAngle : How::kAnyType;
}

// Conjunction (type 1) or opposition (type 5) on the sphere between A and B
// from their longitudes and latitudes at the current and next moment (index
// kCur and kNext, times t1 and t2): the closest approach along the step must
// come within the orb, both ends lying within the wide orb. distance receives
// the closest distance (for the opposition its distance from 180 degrees).
bool SphericalAspect(int type, double orb, double t1, double t2, const double lon_a[3], const double lat_a[3],
                     const double lon_b[3], const double lat_b[3], double& distance);

// Longitude of object number n of the external ephemeris (its body number
// 10000 + n) at a century time; 1e10 without the external ephemeris.
double ExternalObjectLongitude(int object_number, double century_time);

// A chart of a model's chart list: its current and next state.
struct ListedChart {
  const EventChart* current = nullptr;
  const EventChart* next = nullptr;
};

// Kind 46 with the model's chart list: chart number 0 is the current chart
// (chart_cur, chart_next), n the n-th listed chart. Quantity 0 compares
// longitudes, 1 heliocentric longitudes on both sides.
bool EvaluateChartListAspect(const TEventParams& p, std::span<const ListedChart> charts,
                             const EventChart& chart_cur, const EventChart& chart_next, double chart_time,
                             double chart_step_days, bool want_time, TEventParams& out, long double& strength,
                             long double& measure);

}  // namespace zora
