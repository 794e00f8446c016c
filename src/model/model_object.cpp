#include "model/model_object.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/ini_values.h"
#include "base/number_helpers.h"
#include "model/wave_curve_text.h"

namespace zora {

namespace {

constexpr std::uint8_t U = kFieldUnchanged;
constexpr std::uint8_t R = kFieldRejects;

constexpr FieldDef Byte(const char* key, double d = 0) { return {key, FieldType::Byte, 0, d}; }
constexpr FieldDef ByteU(const char* key) { return {key, FieldType::Byte, U}; }
constexpr FieldDef Int(const char* key, double d = 0) { return {key, FieldType::Int, 0, d}; }
constexpr FieldDef IntU(const char* key) { return {key, FieldType::Int, U}; }
constexpr FieldDef Real(const char* key, double d = 0) { return {key, FieldType::Real, 0, d}; }
constexpr FieldDef RealU(const char* key) { return {key, FieldType::Real, U}; }
constexpr FieldDef BoolU(const char* key) { return {key, FieldType::Bool, U}; }
constexpr FieldDef Set(const char* key, std::uint64_t members = 0) {
  return {key, FieldType::Set, 0, 0, members};
}
constexpr FieldDef SetU(const char* key) { return {key, FieldType::Set, U}; }
constexpr FieldDef Bodies(const char* key) { return {key, FieldType::BodySet}; }
constexpr FieldDef BodiesU(const char* key, std::uint8_t flags = 0) {
  return {key, FieldType::BodySet, static_cast<std::uint8_t>(U | flags)};
}
constexpr FieldDef BodyR(const char* key, double d) { return {key, FieldType::Body, R, d}; }
constexpr FieldDef BodyUR(const char* key) {
  return {key, FieldType::Body, static_cast<std::uint8_t>(U | R)};
}
constexpr FieldDef Mask3(const char* key) { return {key, FieldType::Mask3}; }
constexpr FieldDef Mask2(const char* key) { return {key, FieldType::Mask2}; }
constexpr FieldDef Text(const char* key, std::uint16_t max_chars, std::uint8_t flags = 0) {
  return {key, FieldType::Text, flags, 0, 0, static_cast<std::uint16_t>(max_chars + 1)};
}
constexpr FieldDef Cond(const char* key) { return {key, FieldType::Condition}; }

constexpr std::uint64_t Members(std::initializer_list<int> m) {
  std::uint64_t bits = 0;
  for (int n : m) bits |= std::uint64_t{1} << n;
  return bits;
}

// The per-kind tables: keys in reading order, each stored directly after the one before.
constexpr FieldDef k0[] = {Byte("P0"), Bodies("P1"), Set("P2"), Set("P3"),
                           Byte("P4"), Byte("P5"),   Byte("P6")};
constexpr FieldDef k1[] = {Byte("V0"), Bodies("V1"), Mask3("V2"), Mask2("V3"), Mask2("V4"), Byte("V5")};
constexpr FieldDef k2[] = {Byte("A0"),   Bodies("A1"), Cond("A11"), Set("A2"),       Byte("A3"),
                           Bodies("A4"), Cond("A44"),  Mask2("A5"), Real("A6", 1.0), Byte("V7"),
                           Byte("A8"),   Int("A9", 1), Byte("A55")};
constexpr FieldDef k3[] = {Byte("M0"),   Bodies("M1"),    Bodies("M2"), Set("M3"),     Byte("M4"),
                           Bodies("M5"), Real("M6", 1.0), Byte("M7"),   Byte("M8", 1), Byte("M9")};
constexpr FieldDef k4[] = {Byte("C0"), Bodies("C1"), Set("C2"), Byte("C3"), Real("C4"), Real("C5")};
constexpr FieldDef k5[] = {Byte("V1"), Bodies("V2"), Byte("V3"), Real("V4"), Real("V5"), Byte("V6", 2)};
constexpr FieldDef k6[] = {Byte("D1"), BodyR("D2", 0), Bodies("D3"), Byte("D4"),
                           Real("D5"), Real("D6"),     Byte("D7", 2)};
constexpr FieldDef k7[] = {BodyR("F0", 1), Byte("F1"), Set("F2"), Set("F3", Members({1, 2, 3}))};
constexpr FieldDef k8[] = {Byte("AN1"),      Bodies("AN2"), Byte("AN3"), Bodies("AN4"), Real("AN5"),
                           Real("AN6", 1.0), Byte("AN61"),  Byte("AN7"), Mask2("AN8")};
constexpr FieldDef k9[] = {Byte("O1"), Bodies("O2"), Set("O3"), Real("O4", 1.0)};
constexpr FieldDef k10[] = {Byte("F1"),   Bodies("F2"), Cond("F2A"),     Byte("F3"),
                            Bodies("F4"), Set("F5"),    Real("F6", 1.0), Byte("F7")};
constexpr FieldDef k11[] = {Byte("LR1"),     Bodies("LR2"), Byte("LR3"),
                            BodyR("LR4", 0), Byte("LR5"),   Real("LR6", 1.0)};
constexpr FieldDef k12[] = {Byte("BT1"),     Bodies("BT2"),    Byte("BT3"), BodyR("BT4", 0),
                            BodyR("BT5", 0), Real("BT6", 1.0), Int("BT7")};
constexpr FieldDef k13[] = {Byte("CT0"),     Byte("CT1"), Bodies("CT2"),    Byte("CT3"),
                            BodyR("CT4", 0), Byte("CT5"), Real("CT6", 1.0), Int("CT7", 1)};
constexpr FieldDef k14[] = {Byte("DAY1"), Set("DAY2"),     Set("DAY3"), Set("DAY4"),
                            Int("DAY5"),  Int("DAY6", 59), Set("DAY7")};
constexpr FieldDef k15[] = {Byte("VC0", 1), Set("VC1", Members({0, 2, 3, 4, 5, 6, 7, 8, 9})),
                            Set("VC2", Members({1, 2, 3, 4, 5}))};
constexpr FieldDef k16[] = {BodyUR("PT1"),
                            BodyUR("PT2"),
                            BodyUR("PT3"),
                            BodyUR("PT35"),
                            ByteU("PT4"),
                            ByteU("PT5"),
                            ByteU("PT6"),
                            ByteU("PT65"),
                            Real("PT100"),
                            SetU("PT7"),
                            BodiesU("PT8", kFieldRejectsEmpty),
                            ByteU("PT9"),
                            Real("PT10", 4.0),
                            ByteU("PT11"),
                            ByteU("PT12")};
constexpr FieldDef k17[] = {ByteU("FPB1"), BodyUR("FPB2"), BodyUR("FPB3")};
constexpr FieldDef k18[] = {Byte("IPL4"),
                            Set("IPL5", Members({1})),
                            ByteU("IPL1"),
                            {"IPL2", FieldType::Body, static_cast<std::uint8_t>(U | kFieldRejectsMode0)},
                            ByteU("IPL3")};
constexpr FieldDef k19[] = {ByteU("ZR1"), BodyUR("ZR2"), BodyUR("ZR3")};
constexpr FieldDef k20[] = {ByteU("HR1"), ByteU("HR2"), ByteU("HR3")};
constexpr FieldDef k21[] = {ByteU("RS1"), ByteU("RS1A"), ByteU("RS2"), ByteU("RS3"),
                            SetU("RS4"),  SetU("RS5"),   ByteU("RS6"), ByteU("RS7"),
                            SetU("RS8"),  RealU("RS9"),  ByteU("RS10")};
constexpr FieldDef k22[] = {ByteU("MM1"), ByteU("MM2"), Text("MM3", 15, U), RealU("MM4"), ByteU("MM5")};
constexpr FieldDef k23[] = {ByteU("IS1"), ByteU("IS2"), BodiesU("IS3"), ByteU("IS4"),
                            RealU("IS5"), RealU("IS6"), ByteU("IS7")};
constexpr FieldDef k24[] = {ByteU("PD1"), ByteU("PD2"), ByteU("PD3"), BodiesU("PD4")};
constexpr FieldDef k25[] = {ByteU("MA1"),    ByteU("MA2"), BodiesU("MA3"),
                            BodiesU("MA3A"), Cond("MA4"),  SetU("MA5")};
constexpr FieldDef k26[] = {ByteU("ATA1"),   {"ATA2", FieldType::IntList70, U},
                            SetU("ATA3"),    ByteU("ATA4"),
                            BodiesU("ATA5"), RealU("ATA6")};
constexpr FieldDef k27[] = {ByteU("ZA1"), BodiesU("ZA2"), Cond("ZA3"),  ByteU("ZA4"), BodiesU("ZA5"),
                            Cond("ZA6"),  ByteU("ZA7"),   ByteU("ZA8"), SetU("ZA9")};
constexpr FieldDef k29[] = {ByteU("TST1"), RealU("TST2"), RealU("TST3")};
constexpr FieldDef k30[] = {ByteU("NEV1"),  ByteU("NEV2"),  RealU("NEV3"), RealU("NEV4"), ByteU("NEV5"),
                            BodyUR("NEV6"), BodyUR("NEV7"), ByteU("NEV8"), RealU("NEV9")};
constexpr FieldDef k31[] = {ByteU("NUMANGL1"),   BodyUR("NUMANGL2"),    BodyUR("NUMANGL3"),
                            ByteU("NUMANGL4"),   Byte("NUMANGL5"),      Byte("NUMANGL6"),
                            Byte("NUMANGL7", 1), Real("NUMANGL8", 1.0), Real("NUMANGL9")};
constexpr FieldDef k32[] = {SetU("PL_HOURS1"), Byte("PL_HOURS2"), Byte("PL_HOURS3", 1)};
constexpr FieldDef k33[] = {Byte("METR1"), Byte("METR11"),     Byte("METR2"),
                            Byte("METR3"), Real("METR4", 1.0), Byte("METR5", 1)};
// Kind 34 keeps its parameters in the order PRICE0, PRICE2, PRICE5, PRICE3.
constexpr FieldDef k34[] = {IntU("PRICE0"), ByteU("PRICE2"), IntU("PRICE5"), Text("PRICE3", 255)};
// Three bar conditions of kind 35 share the block: each keeps at most 111 characters.
constexpr FieldDef k35[] = {IntU("PRICE1"),    Text("PRICE3", 111), Text("PRICE5", 111), Text("PRICE7", 111),
                            Int("PRICE8", -1), Int("PRICE9", -1),   Int("PRICE10")};
constexpr FieldDef k36[] = {ByteU("PRICE1"),    ByteU("PRICE2"),    ByteU("PRICE3"),    ByteU("PRICE4"),
                            ByteU("PRICE5"),    ByteU("PRICE6"),    ByteU("PRICE7"),    BoolU("PRICE8"),
                            ByteU("PRICE_1_1"), ByteU("PRICE_1_2"), ByteU("PRICE_1_3"), ByteU("PRICE_1_4"),
                            ByteU("PRICE_1_5"), ByteU("PRICE_1_6"), ByteU("PRICE_1_7"), ByteU("PRICE_1_8"),
                            ByteU("PRICE_1_9"), ByteU("PRICE_1_10")};
constexpr FieldDef k37[] = {Int("PR_M0"), IntU("PR_M1"), Set("PR_M2")};
constexpr FieldDef k39[] = {IntU("IMPORTANT_T1"), RealU("IMPORTANT_T2")};
constexpr FieldDef k40[] = {RealU("INTERACT_1"), RealU("INTERACT_2"), RealU("INTERACT_3"),
                            Byte("INTERACT_4")};
constexpr FieldDef k41[] = {{"UWAVE", FieldType::Wave, U}};
constexpr FieldDef k42[] = {ByteU("U_R_1"), ByteU("U_R_2"), ByteU("U_R_3"), ByteU("U_R_4"),
                            SetU("U_R_5"),  Byte("U_R_6"),  Int("U_R_7", 1)};
constexpr FieldDef k43[] = {IntU("I_1"), RealU("I_2"), Set("I_3", Members({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})),
                            Int("I_4", 1)};
constexpr FieldDef k44[] = {IntU("W_1"), IntU("W_2"), RealU("W_3"), RealU("W_4"), RealU("W_5"), IntU("W_6")};
constexpr FieldDef k45[] = {SetU("C_1"),      IntU("C_2"), SetU("C_3"), IntU("C_4"),
                            Real("C_5", 1.0), Int("C_6"),  Int("C_7")};
constexpr FieldDef k46[] = {IntU("S_1"),  SetU("S_2"), IntU("S_3"), SetU("S_4"),
                            RealU("S_5"), SetU("S_6"), ByteU("S_7")};
constexpr FieldDef k47[] = {SetU("U_1"), SetU("U_2"), RealU("U_3")};
// Kind 48 keeps its parameters in the order F_1, F_6, F_2, F_3, F_4, F_5, F_7.
constexpr FieldDef k48[] = {Text("F_1", 50),     Int("F_6"), Real("F_2"), Real("F_3"),
                            Real("F_4", 1000.0), Int("F_5"), Int("F_7")};
constexpr FieldDef k49[] = {Set("ST_1", Members({0})), Byte("ST_2"), Real("ST_3"), Real("ST_4"),
                            Int("ST_5", 71),           Int("ST_6")};
constexpr FieldDef k50[] = {Int("PAR_1", 1), Int("PAR_2")};

constexpr std::array<std::span<const FieldDef>, kKindCount> kLayouts = {
    k0,  k1,  k2,  k3,  k4,  k5,  k6,  k7,  k8,  k9,  k10, k11, k12, k13, k14, k15, k16,
    k17, k18, k19, k20, k21, k22, k23, k24, k25, k26, k27, {},  k29, k30, k31, k32, k33,
    k34, k35, k36, k37, {},  k39, k40, k41, k42, k43, k44, k45, k46, k47, k48, k49, k50};

constexpr std::size_t FieldSizeConst(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte:
    case FieldType::Bool:
    case FieldType::Body:
    case FieldType::Mask3:
    case FieldType::Mask2: return 1;
    case FieldType::Int: return 4;
    case FieldType::Real: return 8;
    case FieldType::Set:
    case FieldType::BodySet: return Set256::kBytes;
    case FieldType::Text: return f.text_size;
    case FieldType::Condition: return sizeof(TBodyCondition);
    case FieldType::IntList70: return 70 * sizeof(std::int32_t);
    case FieldType::Wave: return sizeof(TWaveCurve);
  }
  return 0;
}

constexpr bool AllLayoutsFit() {
  for (const auto& layout : kLayouts) {
    std::size_t size = 0;
    for (const FieldDef& f : layout) size += FieldSizeConst(f);
    if (size > kKindParamsSize) return false;
  }
  return true;
}
static_assert(AllLayoutsFit(), "a kind's parameters do not fit the parameter block");

std::uint8_t Low8(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) & 0xFFu); }

