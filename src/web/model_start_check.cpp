/*
 * Runs the model checker over the short-term model, then the long-term one, logging each report
 * before the next model is checked.
 */
#include "web/model_start_check.h"

#include "base/windows1252.h"
#include "forecast/forecast_run.h"
#include "model/model_check.h"
#include "web/server_log.h"

namespace zora {

int LogPageModelChecks(const std::string& base_directory, const std::string& start_folder) {
  ModelCheckOptions options;
  options.start_folder = start_folder;
  int errors = 0;
  for (const char* model : {kShortTermModel, kLongTermModel}) {
    const ModelCheckReport report = CheckModelFile(base_directory + model, options);
    for (const ModelFinding& f : report.findings)
      LogServerEvent("model check: " + Utf8From1252(FindingText(f)));
    LogServerEvent("model check: " + report.file + ": " + std::to_string(report.objects) + " objects, " +
                   std::to_string(report.Errors()) + " errors, " + std::to_string(report.Warnings()) +
                   " warnings");
    // Only errors are summed; warnings reach the log alone, so a model with 0 errors and 3
    // warnings adds nothing to the result.
    errors += report.Errors();
  }
  return errors;
}

}  // namespace zora
