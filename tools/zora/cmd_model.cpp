// zora model dump FILE: what the loader understood of a model file.
// zora model protect IN OUT: writes the protected (scrambled) form of a plain model file.
// zora model kinds | kind N | template N | reference: the model language from its reference table.
// zora model check [--json] [--start-folder DIR] FILE...: what the loader would pass over.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/no_value.h"
#include "base/windows1252.h"
#include "commands.h"
#include "model/model_check.h"
#include "model/model_container.h"
#include "model/model_reference_text.h"
#include "model/wave_curve_text.h"
#include "options.h"

namespace zora::tool {

const char kModelUsage[] =
    "usage: zora model dump FILE\n"
    "       zora model protect IN OUT   (OUT must be named NAME.HPP...)\n"
    "       zora model kinds            list the 51 event kinds\n"
    "       zora model kind N           the keys of kind N\n"
    "       zora model template N       an object section of kind N to paste\n"
    "       zora model reference        the whole reference as Markdown\n"
    "       zora model check [--json] [--start-folder DIR] FILE...\n"
    "                                   report what the loader would pass over\n"
    "                                   (exit 0 clean or warnings only, 1 errors)\n";

namespace {

std::string real(double v) { return IsMissing(v) ? "none" : WaveRealText(v); }

// Model texts are Windows-1252; the terminal speaks UTF-8.
std::string shown(const std::string& s) { return Utf8From1252(s); }

int dump(const std::string& file) {
  if (!std::filesystem::is_regular_file(file)) {
    std::fprintf(stderr, "zora model: no such file %s\n", file.c_str());
    return 1;
  }
  TEvList list;
  const int sections = list.LoadModel(file);
  std::printf("file: %s\n", list.FileName.c_str());
  std::printf("header: %s\n", shown(list.Header).c_str());
  std::printf("protected: %s\n", list.ProtectedModel ? "yes" : "no");
  std::printf("sections: %d\n", sections + 1);
  std::printf("options: STYLE=%d CycType=%d MinRange=%s MaxRange=%s UserI1=%d UserI2=%d\n", list.Style,
              list.CycType, real(list.MinRange).c_str(), real(list.MaxRange).c_str(), list.UserI1,
              list.UserI2);
  std::printf(
      "groups: Brad_CountGroups=%d Brad_Headers=\"%s\" Brad_Weights=\"%s\" "
      "Brad_UseWeights=\"%s\" Brad_WeightsMin=\"%s\" Brad_WeightsMax=\"%s\"\n",
      list.BradCountGroups, shown(list.BradHeaders).c_str(), shown(list.BradWeights).c_str(),
      shown(list.BradUseWeights).c_str(), shown(list.BradWeightsMin).c_str(),
      shown(list.BradWeightsMax).c_str());
  std::printf("objects: %d\n", list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    const TModelObject& o = list.Items(i);
    const TModelObjectDef& d = o.Def;
    std::printf("\nobject %d: \"%s\"\n", i, shown(o.Caption.value_or("")).c_str());
    std::printf("  kind %d (%s), mode %d (%s), weight %s\n", d.Kind, KindName(d.Kind), d.Mode,
                d.Mode == 0   ? "state"
                : d.Mode == 1 ? "crossing"
                              : "other",
                real(o.Weight).c_str());
    std::printf("  _Lag=%d _C=%d _COF=%d GrInd=%d Probab=%s Orb_Prop=%s Orb_Shift=%s VVal=", d.Lag, d.CValue,
                d.Coefficient, d.GroupIndex, real(d.Probability).c_str(), real(o.OrbFactor).c_str(),
                real(o.OrbShift).c_str());
    for (int v = 0; v < 7; ++v) std::printf("%s%d", v ? "," : "", d.UserValues[v]);
    std::printf("\n");
    const KindLayout layout = LayoutOfKind(d.Kind);
    for (std::size_t f = 0; f < layout.fields.size(); ++f)
      std::printf("  %s = %s%s\n", layout.fields[f].key, shown(FieldText(d, f)).c_str(),
                  FieldValueNames(d, f).c_str());
  }
  return 0;
}

int protect(const std::string& in_file, const std::string& out_file) {
  if (!TEvList::IsProtectedFile(out_file)) {
    throw UsageError(out_file + " is not a protected file name (NAME.HPP)");
  }
  std::ifstream in(in_file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "zora model: cannot read %s\n", in_file.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The model as the loader reads it: a protected input is unscrambled first, so that
  // protecting a protected file copies it instead of undoing the protection.
  const std::string plain = TEvList::IsProtectedFile(in_file) ? ScrambleModelText(text.str()) : text.str();
  std::ofstream out(out_file, std::ios::binary | std::ios::trunc);
  out << ScrambleModelText(plain);
  out.close();
  if (!out) {
    std::fprintf(stderr, "zora model: cannot write %s\n", out_file.c_str());
    return 1;
  }
  return 0;
}

// A kind number 0..50 as typed, or -1.
int kind_number(const std::string& text) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int kind = std::stoi(text);
  return kind < kKindCount ? kind : -1;
}

int kind_text(const std::string& text, bool as_template) {
  const int kind = kind_number(text);
  if (kind < 0) throw UsageError("'" + text + "' is not a kind number (0..50)");
  std::fputs((as_template ? KindTemplateText(kind) : KindKeysText(kind)).c_str(), stdout);
  return 0;
}

int check(const ParsedOptions& o) {
  const bool json = o.Has("--json");
  ModelCheckOptions options;
  if (const auto folder = o.Value("--start-folder")) options.start_folder = *folder;
  const std::vector<std::string> files(o.positional.begin() + 1, o.positional.end());
  if (files.empty()) throw UsageError("check: no model file given");
  std::vector<ModelCheckReport> reports;
  int errors = 0;
  for (const std::string& file : files) {
    reports.push_back(CheckModelFile(file, options));
    errors += reports.back().Errors();
  }
  if (json) {
    std::printf("%s\n", ModelCheckJson(reports).c_str());
  } else {
    for (const ModelCheckReport& r : reports) {
      for (const ModelFinding& f : r.findings) std::printf("%s\n", shown(FindingText(f)).c_str());
      std::printf("%s: %d objects in %d sections, %d errors, %d warnings\n", r.file.c_str(), r.objects,
                  r.sections, r.Errors(), r.Warnings());
    }
  }
  return errors > 0 ? 1 : 0;
}

}  // namespace

int cmd_model(const Args& args) {
  const ParsedOptions o = ParseOptions(args, {{"--json", ""}, {"--start-folder", "DIR"}});
  const std::vector<std::string>& p = o.positional;
  if (p.empty()) throw UsageError("no action given");
  const std::string& action = p[0];
  if (action == "check") return check(o);
  if (!o.items.empty()) throw UsageError(o.items.front().first + " belongs to 'check' only");
  auto want = [&](std::size_t n) {
    if (p.size() != n + 1)
      throw UsageError(action + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments"));
  };
  if (action == "dump") {
    want(1);
    return dump(p[1]);
  }
  if (action == "protect") {
    want(2);
    return protect(p[1], p[2]);
  }
  if (action == "kinds") {
    want(0);
    std::fputs(KindListText().c_str(), stdout);
    return 0;
  }
  if (action == "reference") {
    want(0);
    std::fputs(ReferenceMarkdown().c_str(), stdout);
    return 0;
  }
  if (action == "kind") {
    want(1);
    return kind_text(p[1], false);
  }
  if (action == "template") {
    want(1);
    return kind_text(p[1], true);
  }
  throw UsageError("unknown action '" + action + "'");
}

}  // namespace zora::tool
