/*
 * Turns the shares a model evaluation gives into named, sorted and worded explanations, and writes
 * them as JSON. Data runs from ForecastValuesOf, which fills one list of shares per sample,
 * through ExplainSample for the objects to ExplainEvent for the hits. ExplainEvent has ReadRecord
 * take bodies and aspect from the kind's own fields, then sets the orb, then has EventText word
 * the result, so these steps must keep their order. ReadRecord and EventText form a pair: the
 * second indexes the bodies by the number and order in which the first stores them.
 */
#include "forecast/forecast_explain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/point_names.h"
#include "base/json_text.h"
#include "base/no_value.h"
#include "events/event_kinds.h"
#include "events/event_value_names.h"
#include "forecast/model_file_load.h"
#include "model/model_object.h"

namespace zora {
namespace {

// The flag counts as transit just when it is exactly 1; 0 and every other value give a natal body.
TExplainedBody Body(int from_transit, int point) { return {point, from_transit == 1}; }

// The first member of a set within lo..hi, or -1.
int FirstMember(const Set256& s, int lo, int hi) {
  // Both ends are included and the walk goes upward, so of several members the lowest is returned:
  // {5, 9} within 0..39 gives 5.
  for (int m = lo; m <= hi; ++m)
    if (s.contains(m)) return m;
  return -1;
}

std::string BodyText(const TExplainedBody& b) {
  // The name can be null for a number PointName does not know; the text then falls back to the
  // number, as in "natal point 57".
  const char* name = PointName(b.Point);
  return std::string(b.Transit ? "transit " : "natal ") + (name ? name : "point " + std::to_string(b.Point));
}

std::string Degrees(double v) {
  char text[32];
  // %.4g keeps four significant digits, not four decimals, and drops trailing zeros: 1.25 gives
  // "1.25°" and 123.456 gives "123.5°".
  std::snprintf(text, sizeof text, "%.4g°", v);
  return text;
}

// The bodies, aspect type and orb a hit's record holds, by kind; the kinds without bodies keep
// the empty list.
void ReadRecord(const TEventParams& e, TExplainedEvent& x) {
  // A kind added here with bodies needs a look at EventText too: its default branch lists any
  // number of bodies, while the branches with wording of their own expect a fixed count.
  switch (KindOf(e.Kind)) {
    case EventKind::SignHouse: x.Bodies = {Body(e.SignHouse.FromTransit, e.SignHouse.Body)}; break;
    case EventKind::MotionState: x.Bodies = {Body(e.MotionState.FromTransit, e.MotionState.Body)}; break;
    case EventKind::Aspect:
      x.Bodies = {Body(e.Aspect.FromTransitA, e.Aspect.BodyA), Body(e.Aspect.FromTransitB, e.Aspect.BodyB)};
      x.AspectType = e.Aspect.AspectType;
      break;
    case EventKind::MidpointAspect:
      // The two ends of the midpoint share one source flag; body C has its own. EventText relies
      // on all three being stored, with C last.
      x.Bodies = {Body(e.Midpoint.FromTransitAB, e.Midpoint.BodyA),
                  Body(e.Midpoint.FromTransitAB, e.Midpoint.BodyB),
                  Body(e.Midpoint.FromTransitC, e.Midpoint.BodyC)};
      x.AspectType = e.Midpoint.AspectType;
      break;
    case EventKind::DegreeRange:
    // Both kinds read their body from the DegreeRange fields.
    case EventKind::DegreeMarks: x.Bodies = {Body(e.DegreeRange.FromTransit, e.DegreeRange.Body)}; break;
    case EventKind::SpeedRange: x.Bodies = {Body(e.SpeedRange.FromTransit, e.SpeedRange.Body)}; break;
    case EventKind::RelativeSpeed:
      x.Bodies = {Body(e.RelativeSpeed.FromTransit, e.RelativeSpeed.BodyA),
                  Body(e.RelativeSpeed.FromTransit, e.RelativeSpeed.BodyB)};
      break;
    case EventKind::PhaseOctant: x.Bodies = {Body(e.PhaseOctant.FromTransit, e.PhaseOctant.Body)}; break;
    case EventKind::DiffMidpoint:
      x.Bodies = {Body(e.DiffMidpoint.FromTransitA, e.DiffMidpoint.BodyA),
                  Body(e.DiffMidpoint.FromTransitB, e.DiffMidpoint.BodyB)};
      break;
    case EventKind::OrbitPoint: x.Bodies = {Body(e.OrbitPoint.FromTransit, e.OrbitPoint.Body)}; break;
    case EventKind::FigureTemplate:
      x.Bodies = {Body(e.FigureTemplate.FromTransit, e.FigureTemplate.Body)};
      break;
    case EventKind::ConjunctionSide:
      x.Bodies = {Body(e.ConjunctionSide.FromTransitA, e.ConjunctionSide.BodyA),
                  Body(e.ConjunctionSide.FromTransitB, e.ConjunctionSide.BodyB)};
      // No aspect type is read from the record for this kind; the fixed 1 gives the text and the
      // JSON an aspect to name.
      x.AspectType = 1;
      break;
    // The enclosed body A comes first with its own flag, then B and C, which share one. EventText
    // words them as "A between B and C".
    case EventKind::Enclosure:
      x.Bodies = {Body(e.Enclosure.FromTransitA, e.Enclosure.BodyA),
                  Body(e.Enclosure.FromTransitBC, e.Enclosure.BodyB),
                  Body(e.Enclosure.FromTransitBC, e.Enclosure.BodyC)};
      break;
    case EventKind::CustomAngle:
      x.Bodies = {Body(e.CustomAngle.FromTransitA, e.CustomAngle.BodyA),
                  Body(e.CustomAngle.FromTransitB, e.CustomAngle.BodyB)};
      break;
    case EventKind::FormulaPoint:
      // The formula point is made of the snapshots' or the charts' positions (Source); body B
      // is what it aspects.
      x.Bodies = {
          Body(e.FormulaPoint.Source == 1 || e.FormulaPoint.Source == 2 ? 1 : 0, e.FormulaPoint.BodyB)};
      x.AspectType = e.FormulaPoint.AspectType;
      break;
    case EventKind::NextBodyAhead:
    case EventKind::MutualReception:
      x.Bodies = {Body(e.BodyPair.FromTransit, e.BodyPair.BodyA),
                  Body(e.BodyPair.FromTransit, e.BodyPair.BodyB)};
      break;
    case EventKind::CuspSign: x.Bodies = {Body(e.CuspSign.BodySource, e.CuspSign.Body)}; break;
    case EventKind::Dignity: x.Bodies = {Body(e.Dignity.FromTransit, e.Dignity.Body)}; break;
    case EventKind::MoonNextAspect: {
      // The first body is point 1 by definition of the kind, so it is not looked up in the record.
      x.Bodies = {Body(e.MoonNextAspect.FromTransit, 1)};
      const int body = FirstMember(e.MoonNextAspect.BodySet, 0, kPointCount - 1);
      // With an empty BodySet FirstMember gives -1 and the list keeps its single body.
      if (body >= 0) x.Bodies.push_back(Body(e.MoonNextAspect.FromTransit, body));
      // The search starts at 1 because 0 stands for no aspect; max turns the -1 of an empty set
      // into that 0.
      x.AspectType = std::max(0, FirstMember(e.MoonNextAspect.FurtherSet, 1, kAspectTypeCount));
      break;
    }
    case EventKind::ExternalAspect:
      x.Bodies = {Body(e.ExternalAspect.FromTransitB, e.ExternalAspect.BodyB)};
      x.AspectType = e.ExternalAspect.AspectType;
      break;
    case EventKind::TwelfthDistance:
      x.Bodies = {Body(e.TwelfthDistance.FromTransitA, e.TwelfthDistance.BodyA),
                  Body(e.TwelfthDistance.FromTransitB, e.TwelfthDistance.BodyB)};
      break;
    case EventKind::Diurnal:
      x.Bodies = {Body(e.Diurnal.FromTransit, e.Diurnal.BodyA), Body(e.Diurnal.FromTransit, e.Diurnal.BodyB)};
      break;
    case EventKind::PhaseSector:
      x.Bodies = {Body(e.PhaseSector.FromTransit, e.PhaseSector.BodyA),
                  Body(e.PhaseSector.FromTransit, e.PhaseSector.BodyB)};
      break;
    case EventKind::AspectFigure:
      // The clamp bounds the index into Bodies: a FigureSize of 6 reads entries 0 to 3, and a
      // negative one reads none.
      for (int i = 0; i < std::clamp(e.AspectFigure.FigureSize, 0, 4); ++i)
        x.Bodies.push_back(Body(e.AspectFigure.FromTransit, e.AspectFigure.Bodies[i]));
      break;
    // This kind takes no source flag from the record: both bodies are marked as transit.
    case EventKind::PairFigure: x.Bodies = {Body(1, e.PairFigure.BodyA), Body(1, e.PairFigure.BodyB)}; break;
    default: break;
  }
  // A type outside the table becomes 0, so that later code can test for nonzero and then ask
  // AspectTypeText for a name. With 24 types, 25 or -1 ends as 0.
  if (x.AspectType < 0 || x.AspectType > kAspectTypeCount) x.AspectType = 0;
}

// The kinds whose measure is the signed orb of the aspect found (in state mode).
bool MeasureIsOrb(int kind) {
  switch (KindOf(static_cast<std::uint8_t>(kind))) {
    case EventKind::Aspect:
    case EventKind::MidpointAspect:
    case EventKind::FormulaPoint:
    case EventKind::ExternalAspect:
    // ReadRecord stores no bodies for this kind, yet its measure still reaches the text as an orb
    // after the figure number.
    case EventKind::PlanetaryPictures: return true;
    default: return false;
  }
}

// The walked member of the kinds without bodies, as their walks set it ("weekday 4"); empty when
// the kind walks nothing of its own or nothing more is told.
std::string WalkedMember(const TEventParams& e) {
  switch (KindOf(e.Kind)) {
    case EventKind::Calendar:
      switch (e.Calendar.CalendarTest) {
        case 0: return "weekday " + std::to_string(e.Calendar.Weekday);
        case 1: return "day " + std::to_string(e.Calendar.DayOfMonth);
        case 2: return "month " + std::to_string(e.Calendar.MonthOfYear);
        case 3:
          return "minutes " + std::to_string(e.Calendar.FromMinute) + ".." +
                 std::to_string(e.Calendar.ToMinute);
        case 4: return "year digit " + std::to_string(e.Calendar.YearDigit);
        case 5: return "leap year";
        default: return {};
      }
    case EventKind::Lunation: return "lunation code " + std::to_string(e.Lunation.LunationCode);
    case EventKind::HouseReception:
      return "houses " + std::to_string(e.HouseReception.House1) + " and " +
             std::to_string(e.HouseReception.House2);
    case EventKind::PlanetaryPictures: return "figure " + std::to_string(e.Pictures.Figure);
    case EventKind::Fundamental: {
      // SeriesName holds its length in byte 0 and the characters after it. The cast to unsigned
      // char keeps a length above 127 from turning negative, and the minimum stops the read at the
      // end of the array. A length byte of 3 followed by ABC gives "series ABC".
      const std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(e.Fundamental.SeriesName[0]),
                                                  sizeof e.Fundamental.SeriesName - 1);
      return "series " + std::string(e.Fundamental.SeriesName + 1, n);
    }
    default: return {};
  }
}

// Expects x as ReadRecord left it, with Orb already set; it reads the record itself just for
// details that x does not carry, such as the custom angle or the object number.
std::string EventText(const TEventParams& e, const TExplainedEvent& x) {
  std::string out;
  const auto& b = x.Bodies;
  const std::string aspect = x.AspectType ? AspectTypeText(x.AspectType) : "";
  switch (KindOf(e.Kind)) {
    case EventKind::Aspect:
    case EventKind::ConjunctionSide:
    case EventKind::CustomAngle:
      if (b.size() == 2) {
        // Without an aspect the two bodies are joined by "and". CustomAngle takes this path, since
        // ReadRecord leaves its type 0: "transit Moon and natal Sun at 72°".
        out = BodyText(b[0]) + " " + (aspect.empty() ? std::string("and") : aspect) + " " + BodyText(b[1]);
        if (KindOf(e.Kind) == EventKind::CustomAngle) out += " at " + Degrees(e.CustomAngle.Angle);
      }
      break;
    case EventKind::MidpointAspect:
      // The three indexes are unchecked and hold because ReadRecord stores three bodies for this
      // kind.
      out = "midpoint " + BodyText(b[0]) + "/" + BodyText(b[1]) + " " + aspect + " " + BodyText(b[2]);
      break;
    case EventKind::Enclosure:
      out = BodyText(b[0]) + " between " + BodyText(b[1]) + " and " + BodyText(b[2]);
      break;
    case EventKind::FormulaPoint: out = "formula point " + aspect + " " + BodyText(b[0]); break;
    case EventKind::ExternalAspect:
      out = "object " + std::to_string(e.ExternalAspect.ObjectNumber) + " " + aspect + " " + BodyText(b[0]);
      break;
    default: {
      out = KindName(e.Kind);
      const std::string member = WalkedMember(e);
      if (!member.empty()) out += ": " + member;
      // The first item after the kind name follows a colon and later ones a comma. If a walked
      // member has already used the colon, the first body takes a comma as well.
      for (std::size_t i = 0; i < b.size(); ++i) out += (i || !member.empty() ? ", " : ": ") + BodyText(b[i]);
      if (!aspect.empty()) out += ", " + aspect;
      break;
    }
  }
  if (e.Mode == 1) out += ", crossing within the step";
  // ExplainEvent sets an orb in mode 0 alone, so its texts do not carry both the crossing note and
  // an orb.
  if (!IsMissing(x.Orb)) out += ", orb " + Degrees(x.Orb);
  return out;
}

std::string NumberOrNull(double v) { return ShortestJsonNumber(v); }

}  // namespace