Set256 SetOfMembers(std::uint64_t members) {
  Set256 s;
  for (int n = 0; n < 64; ++n)
    if (members >> n & 1) s.insert(n);
  return s;
}

void StoreText(TModelObjectDef& def, std::size_t offset, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(text.size(), size - 1);
  def.KindParams[offset] = static_cast<std::uint8_t>(n);
  std::memcpy(def.KindParams + offset + 1, text.data(), n);
}

std::string LoadText(const TModelObjectDef& def, std::size_t offset, std::size_t size) {
  const std::size_t n = std::min<std::size_t>(def.KindParams[offset], size - 1);
  return std::string(reinterpret_cast<const char*>(def.KindParams + offset + 1), n);
}

std::string SetText(const Set256& s) {
  std::string out = "{";
  bool first = true;
  for (int m : s) {
    if (!first) out += ',';
    out += std::to_string(m);
    first = false;
  }
  return out + "}";
}

std::string RealText(double v) { return WaveRealText(v); }

}  // namespace

std::size_t FieldSize(const FieldDef& field) { return FieldSizeConst(field); }

std::size_t KindLayout::Offset(std::size_t index) const {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < index && i < fields.size(); ++i) offset += FieldSizeConst(fields[i]);
  return offset;
}

int KindLayout::Find(std::string_view key) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (key == fields[i].key) return static_cast<int>(i);
  return -1;
}

