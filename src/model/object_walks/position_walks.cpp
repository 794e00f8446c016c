// The walks of the position events.

#include <cmath>
#include <cstdint>

#include "astro/angles.h"
#include "model/object_walks/family_walks.h"

namespace zora::walk {

namespace {

// Bodies 0 and 2..14: the bodies with a heliocentric longitude.
Set256 LimitToHelioBodies(Set256 s) {
  Set256 out;
  for (int b : Members(s, 0, 14))
    if (b != 1) out.insert(b);
  return out;
}

// The one-call record of a body pair (kinds 17 and 19, keys differing by kind).
void WalkBodyPair(const Keys& k, TEventParams p, Runner& run, const char* from_key, const char* a_key,
                  const char* b_key) {
  auto& q = p.BodyPair;
  q.FromTransit = k.u8(from_key);
  q.BodyA = k.u8(a_key);
  q.BodyB = k.u8(b_key);
  run.Try(p);
}

// The pair test of the degree marks: whether mark k of body b in quantity q is moved into the
// sign it falls in.
bool MarkPairTest(int a, int b, int q) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  switch (QuantityOf(q)) {
    case Quantity::Longitude:
    case Quantity::RightAscension:
    case Quantity::MundanePosition:
    case Quantity::SiderealLongitude:
      return !((lo == 0 && hi == 2) || (lo == 0 && hi == 3) || (lo == 2 && hi == 3));
    case Quantity::Latitude:
    case Quantity::Declination:
    case Quantity::HelioLatitude: return false;
    case Quantity::HelioLongitude: return !(lo == 5 && hi == 30);
    case Quantity::EqualDeclinationLongitude: return lo <= 9 && hi <= 9;
    default: return true;
  }
}

// Mark numbers beyond this many on either side of zero are not walked: a tenth-degree spacing
// round the whole circle needs 3600; a model file with an absurd mark count would otherwise keep
// the evaluation busy for hours.
constexpr std::int64_t kMarkLimit = 3600;

}  // namespace

void WalkSignHouse(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.SignHouse;
  q.FromTransit = k.u8("P0");
  q.HouseSet = k.set("P2");
  q.SignSet = k.set("P3");
  q.Quantity = k.u8("P4");
  q.HouseSource = k.u8("P5");
  q.Unused = k.u8("P6");
  for (int b : BodiesOf(k.set("P1"))) {
    q.Body = U8(b);
    run.Try(p);
  }
}

void WalkDegreeRange(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.DegreeRange;
  q.FromTransit = k.u8("C0");
  q.Quantity = k.u8("C3");
  q.Low = k.real("C4");
  q.High = k.real("C5");
  const Set256 sign_set = k.set("C2");
  const Members bodies = BodiesOf(k.set("C1"));
  Set256 bases;
  switch (QuantityOf(q.Quantity)) {
    case Quantity::Longitude:
    case Quantity::RightAscension:
    case Quantity::HelioLongitude:
    case Quantity::SynodicPhase: bases = sign_set; break;
    case Quantity::Latitude:
    case Quantity::Declination:
    case Quantity::HelioLatitude: bases = Set256{1}; break;
    default: return;  // no sign bases are defined for the other quantities
  }
  const Members sign_bases(bases, 1, 12);
  for (int b : bodies) {
    q.Body = U8(b);
    for (int s : sign_bases) {
      q.SignBase = U8(s);
      run.Try(p);
    }
  }
}

void WalkFigureTemplate(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.FigureTemplate;
  p.Mode = 0;  // always a state test
  q.FromTransit = k.u8("F1");
  q.SetSource = k.u8("F3");
  q.Orb = k.real("F6");
  q.Quantity = k.u8("F7");
  const bool limited = q.Quantity == 1;
  Set256 bodies = k.set("F2");
  Set256 others = k.set("F4");
  if (limited) {
    bodies = LimitToHelioBodies(bodies);
    others = LimitToHelioBodies(others);
  }
  const TBodyCondition cond = k.cond("F2A");
  const ObjectInputs& in = run.in();
  const Members walked = BodiesOf(bodies);
  for (int t : Members(k.set("F5"), 1, 10)) {
    q.Template = U8(t);
    for (int b : walked) {
      if (!IsEmptyCondition(cond) &&
          !CheckBodyCondition(b, q.FromTransit == 1, cond, 0, *in.call.snaps[kNext], *in.call.snaps[kCur],
                              *in.call.charts[kNext], *in.call.charts[kCur]))
        continue;
      q.Body = U8(b);
      q.BodySet = others;
      if (q.SetSource == q.FromTransit) q.BodySet.erase(b);
      run.Try(p);
    }
  }
}

