#pragma once
// The event parameter record: the common fields of every event and, per
// kind, the parameters the engine reads. The object evaluator fills the
// kind's parameters from the model object, one walked member at a time.
//
// Source flags (FromTransit...) are 1 when the body is read from the
// position snapshots and 0 when it is read from the charts. Body numbers are
// chart points 0..39. Where a kind writes results back (found aspect type,
// applying code, matched sets), it writes them into the output copy.

#include <cstdint>

#include "base/set256.h"

namespace zora {

// A body condition block: tests on one body's sign, house, the rulers of
// chosen houses and its motion, made by the object evaluator before the
// engine is called.
struct TBodyCondition {
  Set256 SignSet;                     // signs 1..12
  Set256 HouseSet;                    // houses 1..12
  Set256 RuledHouseSet;               // houses whose cusp signs' rulers are tested
  std::uint8_t HouseFromTransit = 0;  // nonzero: HouseSet cusps from the snapshot
  std::uint8_t RuledFromTransit = 0;  // nonzero: RuledHouseSet cusps from the snapshot
  std::uint8_t MotionTest = 0;        // 0 none, 1 forward, 2 backward
  std::uint8_t AllRequired = 0;       // 0 any test suffices, 1 all must hold
  std::uint8_t InvertRuled = 0;       // 1 inverts the ruler test
  bool operator==(const TBodyCondition&) const = default;
};

// Kind 0: sign and house position.
struct TSignHouseParams {
  std::uint8_t FromTransit, Body;
  Set256 HouseSet;           // on output the house found, if in the set
  Set256 SignSet;            // on output the sign found, if in the set
  std::uint8_t Quantity;     // 0, 1, 2, 8 or 10 (sidereal longitude)
  std::uint8_t HouseSource;  // 0 current chart's cusps, 1 snapshots' cusps
  std::uint8_t Unused;
};

// Kind 1: motion state. The masks are also outputs.
struct TMotionStateParams {
  std::uint8_t FromTransit, Body;
  std::uint8_t SpeedClassMask;  // bit 0 slow, 1 normal, 2 fast
  std::uint8_t AccelMask;       // state: 0 accelerating, 1 decelerating; crossing: 0 minimum, 1 maximum
  std::uint8_t DirectionMask;   // bit 0 direct, 1 retrograde
  std::uint8_t Quantity;        // 0 longitude, 1 right ascension
};

// Kind 2: aspect between two bodies.
struct TAspectParams {
  std::uint8_t FromTransitA, BodyA;
  std::uint8_t AspectType;  // type tested; on output the type found
  std::uint8_t FromTransitB, BodyB;
  std::uint8_t ApplyFilter;  // 1 applying, 2 separating, 0 both; on output the code found, masked
  double Orb;
  std::uint8_t Quantity;    // 0..8 or 13
  std::uint8_t SideFilter;  // 0 any, 1 B at or behind A, 2 B ahead of A
  std::int32_t Harmonic;
};

// Kind 3: a body against the midpoint of two bodies.
struct TMidpointParams {
  std::uint8_t FromTransitAB, BodyA, BodyB;
  std::uint8_t AspectType;  // on output the type found
  std::uint8_t FromTransitC, BodyC;
  double Orb;
  std::uint8_t Quantity;
  std::uint8_t Harmonic;
};

// Kinds 4 and 49: degree range.
struct TDegreeRangeParams {
  std::uint8_t FromTransit, Body;
  std::uint8_t SignBase;  // 0 absolute degrees, 1..12 counted from that sign
  std::uint8_t Quantity;  // 0, 1, 2, 4, 5, 6, 7
  double Low, High;
};

// Kind 5: speed range.
struct TSpeedRangeParams {
  std::uint8_t FromTransit, Body, Quantity;
  double Low, High;
  std::uint8_t Direction;  // 0 retrograde, 1 direct, other none
};

// Kind 6: relative speed range.
struct TRelativeSpeedParams {
  std::uint8_t FromTransit, BodyA, BodyB, Quantity;
  double Low, High;
  std::uint8_t Direction;  // 0 widening, 1 not widening, other none
};

// Kind 7: phase octant.
struct TPhaseOctantParams {
  std::uint8_t Body, FromTransit;
  std::uint8_t Octant;  // 1..8
  Set256 Thirds;        // 1..3
};

// Kind 8: difference or midpoint value.
struct TDiffMidpointParams {
  std::uint8_t FromTransitA, BodyA, FromTransitB, BodyB;
  double Target, Orb;
  std::int8_t Operation;  // -1 difference, 1 midpoint
  std::uint8_t Quantity;
  std::uint8_t PassMask;  // carried along, not read
};

// Kind 9: perihelion and nodes.
struct TOrbitPointParams {
  std::uint8_t FromTransit, Body;
  std::uint8_t Point;  // 0 perihelion, 1 aphelion, 2 ascending node, 3 descending node
  double Orb;
};

// Kind 10: point against a set of bodies through a figure template.
struct TFigureTemplateParams {
  std::uint8_t FromTransit, Body;
  std::uint8_t SetSource;
  Set256 BodySet;
  std::uint8_t Template;  // 1..10
  double Orb;             // degrees allowed at each step of the figure
  std::uint8_t Quantity;  // 0 longitude, 1 heliocentric longitude
};

// Kind 11: conjunction side.
struct TConjunctionSideParams {
  std::uint8_t FromTransitA, BodyA, FromTransitB, BodyB;
  std::uint8_t Side;  // 0: B - A <= 0, 1: B - A > 0
  double Orb;
};

// Kind 12: enclosure of A between B and C.
struct TEnclosureParams {
  std::uint8_t FromTransitA, BodyA, FromTransitBC, BodyB, BodyC;
  double Orb;
  std::int32_t ApproachMode;  // 0 none, 1 both, 2 neither, 3 only B, 4 only C
};

// Kind 13: two bodies at a given angle.
struct TCustomAngleParams {
  std::uint8_t Quantity;
  std::uint8_t FromTransitA, BodyA, FromTransitB, BodyB;
  std::uint8_t Direction;  // 0 orb shrinking (converging), 1 growing
  double Angle;            // negative: conjunction within |Angle|
  std::int32_t Harmonic;
};

// Kind 14: calendar.
struct TCalendarParams {
  std::uint8_t CalendarTest;  // 0 weekday, 1 day, 2 month, 3 minutes, 4 year digit, 5 leap year
  std::uint8_t Weekday, DayOfMonth, MonthOfYear;
  std::int32_t FromMinute, ToMinute;
  std::uint8_t YearDigit;
};

// Kind 15: Moon without aspect.
struct TVoidMoonParams {
  std::uint8_t FromTransit;
  Set256 BodySet;
  Set256 AspectSet;
};

// Kind 16: formula point against a body.
struct TFormulaPointParams {
  std::uint8_t Bodies[4];
  std::uint8_t Coefficients[4];  // codes 0..6: 1, -1, 0, 1/2, -1/2, 1/3, -1/3
  double Constant;
  std::uint8_t AspectType;  // on output the type found
  std::uint8_t BodyB;
  std::uint8_t Source;  // 0 point snapshots/B charts, 1 reverse, 2 both snapshots, 3 both charts
  double Orb;
  std::uint8_t Harmonic;
  std::uint8_t Quantity;  // 0, 1, 2, 4 or 5
};

// Kinds 17 (next body ahead) and 19 (mutual reception).
struct TBodyPairParams {
  std::uint8_t FromTransit, BodyA, BodyB;
};

// Kind 18: house cusp signs.
struct TCuspSignParams {
  std::uint8_t TestMode;  // 0 body in an intercepted sign, 1 house of the set holds one
  Set256 HouseSet;
  std::uint8_t BodySource, Body, CuspSource;
};

// Kind 20: mutual reception of houses.
struct THouseReceptionParams {
  std::uint8_t FromTransit, House1, House2;
};

// Kind 21: dispositor conditions.
struct TDispositorParams {
  std::uint8_t FromTransit, CuspSource, House, SubMode;
  Set256 SignSet;
  Set256 HouseSet;  // on output the house found (sub-mode 1)
  std::uint8_t Direction, House2;
  Set256 AspectSet;
  double Orb;
  std::uint8_t DignityValue;
};

// Kind 23: cluster.
struct TClusterParams {
  std::uint8_t FromTransit, Harmonic;
  Set256 BodySet;
  std::uint8_t MinCount;
  double Width, Centre;   // Centre 1e10: scan the circle
  std::uint8_t Quantity;  // 0 longitude, 1 heliocentric longitude
};

// Kind 24: dignity class.
struct TDignityParams {
  std::uint8_t FromTransit, Method, Value, Body;
};

// Kind 25: the Moon's next aspect before it leaves its sign.
struct TMoonNextAspectParams {
  std::uint8_t FromTransit, Selector;
  Set256 BodySet;            // bodies 0..9 aspected; on output the body found
  Set256 FurtherSet;         // on output the aspect type found
  TBodyCondition Condition;  // tested on the Moon
  Set256 AspectSet;          // aspect types looked for
};

// Kind 26: object of the external ephemeris against a body.
struct TExternalAspectParams {
  std::uint8_t FromTransit;
  std::int32_t ObjectNumber;
  std::uint8_t AspectType;  // on output the type found
  std::uint8_t FromTransitB, BodyB;
  double Orb;
};

// Kind 27: sign or house distance.
struct TTwelfthDistanceParams {
  TBodyCondition ConditionA, ConditionB;
  std::uint8_t FromTransitA, BodyA, FromTransitB, BodyB;
  std::uint8_t CountMode;  // 0 signs, 1 houses, 2 time-dependent twelfths
  std::uint8_t CuspSource;
  std::uint8_t Count;  // 0..11
};

// Kind 29: age test (decided by the object evaluator).
struct TAgeTestParams {
  std::uint8_t Test;
  double AgeYears1, AgeYears2;
};

// Kind 30: physical quantities.
struct TPhysicalParams {
  std::uint8_t SubKind, Source;
  double Value3, Value4;
  std::uint8_t Byte5, BodyA, BodyB, Byte8;
  double Value9;
};

// Kind 31: equatorial and diurnal relations.
struct TDiurnalParams {
  std::uint8_t FromTransit, BodyA, BodyB, Quantity, Byte5, SubKind, Byte7;
  double Value8, Value9;
};

// Kind 32: lunation or eclipse.
struct TLunationParams {
  std::uint8_t LunationCode, Selector, EclipseCode;
};

// Kind 33: planetary time series.
struct TTimeSeriesParams {
  std::uint8_t Source, Function, Index1, Index2;
  double Factor;
  std::uint8_t ModuloFlag;
};

// Kind 37: bar cycle.
struct TBarCycleParams {
  std::int32_t CycleLength, Offset;
  Set256 Positions;
};

// Kind 39: date threshold.
struct TDateThresholdParams {
  std::int32_t Direction;  // 0 before, 1 after
  double Moment;           // century time
};

// Kind 40: cycle phase.
struct TCyclePhaseParams {
  double PeriodDays, TargetPhase, Orb;
  std::uint8_t CurveChoice;
};

// Kind 42: phase sector.
struct TPhaseSectorParams {
  std::uint8_t FromTransit, BodyA, BodyB, SectorTable, Sector, Quantity;
  std::int32_t Harmonic;
};

// Kind 43: planetary pictures.
struct TPicturesParams {
  std::int32_t Figure;  // 0..18
  double Orb;
  Set256 BodySet;
  std::int32_t Option;
};

// Kind 44: sine cycle.
struct TSineCycleParams {
  std::int32_t Function, Source;
  double PeriodDays, PhaseDeg, Window;
  std::int32_t WindowOption;
};

// Kind 45: aspect figures of three or four bodies.
struct TAspectFigureParams {
  std::uint8_t Bodies[4];    // the walked triple or quadruple
  std::int32_t FigureSize;   // 3 or 4
  Set256 FigureSet;          // figures to look for (see aspect_figures.cpp)
  std::int32_t FromTransit;  // 1 snapshots, 0 charts
  double OrbFactor;
  std::int32_t Option6, Option7;
};

// Kind 46: aspect between bodies of two charts of the model's chart list.
struct TChartListAspectParams {
  std::int32_t ChartA;
  std::uint8_t BodyA;
  std::int32_t ChartB;
  std::uint8_t BodyB;
  double Orb;
  std::uint8_t AspectType;
  std::uint8_t Quantity;
};

// Kind 47: pair figure.
struct TPairFigureParams {
  std::uint8_t BodyA, BodyB;
  double Orb;
};

// Kind 48: fundamental series.
struct TFundamentalParams {
  char SeriesName[56];  // length-prefixed: byte 0 is the length
  std::int32_t ValueKind;
  double LagDays, Low, High;
  std::int32_t RangeTest, CrossingKind;
};

// Kind 50: parallax difference.
struct TParallaxParams {
  std::int32_t Body, Unit;
};

// Room for the largest kind's parameters.
inline constexpr int kEventParamBytes = 216;
static_assert(sizeof(TTwelfthDistanceParams) <= kEventParamBytes);
static_assert(sizeof(TMoonNextAspectParams) <= kEventParamBytes);

struct TEventParams {
  std::int32_t ObjectTag = 0;  // copied from the model object; not read
  std::uint8_t Mode = 0;       // 0 state, 1 crossing
  double EventTime = 0;        // century time of an exact crossing (output)
  std::uint8_t HitMark = 0;    // written by the object evaluator after a hit
  std::uint8_t ObjectByte = 0;
  std::uint8_t Kind = 0;  // 0..50