std::size_t KindLayout::Size() const { return Offset(fields.size()); }

const char* KindName(int kind) {
  static constexpr const char* kNames[kKindCount] = {"sign and house position",
                                                     "motion state",
                                                     "aspect",
                                                     "aspect to midpoint",
                                                     "degree range",
                                                     "speed range",
                                                     "relative speed range",
                                                     "phase octant",
                                                     "difference or midpoint value",
                                                     "perihelion and nodes",
                                                     "point against body set",
                                                     "conjunction side",
                                                     "enclosure",
                                                     "custom angle",
                                                     "calendar",
                                                     "Moon without aspect",
                                                     "formula point",
                                                     "next body ahead",
                                                     "house cusp signs",
                                                     "mutual reception",
                                                     "reception by sets",
                                                     "dispositor conditions",
                                                     "(none)",
                                                     "cluster",
                                                     "dignity class",
                                                     "house configuration",
                                                     "external object aspect",
                                                     "sign or house distance",
                                                     "(none)",
                                                     "age test",
                                                     "physical quantities",
                                                     "equatorial and diurnal relations",
                                                     "lunation or eclipse",
                                                     "planetary time series",
                                                     "bar pattern",
                                                     "bar filters",
                                                     "(none)",
                                                     "bar cycle",
                                                     "(none)",
                                                     "date threshold",
                                                     "cycle phase",
                                                     "composite angle function",
                                                     "phase sector",
                                                     "planetary pictures",
                                                     "sine cycle",
                                                     "aspect figures",
                                                     "aspect between charts of a list",
                                                     "pair figure",
                                                     "fundamental series",
                                                     "degree marks",
                                                     "parallax difference"};
  return kind >= 0 && kind < kKindCount ? kNames[kind] : "unknown";
}