void WalkNextBodyAhead(const Keys& k, TEventParams p, Runner& run) {
  WalkBodyPair(k, p, run, "FPB1", "FPB2", "FPB3");
}

void WalkCuspSign(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.CuspSign;
  q.TestMode = k.u8("IPL4");
  q.HouseSet = k.set("IPL5");
  q.BodySource = k.u8("IPL1");
  q.Body = k.u8("IPL2");
  q.CuspSource = k.u8("IPL3");
  run.Try(p);
}

void WalkMutualReception(const Keys& k, TEventParams p, Runner& run) {
  WalkBodyPair(k, p, run, "ZR1", "ZR2", "ZR3");
}

void WalkHouseReception(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.HouseReception;
  q.FromTransit = k.u8("HR1");
  q.House1 = k.u8("HR2");
  q.House2 = k.u8("HR3");
  run.Try(p);
}

void WalkDispositor(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Dispositor;
  q.FromTransit = k.u8("RS1");
  q.CuspSource = k.u8("RS1A");
  q.House = k.u8("RS2");
  q.SubMode = k.u8("RS3");
  q.SignSet = k.set("RS4");
  q.HouseSet = k.set("RS5");
  q.Direction = k.u8("RS6");
  q.House2 = k.u8("RS7");
  q.AspectSet = k.set("RS8");
  q.Orb = k.real("RS9");
  q.DignityValue = k.u8("RS10");
  run.Try(p);
}

void WalkCluster(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Cluster;
  q.FromTransit = k.u8("IS1");
  q.Harmonic = k.u8("IS2");
  q.BodySet = k.set("IS3");
  q.MinCount = k.u8("IS4");
  q.Width = k.real("IS5");
  q.Centre = k.real("IS6");
  q.Quantity = k.u8("IS7");
  run.Try(p);
}

void WalkDignity(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Dignity;
  q.FromTransit = k.u8("PD1");
  q.Method = k.u8("PD2");
  q.Value = k.u8("PD3");
  for (int b : BodiesOf(k.set("PD4"))) {
    q.Body = U8(b);
    run.Try(p);
  }
}

void WalkMoonNextAspect(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.MoonNextAspect;
  q.FromTransit = k.u8("MA1");
  q.Selector = k.u8("MA2");
  q.BodySet = k.set("MA3");
  q.FurtherSet = k.set("MA3A");
  q.Condition = k.cond("MA4");
  q.AspectSet = k.set("MA5");
  run.Try(p);
}

void WalkTwelfthDistance(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.TwelfthDistance;
  q.FromTransitA = k.u8("ZA1");
  q.ConditionA = k.cond("ZA3");
  q.FromTransitB = k.u8("ZA4");
  q.ConditionB = k.cond("ZA6");
  q.CountMode = k.u8("ZA7");
  q.CuspSource = k.u8("ZA8");
  const Members bodies_b = BodiesOf(k.set("ZA5"));
  const Members counts(k.set("ZA9"), 0, 11);
  for (int a : BodiesOf(k.set("ZA2"))) {
    q.BodyA = U8(a);
    for (int b : bodies_b) {
      q.BodyB = U8(b);
      for (int c : counts) {
        q.Count = U8(c);
        run.Try(p);
      }
    }
  }
}

// Degree marks: each mark a crossing of the degree-range kind at the mark's degree.
void WalkDegreeMarks(const Keys& k, TEventParams p, Runner& run) {
  p.Kind = KindNumber(EventKind::DegreeRange);
  p.Mode = 1;
  auto& q = p.DegreeRange;
  q.FromTransit = 1;
  q.Quantity = k.u8("ST_2");
  const double first = k.real("ST_3"), spacing = k.real("ST_4");
  const std::int64_t from = std::max<std::int64_t>(-std::int64_t{k.I32("ST_6")}, -kMarkLimit);
  const std::int64_t to = std::min<std::int64_t>(k.I32("ST_5"), kMarkLimit);
  for (int b : BodiesOf(k.set("ST_1"))) {
    q.Body = U8(b);
    for (std::int64_t mark = from; mark <= to; ++mark) {
      double x = static_cast<double>(mark) * spacing + first;
      q.SignBase = 1;
      const int mark_byte = static_cast<int>(static_cast<std::uint8_t>(mark & 0xFF));
      if (MarkPairTest(b, mark_byte, q.Quantity)) {
        x = NormalizeDeg(x);
        if (IsMissing(x)) continue;
        q.SignBase = U8(SignNumber(x));
        x = std::fmod(x, 30.0);
      }
      q.Low = q.High = x;
      run.Try(p);
    }
  }
}

}  // namespace zora::walk