TExplainedEvent ExplainEvent(const TFoundEvent& found) {
  TExplainedEvent x;
  ReadRecord(found.Event, x);
  x.Strength = found.Strength;
  x.Measure = found.Measure;
  // In other modes, and for kinds whose measure is something else, Orb keeps its default 1e10
  // while Measure still carries the raw number.
  if (found.Event.Mode == 0 && MeasureIsOrb(found.Event.Kind)) x.Orb = found.Measure;
  x.Text = EventText(found.Event, x);
  return x;
}

TExplainedSample ExplainSample(const TEvList& model, double time, double value,
                               const std::vector<TObjectContribution>& shares) {
  TExplainedSample sample;
  sample.Time = time;
  sample.Value = value;
  for (const TObjectContribution& share : shares) {
    // The share's index is looked up in this model, so it must be the same model, with its objects
    // in the same order, that produced the shares.
    const TModelObject& object = model.Items(share.Index);
    TExplainedObject o;
    o.Index = share.Index;
    // The fallback caption counts from 1 while Index counts from 0: the object at index 0 is
    // called "object 1".
    o.Caption = object.Caption ? *object.Caption : "object " + std::to_string(share.Index + 1);
    o.Kind = object.Def.Kind;
    o.Weight = share.Weight;
    o.ObjectValue = static_cast<double>(share.ObjectValue);
    o.Contribution = static_cast<double>(share.Contribution);
    // Taken before the rounding to double, so that the terms can be added up as the evaluation
    // did.
    o.ExactContribution = share.Contribution;
    o.Hits = share.Hits;
    for (const TFoundEvent& found : share.Events) o.Events.push_back(ExplainEvent(found));
    sample.Objects.push_back(std::move(o));
  }
  // The order is by size without sign, and stability keeps equal sizes in the order of the shares:
  // 0.2, -0.5, 0.2 becomes -0.5 and then the two 0.2 as they came.
  std::stable_sort(sample.Objects.begin(), sample.Objects.end(),
                   [](const TExplainedObject& a, const TExplainedObject& b) {
                     return std::fabs(a.Contribution) > std::fabs(b.Contribution);
                   });
  return sample;
}