KindLayout LayoutOfKind(int kind) {
  if (kind < 0 || kind >= kKindCount) return {};
  return {kLayouts[static_cast<std::size_t>(kind)]};
}

std::uint8_t RenumberBody(int body, int mode) {
  if (mode == 1) {
    if (body < 0 || body > 59) return kNoBody;
    if (body <= 14) return static_cast<std::uint8_t>(body);
    if (body <= 34) return kNoBody;
    return static_cast<std::uint8_t>(body - 20);
  }
  if (mode == 2) {
    if (body < 0 || body > 79) return kNoBody;
    if (body <= 14) return static_cast<std::uint8_t>(body);
    if (body <= 54) return kNoBody;
    return static_cast<std::uint8_t>(body - 40);
  }
  return static_cast<std::uint8_t>(body & 0xFF);
}

Set256 RenumberBodySet(const Set256& bodies, int mode) {
  Set256 out;
  for (int m : bodies) {
    const std::uint8_t r = RenumberBody(m, mode);
    if (r != kNoBody) out.insert(r);
  }
  return out;
}

TBodyCondition ParseBodyCondition(std::string_view text) {
  TBodyCondition c{};
  if (text.empty()) return c;
  auto has = [&](int n) {
    const std::string token = "*" + std::to_string(n) + ",";
    return text.find(token) != std::string_view::npos;
  };
  for (int n = 1; n <= 12; ++n)
    if (has(n)) c.SignSet.insert(n);
  for (int n = 13; n <= 24; ++n)
    if (has(n)) c.HouseSet.insert(n - 12);
  for (int n = 25; n <= 36; ++n)
    if (has(n)) c.RuledHouseSet.insert(n - 24);
  // For the byte fields the lowest token present counts.
  for (int n = 100; n <= 149; ++n)
    if (has(n)) {
      c.HouseFromTransit = static_cast<std::uint8_t>(n - 100);
      break;
    }
  for (int n = 150; n <= 199; ++n)
    if (has(n)) {
      c.RuledFromTransit = static_cast<std::uint8_t>(n - 150);
      break;
    }
  for (int n = 200; n <= 202; ++n)
    if (has(n)) {
      c.MotionTest = static_cast<std::uint8_t>(n - 200);
      break;
    }
  if (has(210)) c.AllRequired = 1;
  if (has(215)) c.InvertRuled = 1;
  return c;
}

