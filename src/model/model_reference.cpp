/*
 * Holds constant tables that describe the keys of a model file in readable words, and answers
 * questions about them. A kind number given to ReferenceOfKind yields one row: a group, a sentence
 * on what the event tests, the outside data it needs and the table of its keys. Each key carries a
 * domain, and the domain drives DomainText (which values are allowed), ValueName (what one value
 * is called) and ValueInDomain (whether one value is allowed). Keys common to object sections and
 * model-wide options have separate tables. The tables are never modified, so calls may come in any
 * order. Nothing here consults LayoutOfKind, so a key added to a kind's layout must be added here
 * by hand.
 */
#include "model/model_reference.h"

#include <array>

#include "astro/point_names.h"
#include "events/event_value_names.h"
#include "model/model_object.h"

namespace zora {

namespace {

using D = KeyDomain;
// Lets a table row end in W instead of a bare true. The helpers that accept the flag default it to
// false, so a row without W describes a key that is not walked.
constexpr bool W = true;  // walked

// Number is the domain without limits: ValueInDomain accepts any integer for it and ValueName
// returns an empty name. Limits that matter to a reader therefore have to be written in the
// meaning text.
constexpr KeyReference Num(const char* k, const char* m, bool walked = false) {
  return {k, D::Number, m, walked};
}
// Source has exactly two values, 0 and 1, which ValueName can name. The default text suits kinds
// with a single source; kinds with two sources pass a text that tells which body each one serves.
constexpr KeyReference Src(const char* k, const char* m = "position source") { return {k, D::Source, m}; }
// The domain covers single bodies and sets of bodies alike, so only the meaning text tells them
// apart. ValueInDomain takes one integer, so a set has to be checked member by member.
constexpr KeyReference Pts(const char* k, const char* m, bool walked = false) {
  return {k, D::Points, m, walked};
}
constexpr KeyReference Asp(const char* k, const char* m, bool walked = false) {
  return {k, D::AspectTypes, m, walked};
}
// Which codes are valid is not stored in the row: ValueInDomain asks QuantityName. Codes listed in
// a meaning text are an explanation and do not narrow the check.
constexpr KeyReference Qty(const char* k, const char* m = "quantity compared") { return {k, D::Quantity, m}; }
constexpr KeyReference Sgn(const char* k, const char* m, bool walked = false) {
  return {k, D::Signs, m, walked};
}
constexpr KeyReference Hse(const char* k, const char* m, bool walked = false) {
  return {k, D::Houses, m, walked};
}
// The bounds come before the flag in the call but after it in KeyReference, so the braces reorder
// them. Both bounds are inclusive, and lo and hi are read only for the Range domain; the other
// helpers leave them at their defaults. A bool converts silently to int, so W passed by mistake as
// lo would compile and mean 1.
constexpr KeyReference Rng(const char* k, const char* m, int lo, int hi, bool walked = false) {
  return {k, D::Range, m, walked, lo, hi};
}
constexpr KeyReference Flg(const char* k, const char* m) { return {k, D::Flag, m}; }
constexpr KeyReference Cnd(const char* k, const char* m) { return {k, D::Condition, m}; }
constexpr KeyReference Txt(const char* k, const char* m) { return {k, D::Text, m}; }

// P0 and P5 both take 0 or 1 but have different domains. For the value 1 ValueName gives "transit"
// for P0 and an empty string for P5, because only Source values are named.
constexpr KeyReference k0[] = {
    Src("P0"),
    Pts("P1", "bodies tested", W),
    Hse("P2", "houses the body may stand in"),
    Sgn("P3", "signs the body may stand in"),
    Qty("P4", "quantity placed (0 longitude, 1 right ascension, 2 heliocentric, 8 mundane, 10 sidereal)"),
    Rng("P5", "source of the house cusps", 0, 1),
    Num("P6", "kept, not read by the engine")};
// V2, V3 and V4 are sets, and their bounds apply to each member: {0,2} is valid for V2 because
// both 0 and 2 lie in 0..2. The same key names return in kind 5 with other domains (V2 is a body
// key there), so a key has to be looked up within its kind.
constexpr KeyReference k1[] = {Src("V0"),
                               Pts("V1", "bodies tested", W),
                               Rng("V2", "speed classes accepted (set of 0..2)", 0, 2),
                               Rng("V3", "accelerations accepted (set of 0..1)", 0, 1),
                               Rng("V4", "directions accepted (set of 0 direct, 1 retrograde)", 0, 1),
                               Qty("V5", "quantity whose motion is tested")};
// V7 belongs to this kind although its neighbours start with A, so selecting keys by prefix would
// miss it. An empty A5 means no filtering, not that nothing matches, and must not be treated as an
// invalid set.
constexpr KeyReference k2[] = {
    Src("A0", "position source of body A"),
    Pts("A1", "bodies A", W),
    Cnd("A11", "condition body A must meet"),
    Asp("A2", "aspect types", W),
    Src("A3", "position source of body B"),
    Pts("A4", "bodies B", W),
    Cnd("A44", "condition body B must meet"),
    Rng("A5", "applying filter (set of 0 applying, 1 separating; empty: both)", 0, 1),
    Num("A6", "orb in degrees"),
    Qty("V7"),
    Rng("A8", "side filter (0 any side)", 0, 2),
    Num("A9", "harmonic"),
    Flg("A55", "motion synthesis (1 on)")};
constexpr KeyReference k3[] = {Src("M0", "position source of the midpoint bodies A and B"),
                               Pts("M1", "bodies A", W),
                               Pts("M2", "bodies B", W),
                               Asp("M3", "aspect types", W),
                               Src("M4", "position source of body C"),
                               Pts("M5", "bodies C aspecting the midpoint", W),
                               Num("M6", "orb in degrees"),
                               Qty("M7"),
                               Num("M8", "harmonic"),
                               Num("M9", "ranking filter")};
constexpr KeyReference k4[] = {Src("C0"),
                               Pts("C1", "bodies tested", W),
                               Sgn("C2", "sign bases the range counts from", W),
                               Qty("C3"),
                               Num("C4", "low end of the range, degrees"),
                               Num("C5", "high end of the range, degrees")};
// V6 is a single code with 2 for either direction, while V4 of kind 1 expresses the same choice as
// a set. Both use the Range domain, so the domain alone does not tell a set from a single value.
constexpr KeyReference k5[] = {Src("V1"),
                               Pts("V2", "bodies tested", W),
                               Qty("V3", "quantity whose speed is tested"),
                               Num("V4", "lowest speed, degrees per day"),
                               Num("V5", "highest speed, degrees per day"),
                               Rng("V6", "direction (0 direct, 1 retrograde, 2 either)", 0, 2)};
constexpr KeyReference k6[] = {Src("D1"),
                               Pts("D2", "body A"),
                               Pts("D3", "bodies B", W),
                               Qty("D4"),
                               Num("D5", "lowest speed of separation, degrees per day"),
                               Num("D6", "highest speed of separation, degrees per day"),
                               Rng("D7", "direction (0 widening, 1 narrowing, 2 either)", 0, 2)};
// A Points key has no bounds of its own. The 1..9 given for F0 is information for the reader, and
// ValueInDomain tests F0 against the full range of point numbers.
constexpr KeyReference k7[] = {Pts("F0", "body whose synodic phase is tested (1..9)"), Src("F1"),
                               Rng("F2", "octants of the phase (1..8)", 1, 8, W),
                               Rng("F3", "thirds of the octant (1..3)", 1, 3)};
// AN61 has two spellings of one value: a field that keeps the low 8 bits turns -1 into 255. The
// Number domain lets both through, whereas a Range of -1..1 would refuse the stored form.
constexpr KeyReference k8[] = {Src("AN1", "position source of body A"),
                               Pts("AN2", "bodies A", W),
                               Src("AN3", "position source of body B"),
                               Pts("AN4", "bodies B", W),
                               Num("AN5", "target value, degrees"),
                               Num("AN6", "orb in degrees"),
                               Num("AN61", "operation (-1 (255) difference, 1 midpoint)"),
                               Qty("AN7"),
                               Num("AN8", "passed on, not read by the engine")};
constexpr KeyReference k9[] = {Src("O1"), Pts("O2", "planets tested", W),
                               Rng("O3", "orbit points (0..7: perihelion, aphelion, nodes)", 0, 7, W),
                               Num("O4", "orb in degrees")};
// F1, F2 and F3 also occur in kind 7, where F2 is a set of octants 1..8 instead of bodies. The
// value 20 is valid for F2 here and outside the range there.
constexpr KeyReference k10[] = {Src("F1"),
                                Pts("F2", "bodies tested", W),
                                Cnd("F2A", "condition the body must meet"),
                                Src("F3", "position source of the body set"),
                                Pts("F4", "the set of bodies compared with"),
                                Rng("F5", "configuration templates (1..10)", 1, 10, W),
                                Num("F6", "orb in degrees"),
                                Qty("F7")};
constexpr KeyReference k11[] = {Src("LR1", "position source of body A"),
                                Pts("LR2", "bodies A", W),
                                Src("LR3", "position source of body B"),
                                Pts("LR4", "body B"),
                                Rng("LR5", "side (0 B behind A, 1 B ahead of A)", 0, 1),
                                Num("LR6", "orb in degrees")};
constexpr KeyReference k12[] = {Src("BT1", "position source of body A"),
                                Pts("BT2", "bodies A (enclosed)", W),
                                Src("BT3", "position source of bodies B and C"),
                                Pts("BT4", "body B"),
                                Pts("BT5", "body C"),
                                Num("BT6", "orb in degrees (B and C within it of each other)"),
                                Num("BT7", "approach mode")};
constexpr KeyReference k13[] = {Qty("CT0"),
                                Src("CT1", "position source of body A"),
                                Pts("CT2", "bodies A", W),
                                Src("CT3", "position source of body B"),
                                Pts("CT4", "body B"),
                                Num("CT5", "direction"),
                                Num("CT6", "angle in degrees"),
                                Num("CT7", "harmonic")};
// DAY7 starts at 0 because a year can end in 0 (2020 gives 0), while weekdays, days and months
// count from 1. The upper bound of DAY1 has to grow with the list of tests in its text.
constexpr KeyReference k14[] = {Rng("DAY1",
                                    "calendar test (0 weekday, 1 day of month, 2 month, 3 clock window, 4 "
                                    "last digit of the year, 5 leap year)",
                                    0, 5),
                                Rng("DAY2", "weekdays (1 Monday .. 7 Sunday)", 1, 7, W),
                                Rng("DAY3", "days of the month", 1, 31, W),
                                Rng("DAY4", "months", 1, 12, W),
                                Num("DAY5", "clock window from minute"),
                                Num("DAY6", "clock window to minute"),
                                Rng("DAY7", "last digits of the year", 0, 9, W)};
constexpr KeyReference k15[] = {Src("VC0"), Pts("VC1", "bodies the Moon may aspect"),
                                Asp("VC2", "aspect types")};
// The coefficient codes are not the coefficients. Code 0 means 1 and code 2 means 0, so a body is
// switched off by 2, and a code left at 0 counts the body in full. PT35 and PT65 are the fourth
// body and its code despite their numbers, which is why they stand after PT3 and PT6.
constexpr KeyReference k16[] = {
    Pts("PT1", "formula body 1"),
    Pts("PT2", "formula body 2"),
    Pts("PT3", "formula body 3"),
    Pts("PT35", "formula body 4"),
    Rng("PT4", "coefficient code of body 1 (0..6: 1, -1, 0, 1/2, -1/2, 1/3, -1/3)", 0, 6),
    Rng("PT5", "coefficient code of body 2", 0, 6),
    Rng("PT6", "coefficient code of body 3", 0, 6),
    Rng("PT65", "coefficient code of body 4", 0, 6),
    Num("PT100", "constant, degrees"),
    Asp("PT7", "aspect types", W),
    Pts("PT8", "bodies B aspecting the point (not empty)", W),
    Rng("PT9",
        "sources (0 point snapshots/B charts, 1 point charts/B snapshots, 2 both snapshots, 3 both charts)",
        0, 3),
    Num("PT10", "orb in degrees"),
    Num("PT11", "harmonic"),
    Qty("PT12")};
constexpr KeyReference k17[] = {Src("FPB1"), Pts("FPB2", "body A"),
                                Pts("FPB3", "body B, the nearest of 0..9 ahead of A")};
constexpr KeyReference k18[] = {Num("IPL4", "mode"), Hse("IPL5", "houses"),
                                Src("IPL1", "position source of the body"), Pts("IPL2", "body"),
                                Rng("IPL3", "source of the cusps", 0, 1)};
constexpr KeyReference k19[] = {Src("ZR1"), Pts("ZR2", "body A"), Pts("ZR3", "body B")};
// HR2 and HR3 each hold one house, so they use a Range of 1..12 instead of the Houses domain.
// ValueInDomain treats both domains alike; only the text differs, "1..12" against "houses 1..12".
constexpr KeyReference k20[] = {Src("HR1"), Rng("HR2", "house H1", 1, 12), Rng("HR3", "house H2", 1, 12)};
// RS2 and RS7 are single houses given as ranges, while RS5 uses the Houses domain. RS3 numbers its
// seven sub-modes from 0, so its upper bound is 6 and has to move together with the list in the
// text.
constexpr KeyReference k21[] = {
    Src("RS1"),
    Rng("RS1A", "source of the cusps", 0, 1),
    Rng("RS2", "house H", 1, 12),
    Rng("RS3", "sub-mode (0 sign, 1 house, 2 motion, 3 aspect, 4 dignity by sign, 5 by house, 6 intercepted)",
        0, 6),
    Sgn("RS4", "signs"),
    Hse("RS5", "houses"),
    Rng("RS6", "direction (0 forward, 1 backward)", 0, 1),
    Rng("RS7", "house H2", 1, 12),
    Asp("RS8", "aspect types"),
    Num("RS9", "orb in degrees"),
    Num("RS10", "dignity value")};
// The kind has no computation, yet its keys are listed so that a model containing them can still
// be described. MM3 is text, so the five keys cannot be handled uniformly as numbers.
constexpr KeyReference k22[] = {Num("MM1", "stored"), Num("MM2", "stored"), Txt("MM3", "stored"),
                                Num("MM4", "stored"), Num("MM5", "stored")};
constexpr KeyReference k23[] = {Src("IS1"),
                                Num("IS2", "harmonic"),
                                Pts("IS3", "bodies"),
                                Num("IS4", "minimum count"),
                                Num("IS5", "width of the arc, degrees"),
                                Num("IS6", "centre of the arc, degrees"),
                                Qty("IS7")};
constexpr KeyReference k24[] = {Src("PD1"), Num("PD2", "method"), Num("PD3", "dignity value"),
                                Pts("PD4", "bodies", W)};
constexpr KeyReference k25[] = {Src("MA1"),
                                Num("MA2", "configuration"),
                                Pts("MA3", "bodies (0..9 count)"),
                                Pts("MA3A", "further bodies"),
                                Cnd("MA4", "body condition"),
                                Asp("MA5", "aspect types")};
// ATA2 holds numbers of external objects, not point numbers, so it must stay a Number: the Points
// domain would refuse anything from kPointCount upward. An entry of 0 marks an unused place in the
// 70, and only nonzero entries count.
constexpr KeyReference k26[] = {Src("ATA1"),
                                Num("ATA2", "external object numbers (70 entries; nonzero ones walked)", W),
                                Asp("ATA3", "aspect types", W),
                                Src("ATA4", "position source of body B"),
                                Pts("ATA5", "bodies B", W),
                                Num("ATA6", "orb in degrees")};
constexpr KeyReference k27[] = {Src("ZA1", "position source of body A"),
                                Pts("ZA2", "bodies A", W),
                                Cnd("ZA3", "condition body A must meet"),
                                Src("ZA4", "position source of body B"),
                                Pts("ZA5", "bodies B", W),
                                Cnd("ZA6", "condition body B must meet"),
                                Rng("ZA7", "mode (signs, houses or twelfths)", 0, 2),
                                Rng("ZA8", "source of the cusps", 0, 1),
                                Rng("ZA9", "distances counted (0..11)", 0, 11, W)};
// There is no table for kind 28, which has no keys; its row in kKinds carries an empty list
// instead. The same holds for kind 38.
constexpr KeyReference k29[] = {Num("TST1", "test"), Num("TST2", "first age in years"),
                                Num("TST3", "second age in years")};
// NEV3, NEV4, NEV5, NEV8 and NEV9 change their meaning with the sub-kind in NEV1, so no common
// bounds can be given and they stay plain numbers.
constexpr KeyReference k30[] = {Rng("NEV1", "sub-kind (0..25)", 0, 25),
                                Src("NEV2", "source (0 charts, 1 snapshots)"),
                                Num("NEV3", "sub-kind parameter (period, ...)"),
                                Num("NEV4", "sub-kind parameter (phase, ...)"),
                                Num("NEV5", "sub-kind parameter"),
                                Pts("NEV6", "body A"),
                                Pts("NEV7", "body B"),
                                Num("NEV8", "sub-kind parameter"),
                                Num("NEV9", "sub-kind parameter")};
constexpr KeyReference k31[] = {Src("NUMANGL1"),
                                Pts("NUMANGL2", "body A"),
                                Pts("NUMANGL3", "body B"),
                                Qty("NUMANGL4"),
                                Num("NUMANGL5", "sub-kind parameter"),
                                Num("NUMANGL6", "sub-kind"),
                                Num("NUMANGL7", "sub-kind parameter"),
                                Num("NUMANGL8", "factor or orb"),
                                Num("NUMANGL9", "target value")};
constexpr KeyReference k32[] = {Rng("PL_HOURS1", "lunation codes (0..9)", 0, 9, W),
                                Num("PL_HOURS2", "selector (lunation or eclipse)"),
                                Num("PL_HOURS3", "eclipse code")};
// METR1 makes the same choice as NEV2 of kind 30 but is a Range, so DomainText shows "0..1" for it
// and ValueName has no name for its values.
constexpr KeyReference k33[] = {Rng("METR1", "source (0 charts, 1 snapshots)", 0, 1),
                                Rng("METR11", "function (0 sine, 1 cosine)", 0, 1),
                                Num("METR2", "series index 1"),
                                Num("METR3", "series index 2"),
                                Num("METR4", "factor"),
                                Flg("METR5", "reduce modulo 360 first (1)")};
constexpr KeyReference k34[] = {Num("PRICE0", "bar parameter"), Num("PRICE2", "bar parameter"),
                                Num("PRICE5", "bar parameter"), Txt("PRICE3", "bar condition")};
// The PRICE keys change type between kinds. PRICE5 is text here and a number in kinds 34 and 36,
// and PRICE3 is text in kinds 34 and 35 but a number in kind 36. Reading one through another
// kind's table would give the wrong domain.
constexpr KeyReference k35[] = {Num("PRICE1", "bar parameter"),     Txt("PRICE3", "bar condition 1"),
                                Txt("PRICE5", "bar condition 2"),   Txt("PRICE7", "bar condition 3"),
                                Num("PRICE8", "bar window start"),  Num("PRICE9", "bar window end"),
                                Num("PRICE10", "bar window option")};
constexpr KeyReference k36[] = {
    Num("PRICE1", "stored"),    Num("PRICE2", "stored"),    Num("PRICE3", "stored"),
    Num("PRICE4", "stored"),    Num("PRICE5", "stored"),    Num("PRICE6", "stored"),
    Num("PRICE7", "stored"),    Flg("PRICE8", "stored"),    Num("PRICE_1_1", "stored"),
    Num("PRICE_1_2", "stored"), Num("PRICE_1_3", "stored"), Num("PRICE_1_4", "stored"),
    Num("PRICE_1_5", "stored"), Num("PRICE_1_6", "stored"), Num("PRICE_1_7", "stored"),
    Num("PRICE_1_8", "stored"), Num("PRICE_1_9", "stored"), Num("PRICE_1_10", "stored")};
constexpr KeyReference k37[] = {Num("PR_M0", "bar cycle parameter"), Num("PR_M1", "bar cycle parameter"),
                                Num("PR_M2", "bar cycle set")};
constexpr KeyReference k39[] = {Rng("IMPORTANT_T1", "direction (0 on or before, 1 after)", 0, 1),
                                Num("IMPORTANT_T2", "moment, century time from 2000-01-01 12 h")};
// The sign of INTERACT_1 selects the unit: 30 is a period of 30 days and -30 one of 30 bars. It is
// a Number so that negative values pass ValueInDomain.
constexpr KeyReference k40[] = {
    Num("INTERACT_1", "period in days (negative: in bars)"), Num("INTERACT_2", "target phase, degrees"),
    Num("INTERACT_3", "orb in degrees"), Rng("INTERACT_4", "curve choice (0 or 1)", 0, 1)};
// The whole curve sits under one key. Its parts are divided by the control character with code 1,
// so trimming or replacing unprintable characters would merge them. As Text it passes
// ValueInDomain whatever it contains.
constexpr KeyReference k41[] = {Txt(
    "UWAVE", "the wave curve: fields separated by code 1 (mode, period, nine bytes, function, 12 terms)")};
constexpr KeyReference k42[] = {Src("U_R_1"),
                                Pts("U_R_2", "body A"),
                                Num("U_R_3", "sector table"),
                                Num("U_R_4", "sector"),
                                Pts("U_R_5", "bodies B", W),
                                Qty("U_R_6", "quantity (0 longitude, 2 heliocentric, 8 mundane)"),
                                Num("U_R_7", "harmonic")};
constexpr KeyReference k43[] = {Rng("I_1", "figure number (1..19)", 1, 19), Num("I_2", "orb in degrees"),
                                Pts("I_3", "bodies"), Num("I_4", "figure parameter")};
constexpr KeyReference k44[] = {Num("W_1", "function"),       Num("W_2", "source"),
                                Num("W_3", "period in days"), Num("W_4", "phase, degrees"),
                                Num("W_5", "wave parameter"), Num("W_6", "wave parameter")};
constexpr KeyReference k45[] = {
    Pts("C_1", "bodies"),          Rng("C_2", "figure size (3 or 4 bodies)", 3, 4),
    Num("C_3", "figure set"),      Num("C_4", "figure parameter"),
    Num("C_5", "orb factor"),      Num("C_6", "figure parameter"),
    Num("C_7", "figure parameter")};
// S_1 and S_3 are numbers of charts in the model's list, so the two-valued Source domain would be
// wrong for them. S_6 allows types up to 100, beyond what the AspectTypes domain accepts, and is
// therefore a Number with its limits in the text.
constexpr KeyReference k46[] = {Num("S_1", "chart number A"),
                                Pts("S_2", "bodies A", W),
                                Num("S_3", "chart number B"),
                                Pts("S_4", "bodies B", W),
                                Num("S_5", "orb in degrees"),
                                Num("S_6", "aspect types (1..100)", W),
                                Qty("S_7")};
constexpr KeyReference k47[] = {Pts("U_1", "bodies A"), Pts("U_2", "bodies B"), Num("U_3", "orb in degrees")};
// F_6 stands second, so the place of a key in a table does not follow from the number in its name.
// Search by key, not by a computed index.
constexpr KeyReference k48[] = {Txt("F_1", "series name (the file Fundamentals/NAME.fnd or NAME.fnd_d)"),
                                Num("F_6", "value kind"),
                                Num("F_2", "lag in days"),
                                Num("F_3", "low end of the range"),
                                Num("F_4", "high end of the range"),
                                Num("F_5", "range test (0 off)"),
                                Num("F_7", "crossing kind")};
constexpr KeyReference k49[] = {
    Pts("ST_1", "bodies", W),         Qty("ST_2"),
    Num("ST_3", "first degree mark"), Num("ST_4", "spacing of the marks, degrees"),
    Num("ST_5", "last mark number"),  Num("ST_6", "number of marks before the first")};
constexpr KeyReference k50[] = {Pts("PAR_1", "body"),
                                Rng("PAR_2", "unit (0 arc-minutes, 1 arc-seconds)", 0, 1)};

// Group labels shared by the rows of kKinds, so that kinds of one group carry identical text. The
// dash is used exactly where a row also says NoComputation: kinds 22, 28, 36, 38 and the row for
// unknown kinds.
constexpr const char* kAspect = "aspect";
constexpr const char* kPosition = "position";
constexpr const char* kMotion = "motion and phase";
constexpr const char* kTime = "time, cycle and data";
constexpr const char* kNone = "-";
using N = KindNeeds;

// The position of a row is its kind number; nothing in the row repeats it. Leaving out the empty
// row of kind 28 would shift each later kind by one, so 28 would be described as the age test of
// 29, and it would still compile because std::array fills missing rows at the end with empty ones.
// Too many rows, by contrast, do not compile. Kinds 33, 34, 35, 37, 46 and 48 name outside data
// they depend on.
const std::array<KindReference, kKindCount> kKinds = {{
    {kPosition, "a body stands in a set of signs and/or houses (state), or has entered one (crossing)",
     N::Nothing, k0},
    {kMotion, "direct or retrograde motion, speed class and acceleration of a body", N::Nothing, k1},
    {kAspect, "two bodies form an aspect of a set within an orb", N::Nothing, k2},
    {kAspect, "a body aspects the (harmonic) midpoint of two bodies", N::Nothing, k3},
    {kPosition, "a body's quantity lies in a range of degrees, or crosses one degree", N::Nothing, k4},
    {kMotion, "a body's speed in degrees per day lies in a range", N::Nothing, k5},
    {kMotion, "the speed of the separation of two bodies lies in a range", N::Nothing, k6},
    {kMotion, "the synodic phase of a body lies in an eighth and in one of a set of its thirds", N::Nothing,
     k7},
    {kMotion, "the difference or the midpoint of two bodies lies within an orb of a target", N::Nothing, k8},
    {kMotion, "a planet is at its perihelion, aphelion or a node of its orbit", N::Nothing, k9},
    {kPosition, "a body compared with a set of bodies through a configuration template", N::Nothing, k10},
    {kAspect, "two bodies within an orb, the second behind or ahead of the first", N::Nothing, k11},
    {kAspect, "a body lies between two bodies that are within an orb of each other", N::Nothing, k12},
    {kAspect, "two bodies separated by a given angle", N::Nothing, k13},
    {kTime, "weekday, day of month, month, clock window or last digit of the year", N::Nothing, k14},
    {kTime, "the Moon makes no aspect to a body of a set before leaving its sign", N::Nothing, k15},
    {kAspect, "a body aspects a point made of up to four bodies' quantities", N::Nothing, k16},
    {kPosition, "the nearest of the bodies 0..9 ahead of body A is body B", N::Nothing, k17},
    {kPosition, "relations between houses and the signs on their cusps", N::Nothing, k18},
    {kPosition, "each of two bodies stands in a sign ruled by the other", N::Nothing, k19},
    {kPosition, "the rulers of two houses and the bodies in their signs meet", N::Nothing, k20},
    {kPosition, "the rulers of a house's sign meet a condition", N::Nothing, k21},
    {kNone, "stored, no computation", N::NoComputation, k22},
    {kPosition, "at least N bodies of a set lie within an arc", N::Nothing, k23},
    {kPosition, "a body's dignity class equals a value", N::Nothing, k24},
    {kPosition, "bodies against house cusps through a configuration", N::Nothing, k25},
    {kAspect, "an object of the external ephemeris aspects a body", N::Nothing, k26},
    {kPosition, "two bodies are a given number of signs, houses or twelfths apart", N::Nothing, k27},
    {kNone, "no keys, never hits", N::NoComputation, {}},
    {kTime, "an age test on the chart (decided without the event engine)", N::Nothing, k29},
    {kMotion, "physical quantities from distances, masses and cycles", N::Nothing, k30},
    {kMotion, "relations of bodies to the equator, the meridian and the horizon", N::Nothing, k31},
    {kMotion, "the next lunation or eclipse is of a given code and falls within the step", N::Nothing, k32},
    {kTime, "a planetary time series value turned into an angle gives a sine or cosine", N::PlanetarySeries,
     k33},
    {kTime, "a price bar pattern", N::BarSeries, k34},
    {kTime, "price bar filters", N::BarSeries, k35},
    {kNone, "stored, no computation", N::NoComputation, k36},
    {kTime, "a price bar cycle", N::BarSeries, k37},
    {kNone, "no keys, never hits", N::NoComputation, {}},
    {kTime, "the sample moment lies before or after a given moment", N::Nothing, k39},
    {kTime, "the phase of a fixed-period cycle lies within an orb of a target phase", N::Nothing, k40},
    {kTime, "a wave curve of body quantities or of a planetary series", N::Nothing, k41},
    {kMotion, "the harmonic phase angle of two bodies falls in a sector of a degree table", N::Nothing, k42},
    {kAspect, "planetary pictures: figures built from pairs of bodies", N::Nothing, k43},
    {kTime, "a sine wave of given period and phase", N::Nothing, k44},
    {kAspect, "three- and four-body aspect figures", N::Nothing, k45},
    {kAspect, "an aspect between bodies of two charts of the model's chart list", N::ChartList, k46},
    {kAspect, "a figure of two bodies with a further reference", N::Nothing, k47},
    {kTime, "a named fundamental data series has a value (in a range)", N::Fundamentals, k48},
    {kPosition, "degree marks: one-degree crossings made into kind 4 objects", N::Nothing, k49},
    {kMotion, "the difference between a body's longitude and its observer-corrected longitude", N::Nothing,
     k50},
}};

// These keys are read outside the kind's parameter block, so they apply whatever _T says. The
// bound of _T is derived from kKindCount (51 - 1 = 50) and follows when a kind is added. GrInd is
// a Number because 0 is also legitimate and means no group. ReadModelObject reports an absent
// WEIGHT as 1e10, so the default of 1 named here does not appear in its output.
constexpr KeyReference kCommon[] = {
    Txt("_H", "caption; a section without it is not an object"),
    Num("_Lag", "copied into the event record, not used otherwise"),
    Rng("_CM", "mode (0 state: the condition holds; 1 crossing: it starts within the step)", 0, 1),
    Num("_C", "stored, not used"),
    Rng("_T", "event kind (0..50)", 0, kKindCount - 1),
    Num("_COF", "stored, not used"),
    Num("VVal1", "stored, not used"),
    Num("VVal2", "stored, not used"),
    Num("VVal3", "stored, not used"),
    Num("VVal4", "stored, not used"),
    Num("VVal5", "stored, not used"),
    Num("VVal6", "stored, not used"),
    Num("VVal7", "stored, not used"),
    Flg("UVL1", "active (every stored object is made active)"),
    Num("GrInd", "group 1..49999 (0 none)"),
    Num("Probab", "stored, not used"),
    Num("WEIGHT", "weight of the object in the model value (default 1)"),
    Num("Orb_Prop", "orb factor"),
    Num("Orb_Shift", "orb shift"),
};

// These keys describe the model as a whole, not one object. NObjMod decides how body numbers are
// to be read: 40 becomes 20 under mode 1, and 60 becomes 20 under mode 2. The point range shown by
// DomainText therefore applies to numbers after renumbering. The group captions, weights, switches
// and limits are Text because one key serves the whole list of groups.
constexpr KeyReference kOptions[] = {
    Txt("HEADER", "title of the model (default: the file name)"),
    Flg("ProtectedModel", "the model is protected"),
    Rng("NObjMod", "body numbering of older files (0 as is, 1 and 2 renumbered)", 0, 2),
    Num("STYLE", "stored"),
    Num("CycType", "stored"),
    Num("MinRange", "stored"),
    Num("MaxRange", "stored"),
    Num("UserI1", "stored"),
    Num("UserI2", "stored"),
    Num("Brad_CountGroups", "number of groups"),
    Txt("Brad_Headers", "group captions"),
    Txt("Brad_Weights", "group weights"),
    Txt("Brad_UseWeights", "group switches"),
    Txt("Brad_WeightsMin", "group weight minima"),
    Txt("Brad_WeightsMax", "group weight maxima"),
};

// Stands in for any number without a row, so ReferenceOfKind can always return a reference and
// callers need no null check. Its empty key list makes a loop over the keys do nothing.
const KindReference kUnknownKind{kNone, "unknown kind", N::NoComputation, {}};

}  // namespace

// The returned row has static storage, so the reference stays valid while the program runs and
// must not be freed. Passing a kind read from a model is fine even when it is too high: 51 to 255
// all give the unknown row.
const KindReference& ReferenceOfKind(int kind) {
  // The test for a negative number has to come before the cast, because -1 as std::size_t would
  // become a huge index. Operator [] of std::array does no bounds check.
  return kind >= 0 && kind < kKindCount ? kKinds[static_cast<std::size_t>(kind)] : kUnknownKind;
}

// Returns a view of the static table without copying it. The view stays valid for the life of the
// program, and so does the one from OptionKeyReference.
std::span<const KeyReference> CommonKeyReference() { return kCommon; }
std::span<const KeyReference> OptionKeyReference() { return kOptions; }

// Describes the allowed values of a key in words. Apart from Range the texts are fixed, so the
// limits for points and aspect types are repeated here as literals and have to be changed together
// with kPointCount and kAspectTypeCount, which ValueInDomain uses.
std::string DomainText(const KeyReference& key) {
  switch (key.domain) {
    case D::Number: return "number";
    case D::Source: return "0 chart (natal), 1 transit";
    case D::Points: return "point numbers 0..39";
    case D::AspectTypes: return "aspect types 1..24";
    case D::Quantity: return "quantity code";
    case D::Signs: return "signs 1..12";
    case D::Houses: return "houses 1..12";
    // Built from the row's own bounds: DAY3 gives "1..31" and _T gives "0..50".
    case D::Range: return std::to_string(key.lo) + ".." + std::to_string(key.hi);
    case D::Flag: return "0 or 1";
    case D::Condition: return "body condition tokens *n,";
    case D::Text: return "text";
  }
  // Reached only if domain holds a value that is not one of the enumerators. The switch has no
  // default, so a compiler that warns about unhandled enumerators can point out a newly added
  // domain.
  return {};
}

// An empty string means that the value has no name, either because the number is unknown or
// because the domain has no names at all. It does not mean the value is invalid: 5 is a valid
// house and still gives an empty name.
std::string ValueName(KeyDomain domain, int value) {
  switch (domain) {
    case D::Source: return value == 0 ? "chart" : value == 1 ? "transit" : "";
    case D::Points: {
      // The lookup can return null, and building a std::string from a null pointer is undefined
      // behaviour, so null is turned into an empty string first. Quantities and signs below get
      // the same treatment.
      const char* name = PointName(value);
      return name ? name : "";
    }
    case D::AspectTypes: return AspectTypeText(value);
    case D::Quantity: {
      const char* name = QuantityName(value);
      return name ? name : "";
    }
    case D::Signs: {
      const char* name = SignName(value);
      return name ? name : "";
    }
    // Numbers, houses, ranges, flags, conditions and texts come here; for them the value itself is
    // all there is to show.
    default: return {};
  }
}

// Tests one integer, so the members of a set are passed one at a time and an empty set never
// reaches the test. The answer depends on the domain only, not on the kind or on other keys of the
// object.
bool ValueInDomain(const KeyReference& key, int value) {
  switch (key.domain) {
    case D::Source:
    case D::Flag: return value == 0 || value == 1;
    // The upper limit is exclusive because points count from 0, while aspect types count from 1
    // and include their last number. The marker kNoBody (255) is refused as long as kPointCount
    // stays at or below 255.
    case D::Points: return value >= 0 && value < kPointCount;
    case D::AspectTypes: return value >= 1 && value <= kAspectTypeCount;
    // A code is valid exactly when it has a name, so a quantity added to the name table is
    // accepted here without a further change.
    case D::Quantity: return QuantityName(value) != nullptr;
    case D::Signs:
    case D::Houses: return value >= 1 && value <= 12;
    case D::Range: return value >= key.lo && value <= key.hi;
    // Number, Condition and Text have no limits that a single integer could break, so they pass. A
    // true result for them says nothing about whether a condition or text can be parsed.
    default: return true;
  }
}

// An empty result means the kind needs nothing special, so a caller can test for that before
// printing. The results are string literals and need no release. Two of the texts name a missing
// file as the obstacle, the others state that the kind never hits.
const char* NeedsText(KindNeeds needs) {
  switch (needs) {
    case N::Nothing: return "";
    case N::BarSeries: return "needs a price bar series, which this server does not have: never hits";
    case N::ChartList: return "needs the model's chart list, which this server does not have: never hits";
    case N::PlanetarySeries: return "needs the planetary series file Metrics_ts_v7.dat in the start folder";
    case N::Fundamentals: return "needs the series file in the folder Fundamentals of the start folder";
    case N::NoComputation: return "has no computation: never hits";
  }
  // Only a value outside the enumerators gets here, and it reads the same as a kind without needs.
  return "";
}

}  // namespace zora
