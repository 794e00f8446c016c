#include "model/fundamentals_folder.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/windows1252.h"

namespace zora {

namespace {

std::vector<std::string> FilesWithExtension(const std::string& folder, std::string_view extension) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The extension as the folder listing matches it: without regard to letter case.
    if (name.size() > extension.size() && UpperCase1252(std::string_view(name).substr(
                                              name.size() - extension.size())) == UpperCase1252(extension))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

template <typename Series>
void LoadEvery(TFundamentalsList& list, const std::string& folder, std::string_view extension) {
  try {
    for (const std::string& name : FilesWithExtension(folder, extension)) {
      std::string path = folder + "/";
      path += name;
      list.Series.push_back(std::make_unique<Series>(path));
    }
  } catch (const std::exception&) {
    // A file that cannot be read ends this part of the load; what was read stays.
  }
}

}  // namespace

std::unique_ptr<TFundamentalsList> LoadFundamentalsFolder(const std::string& folder) {
  auto list = std::make_unique<TFundamentalsList>();
  LoadEvery<TOneFundamentalContinue>(*list, folder, ".fnd");
  LoadEvery<TOneFundamentalDisckret>(*list, folder, ".fnd_d");
  return list;
}

}  // namespace zora
