// The model container and the loader of model files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>

#include "model/model_container.h"

namespace zora {
namespace {

namespace fs = std::filesystem;

class EvListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zora_ev_list_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, std::string_view text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  fs::path dir_;
};

const char* kThreeObjects =
    "[OPTIONS]\r\nHEADER=Three\r\nSTYLE=4\r\nMaxRange=2,5\r\n"
    "[One]\r\n_H=first\r\n_T=0\r\nP1=0\r\nWEIGHT=0,5\r\n"
    "[Two]\r\n_H=\r\n_T=0\r\nP1=1\r\nWEIGHT=\r\n"
    "[Three]\r\n_H=third\r\n_T=0\r\nP1=2\r\nWEIGHT =2\r\n";

TEST(EvList, NewContainer) {
  TEvList list;
  EXPECT_EQ(list.CycType, 1);
  EXPECT_EQ(list.MaxRange, 0.0);
  EXPECT_EQ(list.BradCountGroups, 1);
  EXPECT_EQ(list.BradHeaders, "All Events");
  EXPECT_EQ(list.BradWeightsMin, "-10;");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.ProtectedModel);
}

TEST_F(EvListTest, OptionsOnlyAndMissingFile) {
  TEvList list;
  EXPECT_EQ(list.LoadModel(write("opt.HYP", "[OPTIONS]\nSTYLE=3\n")), 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Style, 3);
  // Options not in the file: the load's defaults.
  EXPECT_EQ(list.CycType, 1);
  EXPECT_EQ(list.MaxRange, 1.0);
  EXPECT_EQ(list.BradCountGroups, 0);
  EXPECT_EQ(list.BradHeaders, "");

  TEvList missing;
  EXPECT_EQ(missing.LoadModel((dir_ / "nothing.HYP").string()), 0);
  EXPECT_EQ(missing.FileName, "");
  EXPECT_EQ(missing.MaxRange, 0.0);
  EXPECT_EQ(missing.LoadModel(dir_.string()), 0);  // a folder is no model
}

TEST_F(EvListTest, ThreeObjectsWeightsAndOptions) {
  TEvList list;
  const std::string path = write("three.HYP", kThreeObjects);
  EXPECT_EQ(list.LoadModel(path), 3);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.FileName, path);
  EXPECT_EQ(list.Header, "Three");
  EXPECT_EQ(list.Style, 4);
  EXPECT_DOUBLE_EQ(list.MaxRange, 2.5);
  EXPECT_DOUBLE_EQ(list.Items(0).Weight, 0.5);
  EXPECT_DOUBLE_EQ(list.Items(1).Weight, 1.0);  // empty value
  EXPECT_DOUBLE_EQ(list.Items(2).Weight, 1.0);  // "WEIGHT " is another key
  EXPECT_EQ(list.Items(0).Caption, std::optional<std::string>("first"));
  EXPECT_FALSE(list.Items(1).Caption.has_value());
  for (int i = 0; i < 3; ++i) {
    const TModelObject& o = list.Items(i);
    EXPECT_EQ(o.Def.Active, 1);
    EXPECT_EQ(o.ExtraFactor, 2.7);
    EXPECT_EQ(o.ExtraLevel, 100);
    EXPECT_EQ(o.OrbFactor, 1e10);
    EXPECT_EQ(SetParamOf(o.Def, "P1"), (Set256{i}));
  }
  EXPECT_THROW(list.Items(3), std::out_of_range);
  EXPECT_THROW(list.CopyItem(-1), std::out_of_range);
  EXPECT_EQ(list.CopyItem(2).Caption, std::optional<std::string>("third"));

  // A second load appends.
  EXPECT_EQ(list.LoadModel(path), 3);
  EXPECT_EQ(list.Count(), 6);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.FileName, path);
  EXPECT_EQ(list.Header, "");
  EXPECT_EQ(list.Style, 4);
}

TEST(EvList, ResetGroupsRestoresOneGroup) {
  TEvList list;
  list.LoadModelText("[OPTIONS]\nBrad_CountGroups=3\nBrad_Headers=a;b;c\n[o]\n_H=x\nGrInd=5\n", "m.HYP");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Def.GroupIndex, 5);
  EXPECT_EQ(list.BradCountGroups, 3);
  list.ResetGroups();
  EXPECT_EQ(list.Items(0).Def.GroupIndex, 0);
  EXPECT_EQ(list.BradCountGroups, 1);
  EXPECT_EQ(list.BradHeaders, "All Events");
  EXPECT_EQ(list.BradWeights, "1;");
  EXPECT_EQ(list.BradUseWeights, "1;");
  EXPECT_EQ(list.BradWeightsMin, "-10;");
  EXPECT_EQ(list.BradWeightsMax, "10;");
}

