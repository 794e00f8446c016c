// Reading object sections into model object definitions.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/ini_values.h"
#include "model/model_object.h"
#include "model/wave_curve_text.h"

namespace zora {
namespace {

struct Read {
  bool accepted = false;
  TModelObjectDef def{};
  std::string caption;
  double weight = 0, orb_factor = 0, orb_shift = 0;
};

// Reads the sections of `text` in order into one buffer, as the loader does.
std::vector<Read> read_all(std::string_view text, int mode = 0) {
  TSpecIniFile ini;
  ini.LoadFromText(text);
  TModelObjectDef buffer{};
  std::vector<Read> out;
  for (const std::string& name : ini.ReadSections()) {
    Read r;
    r.accepted = ReadModelObject(ini, name, mode, buffer, r.caption, r.weight, r.orb_factor, r.orb_shift);
    r.def = buffer;
    out.push_back(r);
  }
  return out;
}

Read read_one(std::string_view section_body, int mode = 0) {
  return read_all("[s]\n" + std::string(section_body), mode).at(0);
}

TEST(ModelObject, CommonKeys) {
  const Read r = read_one(
      "_H=Caption\n_Lag=7\n_CM=257\n_C=-3\n_T=300\n_COF=5\nVVal1=1\nVVal7=7\nUVL1=0\n"
      "GrInd=49999\nProbab=0,25\nWEIGHT=0,5\nOrb_Prop=2\n");
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(r.caption, "Caption");
  EXPECT_EQ(r.def.Lag, 7);
  EXPECT_EQ(r.def.Mode, 1);  // low 8 bits of 257
  EXPECT_EQ(r.def.CValue, -3);
  EXPECT_EQ(r.def.Kind, 44);  // 300 mod 256
  EXPECT_EQ(r.def.Coefficient, 5);
  EXPECT_EQ(r.def.UserValues[0], 1);
  EXPECT_EQ(r.def.UserValues[6], 7);
  EXPECT_EQ(r.def.Active, 0);
  EXPECT_EQ(r.def.GroupIndex, 49999);
  EXPECT_DOUBLE_EQ(r.def.Probability, 0.25);
  EXPECT_DOUBLE_EQ(r.weight, 0.5);
  EXPECT_DOUBLE_EQ(r.orb_factor, 2);
  EXPECT_EQ(r.orb_shift, 1e10);

  const Read d = read_one("_H=\nGrInd=50000\n");
  ASSERT_TRUE(d.accepted);
  EXPECT_EQ(d.caption, "");
  EXPECT_EQ(d.def.GroupIndex, 0);
  EXPECT_EQ(d.def.Coefficient, 100);
  EXPECT_EQ(d.def.Active, 1);
  EXPECT_EQ(d.weight, 1e10);
  EXPECT_EQ(read_one("GrInd=-5\n_H=x\n").def.GroupIndex, 0);
}

TEST(ModelObject, NotAnObjectWithoutCaption) {
  EXPECT_FALSE(read_one("_T=2\n").accepted);
  EXPECT_FALSE(read_one("_H=The string absent\n_T=2\n").accepted);
  EXPECT_TRUE(read_one("_H=x\n").accepted);
}

TEST(ModelObject, RenumberBody) {
  struct Case {
    int body, mode, expected;
  } cases[] = {
      {14, 1, 14},  {15, 1, 255}, {34, 1, 255},  {35, 1, 15},  {59, 1, 39}, {60, 1, 255},
      {-1, 1, 255}, {14, 2, 14},  {15, 2, 255},  {54, 2, 255}, {55, 2, 15}, {79, 2, 39},
      {80, 2, 255}, {77, 0, 77},  {200, 0, 200}, {40, 7, 40},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RenumberBody(c.body, c.mode), c.expected) << c.body << " mode " << c.mode;
}

TEST(ModelObject, BodySetsAndSingleBodiesRenumbered) {
  // Mode 1: 20 has no body, 40 becomes 20; a single body without one rejects the object.
  const Read k0 = read_one("_H=x\n_T=0\nP1=1,20,40\n", 1);
  ASSERT_TRUE(k0.accepted);
  EXPECT_EQ(SetParamOf(k0.def, "P1"), (Set256{1, 20}));
  EXPECT_FALSE(read_one("_H=x\n_T=6\nD2=20\nD3=1\n", 1).accepted);
  EXPECT_TRUE(read_one("_H=x\n_T=6\nD2=20\nD3=1\n", 0).accepted);
  // Mode 2: 55 becomes 15, 30 is dropped.
  const Read k1 = read_one("_H=x\n_T=1\nV1=30,55,2\n", 2);
  EXPECT_EQ(SetParamOf(k1.def, "V1"), (Set256{2, 15}));
  // A rejected object keeps the keys read before the reject; the keys after it are not read.
  const Read rej = read_one("_H=x\n_T=6\nD1=1\nD2=16\nD4=9\n", 1);
  EXPECT_FALSE(rej.accepted);
  EXPECT_EQ(ParamOf<std::uint8_t>(rej.def, "D1"), 1);
  EXPECT_EQ(ParamOf<std::uint8_t>(rej.def, "D4"), 0);
  // Kind 18 rejects a missing body only in its mode 0.
  EXPECT_FALSE(read_one("_H=x\n_T=18\nIPL4=0\nIPL2=20\n", 1).accepted);
  EXPECT_TRUE(read_one("_H=x\n_T=18\nIPL4=1\nIPL2=20\n", 1).accepted);
}

TEST(ModelObject, Kind2ValuesAndMasks) {
  struct Case {
    const char* line;
    const char* key;
    Set256 set;
  } sets[] = {
      {"A2=1 2,3", "A2", Set256{1, 2, 3}},
      {"A2=300", "A2", Set256{44}},
      {"A2=255", "A2", Set256{}},
      {"A2=", "A2", Set256{}},
  };
  for (const Case& c : sets)
    EXPECT_EQ(SetParamOf(read_one(std::string("_H=x\n_T=2\n") + c.line + "\n").def, c.key), c.set) << c.line;
  EXPECT_DOUBLE_EQ(ParamOf<double>(read_one("_H=x\n_T=2\nA6=2,5\n").def, "A6"), 2.5);
  EXPECT_DOUBLE_EQ(ParamOf<double>(read_one("_H=x\n_T=2\nA6=wide\n").def, "A6"), 1.0);
  EXPECT_EQ(ParamOf<std::int32_t>(read_one("_H=x\n_T=2\n").def, "A9"), 1);
  EXPECT_EQ(ParamOf<std::uint8_t>(read_one("_H=x\n_T=1\nV2=0,2\n").def, "V2"), 5);
  EXPECT_EQ(ParamOf<std::uint8_t>(read_one("_H=x\n_T=1\nV2=3\n").def, "V2"), 0);
  EXPECT_EQ(ParamOf<std::uint8_t>(read_one("_H=x\n_T=2\nA5=1,2\n").def, "A5"), 2);
}

TEST(ModelObject, FixedDefaultsOfSets) {
  const Read k15 = read_one("_H=x\n_T=15\n");
  EXPECT_EQ(ParamOf<std::uint8_t>(k15.def, "VC0"), 1);
  EXPECT_EQ(SetParamOf(k15.def, "VC1"), (Set256{0, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(SetParamOf(k15.def, "VC2"), (Set256{1, 2, 3, 4, 5}));
  const Read k48 = read_one("_H=x\n_T=48\nF_1=" + std::string(60, 'n') + "\nF_6=2\n");
  EXPECT_EQ(TextParamOf(k48.def, "F_1"), std::string(50, 'n'));
  EXPECT_EQ(ParamOf<std::int32_t>(k48.def, "F_6"), 2);
  EXPECT_DOUBLE_EQ(ParamOf<double>(k48.def, "F_4"), 1000.0);
}

TEST(ModelObject, Kind16InheritsBytesOfKind2) {
  // PT1 has the "unchanged" default: it takes A0 of the kind-2 section read before it.
  const std::string k2 = "[a]\n_H=a\n_T=2\nA0=1\nA1=0\nA2=1\n";
  const std::string k16 = "[b]\n_H=b\n_T=16\nPT2=2\nPT3=3\nPT35=4\nPT7=1\nPT8=5\n";
  const auto reads = read_all(k2 + k16);
  ASSERT_TRUE(reads[1].accepted);
  EXPECT_EQ(ParamOf<std::uint8_t>(reads[1].def, "PT1"), 1);
  EXPECT_EQ(ParamOf<std::uint8_t>(reads[1].def, "PT2"), 2);
  // The inherited byte is renumbered too: 20 has no body in mode 1, so the object is rejected.
  EXPECT_FALSE(read_all("[a]\n_H=a\n_T=2\nA0=20\n" + k16, 1)[1].accepted);
  // An empty PT8 rejects; so does one that the renumbering empties.
  EXPECT_FALSE(read_one("_H=b\n_T=16\nPT1=0\nPT2=0\nPT3=0\nPT35=0\nPT8=\n").accepted);
  EXPECT_FALSE(read_one("_H=b\n_T=16\nPT1=0\nPT2=0\nPT3=0\nPT35=0\nPT8=20\n", 1).accepted);
}

TEST(ModelObject, BodyConditionTokens) {
  const TBodyCondition c = ParseBodyCondition("*1,*13,*210,");
  EXPECT_EQ(c.SignSet, (Set256{1}));
  EXPECT_EQ(c.HouseSet, (Set256{1}));
  EXPECT_TRUE(c.RuledHouseSet.empty());
  EXPECT_EQ(c.AllRequired, 1);
  EXPECT_EQ(c.InvertRuled, 0);
  EXPECT_FALSE(IsEmptyCondition(c));

  // Tokens are found anywhere, in any order; the lowest of a byte's tokens counts.
  const TBodyCondition d = ParseBodyCondition("x*36,*12,*24,*149,*105,*101,*151,*202,*201,*215,y");
  EXPECT_EQ(d.SignSet, (Set256{12}));
  EXPECT_EQ(d.HouseSet, (Set256{12}));
  EXPECT_EQ(d.RuledHouseSet, (Set256{12}));
  EXPECT_EQ(d.HouseFromTransit, 1);
  EXPECT_EQ(d.RuledFromTransit, 1);
  EXPECT_EQ(d.MotionTest, 1);
  EXPECT_EQ(d.InvertRuled, 1);
  // "*11," is not the token of 1; a token needs its asterisk and comma.
  EXPECT_TRUE(ParseBodyCondition("*11,").SignSet == (Set256{11}));
  EXPECT_TRUE(IsEmptyCondition(ParseBodyCondition("1,*2*3")));
  EXPECT_TRUE(IsEmptyCondition(ParseBodyCondition("")));
  EXPECT_TRUE(IsEmptyCondition(ParseBodyCondition("*210,*200,")));

  // In an object section (kind 2, conditions A11 and A44).
  const Read r = read_one("_H=x\n_T=2\nA11=*5,\nA44=*201,\n");
  EXPECT_EQ(ParamOf<TBodyCondition>(r.def, "A11").SignSet, (Set256{5}));
  EXPECT_EQ(ParamOf<TBodyCondition>(r.def, "A44").MotionTest, 1);
}

// A wave curve is a packed record: its wider fields are copied out as values before gtest takes
// them by reference (a reference to a misaligned double, int or float is undefined).
TEST(ModelObject, WaveCurveText) {
  const std::string f = "\x01";
  const TWaveCurve few = ParseWaveCurve("3" + f + "12,5" + f + "0" + f + "1");
  EXPECT_EQ(few.WaveMode, 3);
  EXPECT_DOUBLE_EQ(double{few.Period}, 12.5);
  EXPECT_EQ(few.WaveBytes[1], 1);
  EXPECT_EQ(few.WaveBytes[8], 0);
  EXPECT_EQ(std::int32_t{few.WaveFunction}, 0);
  for (const TWaveTerm& t : few.Terms) {
    EXPECT_EQ(float{t.x}, 0);
    EXPECT_EQ(float{t.y}, 0);
    EXPECT_EQ(float{t.z}, 1.0f);
  }
  const TWaveCurve empty = ParseWaveCurve("");
  EXPECT_DOUBLE_EQ(double{empty.Period}, 30.0);

  std::string full = "1" + f + "29.53";
  for (int i = 0; i < 9; ++i) full += f + std::to_string(i + 1);
  full += f + "2";
  for (int i = 0; i < 12; ++i) full += f + "0,1\x02-2\x02" + std::to_string(i + 1);
  const TWaveCurve c = ParseWaveCurve(full);
  EXPECT_EQ(c.WaveBytes[8], 9);
  EXPECT_EQ(std::int32_t{c.WaveFunction}, 2);
  EXPECT_FLOAT_EQ(float{c.Terms[11].x}, 0.1f);
  EXPECT_FLOAT_EQ(float{c.Terms[11].y}, -2);
  EXPECT_FLOAT_EQ(float{c.Terms[11].z}, 12);
  // Written back as text it reads to the same values, bit for bit.
  TWaveCurve odd = c;
  odd.Period = 1.0 / 3.0;
  odd.Terms[3].x = 1e-7f;
  odd.Terms[4].y = 3.4e38f;
  const TWaveCurve back = ParseWaveCurve(WaveCurveText(odd));
  EXPECT_EQ(std::memcmp(&back, &odd, sizeof odd), 0);
  // A term value beyond single precision keeps its default.
  const TWaveCurve wide = ParseWaveCurve(std::string(11, '\x01') + f + "1e300\x02" + "1e300\x02" + "1e300");
  EXPECT_EQ(float{wide.Terms[0].z}, 1.0f);
}

TEST(ModelObject, Kind41DefaultIsTheCurrentCurve) {
  const std::string first =
      "[a]\n_H=a\n_T=41\nUWAVE=2\x01"
      "7\n";
  const auto reads = read_all(first + "[b]\n_H=b\n_T=41\n[c]\n_H=c\n_T=41\nUWAVE=\n");
  const auto wave = [&](int i) { return ParamOf<TWaveCurve>(reads[i].def, "UWAVE"); };
  EXPECT_EQ(wave(1).WaveMode, 2);
  EXPECT_DOUBLE_EQ(double{wave(1).Period}, 7);
  EXPECT_EQ(wave(2).WaveMode, 0);
  EXPECT_DOUBLE_EQ(double{wave(2).Period}, 30);
}

TEST(ModelObject, UnchangedRealsNeverInheritNonNumbers) {
  // Kind 29's reals sit where a kind-2 section left set bytes; a non-number pattern becomes 0.
  const auto reads = read_all(
      "[a]\n_H=a\n_T=2\nA1=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,"
      "30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,"
      "63\n"
      "[b]\n_H=b\n_T=29\n");
  ASSERT_TRUE(reads[1].accepted);
  EXPECT_EQ(ParamOf<double>(reads[1].def, "TST2"), 0.0);
}

// Every kind's keys in reading order. A key marked "@" is a body or a set of bodies (renumbered
// by "NObjMod"); "~" defaults to what the buffer holds ("unchanged"); "=text" is a default other
// than zero, written as the listing shows it.
const char* const kKindKeys[kKindCount] = {
    /* 0 */ "P0 P1@ P2 P3 P4 P5 P6",
    /* 1 */ "V0 V1@ V2 V3 V4 V5",
    /* 2 */ "A0 A1@ A11 A2 A3 A4@ A44 A5 A6=1 V7 A8 A9=1 A55",
    /* 3 */ "M0 M1@ M2@ M3 M4 M5@ M6=1 M7 M8=1 M9",
    /* 4 */ "C0 C1@ C2 C3 C4 C5",
    /* 5 */ "V1 V2@ V3 V4 V5 V6=2",
    /* 6 */ "D1 D2@ D3@ D4 D5 D6 D7=2",
    /* 7 */ "F0@=1 F1 F2 F3={1,2,3}",
    /* 8 */ "AN1 AN2@ AN3 AN4@ AN5 AN6=1 AN61 AN7 AN8",
    /* 9 */ "O1 O2@ O3 O4=1",
    /* 10 */ "F1 F2@ F2A F3 F4@ F5 F6=1 F7",
    /* 11 */ "LR1 LR2@ LR3 LR4@ LR5 LR6=1",
    /* 12 */ "BT1 BT2@ BT3 BT4@ BT5@ BT6=1 BT7",
    /* 13 */ "CT0 CT1 CT2@ CT3 CT4@ CT5 CT6=1 CT7=1",
    /* 14 */ "DAY1 DAY2 DAY3 DAY4 DAY5 DAY6=59 DAY7",
    /* 15 */ "VC0=1 VC1={0,2,3,4,5,6,7,8,9} VC2={1,2,3,4,5}",
    /* 16 */ "PT1@~ PT2@~ PT3@~ PT35@~ PT4~ PT5~ PT6~ PT65~ PT100 PT7~ PT8@~ PT9~ PT10=4 PT11~ PT12~",
    /* 17 */ "FPB1~ FPB2@~ FPB3@~",
    /* 18 */ "IPL4 IPL5={1} IPL1~ IPL2@~ IPL3~",
    /* 19 */ "ZR1~ ZR2@~ ZR3@~",
    /* 20 */ "HR1~ HR2~ HR3~",
    /* 21 */ "RS1~ RS1A~ RS2~ RS3~ RS4~ RS5~ RS6~ RS7~ RS8~ RS9~ RS10~",
    /* 22 */ "MM1~ MM2~ MM3~ MM4~ MM5~",
    /* 23 */ "IS1~ IS2~ IS3@~ IS4~ IS5~ IS6~ IS7~",
    /* 24 */ "PD1~ PD2~ PD3~ PD4@~",
    /* 25 */ "MA1~ MA2~ MA3@~ MA3A@~ MA4 MA5~",
    /* 26 */ "ATA1~ ATA2~ ATA3~ ATA4~ ATA5@~ ATA6~",
    /* 27 */ "ZA1~ ZA2@~ ZA3 ZA4~ ZA5@~ ZA6 ZA7~ ZA8~ ZA9~",
    /* 28 */ "",
    /* 29 */ "TST1~ TST2~ TST3~",
    /* 30 */ "NEV1~ NEV2~ NEV3~ NEV4~ NEV5~ NEV6@~ NEV7@~ NEV8~ NEV9~",
    /* 31 */ "NUMANGL1~ NUMANGL2@~ NUMANGL3@~ NUMANGL4~ NUMANGL5 NUMANGL6 NUMANGL7=1 NUMANGL8=1 NUMANGL9",
    /* 32 */ "PL_HOURS1~ PL_HOURS2 PL_HOURS3=1",
    /* 33 */ "METR1 METR11 METR2 METR3 METR4=1 METR5=1",
    /* 34 */ "PRICE0~ PRICE2~ PRICE5~ PRICE3",  // stored in this order, PRICE3 read before PRICE5
    /* 35 */ "PRICE1~ PRICE3 PRICE5 PRICE7 PRICE8=-1 PRICE9=-1 PRICE10",
    /* 36 */
    "PRICE1~ PRICE2~ PRICE3~ PRICE4~ PRICE5~ PRICE6~ PRICE7~ PRICE8~ PRICE_1_1~ PRICE_1_2~ "  // NOLINT(bugprone-suspicious-missing-comma): one entry over two lines
    "PRICE_1_3~ PRICE_1_4~ PRICE_1_5~ PRICE_1_6~ PRICE_1_7~ PRICE_1_8~ PRICE_1_9~ PRICE_1_10~",
    /* 37 */ "PR_M0 PR_M1~ PR_M2",
    /* 38 */ "",
    /* 39 */ "IMPORTANT_T1~ IMPORTANT_T2~",
    /* 40 */ "INTERACT_1~ INTERACT_2~ INTERACT_3~ INTERACT_4",
    /* 41 */ "UWAVE~",
    /* 42 */ "U_R_1~ U_R_2~ U_R_3~ U_R_4~ U_R_5~ U_R_6 U_R_7=1",
    /* 43 */ "I_1~ I_2~ I_3={0,1,2,3,4,5,6,7,8,9} I_4=1",
    /* 44 */ "W_1~ W_2~ W_3~ W_4~ W_5~ W_6~",
    /* 45 */ "C_1~ C_2~ C_3~ C_4~ C_5=1 C_6 C_7",
    /* 46 */ "S_1~ S_2~ S_3~ S_4~ S_5~ S_6~ S_7~",
    /* 47 */ "U_1~ U_2~ U_3~",
    /* 48 */ "F_1 F_6 F_2 F_3 F_4=1000 F_5 F_7",  // stored in this order
    /* 49 */ "ST_1={0} ST_2 ST_3 ST_4 ST_5=71 ST_6",
    /* 50 */ "PAR_1=1 PAR_2",
};

struct KeySpec {
  std::string key;
  bool bodies = false;
  bool unchanged = false;
  std::optional<std::string> default_text;  // absent: zero
};

std::vector<KeySpec> key_specs(int kind) {
  std::vector<KeySpec> out;
  std::istringstream words(kKindKeys[kind]);
  for (std::string w; words >> w;) {
    KeySpec k;
    if (const auto eq = w.find('='); eq != std::string::npos) {
      k.default_text = w.substr(eq + 1);
      w.resize(eq);
    }
    if (!w.empty() && w.back() == '~') {
      k.unchanged = true;
      w.pop_back();
    }
    if (!w.empty() && w.back() == '@') {
      k.bodies = true;
      w.pop_back();
    }
    k.key = w;
    out.push_back(k);
  }
  return out;
}

// A value of the field's type that differs from every default.
std::string value_for(FieldType type) {
  switch (type) {
    case FieldType::Byte: return "7";
    case FieldType::Int: return "123456";
    case FieldType::Real: return "2,5";
    case FieldType::Bool: return "1";
    case FieldType::Set:
    case FieldType::BodySet: return "3 4";
    case FieldType::Body: return "3";
    case FieldType::Mask3:
    case FieldType::Mask2: return "1";
    case FieldType::Text: return "abc";
    case FieldType::Condition: return "*5,*210,";
    case FieldType::IntList70: return "9,8,7";
    case FieldType::Wave:
      return "2\x01"
             "7\x01"
             "0\x01"
             "1";
  }
  return {};
}

TEST(ModelObject, EveryKindReadsItsKeysInOrderWithTheirDefaults) {
  // Per kind, a section that writes every key, then one of the same kind that writes none: the
  // second keeps the first's values where the default is "unchanged" and has the fixed default
  // everywhere else.
  for (int kind = 0; kind < kKindCount; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const std::vector<KeySpec> specs = key_specs(kind);
    const KindLayout layout = LayoutOfKind(kind);
    ASSERT_EQ(layout.fields.size(), specs.size());
    const std::string head = "[full]\n_H=a\n_T=" + std::to_string(kind) + "\n";
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < specs.size(); ++i) {
      ASSERT_EQ(layout.fields[i].key, specs[i].key) << "field " << i;
      const FieldType type = layout.fields[i].type;
      EXPECT_EQ(type == FieldType::Body || type == FieldType::BodySet, specs[i].bodies) << specs[i].key;
      lines.push_back(specs[i].key + "=" + value_for(type) + "\n");
    }
    std::string full = head;
    for (const std::string& l : lines) full += l;
    // A single body that has no body after renumbering rejects the object (kind 18's only in
    // its mode 0, and its mode is 7 here).
    for (std::size_t i = 0; i < specs.size(); ++i) {
      if (layout.fields[i].type != FieldType::Body) continue;
      std::string text = head;
      for (std::size_t j = 0; j < lines.size(); ++j) text += j == i ? specs[i].key + "=20\n" : lines[j];
      EXPECT_EQ(read_all(text, 1).at(0).accepted, kind == 18) << specs[i].key;
    }
    const auto reads = read_all(full + "[bare]\n_H=b\n_T=" + std::to_string(kind) + "\n");
    ASSERT_TRUE(reads[0].accepted);
    ASSERT_TRUE(reads[1].accepted);
    TModelObjectDef zero{};
    zero.Kind = static_cast<std::uint8_t>(kind);
    for (std::size_t i = 0; i < specs.size(); ++i) {
      const std::string written = FieldText(reads[0].def, i);
      const std::string fixed_default = specs[i].default_text.value_or(FieldText(zero, i));
      EXPECT_NE(written, fixed_default) << specs[i].key << " not read";
      EXPECT_EQ(FieldText(reads[1].def, i), specs[i].unchanged ? written : fixed_default) << specs[i].key;
    }
  }
}

TEST(ModelObject, EveryKindFitsAndKnowsItsKeys) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    const KindLayout layout = LayoutOfKind(kind);
    EXPECT_LE(layout.Size(), kKindParamsSize) << kind;
    EXPECT_EQ(layout.fields.empty(), kind == 28 || kind == 38) << kind;
  }
  EXPECT_EQ(LayoutOfKind(26).Size(), kKindParamsSize);
  EXPECT_TRUE(LayoutOfKind(51).fields.empty());
  EXPECT_TRUE(LayoutOfKind(200).fields.empty());
  // A kind above 50 reads the common keys and no more.
  const Read r = read_one("_H=x\n_T=99\nP1=1\n");
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.def.Kind, 99);
}

}  // namespace
}  // namespace zora
