// The walks of the motion and phase events.

#include "model/object_walks/family_walks.h"

namespace zora::walk {

void WalkMotionState(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.MotionState;
  q.FromTransit = k.u8("V0");
  q.SpeedClassMask = k.u8("V2");
  q.AccelMask = k.u8("V3");
  q.DirectionMask = k.u8("V4");
  q.Quantity = k.u8("V5");
  for (int b : BodiesOf(k.set("V1"))) {
    q.Body = U8(b);
    run.Try(p);
  }
}

void WalkSpeedRange(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.SpeedRange;
  q.FromTransit = k.u8("V1");
  q.Quantity = k.u8("V3");
  q.Low = k.real("V4");
  q.High = k.real("V5");
  q.Direction = k.u8("V6");
  for (int b : BodiesOf(k.set("V2"))) {
    q.Body = U8(b);
    run.Try(p);
  }
}

void WalkRelativeSpeed(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.RelativeSpeed;
  q.FromTransit = k.u8("D1");
  q.BodyA = k.u8("D2");
  q.Quantity = k.u8("D4");
  q.Low = k.real("D5");
  q.High = k.real("D6");
  q.Direction = k.u8("D7");
  for (int b : BodiesOf(k.set("D3"))) {
    q.BodyB = U8(b);
    run.Try(p);
  }
}

void WalkPhaseOctant(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.PhaseOctant;
  q.Body = k.u8("F0");
  q.FromTransit = k.u8("F1");
  q.Thirds = k.set("F3");
  for (int o : Members(k.set("F2"), 0, 8)) {
    q.Octant = U8(o);
    run.Try(p);
  }
}

void WalkDiffMidpoint(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.DiffMidpoint;
  q.FromTransitA = k.u8("AN1");
  q.FromTransitB = k.u8("AN3");
  q.Target = k.real("AN5");
  q.Orb = k.real("AN6");
  q.Operation = k.S8("AN61");
  q.Quantity = k.u8("AN7");
  q.PassMask = k.u8("AN8");
  const bool same_sources = q.FromTransitA == q.FromTransitB;
  const Set256 set_a = k.set("AN2"), set_b = k.set("AN4");
  for (int a : BodiesOf(set_a)) {
    q.BodyA = U8(a);
    for (int b : BodiesOf(set_b)) {
      if (same_sources && set_b.contains(a) && set_a.contains(b) && a < b) continue;
      q.BodyB = U8(b);
      run.Try(p);
    }
  }
}

void WalkOrbitPoint(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.OrbitPoint;
  q.FromTransit = k.u8("O1");
  q.Orb = k.real("O4");
  const Members bodies = BodiesOf(k.set("O2"));
  for (int point : Members(k.set("O3"), 0, 7)) {
    q.Point = U8(point);
    for (int b : bodies) {
      q.Body = U8(b);
      run.Try(p);
    }
  }
}

void WalkPhysical(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Physical;
  q.SubKind = k.u8("NEV1");
  q.Source = k.u8("NEV2");
  q.Value3 = k.real("NEV3");
  q.Value4 = k.real("NEV4");
  q.Byte5 = k.u8("NEV5");
  q.BodyA = k.u8("NEV6");
  q.BodyB = k.u8("NEV7");
  q.Byte8 = k.u8("NEV8");
  q.Value9 = k.real("NEV9");
  run.Try(p);
}

void WalkDiurnal(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Diurnal;
  q.FromTransit = k.u8("NUMANGL1");
  q.BodyA = k.u8("NUMANGL2");
  q.BodyB = k.u8("NUMANGL3");
  q.Quantity = k.u8("NUMANGL4");
  q.Byte5 = k.u8("NUMANGL5");
  q.SubKind = k.u8("NUMANGL6");
  q.Byte7 = k.u8("NUMANGL7");
  q.Value8 = k.real("NUMANGL8");
  q.Value9 = k.real("NUMANGL9");
  run.Try(p);
}

void WalkLunation(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Lunation;
  q.Selector = k.u8("PL_HOURS2");
  q.EclipseCode = k.u8("PL_HOURS3");
  for (int code : Members(k.set("PL_HOURS1"), 0, 9)) {
    q.LunationCode = U8(code);
    run.Try(p);
  }
}

void WalkPhaseSector(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.PhaseSector;
  q.FromTransit = k.u8("U_R_1");
  q.BodyA = k.u8("U_R_2");
  q.SectorTable = k.u8("U_R_3");
  q.Sector = k.u8("U_R_4");
  q.Quantity = k.u8("U_R_6");
  q.Harmonic = k.I32("U_R_7");
  for (int b : BodiesOf(k.set("U_R_5"))) {
    q.BodyB = U8(b);
    run.Try(p);
  }
}

void WalkParallax(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Parallax;
  q.Body = k.I32("PAR_1");
  q.Unit = k.I32("PAR_2");
  run.Try(p);
}

}  // namespace zora::walk
