// Fuzzes the model file readers: the INI text, every value reader, the object reader of every
// kind (through the loader), the condition and wave-curve texts, the listing of what was read and
// the model checker (with its text and JSON output) on the same text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/ini_values.h"
#include "model/model_check.h"
#include "model/model_container.h"
#include "model/wave_curve_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zora;
  if (size < 2) return 0;
  // The first two bytes choose the section prefix and the limit; the rest is the file.
  const std::string prefix = data[0] & 1 ? "X" : "";
  const std::uint8_t limit = data[1] & 0x80 ? static_cast<std::uint8_t>(data[1] & 0x7F) : 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  TEvList list;
  list.LoadModelText(text, "fuzz.HYP", prefix, limit);
  for (int i = 0; i < list.Count(); ++i) {
    const TModelObject& o = list.Items(i);
    const KindLayout layout = LayoutOfKind(o.Def.Kind);
    for (std::size_t f = 0; f < layout.fields.size(); ++f) (void)FieldText(o.Def, f);
  }

  // The checker reads the file as the loader does (no prefix, no limit): it keeps the objects
  // that such a load keeps.
  const ModelCheckReport report = CheckModelText(text, "fuzz.HYP");
  for (const ModelFinding& f : report.findings) (void)FindingText(f);
  (void)ModelCheckJson({report});
  if (prefix.empty() && limit == 0 && report.objects != list.Count()) __builtin_trap();

  // The value readers on the first key of the first section, whatever it is.
  TSpecIniFile ini;
  ini.LoadFromText(text);
  const auto sections = ini.ReadSections();
  if (!sections.empty()) {
    const auto lines = ini.ReadSectionLines(sections.front());
    if (!lines.empty()) {
      const std::string key = lines.front().substr(0, lines.front().find('='));
      (void)ini.ReadInteger(sections.front(), key, 0);
      (void)ini.ReadReal(sections.front(), key, 0);
      (void)ini.ReadSet(sections.front(), key, Set256{});
      (void)ini.ReadIntegerList(sections.front(), key, std::vector<std::int32_t>(70, 0));
    }
  }
  // A curve read from text, written back and read again, is the same curve bit for bit (the
  // loader relies on that for the default of "UWAVE").
  const TWaveCurve curve = ParseWaveCurve(text);
  const TWaveCurve again = ParseWaveCurve(WaveCurveText(curve));
  if (std::memcmp(&curve, &again, sizeof curve) != 0) __builtin_trap();
  (void)ParseBodyCondition(text);
  return 0;
}
