#include "model/model_container.h"
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "base/ini_values.h"
#include "base/number_helpers.h"
#include "base/text_helpers.h"
#include "base/windows1252.h"

namespace zora {

namespace {

std::string WithoutFolder(std::string_view file_name) {
  const std::size_t slash = file_name.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? file_name : file_name.substr(slash + 1));
}

void CheckIndex(std::int32_t index, std::int32_t count) {
  if (index < 0 || index >= count)
    throw std::out_of_range("model object index " + std::to_string(index) + " out of bounds (" +
                            std::to_string(count) + " objects)");
}

// The whole file, or an error when it cannot be opened or a read fails part way (a stream
// copy would end quietly at the failing read and hand back a shortened or empty model).
std::string ModelFileText(const std::string& file_name) {
  std::FILE* in = std::fopen(file_name.c_str(), "rb");
  if (in == nullptr) throw std::runtime_error("cannot read model file " + file_name);
  std::string text;
  char buffer[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) throw std::runtime_error("cannot read model file " + file_name);
  return text;
}

}  // namespace

TEvList::TEvList() { ResetGroups(); }

TEvList::~TEvList() { Clear(); }

void TEvList::ResetGroups() {
  BradCountGroups = 1;
  BradHeaders = "All Events";
  BradWeights = "1;";
  BradUseWeights = "1;";
  BradWeightsMin = "-10;";
  BradWeightsMax = "10;";
  for (auto& o : Objects) o->Def.GroupIndex = 0;
}

void TEvList::Clear() {
  Objects.clear();
  Header.clear();
  BradHeaders.clear();
  BradWeights.clear();
  BradUseWeights.clear();
  BradWeightsMin.clear();
  BradWeightsMax.clear();
  ProtectedModel = false;
}

TModelObject& TEvList::Items(std::int32_t index) {
  CheckIndex(index, Count());
  return *Objects[static_cast<std::size_t>(index)];
}

const TModelObject& TEvList::Items(std::int32_t index) const {
  CheckIndex(index, Count());
  return *Objects[static_cast<std::size_t>(index)];
}

TModelObject TEvList::CopyItem(std::int32_t index) const { return Items(index); }

void TEvList::AddObject(const TModelObjectDef& def, std::string_view caption, double weight,
                        double orb_factor, double orb_shift, double extra_factor) {
  auto o = std::make_unique<TModelObject>();
  o->Def = def;
  if (!caption.empty()) o->Caption = ShortString(caption);
  o->Weight = weight;
  o->OrbFactor = orb_factor;
  o->OrbShift = orb_shift;
  o->ExtraFactor = extra_factor;
  o->ExtraLevel = 100;
  o->ExtraTag = 0;
  o->Def.Active = 1;
  Objects.push_back(std::move(o));
}

bool TEvList::IsProtectedFile(std::string_view file_name) {
  return UpperCase1252(WordOf(2, WithoutFolder(file_name), CharSet{'.'})) == "HPP";
}

std::uint8_t ProtectMask(std::uint8_t k) {
  // A fixed pseudo-random byte sequence of period 256: an odd multiplier walks every residue,
  // the constants keep neighbouring bytes of the text from sharing mask bits.
  return static_cast<std::uint8_t>((k * 0x6Bu + 0x35u) ^ 0xA7u);
}

std::string ScrambleModelText(std::string_view text) {
  std::string out(text);
  std::uint8_t k = 0;
  for (char& c : out) {
    ++k;  // byte number 1, 2, ... in an 8-bit counter: 255 is followed by 0
    c = static_cast<char>(static_cast<std::uint8_t>(c) ^ ProtectMask(k));
  }
  return out;
}

std::optional<std::string> ReadModelFileText(const std::string& file_name) {
  std::error_code ec;
  // Only regular files are models: a folder or a device (an endless stream) is not one.
  if (!std::filesystem::is_regular_file(file_name, ec)) return std::nullopt;
  // A protected model is unscrambled in memory: no clear copy of it ever reaches the disk, and
  // loads of protected models in different sessions do not meet.
  std::string text = ModelFileText(file_name);
  if (TEvList::IsProtectedFile(file_name)) text = ScrambleModelText(text);
  return text;
}

int TEvList::LoadModel(const std::string& file_name, std::string_view prefix, std::uint8_t limit) {
  const std::optional<std::string> text = ReadModelFileText(file_name);
  if (!text) return 0;
  return LoadModelText(*text, file_name, prefix, limit, IsProtectedFile(file_name));
}

int TEvList::LoadModelText(std::string_view text, const std::string& file_name, std::string_view prefix,
                           std::uint8_t limit, bool unscrambled) {
  FileName = file_name;
  TSpecIniFile ini;
  ini.LoadFromText(text);

  const std::string options = std::string(prefix) + "OPTIONS";
  ProtectedModel = ini.ReadBool(options, "ProtectedModel", ProtectedModel) || unscrambled;
  const int mode = ini.ReadInteger(options, "NObjMod", 0);

  const std::vector<std::string> sections = ini.ReadSections();
  std::size_t n = sections.size();
  if (limit != 0 && limit < n) n = limit;
  const int result = static_cast<int>(sections.size()) - 1;

  TModelObjectDef buffer{};  // reused for every section, never cleared between them
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& name = sections[i];
    if (UpperCase1252(name) == options) continue;
    if (!prefix.empty() && name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string caption;
    double weight = kNoValue, orb_factor = kNoValue, orb_shift = kNoValue;
    if (!ReadModelObject(ini, ShortString(name), mode, buffer, caption, weight, orb_factor, orb_shift))
      continue;
    if (IsMissing(weight)) weight = 1.0;
    AddObject(buffer, caption, weight, orb_factor, orb_shift, 2.7);
  }

  Header = ini.ReadString(options, "HEADER", "");
  if (Header.empty()) Header = WithoutFolder(file_name);
  Style = ini.ReadInteger(options, "STYLE", 0);
  CycType = ini.ReadInteger(options, "CycType", 1);
  MinRange = ini.ReadReal(options, "MinRange", 0.0);
  MaxRange = ini.ReadReal(options, "MaxRange", 1.0);
  UserI1 = ini.ReadInteger(options, "UserI1", UserI1);
  UserI2 = ini.ReadInteger(options, "UserI2", UserI2);
  BradCountGroups = ini.ReadInteger(options, "Brad_CountGroups", 0);
  BradHeaders = ShortString(ini.ReadString(options, "Brad_Headers", ""));
  BradWeights = ShortString(ini.ReadString(options, "Brad_Weights", ""));
  BradUseWeights = ShortString(ini.ReadString(options, "Brad_UseWeights", ""));
  BradWeightsMin = ShortString(ini.ReadString(options, "Brad_WeightsMin", ""));
  BradWeightsMax = ShortString(ini.ReadString(options, "Brad_WeightsMax", ""));
  return result;
}

}  // namespace zora
