// The model checker on small models, one per kind of finding: what it reports, how severe, on
// which section, key and line.

#include "model/model_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/model_container.h"

namespace zora {
namespace {

using S = FindingSeverity;

std::string Model(const std::string& objects) { return "[OPTIONS]\r\nHEADER=test\r\n" + objects; }

const char* kGood =
    "[Moon on Sun]\r\n_H=Moon conjunct natal Sun\r\n_T=2\r\nWEIGHT=2\r\nA0=1\r\nA1=1\r\n"
    "A11=\r\nA2=1\r\nA3=0\r\nA4=0\r\nA44=\r\nA5=\r\nA6=5\r\nV7=0\r\nA8=0\r\nA9=1\r\nA55=0\r\n";

struct Case {
  const char* name;
  std::string objects;
  S severity;
  const char* section;
  const char* key;
  std::size_t line;
  // Picks the finding out of the report, so it must be specific enough not to match another
  // finding of the same text.
  const char* message_part;
};

TEST(ModelCheck, EachFindingNamesSectionKeyAndLine) {
  const std::vector<Case> cases = {
      {"unknown kind", "[X]\r\n_H=x\r\n_T=99\r\n", S::Error, "X", "_T", 5, "unknown kind 99"},
      {"misspelt key", "[X]\r\n_H=x\r\n_T=2\r\nWIEGHT=2\r\nA1=1\r\nA4=0\r\nA2=1\r\n", S::Error, "X", "WIEGHT",
       6, "did you mean WEIGHT?"},
      {"unknown key", "[X]\r\n_H=x\r\n_T=2\r\nFOO=1\r\nA1=1\r\nA4=0\r\nA2=1\r\n", S::Error, "X", "FOO", 6,
       "kind 2 has no key FOO"},
      {"unreadable value", "[X]\r\n_H=x\r\n_T=2\r\nA1=1\r\nA4=0\r\nA2=1\r\nA6=five\r\n", S::Error, "X", "A6",
       9, "A6=five is not a number: A6 takes the default 1"},
      {"body out of range", "[X]\r\n_H=x\r\n_T=2\r\nA1=77\r\nA4=0\r\nA2=1\r\n", S::Error, "X", "A1", 6,
       "77 is out of range (point numbers 0..39)"},
      {"aspect type out of range", "[X]\r\n_H=x\r\n_T=2\r\nA1=1\r\nA4=0\r\nA2=1,25\r\n", S::Error, "X", "A2",
       8, "25 is out of range (aspect types 1..24)"},
      {"sign out of range", "[X]\r\n_H=x\r\n_T=0\r\nP1=0\r\nP3=13\r\n", S::Error, "X", "P3", 7,
       "13 is out of range (signs 1..12)"},
      {"sub-kind out of range", "[X]\r\n_H=x\r\n_T=30\r\nNEV1=26\r\nNEV6=0\r\nNEV7=1\r\n", S::Error, "X",
       "NEV1", 6, "26 is out of range (0..25)"},
      {"word that is no number", "[X]\r\n_H=x\r\n_T=2\r\nA1=1,Sun\r\nA4=0\r\nA2=1\r\n", S::Error, "X", "A1",
       6, "'Sun' is not a number"},
      {"section without _H", "[Notes]\r\nA1=1\r\n", S::Warning, "Notes", "_H", 3, "not an object"},
      {"weight 0", "[X]\r\n_H=x\r\n_T=2\r\nWEIGHT=0\r\nA1=1\r\nA4=0\r\nA2=1\r\n", S::Warning, "X", "WEIGHT",
       6, "weight 0"},
      {"bar series", "[X]\r\n_H=x\r\n_T=34\r\nPRICE0=1\r\nPRICE2=1\r\nPRICE5=1\r\nPRICE3=a\r\n", S::Warning,
       "X", "_T", 3, "never hits"},
      {"duplicate section", std::string(kGood) + "[MOON ON SUN]\r\n_H=again\r\n", S::Warning, "MOON ON SUN",
       "", 20, "first one counts"},
      {"repeated key", std::string(kGood) + "A6=3\r\n", S::Warning, "Moon on Sun", "A6", 20, "repeated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelCheckReport r = CheckModelText(Model(c.objects), "m.HYP");
    bool found = false;
    for (const ModelFinding& f : r.findings) {
      // Findings with other messages are passed over, so a case may leave out keys and trigger
      // more than the one it is about.
      if (f.message.find(c.message_part) == std::string::npos) continue;
      found = true;
      EXPECT_EQ(f.severity, c.severity);
      EXPECT_EQ(f.section, c.section);
      EXPECT_EQ(f.key, c.key);
      EXPECT_EQ(f.line, c.line);
      EXPECT_EQ(f.file, "m.HYP");
    }
    EXPECT_TRUE(found) << "no finding with \"" << c.message_part << "\"";
    // Lists what was reported instead, to show whether the wording changed or the finding is gone.
    if (!found)
      for (const ModelFinding& f : r.findings) ADD_FAILURE() << FindingText(f);
  }
}

// Older body numbering: a body that has none rejects the object, a set member is dropped.
TEST(ModelCheck, BodiesWithoutBodyInTheOlderNumbering) {
  // Under NObjMod=1 the numbers 15 to 34 have no body. D2 holds a single body, so its 20 costs the
  // whole object; D3 is a set and would go on with just 1.
  const ModelCheckReport r = CheckModelText(
      "[OPTIONS]\r\nNObjMod=1\r\n[X]\r\n_H=x\r\n_T=6\r\nD2=20\r\nD3=1,20\r\n", "m.HYP");
  std::vector<std::string> seen;
  for (const ModelFinding& f : r.findings) seen.push_back(FindingText(f));
  // Compares the full list, so order counts too: key findings first, then the one for the section,
  // then the one for the model, which has no line because it belongs to no section.
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "m.HYP:6: [X] warning: D2: body 20 has no body in the numbering NObjMod=1 and is dropped",
                "m.HYP:7: [X] warning: D3: body 20 has no body in the numbering NObjMod=1 and is dropped",
                "m.HYP:3: [X] error: the object is dropped: a body number has no body after "
                "renumbering (NObjMod 1) or its body set is empty",
                "m.HYP: error: the model has no object: its forecast is flat"}));
}