std::vector<TExplainedSample> ExplainForecast(const TEvList& model, const TChartSlots& slots,
                                              const TForecastHorizon& horizon,
                                              const std::vector<TPositionSnapshot>& snaps) {
  std::vector<std::vector<TObjectContribution>> shares;
  // Passing the address of shares makes the evaluation record them along with the values, so no
  // second run is needed. It reads snapshots up to entry 52 for the last sample, so snaps needs at
  // least kTransitSnapshotCount entries.
  const TForecastCurve curve = ForecastValuesOf(model, slots.Natal(), horizon, snaps, &shares);
  std::vector<TExplainedSample> out;
  out.reserve(curve.Values.size());
  // Entry i belongs to sample i + 1 in all three lists, because ForecastValuesOf counts samples
  // from 1 but stores from 0.
  for (std::size_t i = 0; i < curve.Values.size(); ++i)
    out.push_back(ExplainSample(model, curve.Times[i], curve.Values[i], shares[i]));
  return out;
}

std::vector<TExplainedSample> ExplainForecast(const std::string& model_file, const TChartSlots& slots,
                                              const TForecastHorizon& horizon,
                                              const std::vector<TPositionSnapshot>& snaps) {
  // The model can end with this call: the explanations hold copies of captions and numbers, with
  // no pointers into it.
  TEvList model;
  LoadForecastModel(model, model_file);
  return ExplainForecast(model, slots, horizon, snaps);
}

