#include "web/start_checks.h"

#include <unistd.h>

#include <filesystem>

#include "astro/swiss_ephemeris.h"
#include "forecast/forecast_run.h"

namespace zora {
namespace fs = std::filesystem;
namespace {

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

bool WritableFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::vector<std::string> ServingProblems(const TServerConfig& config, const SwissEphemeris& swiss) {
  std::vector<std::string> problems;
  const TPageSettings& page = config.Page;
  for (const char* name : {"First_Trade.MIL", "Stock_Index.MIL"})
    if (!Readable(page.BaseDirectory + name))
      problems.push_back("catalogue " + page.BaseDirectory + name + " cannot be read");
  for (const char* name : {kShortTermModel, kLongTermModel})
    if (!Readable(page.BaseDirectory + name))
      problems.push_back("model " + page.BaseDirectory + name + " cannot be read");
  if (!WritableFolder(page.TempFolder()))
    problems.push_back("picture folder " + page.TempFolder() + " is not writable");
  std::error_code ec;
  if (fs::exists(page.EmailListFile, ec)) {
    if (::access(page.EmailListFile.c_str(), W_OK) != 0)
      problems.push_back("e-mail list " + page.EmailListFile + " is not writable");
  } else {
    const std::string folder = fs::path(page.EmailListFile).parent_path().string();
    if (!WritableFolder(folder.empty() ? "." : folder))
      problems.push_back("e-mail list " + page.EmailListFile +
                         " cannot be made (its folder is not writable)");
  }
  if (!config.Swiss.library.empty() && !swiss.loaded())
    problems.push_back("ephemeris library " + config.Swiss.library +
                       " is not loaded (the built-in series serve instead, with other results)");
  if (swiss.loaded()) {
    const std::string& folder = config.Swiss.ephemeris_folder;
    if (!fs::is_directory(folder, ec) || ::access(folder.c_str(), R_OK | X_OK) != 0)
      problems.push_back(
          "ephemeris folder " + folder +
          " is missing or unreadable (the library computes without its files, with other results)");
  }
  return problems;
}

}  // namespace zora
