#include "web/module_start.h"

#include <filesystem>
#include <fstream>

#include "astro/chart_compute.h"
#include "astro/planetary_time_series.h"
#include "model/fundamentals.h"
#include "model/module_container.h"
#include "model/portfolio.h"
#include "plot/picture_output.h"
#include "web/server_log.h"

namespace zora {

std::vector<TModuleLifetime::Step> TModuleLifetime::Steps(const std::string& start_folder,
                                                          const SwissSettings& swiss,
                                                          const ChartSettings& chart) {
  // A bare library name is looked for in the start folder, then where the
  // system keeps its libraries.
  SwissSettings library = swiss;
  library.search_folder = start_folder;
  // In start order; the finalisations run in reverse. The steps of the
  // desktop leftovers (glyph tables, compact ephemeris, time-zone table) have
  // nothing to do in this server.
  return {
      {"external ephemeris",
       [library, chart] {
         SetProcessChartSettings(chart);
         LoadSwissEphemeris(library);
       },
       [] {
         UnloadSwissEphemeris();
         SetProcessChartSettings(kChartSettings);
       }},
      // The busy state of the chart computation starts free.
      {"chart busy state", [] { static_cast<void>(ChartBusyLock()); }, nullptr},
      {"picture name", [start_folder] { LoadPictureName(start_folder); },
       [start_folder] { SavePictureName(start_folder); }},
      // The planetary time store reads its file on first use; a missing file goes to the log once.
      {"planetary time store",
       [start_folder] {
         CreatePlanetaryStore(start_folder, [](const std::string& message) { LogServerEvent(message); });
       },
       [] { FreePlanetaryStore(); }},
      // The fundamentals list is built from the start folder by the first object that needs it.
      {"fundamentals list", [start_folder] { StartFundamentals(start_folder); }, [] { FreeFundamentals(); }},
      {"portfolio", [start_folder] { StartPortfolio(start_folder); }, [] { StopPortfolio(); }},
      {"model container", [] { StartModuleContainer(); }, [] { StopModuleContainer(); }},
  };
}

TModuleLifetime::TModuleLifetime(const std::string& start_folder, const SwissSettings& swiss,
                                 const ChartSettings& chart) {
  try {
    for (Step& step : Steps(start_folder, swiss, chart)) {
      step.start();
      started_.push_back(std::move(step));
    }
  } catch (...) {
    Finalise();
    throw;
  }
}

TModuleLifetime::~TModuleLifetime() { Finalise(); }

void TModuleLifetime::Finalise() {
  while (!started_.empty()) {
    Step step = std::move(started_.back());
    started_.pop_back();
    if (step.stop) {
      try {
        step.stop();
      } catch (...) {
        // A finalisation that fails does not keep the others from running.
        LogServerEvent(TLogLevel::Warning, "a module finalisation failed: " + CaughtText());
      }
    }
  }
}

void AppendStartFailure(const std::string& log_file, const std::string& message) {
  std::ofstream log(log_file, std::ios::binary | std::ios::app);
  log << "Error: " << message << "\r\n";
}

}  // namespace zora
