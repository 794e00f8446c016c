// The INI text rules of the model files: sections, keys, line ends, letter case, and the
// integer and Boolean readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/ini_text.h"

namespace zora {
namespace {

TBigIniFile ini_of(std::string_view text) {
  TBigIniFile ini;
  ini.LoadFromText(text);
  return ini;
}

TEST(IniText, SectionsInFileOrderFirstDuplicateKeptLineEnds) {
  // CR LF, LF and a lone CR all end lines; the end-of-file mark and lines before the first
  // header are ignored; the later of two sections differing only by case is dropped whole.
  const auto ini =
      ini_of("stray=1\r\n[Obj1]\r\nA=1\r\n[b]\nX=2\rY=3\n[OBJ1]\r\nA=9\r\nB=9\r\n[c]\r\n\x1a\r\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Obj1", "b", "c"}));
  EXPECT_EQ(ini.ReadString("obj1", "a"), "1");
  EXPECT_FALSE(ini.ValueExists("OBJ1", "B"));
  EXPECT_EQ(ini.ReadString("B", "y"), "3");
  EXPECT_TRUE(ini.ReadSectionLines("c").empty());
  EXPECT_FALSE(ini.ValueExists("", "stray"));
}

TEST(IniText, KeyIsEverythingBeforeFirstEqualsBlanksKept) {
  const auto ini = ini_of("[s]\nWEIGHT =2\nA= 5 \nB=x=y\n;C=1\nno equals here\n=empty name\nlowercase=ok\n");
  EXPECT_FALSE(ini.ValueExists("s", "WEIGHT"));
  EXPECT_EQ(ini.ReadString("s", "WEIGHT "), "2");
  EXPECT_EQ(ini.ReadString("s", "A"), " 5 ");
  EXPECT_EQ(ini.ReadString("s", "B"), "x=y");
  EXPECT_FALSE(ini.ValueExists("s", "C"));
  EXPECT_EQ(ini.ReadString("s", ";c"), "1");
  EXPECT_EQ(ini.ReadString("s", ""), "empty name");
  EXPECT_EQ(ini.ReadString("S", "LOWERCASE"), "ok");
  EXPECT_EQ(ini.ReadString("s", "missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("nosection", "A", "dflt"), "dflt");
}

TEST(IniText, HeaderRulesAndWindows1252Case) {
  // "[abc" and " [x]" are not headers; "[]" is a section with an empty name; case-folding
  // covers the accented letters of the code page.
  const auto ini = ini_of("[abc\n[\xe9t\xe9]\nK=1\n [x]\n[]\nE=2\n[\xc9T\xc9]\nK=3\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"\xe9t\xe9", ""}));
  EXPECT_EQ(ini.ReadString("\xc9T\xc9", "k"), "1");
  EXPECT_EQ(ini.ReadString("\xe9t\xe9", " [x]"), "");
  EXPECT_EQ(ini.ReadSectionLines("\xe9t\xe9").size(), 2u);
  EXPECT_EQ(ini.ReadString("", "E"), "2");
}

TEST(IniText, LookupWrapsAroundFromLastSection) {
  const auto ini = ini_of("[a]\nk=1\n[b]\nk=2\n[c]\nk=3\n");
  EXPECT_EQ(ini.ReadString("c", "k"), "3");
  EXPECT_EQ(ini.ReadString("a", "k"), "1");
  EXPECT_EQ(ini.ReadString("b", "k"), "2");
  EXPECT_EQ(ini.ReadString("a", "k"), "1");
}

TEST(IniText, ReadsFileAndReportsMissingFile) {
  const auto path = std::filesystem::temp_directory_path() / "zora_ini_test.ini";
  {
    std::ofstream out(path, std::ios::binary);
    out << "[OPTIONS]\r\nNObjMod=0x1\r\n";
  }
  TBigIniFile ini(path.string());
  EXPECT_TRUE(ini.Loaded());
  EXPECT_EQ(ini.FileName(), path.string());
  EXPECT_EQ(ini.ReadInteger("options", "nobjmod", 0), 1);
  std::filesystem::remove(path);
  TBigIniFile missing(path.string());
  EXPECT_FALSE(missing.Loaded());
  EXPECT_EQ(missing.SectionCount(), 0u);
}

TEST(IniText, Integer) {
  struct Case {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"0x1", 1},
      {"0X1f", 31},
      {"$10", 16},
      {"-$10", -16},
      {"42", 42},
      {"  -7", -7},
      {"+3", 3},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"abc", -99},
      {"", -99},
      {"7 ", -99},
      {"1.5", -99},
      {"0x", -99},
      {"$", -99},
      {"2147483648", -99},
      {"$100000000", -99},
      {"--1", -99},
      {"12a", -99},
  };
  for (const Case& c : cases) {
    const auto ini = ini_of(std::string("[s]\nk=") + c.text + "\n");
    EXPECT_EQ(ini.ReadInteger("s", "k", -99), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(ini_of("[s]\n").ReadInteger("s", "k", 5), 5);
}

TEST(IniText, Boolean) {
  const auto ini = ini_of("[s]\na=1\nb=0\nc=-3\nd=true\ne=\n");
  EXPECT_TRUE(ini.ReadBool("s", "a", false));
  EXPECT_FALSE(ini.ReadBool("s", "b", true));
  EXPECT_TRUE(ini.ReadBool("s", "c", false));
  EXPECT_FALSE(ini.ReadBool("s", "d", false));
  EXPECT_TRUE(ini.ReadBool("s", "d", true));
  EXPECT_TRUE(ini.ReadBool("s", "e", true));
  EXPECT_FALSE(ini.ReadBool("s", "missing", false));
}

}  // namespace
}  // namespace zora
