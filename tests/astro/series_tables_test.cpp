// The generated coefficient tables must hold exactly the rows of the CSV files
// they are generated from (a stale header after a CSV edit fails here).
#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "astro/series_tables.h"
#include "base/csv_row.h"

namespace zora::series_tables {
namespace {

std::vector<std::vector<std::string>> read_csv(const std::string& name) {
  std::ifstream in(std::string(ZORA_SOURCE_DIR) + "/data/astro/series/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> f;
    SplitCsvRow(line, f);
    rows.push_back(f);
  }
  return rows;
}

struct Block {
  const char* procedure;
  std::span<const SeriesTerm> rows;
};

void expect_terms(const std::string& file, std::initializer_list<Block> blocks) {
  const auto csv = read_csv(file);
  size_t at = 0;
  for (const Block& b : blocks) {
    for (const SeriesTerm& r : b.rows) {
      ASSERT_LT(at, csv.size()) << file;
      const auto& f = csv[at++];
      EXPECT_EQ(f[0], b.procedure) << file << " row " << at;
      EXPECT_EQ(r.i1, std::stoi(f[1])) << file << " row " << at;
      EXPECT_EQ(r.i, std::stoi(f[2])) << file << " row " << at;
      EXPECT_EQ(r.it, std::stoi(f[3])) << file << " row " << at;
      const double v[6] = {r.dlc, r.dls, r.drc, r.drs, r.dbc, r.dbs};
      for (int k = 0; k < 6; ++k) EXPECT_EQ(v[k], std::stod(f[4 + k])) << file << " row " << at;
    }
  }
  EXPECT_EQ(at, csv.size()) << file;
}

TEST(SeriesTables, PlanetaryTermsMatchTheirCsv) {
  expect_terms("sun200.csv", {{"PERTVEN", kSun200PertVen},
                              {"PERTMAR", kSun200PertMar},
                              {"PERTJUP", kSun200PertJup},
                              {"PERTSAT", kSun200PertSat}});
  expect_terms("mer200.csv", {{"PERTVEN", kMer200PertVen},
                              {"PERTEAR", kMer200PertEar},
                              {"PERTJUP", kMer200PertJup},
                              {"PERTSAT", kMer200PertSat}});
  expect_terms("ven200.csv", {{"PERTMER", kVen200PertMer},
                              {"PERTEAR", kVen200PertEar},
                              {"PERTMAR", kVen200PertMar},
                              {"PERTJUP", kVen200PertJup},
                              {"PERTSAT", kVen200PertSat}});
  expect_terms("mar200.csv", {{"PERTVEN", kMar200PertVen},
                              {"PERTEAR", kMar200PertEar},
                              {"PERTJUP", kMar200PertJup},
                              {"PERTSAT", kMar200PertSat}});
  expect_terms("jup200.csv", {{"PERTSAT", kJup200PertSat}, {"PERTURA", kJup200PertUra}});
  expect_terms("sat200.csv",
               {{"PERTJUP", kSat200PertJup}, {"PERTURA", kSat200PertUra}, {"PERTNEP", kSat200PertNep}});
  expect_terms("ura200.csv", {{"PERTJUP", kUra200PertJup},
                              {"PERTSAT", kUra200PertSat},
                              {"PERTNEP", kUra200PertNep},
                              {"PERTJSU", kUra200PertJsu}});
  expect_terms("nep200.csv",
               {{"PERTJUP", kNep200PertJup}, {"PERTSAT", kNep200PertSat}, {"PERTURA", kNep200PertUra}});
  expect_terms("plu200.csv", {{"PERTJUP", kPlu200PertJup}, {"PERTSAT", kPlu200PertSat}});
}

TEST(SeriesTables, LunarTermsMatchTheirCsv) {
  const auto solar = read_csv("moon_solar.csv");
  std::vector<MoonSolarTerm> ours;
  for (auto rows : {std::span<const MoonSolarTerm>(kMoonSolar1), std::span<const MoonSolarTerm>(kMoonSolar2),
                    std::span<const MoonSolarTerm>(kMoonSolar3)})
    ours.insert(ours.end(), rows.begin(), rows.end());
  ASSERT_EQ(ours.size(), solar.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    const auto& f = solar[i];
    EXPECT_EQ(ours[i].coeff_l, std::stod(f[1])) << i;
    EXPECT_EQ(ours[i].coeff_s, std::stod(f[2])) << i;
    EXPECT_EQ(ours[i].coeff_g, std::stod(f[3])) << i;
    EXPECT_EQ(ours[i].coeff_p, std::stod(f[4])) << i;
    EXPECT_EQ(ours[i].p, std::stoi(f[5])) << i;
    EXPECT_EQ(ours[i].q, std::stoi(f[6])) << i;
    EXPECT_EQ(ours[i].r, std::stoi(f[7])) << i;
    EXPECT_EQ(ours[i].s, std::stoi(f[8])) << i;
  }
  const auto solarn = read_csv("moon_solarn.csv");
  ASSERT_EQ(std::size(kMoonSolarN), solarn.size());
  for (size_t i = 0; i < solarn.size(); ++i) EXPECT_EQ(kMoonSolarN[i].coeff_n, std::stod(solarn[i][0]));
  EXPECT_EQ(std::size(kMoonPlanetary), read_csv("moon_planetary.csv").size());
  EXPECT_EQ(std::size(kMoonLongPeriodicArgs), read_csv("moon_long_periodic.csv").size());
}

}  // namespace
}  // namespace zora::series_tables