TEST(ModelCheck, AWellWrittenObjectIsClean) {
  const ModelCheckReport r = CheckModelText(Model(kGood), "m.HYP");
  for (const ModelFinding& f : r.findings) ADD_FAILURE() << FindingText(f);
  EXPECT_EQ(r.objects, 1);
  // Aspect type 9 (sesquiquadrate) is one of the 24.
  std::string nine = kGood;
  // Swaps four characters for four, leaving line ends and line numbers as they were. If kGood no
  // longer held "A2=1", find would return npos and replace would throw.
  nine.replace(nine.find("A2=1"), 4, "A2=9");
  EXPECT_EQ(CheckModelText(Model(nine), "m.HYP").findings.size(), 0u);
}

// A key left out that the kind takes from the buffer: the value the section before left, named.
TEST(ModelCheck, InheritedKeysSayWhatTheyInherit) {
  // Both sections are kind 39, whose two keys default to what the shared buffer holds. Only B
  // leaves one out, so exactly one finding is due.
  const std::string text = Model(
      "[A]\r\n_H=a\r\n_T=39\r\nIMPORTANT_T1=1\r\nIMPORTANT_T2=0.25\r\n"
      "[B]\r\n_H=b\r\n_T=39\r\nIMPORTANT_T2=0.5\r\n");
  const ModelCheckReport r = CheckModelText(text, "m.HYP");
  ASSERT_EQ(r.findings.size(), 1u) << FindingText(r.findings[0]);
  EXPECT_EQ(r.findings[0].severity, S::Warning);
  EXPECT_EQ(r.findings[0].section, "B");
  EXPECT_EQ(r.findings[0].key, "IMPORTANT_T1");
  EXPECT_NE(r.findings[0].message.find("inherits 1 from the sections before"), std::string::npos);
  // The loader indeed keeps that value.
  TEvList list;
  list.LoadModelText(text, "m.HYP");
  ASSERT_EQ(list.Count(), 2);
  // Item 1 is section B, counted from zero. Its text has no IMPORTANT_T1, so the 1 can only come
  // from A.
  EXPECT_EQ(ParamOf<std::int32_t>(list.Items(1).Def, "IMPORTANT_T1"), 1);
}