std::string ExplainedObjectsJson(const std::vector<TExplainedObject>& objects) {
  std::string out = "[";
  for (std::size_t k = 0; k < objects.size(); ++k) {
    const TExplainedObject& o = objects[k];
    // The separator goes before each element except the first, which leaves no trailing comma and
    // makes an empty list "[]".
    out += k ? ", " : "";
    out += "{\"index\": " + std::to_string(o.Index) + ", \"caption\": " + JsonString(o.Caption) +
           ", \"kind\": " + std::to_string(o.Kind) + ", \"weight\": " + ShortestJsonNumber(o.Weight) +
           ", \"object_value\": " + ShortestJsonNumber(o.ObjectValue) +
           ", \"contribution\": " + ShortestJsonNumber(o.Contribution) +
           ", \"hits\": " + std::to_string(o.Hits) + ", \"events\": [";
    for (std::size_t j = 0; j < o.Events.size(); ++j) {
      const TExplainedEvent& e = o.Events[j];
      out += j ? ", " : "";
      out += "{\"bodies\": [";
      for (std::size_t b = 0; b < e.Bodies.size(); ++b) {
        // An unknown point is written with a null name here, while the event's text shows its
        // number instead.
        const char* name = PointName(e.Bodies[b].Point);
        // The std::string in the middle is needed: two plain character literals cannot be joined
        // with +.
        out += (b ? ", " : "") + std::string("{\"point\": ") + std::to_string(e.Bodies[b].Point) +
               ", \"name\": " + (name ? JsonString(name) : std::string("null")) +
               ", \"source\": " + JsonString(e.Bodies[b].Transit ? "transit" : "natal") + "}";
      }
      // Type 0 means no aspect, so both the number and the name become null together.
      out += "], \"aspect\": " + (e.AspectType ? std::to_string(e.AspectType) : std::string("null")) +
             ", \"aspect_name\": " +
             (e.AspectType ? JsonString(AspectTypeText(e.AspectType)) : std::string("null")) +
             ", \"orb\": " + NumberOrNull(e.Orb) + ", \"strength\": " + ShortestJsonNumber(e.Strength) +
             ", \"measure\": " + ShortestJsonNumber(e.Measure) + ", \"text\": " + JsonString(e.Text) + "}";
    }
    out += "]}";
  }
  return out + "]";
}

}  // namespace zora
