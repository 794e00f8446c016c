// The check of the page's two models when the server starts: what `zora model check` reports
// on them, written to the server log (the page shows nothing of it).
#pragma once

#include <string>

namespace zora {

// Checks base_directory + each page model (data files against start_folder) and logs every
// finding and one summary line per model; returns the number of errors found.
int LogPageModelChecks(const std::string& base_directory, const std::string& start_folder);

}  // namespace zora
