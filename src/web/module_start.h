// Start and shutdown of the module-wide stores: the start steps in their
// fixed order before the first request, the finalisations in reverse order
// after the last one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "astro/chart_compute.h"
#include "astro/swiss_ephemeris.h"

namespace zora {

class TModuleLifetime {
 public:
  // Runs the start steps; a step that throws ends the start (the steps
  // already done are finalised) and the exception propagates. A bare library
  // name in `swiss` is looked for in the start folder, then on the system's
  // library search path; a library that is missing or does not load leaves
  // the analytical series alone. `chart` becomes the process's chart settings
  // (the configured ephemeris mode) until the end.
  explicit TModuleLifetime(const std::string& start_folder, const SwissSettings& swiss = {},
                           const ChartSettings& chart = kChartSettings);
  // Runs the finalisations of the started steps in reverse order.
  ~TModuleLifetime();
  TModuleLifetime(const TModuleLifetime&) = delete;
  TModuleLifetime& operator=(const TModuleLifetime&) = delete;

 private:
  struct Step {
    const char* what;
    std::function<void()> start;
    std::function<void()> stop;  // may be empty
  };
  static std::vector<Step> Steps(const std::string& start_folder, const SwissSettings& swiss,
                                 const ChartSettings& chart);
  void Finalise();

  std::vector<Step> started_;
};

// Appends "Error: " + message + CR LF to the start-failure log (the
// configuration's log_file, by default the program's path with ".err" for its
// extension). Failures to write it are ignored.
void AppendStartFailure(const std::string& log_file, const std::string& message);

}  // namespace zora
