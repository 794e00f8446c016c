// The module-wide fundamentals list: the external data series (an economic indicator, ...) that
// kind-48 objects test by name, loaded from the folder "Fundamentals" of the start folder (see
// fundamental_files.h for the files, fundamental_series.h for the lookups).
#pragma once

#include <string>
#include <string_view>

#include "model/fundamentals_folder.h"

namespace zora {

// The module-wide list. The start step names the start folder; the list is built from its
// "Fundamentals" folder once, by the first LoadFundamentals (callers that arrive meanwhile wait),
// and read without a lock afterwards. FreeFundamentals at shutdown frees it.
void StartFundamentals(const std::string& start_folder);
void LoadFundamentals();
void FreeFundamentals();
// The list once built; nullptr before (the lookups then give 1e10 and kind 48 never hits).
const TFundamentalsList* ModuleFundamentals();

// The four lookups on the module-wide list.
double FundamentalValue(std::string_view name, double T);
double FundamentalStep(std::string_view name, double T);
double DiscreteValueIn(std::string_view name, double& sample_time, double window, double T);
double DiscreteChangeIn(std::string_view name, int direction, double& sample_time, double window, double T);

}  // namespace zora
