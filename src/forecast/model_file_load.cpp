/*
 * Loads a model into the caller's list after checking the path, and refuses a load that leaves the
 * list without objects.
 */
#include "forecast/model_file_load.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "model/model_container.h"

namespace zora {

void LoadForecastModel(TEvList& model, const std::string& model_file) {
  std::error_code ec;
  // Given an error_code, these checks return false instead of throwing, so a failed lookup also
  // ends in a message naming the file.
  if (!std::filesystem::exists(model_file, ec))
    throw std::runtime_error("cannot read model file " + model_file + ": no such file");
  if (!std::filesystem::is_regular_file(model_file, ec))
    throw std::runtime_error("cannot read model file " + model_file + ": not a regular file");
  model.LoadModel(model_file, {}, 0);  // throws when the file cannot be read
  if (model.Count() == 0) throw std::runtime_error("model file " + model_file + " has no object");
}

}  // namespace zora
