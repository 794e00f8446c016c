// The module-wide fundamentals list: made once on first use, read by the kind-48 objects.
#include "model/fundamentals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "astro/time_scales.h"
#include "model/model_call_fixture.h"
#include "model/model_container.h"
#include "model/object_evaluation.h"

#include "model/fundamentals_fixture.h"
namespace zora {
namespace {

namespace fs = std::filesystem;

constexpr double kNone = 1e10;

TEST(Fundamentals, ModuleListIsBuiltOnceOnFirstUse) {
  const fs::path dir = FundamentalsTestFolder();
  WriteBytes(dir / kFundamentalsFolder / "CPI.fnd", ContinuousSeriesBytes({{0.0, 1.0}, {1.0, 3.0}}));
  EXPECT_EQ(ModuleFundamentals(), nullptr);
  EXPECT_EQ(FundamentalValue("CPI", 0.5), kNone);  // before the load: no list
  StartFundamentals(dir.string());
  EXPECT_EQ(ModuleFundamentals(), nullptr);  // built on first use, not at the start
  const fs::path before = fs::current_path();
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) threads.emplace_back([] { LoadFundamentals(); });
  for (auto& t : threads) t.join();
  const TFundamentalsList* list = ModuleFundamentals();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Series.size(), 1u);
  EXPECT_EQ(fs::current_path(), before);  // opened by full path
  // Files added later are not seen.
  WriteBytes(dir / kFundamentalsFolder / "PPI.fnd", ContinuousSeriesBytes({{0.0, 1.0}, {1.0, 3.0}}));
  LoadFundamentals();
  EXPECT_EQ(ModuleFundamentals(), list);
  EXPECT_DOUBLE_EQ(FundamentalValue("cpi", 0.5), 2.0);
  EXPECT_EQ(FundamentalValue("PPI", 0.5), kNone);
  FreeFundamentals();
  EXPECT_EQ(ModuleFundamentals(), nullptr);
}

TEST(Fundamentals, ModelObjectLoadsTheModuleListOnFirstEvaluation) {
  const fs::path dir = FundamentalsTestFolder();
  WriteBytes(dir / kFundamentalsFolder / "GDP.fnd", ContinuousSeriesBytes({{0.0, 10.0}, {1.0, 30.0}}));
  TEvList model;
  model.LoadModelText(
      "[OPTIONS]\n[g]\n_H=gdp\n_T=48\nWEIGHT=0.5\nF_1=gdp\nF_2=3652.5\n"
      "[r]\n_H=ranged\n_T=48\nWEIGHT=1\nF_1=GDP\nF_3=0\nF_4=15\nF_5=1\n",
      "m.HYP");
  ASSERT_EQ(model.Count(), 2);
  EventChart natal;
  TPositionSnapshot snap;
  auto value_at = [&](double t) { return model.Evaluate(testing::FixedChartCall(snap, natal, 7.3, t), 1); };
  EXPECT_EQ(value_at(0.5), 0.0);  // no list before the module starts it
  StartFundamentals(dir.string());
  // 0.5 x GDP a tenth of a century (3652.5 days) earlier, plus GDP itself while at most 15.
  EXPECT_NEAR(value_at(0.5), 0.5 * (10 + 20 * (0.5 - 3652.5 * kOneDay)) + 0.0, 1e-9);
  EXPECT_NE(ModuleFundamentals(), nullptr);
  EXPECT_NEAR(value_at(0.2), 0.5 * (10 + 20 * (0.2 - 3652.5 * kOneDay)) + 14.0, 1e-9);
  FreeFundamentals();
}

}  // namespace
}  // namespace zora
