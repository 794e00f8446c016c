// A forecast that explains itself: for each of the 50 samples, every object that added to the
// model value, its weight, value and contribution (largest first), and the events behind it (for
// the aspect kinds which bodies, which aspect and the orb at the sample; for the others the
// combination walked). Made by the evaluation that makes the values: an explained forecast's
// values are the forecast's values, bit for bit.
#pragma once

#include <string>
#include <vector>

#include "astro/chart_slots.h"
#include "events/position_snapshot.h"
#include "forecast/forecast_run.h"
#include "model/model_container.h"
#include "model/object_contribution.h"

namespace zora {

// One body of an event: a point number 0..39 and where it was read.
struct TExplainedBody {
  int Point = 0;
  bool Transit = false;  // true: the transit snapshots; false: the natal chart
};

// One hit behind an object's value.
struct TExplainedEvent {
  std::vector<TExplainedBody> Bodies;  // in the kind's order (A, B, then C)
  int AspectType = 0;                  // the aspect type found, 1..24; 0 when the kind has none
  double Orb = 1e10;                   // signed orb at the sample in degrees; 1e10 when not told
  double Strength = 0;                 // what the hit added to the object value (value mode)
  double Measure = 0;                  // the kind's measure of the hit
  std::string Text;                    // one line: "transit Moon conjunction 0° natal Sun, orb 1.25°"
};

// One object's share of a sample's value.
struct TExplainedObject {
  int Index = 0;        // position in the model's objects
  std::string Caption;  // "_H", or "object N" (N from 1) when the object has none
  int Kind = 0;
  double Weight = 0;
  double ObjectValue = 0;
  double Contribution = 0;            // Weight x ObjectValue, rounded to double
  long double ExactContribution = 0;  // the term as the value adds it
  int Hits = 0;
  std::vector<TExplainedEvent> Events;
};

struct TExplainedSample {
  double Time = 0;   // century time
  double Value = 0;  // the model value, as the forecast gives it
  // Every object that hit or added anything; largest contribution (by magnitude) first, ties in
  // the objects' order.
  std::vector<TExplainedObject> Objects;
};

// The 50 samples of a forecast, explained.
std::vector<TExplainedSample> ExplainForecast(const std::string& model_file, const TChartSlots& slots,
                                              const TForecastHorizon& horizon,
                                              const std::vector<TPositionSnapshot>& snaps);
// The same with a model already loaded; slot 0 holds the natal chart.
std::vector<TExplainedSample> ExplainForecast(const TEvList& model, const TChartSlots& slots,
                                              const TForecastHorizon& horizon,
                                              const std::vector<TPositionSnapshot>& snaps);

// The explanation of one sample from the shares its evaluation gave (in the objects' order).
TExplainedSample ExplainSample(const TEvList& model, double time, double value,
                               const std::vector<TObjectContribution>& shares);

// One hit as a person and a program read it.
TExplainedEvent ExplainEvent(const TFoundEvent& found);

// The JSON array of a sample's objects: [{"index", "caption", "kind", "weight", "object_value",
// "contribution", "hits", "events": [{"bodies": [{"point", "name", "source"}], "aspect",
// "aspect_name", "orb", "strength", "measure", "text"}]}]. Shared by the tool and the JSON API.
std::string ExplainedObjectsJson(const std::vector<TExplainedObject>& objects);

}  // namespace zora
