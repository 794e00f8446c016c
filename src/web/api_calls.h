// The three calls of the JSON API, each as a reader of its query that returns the work:
//   GET /api/v1/chart?date=&time=&zone=&lat=&lon=[&packed=1][&points=][&house_system=]
//       the chart of one moment and place, as "zora chart" prints it; the place and the zone in
//       the forms that command reads (decimal degrees, D:MM[:SS], 40N43, a tz zone name),
//       packed=1: packed H.MMSS / D.MMSS
//   GET /api/v1/catalogues
//       the two catalogues of the page and their instruments
//   GET /api/v1/forecast?catalogue=&index=&horizon=[&today=][&model=short|long][&picture=1]
//       [&explain=1]
//       the 50 forecast samples of each model asked for, as the page computes them; with
//       explain=1 each sample adds "objects": the objects that added to its value, largest
//       contribution first, with the events behind each (as "zora forecast --explain --json")
// The reader runs at once (on an I/O thread) and throws TBadParameter for a bad query; the work
// runs on the worker pool and returns the JSON body of the answer (it may throw TBadParameter
// too, for an instrument that the catalogue does not hold).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "web/server_config.h"

namespace zora {

using TApiWork = std::function<std::string()>;
using TApiCall = TApiWork (*)(const std::string& query, const std::shared_ptr<const TPageSettings>& settings);

TApiWork ChartCall(const std::string& query, const std::shared_ptr<const TPageSettings>& settings);
TApiWork CataloguesCall(const std::string& query, const std::shared_ptr<const TPageSettings>& settings);
TApiWork ForecastCall(const std::string& query, const std::shared_ptr<const TPageSettings>& settings);

}  // namespace zora