TEST_F(EvListTest, LimitCountsTheOptionsSection) {
  const std::string path = write("three.HYP", kThreeObjects);
  TEvList two;
  EXPECT_EQ(two.LoadModel(path, "", 2), 3);  // the result counts every section
  EXPECT_EQ(two.Count(), 1);                 // OPTIONS and One examined
  TEvList all;
  EXPECT_EQ(all.LoadModel(path, "", 9), 3);
  EXPECT_EQ(all.Count(), 3);
}

TEST_F(EvListTest, PrefixSelectsOptionsAndObjects) {
  const std::string path = write("p.HYP",
                                 "[OPTIONS]\nSTYLE=1\n[XOPTIONS]\nSTYLE=2\n_H=not an object\n"
                                 "[Xa]\n_H=a\n[Yb]\n_H=b\n[xc]\n_H=c\n");
  TEvList list;
  EXPECT_EQ(list.LoadModel(path, "X"), 4);
  EXPECT_EQ(list.Style, 2);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Caption, std::optional<std::string>("a"));
}

TEST_F(EvListTest, DuplicateSectionsHeaderDefaultAndMode) {
  const std::string path = write("ZR_TN05varByAsp_nohs.HYP",
                                 "[OPTIONS]\nNObjMod=0x1\n"
                                 "[Obj1]\n_H=first\n_T=0\nP1=1,20,40\n"
                                 "[OBJ1]\n_H=second\n");
  TEvList list;
  EXPECT_EQ(list.LoadModel(path), 1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Caption, std::optional<std::string>("first"));
  EXPECT_EQ(SetParamOf(list.Items(0).Def, "P1"), (Set256{1, 20}));
  EXPECT_EQ(list.Header, "ZR_TN05varByAsp_nohs.HYP");
}

TEST_F(EvListTest, ProtectedFiles) {
  EXPECT_TRUE(TEvList::IsProtectedFile("/models/a.hpp"));
  EXPECT_TRUE(TEvList::IsProtectedFile("C:\\models\\a.HpP.bak"));
  EXPECT_FALSE(TEvList::IsProtectedFile("/models/a.HYP"));
  EXPECT_FALSE(TEvList::IsProtectedFile("/x.hpp/a.HYP"));
  EXPECT_FALSE(TEvList::IsProtectedFile("a.b.hpp"));

  // Scrambling twice gives the text back; the mask runs through all 256 counter values.
  std::string long_text(700, 'a');
  EXPECT_EQ(ScrambleModelText(ScrambleModelText(long_text)), long_text);
  EXPECT_NE(ScrambleModelText(long_text), long_text);

  const std::string path = write("secret.HPP", ScrambleModelText(kThreeObjects));
  TEvList list;
  EXPECT_EQ(list.LoadModel(path), 3);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.ProtectedModel);
  EXPECT_EQ(list.Header, "Three");
  // Nothing but the protected file itself is in its folder: no clear copy was written.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  TEvList declared;
  declared.LoadModel(write("plain.HYP", "[OPTIONS]\nProtectedModel=1\n"));
  EXPECT_TRUE(declared.ProtectedModel);
  TEvList empty;
  EXPECT_EQ(empty.LoadModel(write("empty.hpp", "")), -1);
  EXPECT_EQ(empty.Count(), 0);
}