bool IsEmptyCondition(const TBodyCondition& c) {
  return c.SignSet.empty() && c.HouseSet.empty() && c.RuledHouseSet.empty() && c.MotionTest == 0;
}

std::string TextParamOf(const TModelObjectDef& def, std::string_view key) {
  const KindLayout layout = LayoutOfKind(def.Kind);
  const int i = layout.Find(key);
  if (i < 0 || layout.fields[static_cast<std::size_t>(i)].type != FieldType::Text) return {};
  return LoadText(def, layout.Offset(static_cast<std::size_t>(i)),
                  layout.fields[static_cast<std::size_t>(i)].text_size);
}

std::string FieldText(const TModelObjectDef& def, std::size_t field_index) {
  const KindLayout layout = LayoutOfKind(def.Kind);
  if (field_index >= layout.fields.size()) return {};
  const FieldDef& f = layout.fields[field_index];
  const std::size_t at = layout.Offset(field_index);
  switch (f.type) {
    case FieldType::Byte:
    case FieldType::Body:
    case FieldType::Bool: return std::to_string(def.KindParams[at]);
    case FieldType::Mask3:
    case FieldType::Mask2: return "mask " + std::to_string(def.KindParams[at]);
    case FieldType::Int: return std::to_string(LoadParam<std::int32_t>(def, at));
    case FieldType::Real: return RealText(LoadParam<double>(def, at));
    case FieldType::Set:
    case FieldType::BodySet: return SetText(Set256::from_bytes(LoadParam<Set256::Bytes>(def, at)));
    case FieldType::Text: return "\"" + LoadText(def, at, f.text_size) + "\"";
    case FieldType::Condition: {
      const auto c = LoadParam<TBodyCondition>(def, at);
      if (IsEmptyCondition(c) && !c.AllRequired && !c.InvertRuled && !c.HouseFromTransit &&
          !c.RuledFromTransit)
        return "(none)";
      return "signs " + SetText(c.SignSet) + " houses " + SetText(c.HouseSet) + " ruled " +
             SetText(c.RuledHouseSet) + " house-from-transit " + std::to_string(c.HouseFromTransit) +
             " ruled-from-transit " + std::to_string(c.RuledFromTransit) + " motion " +
             std::to_string(c.MotionTest) + " all " + std::to_string(c.AllRequired) + " invert " +
             std::to_string(c.InvertRuled);
    }
    case FieldType::IntList70: {
      const auto list = LoadParam<std::array<std::int32_t, 70>>(def, at);
      std::string out = "[";
      for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + std::to_string(list[i]);
      return out + "]";
    }
    case FieldType::Wave: {
      const auto w = LoadParam<TWaveCurve>(def, at);
      std::string out = "mode " + std::to_string(w.WaveMode) + " period " + RealText(w.Period) +
                        " function " + std::to_string(w.WaveFunction) + " bytes";
      for (std::uint8_t b : w.WaveBytes) out += " " + std::to_string(b);
      out += " terms";
      for (const TWaveTerm& t : w.Terms)
        out += " (" + RealText(t.x) + "," + RealText(t.y) + "," + RealText(t.z) + ")";
      return out;
    }
  }
  return {};
}

