// Loading the model of a forecast run or a backtest: a model that cannot be had is an error, not
// a flat curve.
#pragma once

#include <string>

namespace zora {

class TEvList;

// Loads the model file into `model`. Throws std::runtime_error naming the file when it does not
// exist, is not a regular file, cannot be read, or holds no object at all. A model whose
// objects simply find nothing loads and gives its zero curve.
void LoadForecastModel(TEvList& model, const std::string& model_file);

}  // namespace zora