TEST(EvList, AnyTextLoadsWhatCanBeRead) {
  std::string garbage;
  std::uint32_t x = 12345;
  for (int i = 0; i < 100000; ++i) {
    x = x * 1664525u + 1013904223u;
    garbage += static_cast<char>(x >> 24);
  }
  std::string every_kind;
  for (int k = 0; k < 60; ++k)
    every_kind += "[s" + std::to_string(k) + "]\n_H=x\n_T=" + std::to_string(k) + "\nPT8=1\n";
  struct Case {
    const char* what;
    std::string text;
    std::optional<int> result, count;  // absent: whatever the text makes
  } cases[] = {
      {"binary garbage", garbage, {}, {}},
      {"no sections", "_H=x\r\n_T=2\r\nA1=1\r\n", -1, 0},
      {"a huge line", "[a]\n_H=" + std::string(1 << 22, 'x') + "\n_T=0\n[b]\n_H=y\n", 1, 2},
      {"unterminated header", "[OPTIONS\nHEADER=h\n[a\n_H=x\n", -1, 0},
      {"kinds above 50", "[a]\n_H=x\n_T=51\n[b]\n_H=y\n_T=255\nP1=1\n", 1, 2},
      {"every kind after every other in one buffer", every_kind, 59, {}},
  };
  for (const Case& c : cases) {
    TEvList list;
    const int result = list.LoadModelText(c.text, "/m/bad.HYP");
    if (c.result) {
      EXPECT_EQ(result, *c.result) << c.what;
    }
    if (c.count) {
      EXPECT_EQ(list.Count(), *c.count) << c.what;
    }
    EXPECT_FALSE(list.Header.empty()) << c.what;
  }

  // Values out of range take their defaults or are stored as read.
  TEvList list;
  EXPECT_EQ(list.LoadModelText("[OPTIONS]\nNObjMod=99999999999\n"
                               "[a]\n_H=x\n_T=99999999999\nGrInd=$FFFFFFFF\nWEIGHT=1e400\n"
                               "[b]\n_H=y\n_T=2\nA0=-1\nA1=300,-5,99999999999,77\nA6=nan\nA9=0x7FFFFFFFFF\n",
                               "/m/range.HYP"),
            2);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).Def.Kind, 0);
  EXPECT_EQ(list.Items(0).Def.GroupIndex, 0);
  EXPECT_EQ(list.Items(0).Weight, 1.0);
  const TModelObjectDef& b = list.Items(1).Def;
  EXPECT_EQ(ParamOf<std::uint8_t>(b, "A0"), 255);
  EXPECT_EQ(SetParamOf(b, "A1"), (Set256{44, 77, 251}));  // mode 0: numbers kept as read
  EXPECT_EQ(ParamOf<double>(b, "A6"), 1.0);
  EXPECT_EQ(ParamOf<std::int32_t>(b, "A9"), 1);
}

TEST_F(EvListTest, ProtectedModelsLoadAtTheSameTimeEachItsOwn) {
  // Two protected files loaded over and over from two threads: every load sees its own file.
  const std::string a = write("a.HPP", ScrambleModelText("[OPTIONS]\nHEADER=A\n[o]\n_H=a\n"));
  const std::string b = write("b.HPP", ScrambleModelText("[OPTIONS]\nHEADER=B\n[o]\n_H=b\n[p]\n_H=b\n"));
  auto loads = [](const std::string& path, const std::string& header, int count, int* wrong) {
    for (int i = 0; i < 200; ++i) {
      TEvList list;
      list.LoadModel(path);
      if (list.Header != header || list.Count() != count) ++*wrong;
    }
  };
  int wrong_a = 0, wrong_b = 0;
  std::thread ta(loads, a, "A", 1, &wrong_a);
  std::thread tb(loads, b, "B", 2, &wrong_b);
  ta.join();
  tb.join();
  EXPECT_EQ(wrong_a, 0);
  EXPECT_EQ(wrong_b, 0);
}

TEST_F(EvListTest, ShippedModelsLoad) {
  for (const char* name : {"ZR_TN05varByAsp_nohs.HYP", "ZR_TN10varByAsp_nohs.HYP"}) {
    TEvList list;
    EXPECT_GT(list.LoadModel(std::string(ZORA_SOURCE_DIR) + "/data/" + name), 0) << name;
    EXPECT_GT(list.Count(), 0) << name;
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Items(i).Def.Kind, 2) << name;
  }
}

}  // namespace
}  // namespace zora

#include "model/portfolio.h"

namespace zora {
namespace {

TEST_F(EvListTest, PortfolioSurvivesARun) {
  StopPortfolio();  // nothing started: nothing written
  EXPECT_FALSE(fs::exists(dir_ / kPortfolioFileName));
  StartPortfolio(dir_.string());
  EXPECT_TRUE(PortfolioLines().empty());
  StopPortfolio();
  EXPECT_TRUE(fs::exists(dir_ / kPortfolioFileName));  // created when absent

  write(kPortfolioFileName, "one\r\ntwo\nthree");
  StartPortfolio(dir_.string() + "/");
  EXPECT_EQ(PortfolioLines(), (std::vector<std::string>{"one", "two", "three"}));
  StopPortfolio();
  std::ifstream in(dir_ / kPortfolioFileName, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "one\r\ntwo\r\nthree\r\n");
}

}  // namespace
}  // namespace zora