bool ReadModelObject(const TSpecIniFile& ini, std::string_view section, int mode, TModelObjectDef& buffer,
                     std::string& caption, double& weight, double& orb_factor, double& orb_shift) {
  std::string h = ini.ReadString(section, "_H", kNoCaption);
  if (h == kNoCaption) return false;
  caption = std::move(h);

  buffer.Lag = ini.ReadInteger(section, "_Lag", 0);
  buffer.Mode = Low8(ini.ReadInteger(section, "_CM", 0));
  buffer.CValue = ini.ReadInteger(section, "_C", 0);
  buffer.Kind = Low8(ini.ReadInteger(section, "_T", 0));
  buffer.Coefficient = ini.ReadInteger(section, "_COF", 100);
  for (int i = 0; i < 7; ++i)
    buffer.UserValues[i] = ini.ReadInteger(section, "VVal" + std::to_string(i + 1), 0);
  buffer.Active = ini.ReadBool(section, "UVL1", true) ? 1 : 0;
  const std::int32_t group = ini.ReadInteger(section, "GrInd", 0);
  buffer.GroupIndex = group < 1 || group > 49999 ? 0 : group;
  buffer.Probability = ini.ReadReal(section, "Probab", 0.0);
  weight = ini.ReadReal(section, "WEIGHT", kNoValue);
  orb_factor = ini.ReadReal(section, "Orb_Prop", kNoValue);
  orb_shift = ini.ReadReal(section, "Orb_Shift", kNoValue);

  const KindLayout layout = LayoutOfKind(buffer.Kind);
  std::size_t at = 0;
  for (const FieldDef& f : layout.fields) {
    const bool unchanged = f.flags & kFieldUnchanged;
    std::uint8_t* p = buffer.KindParams + at;
    switch (f.type) {
      case FieldType::Byte: {
        const std::int32_t d = unchanged ? *p : static_cast<std::int32_t>(f.number);
        *p = Low8(ini.ReadInteger(section, f.key, d));
        break;
      }
      case FieldType::Bool: {
        const bool d = unchanged ? *p != 0 : f.number != 0;
        *p = ini.ReadBool(section, f.key, d) ? 1 : 0;
        break;
      }
      case FieldType::Body: {
        const std::int32_t d = unchanged ? *p : static_cast<std::int32_t>(f.number);
        const std::uint8_t body = RenumberBody(Low8(ini.ReadInteger(section, f.key, d)), mode);
        *p = body;
        if (body == kNoBody &&
            ((f.flags & kFieldRejects) || ((f.flags & kFieldRejectsMode0) && buffer.KindParams[0] == 0)))
          return false;
        break;
      }
      case FieldType::Int: {
        const std::int32_t d = unchanged ? LoadParam<std::int32_t>(buffer, at)
                                         : static_cast<std::int32_t>(f.number);
        StoreParam(buffer, at, ini.ReadInteger(section, f.key, d));
        break;
      }
      case FieldType::Real: {
        double d = unchanged ? LoadParam<double>(buffer, at) : f.number;
        // Bytes inherited from another kind's parameters need not form a number at all.
        if (!std::isfinite(d)) d = 0.0;
        StoreParam(buffer, at, ini.ReadReal(section, f.key, d));
        break;
      }
      case FieldType::Set:
      case FieldType::BodySet: {
        const Set256 d = unchanged ? Set256::from_bytes(LoadParam<Set256::Bytes>(buffer, at))
                                   : SetOfMembers(f.members);
        Set256 s = ini.ReadSet(section, f.key, d);
        if (f.type == FieldType::BodySet) s = RenumberBodySet(s, mode);
        StoreParam(buffer, at, s.bytes());
        if ((f.flags & kFieldRejectsEmpty) && s.empty()) return false;
        break;
      }
      case FieldType::Mask3: *p = SetMask3(ini.ReadSet(section, f.key, Set256{})); break;
      case FieldType::Mask2: *p = SetMask2(ini.ReadSet(section, f.key, Set256{})); break;
      case FieldType::Text: {
        const std::string d = unchanged ? LoadText(buffer, at, f.text_size) : std::string();
        StoreText(buffer, at, f.text_size, ini.ReadString(section, f.key, d));
        break;
      }
      case FieldType::Condition:
        StoreParam(buffer, at, ParseBodyCondition(ini.ReadString(section, f.key, "")));
        break;
      case FieldType::IntList70: {
        const auto current = LoadParam<std::array<std::int32_t, 70>>(buffer, at);
        const std::vector<std::int32_t> list = ini.ReadIntegerList(
            section, f.key, std::vector<std::int32_t>(current.begin(), current.end()));
        std::array<std::int32_t, 70> out{};
        std::copy_n(list.begin(), out.size(), out.begin());
        StoreParam(buffer, at, out);
        break;
      }
      case FieldType::Wave: {
        const std::string d = WaveCurveText(LoadParam<TWaveCurve>(buffer, at));
        StoreParam(buffer, at, ParseWaveCurve(ini.ReadString(section, f.key, d)));
        break;
      }
    }
    at += FieldSizeConst(f);
  }
  return true;
}

}  // namespace zora
