// Screening a catalogue: every instrument's forecast by one or more models over one horizon, on
// every core. The place-independent bodies of the 53 transit moments are computed once and serve
// every instrument (TransitMoments); each instrument then computes its natal chart, the transit
// snapshots of its place are computed once for all instruments of that place (a transit table),
// and each model is loaded once and only read.
// The curves are those ForecastValues gives for each instrument and model alone, value for value,
// whatever the number of threads.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue_record.h"
#include "forecast/forecast_run.h"

namespace zora {

struct TScreenedInstrument {
  std::vector<TForecastCurve> Curves;  // one per model, in the order given
  std::string Error;                   // why the instrument has no curves (a chart that failed)
};

// `threads` 0: one per core. `each`, when given, is called on the worker's thread for every
// instrument once its curves are there (with the record's index), e.g. to write its pictures.
// Throws when a model file cannot be read.
std::vector<TScreenedInstrument> ScreenCatalogue(
    const std::vector<CatalogueBuffer>& records, const std::vector<std::string>& model_files,
    const TForecastHorizon& horizon, unsigned threads = 0,
    const std::function<void(std::size_t, const TScreenedInstrument&)>& each = {});

}  // namespace zora