  union {
    std::uint8_t Raw[kEventParamBytes];      // parameters of kinds without a record of their own
    TSignHouseParams SignHouse;              // 0
    TMotionStateParams MotionState;          // 1
    TAspectParams Aspect;                    // 2
    TMidpointParams Midpoint;                // 3
    TDegreeRangeParams DegreeRange;          // 4, 49
    TSpeedRangeParams SpeedRange;            // 5
    TRelativeSpeedParams RelativeSpeed;      // 6
    TPhaseOctantParams PhaseOctant;          // 7
    TDiffMidpointParams DiffMidpoint;        // 8
    TOrbitPointParams OrbitPoint;            // 9
    TFigureTemplateParams FigureTemplate;    // 10
    TConjunctionSideParams ConjunctionSide;  // 11
    TEnclosureParams Enclosure;              // 12
    TCustomAngleParams CustomAngle;          // 13
    TCalendarParams Calendar;                // 14
    TVoidMoonParams VoidMoon;                // 15
    TFormulaPointParams FormulaPoint;        // 16
    TBodyPairParams BodyPair;                // 17, 19
    TCuspSignParams CuspSign;                // 18
    THouseReceptionParams HouseReception;    // 20
    TDispositorParams Dispositor;            // 21
    TClusterParams Cluster;                  // 23
    TDignityParams Dignity;                  // 24
    TMoonNextAspectParams MoonNextAspect;    // 25
    TExternalAspectParams ExternalAspect;    // 26
    TTwelfthDistanceParams TwelfthDistance;  // 27
    TAgeTestParams AgeTest;                  // 29
    TPhysicalParams Physical;                // 30
    TDiurnalParams Diurnal;                  // 31
    TLunationParams Lunation;                // 32
    TTimeSeriesParams TimeSeries;            // 33
    TBarCycleParams BarCycle;                // 37
    TDateThresholdParams DateThreshold;      // 39
    TCyclePhaseParams CyclePhase;            // 40
    TPhaseSectorParams PhaseSector;          // 42
    TPicturesParams Pictures;                // 43
    TSineCycleParams SineCycle;              // 44
    TAspectFigureParams AspectFigure;        // 45
    TChartListAspectParams ChartListAspect;  // 46
    TPairFigureParams PairFigure;            // 47
    TFundamentalParams Fundamental;          // 48
    TParallaxParams Parallax;                // 50
  };

  TEventParams() : Raw{} {}
};

}  // namespace zora
