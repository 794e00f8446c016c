#include "model/fundamentals.h"

#include "base/module_store.h"
#include "base/no_value.h"

namespace zora {

namespace {

struct FundamentalsConfig {
  std::string folder;  // the "Fundamentals" folder of the start folder
  bool started = false;
};

TModuleStore<TFundamentalsList, FundamentalsConfig>& Module() {
  static TModuleStore<TFundamentalsList, FundamentalsConfig> m;
  return m;
}

}  // namespace

void StartFundamentals(const std::string& start_folder) {
  Module().Reset([&](FundamentalsConfig& c) {
    c.folder = start_folder;
    if (!c.folder.empty() && c.folder.back() != '/') c.folder += '/';
    c.folder += kFundamentalsFolder;
    c.started = true;
  });
}

void LoadFundamentals() {
  auto& m = Module();
  if (m.Published()) return;
  m.Locked([](const FundamentalsConfig& c, std::unique_ptr<TFundamentalsList>& list) {
    if (list || !c.started) return;  // built while this caller waited, or never started
    list = LoadFundamentalsFolder(c.folder);
  });
}

void FreeFundamentals() {
  Module().Reset([](FundamentalsConfig& c) { c.started = false; });
}

const TFundamentalsList* ModuleFundamentals() { return Module().Published(); }

double FundamentalValue(std::string_view name, double T) {
  const TFundamentalsList* l = ModuleFundamentals();
  return l ? l->FundamentalValue(name, T) : kNoValue;
}

double FundamentalStep(std::string_view name, double T) {
  const TFundamentalsList* l = ModuleFundamentals();
  return l ? l->FundamentalStep(name, T) : kNoValue;
}

double DiscreteValueIn(std::string_view name, double& sample_time, double window, double T) {
  const TFundamentalsList* l = ModuleFundamentals();
  return l ? l->DiscreteValueIn(name, sample_time, window, T) : kNoValue;
}

double DiscreteChangeIn(std::string_view name, int direction, double& sample_time, double window, double T) {
  const TFundamentalsList* l = ModuleFundamentals();
  if (!l) {
    sample_time = kNoValue;
    return kNoValue;
  }
  return l->DiscreteChangeIn(name, direction, sample_time, window, T);
}

}  // namespace zora