// Covers a path that does not exist, a path that is a folder, and text that can be read but has
// options and no object. Each is reported as a finding, not thrown.
TEST(ModelCheck, FilesThatAreNoModels) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zora_model_check_test";
  std::filesystem::create_directories(dir);
  const ModelCheckReport missing = CheckModelFile((dir / "absent.HYP").string());
  EXPECT_FALSE(missing.readable);
  ASSERT_EQ(missing.Errors(), 1);
  EXPECT_EQ(missing.findings[0].message, "no such file");
  const ModelCheckReport folder = CheckModelFile(dir.string());
  EXPECT_EQ(folder.findings.at(0).message, "not a regular file");
  const ModelCheckReport empty = CheckModelText("[OPTIONS]\r\nHEADER=x\r\n", "e.HYP");
  EXPECT_EQ(empty.Errors(), 1);
  EXPECT_EQ(empty.objects, 0);
}

// Kind 48 names its file through F_1, here Fundamentals/CPI.fnd_d, while kind 33 needs
// Metrics_ts_v7.dat directly in the start folder. Neither section inherits keys, so the two
// warnings come from the files alone.
TEST(ModelCheck, DataFilesAbsentFromTheStartFolder) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zora_model_check_start";
  // Files left by an earlier run would make the first check find nothing to warn about.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "Fundamentals");
  const std::string text = Model("[F]\r\n_H=f\r\n_T=48\r\nF_1=CPI\r\n[M]\r\n_H=m\r\n_T=33\r\n");
  ModelCheckOptions options;
  options.start_folder = dir.string();
  EXPECT_EQ(CheckModelText(text, "m.HYP", options).Warnings(), 2);
  // The stream is a temporary destroyed at the end of the statement, so the file is written and
  // closed before the next check looks for it.
  std::ofstream(dir / "Fundamentals" / "CPI.fnd_d") << "2000-01-01;1\n";
  std::ofstream(dir / "Metrics_ts_v7.dat") << "x";
  EXPECT_EQ(CheckModelText(text, "m.HYP", options).Warnings(), 0);
  EXPECT_EQ(CheckModelText(text, "m.HYP").Warnings(), 0);  // no start folder: not checked
}

TEST(ModelCheck, DemoModelsAreClean) {
  for (const char* name : {"ZR_TN05varByAsp_nohs.HYP", "ZR_TN10varByAsp_nohs.HYP"}) {
    const ModelCheckReport r = CheckModelFile(std::string(ZORA_SOURCE_DIR) + "/data/" + name);
    EXPECT_TRUE(r.readable);
    // Guards against a file that yields no findings merely because no objects were counted.
    EXPECT_GT(r.objects, 0);
    for (const ModelFinding& f : r.findings) ADD_FAILURE() << FindingText(f);
  }
}

TEST(ModelCheck, JsonCarriesTheSameFindings) {
  const ModelCheckReport r = CheckModelText(Model("[X]\r\n_H=x\r\n_T=99\r\n"), "m.HYP");
  const std::string json = ModelCheckJson({r});
  EXPECT_NE(json.find("\"errors\":1"), std::string::npos) << json;
  // Matches one unbroken string, which also fixes the order of the fields and the absence of
  // spaces; changing either in the writer fails here.
  EXPECT_NE(json.find("{\"severity\":\"error\",\"section\":\"X\",\"line\":5,\"key\":\"_T\""),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace zora
