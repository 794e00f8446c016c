/*
 * Checks the text of a model file and reports what the loader would drop, replace by a default,
 * cut or inherit. Checker.Run walks the sections in file order and reads each object with the
 * loader's own ReadModelObject into one reused buffer, then compares the keys as written with the
 * reference tables and with that buffer. Findings gather in a ModelCheckReport, whose objects
 * count decides the closing test for an empty model. FindingText and ModelCheckJson turn the
 * findings into a text line or JSON.
 */
#include "model/model_check.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "astro/planetary_time_series.h"
#include "base/ini_values.h"
#include "base/json_text.h"
#include "base/nearest_name.h"
#include "base/no_value.h"
#include "base/text_helpers.h"
#include "base/windows1252.h"
#include "model/fundamentals.h"
#include "model/model_container.h"
#include "model/model_object.h"
#include "model/model_reference.h"
#include "model/wave_curve_text.h"

namespace zora {

namespace {

// The words of a set or list value, split as the set reader splits them.
std::vector<std::string> ValueWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // As a signed char, a byte above 127 would be negative, fall below 32 and split the word.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == ' ' || c == ',' || u < 32) {
      // Empty words are skipped, so "1, 2,,3" gives 1, 2 and 3. The clear after the move is needed
      // because a moved-from string has no specified content.
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string Upper(std::string_view s) { return UpperCase1252(s); }

// Runs the checks of one model text. It keeps references to the report and the options, so both
// must outlive it, and the report's file name must be set before Run because Add copies it into
// each finding.
class Checker {
 public:
  Checker(ModelCheckReport& report, const ModelCheckOptions& options) : report_(report), options_(options) {}

  void Run(std::string_view text) {
    TSpecIniFile ini;
    ini.LoadFromText(text);
    report_.sections = static_cast<int>(ini.SectionCount());
    for (const auto& dropped : ini.DroppedSections())
      Add(FindingSeverity::Warning, dropped.name, dropped.line, "",
          "the section name occurs before (line " + std::to_string(ini.SectionLine(dropped.name)) +
              "): this section is dropped, the first one counts");

    const std::string options = "OPTIONS";
    // The numbering mode is needed before the first object is read, wherever the options section
    // stands in the file.
    const int mode = ini.ReadInteger(options, "NObjMod", 0);
    if (ini.SectionExists(options)) CheckOptions(ini, options);

    TModelObjectDef buffer{};  // as the loader's: reused, never cleared
    bool first_object = true;  // no object section read yet
    for (const std::string& name : ini.ReadSections()) {
      if (Upper(name) == options) continue;
      // The lookups use the shortened name; the findings carry the name as ReadSections gives it.
      const std::string section = ShortString(name);
      const std::size_t line = ini.SectionLine(section);
      // kNoCaption as the default tells a missing _H from an empty one. Such a section is left
      // before the buffer is touched, so it passes nothing on to later objects and does not count
      // as the first one read.
      if (ini.ReadString(section, "_H", kNoCaption) == kNoCaption) {
        Add(FindingSeverity::Warning, name, line, "_H", "no _H: the section is not an object and is dropped");
        continue;
      }
      // ReadModelObject overwrites the buffer in place, so the earlier content must be copied now
      // for CheckInherited.
      const TModelObjectDef before = buffer;
      std::string caption;
      double weight = kNoValue, orb_factor = kNoValue, orb_shift = kNoValue;
      const bool kept = ReadModelObject(ini, section, mode, buffer, caption, weight, orb_factor, orb_shift);
      const bool first_read = first_object;
      // Cleared before the test for a dropped object: that object has written to the buffer too,
      // and the next one can inherit from it.
      first_object = false;
      // Done before the test of kept, so that a dropped object still gets the findings on its
      // keys, which may show why it was dropped.
      CheckObjectKeys(ini, name, section, line, mode, buffer);
      if (!kept) {
        Add(FindingSeverity::Error, name, line, "",
            "the object is dropped: a body number has no body after renumbering (NObjMod " +
                std::to_string(mode) + ") or its body set is empty");
        continue;
      }
      // Counts kept objects only; CheckModelText reports an error when this stays 0.
      ++report_.objects;
      if (!IsMissing(weight) && weight == 0)
        Add(FindingSeverity::Warning, name, KeyLineOf(ini, section, "WEIGHT", line), "WEIGHT",
            "weight 0: the object never adds to the model value");
      CheckNeeds(name, line, buffer);
      // The first object read sees a zeroed buffer: nothing is inherited.
      if (!first_read) CheckInherited(ini, name, section, line, buffer, before);
    }
  }

 private:
  void Add(FindingSeverity severity, const std::string& section, std::size_t line, const std::string& key,
           const std::string& message) {
    report_.findings.push_back({severity, report_.file, section, line, key, message});
  }

  // Gives the line of the first key with this name, in any letter case, as the first one counts
  // for the reader. The fallback serves a key that is not written, usually with the line of the
  // section.
  static std::size_t KeyLineOf(const TSpecIniFile& ini, const std::string& section, std::string_view key,
                               std::size_t fallback) {
    const std::string upper = Upper(key);
    for (const auto& k : ini.ReadSectionKeys(section))
      if (Upper(k.name) == upper) return k.line;
    return fallback;
  }

  void CheckOptions(const TSpecIniFile& ini, const std::string& options) {
    std::vector<std::string> known;
    for (const KeyReference& k : OptionKeyReference()) known.push_back(k.key);
    for (const auto& k : ini.ReadSectionKeys(options)) {
      // A comment line that holds "=" comes back as a key and must not be reported as an unknown
      // one.
      if (!k.name.empty() && (k.name[0] == ';' || k.name[0] == '#')) continue;
      const auto it = std::find_if(known.begin(), known.end(),
                                   [&](const std::string& n) { return Upper(n) == Upper(k.name); });
      if (it == known.end()) {
        const std::string near = NearestName(k.name, known);
        Add(FindingSeverity::Warning, options, k.line, k.name,
            "unknown option key" + (near.empty() ? std::string() : ", did you mean " + near + "?"));
      }
    }
    const auto nobjmod = ini.FindValue(options, "NObjMod");
    if (nobjmod) {
      const auto v = ParseIniInteger(*nobjmod);
      // An absent key is fine, but a value that is no integer is reported like one outside 0..2,
      // for instance 3.
      if (!v || *v < 0 || *v > 2)
        Add(FindingSeverity::Error, options, KeyLineOf(ini, options, "NObjMod", 0), "NObjMod",
            "NObjMod=" + std::string(*nobjmod) + " is not 0, 1 or 2: bodies are taken as they stand");
    }
  }

  // A value that the reader could not read takes the default: say which.
  void Unreadable(const std::string& name, std::size_t line, const std::string& key, const std::string& value,
                  const char* expected, const std::string& default_text) {
    // Reads, for example, "_T=abc is not an integer: _T takes kind 0".
    Add(FindingSeverity::Error, name, line, key,
        key + "=" + value + " is not " + expected + ": " + key + " takes " + default_text);
  }

  // Tests one number against the domain of its key. A body number is first renumbered by the mode,
  // since the domain applies to the new number; the message still shows the number as written.
  void CheckMember(const std::string& name, std::size_t line, const std::string& key, const KeyReference* ref,
                   int value, int mode, bool body) {
    // Without a reference entry there is no range to test against.
    if (ref == nullptr) return;
    int v = value;
    if (body && ref->domain == KeyDomain::Points) {
      const std::uint8_t r = RenumberBody(value, mode);
      if (r == kNoBody) {
        // A warning here, as a set may keep its other bodies; when the whole object is dropped,
        // Run adds an error of its own.
        Add(FindingSeverity::Warning, name, line, key,
            "body " + std::to_string(value) +
                " has no body in the numbering NObjMod=" + std::to_string(mode) + " and is dropped");
        return;
      }
      v = r;
    }
    if (ValueInDomain(*ref, v)) return;
    // Values outside a Source or Flag domain are reported as warnings, those outside other domains
    // as errors.
    const bool soft = ref->domain == KeyDomain::Source || ref->domain == KeyDomain::Flag;
    Add(soft ? FindingSeverity::Warning : FindingSeverity::Error, name, line, key,
        std::to_string(value) + " is out of range (" + DomainText(*ref) + ")");
  }

  // Checks each key of a section in file order: comment lines and repeats first, then the keys
  // common to all kinds, then the fields of the kind. The kind's layout comes from def, which
  // ReadModelObject must have filled before.
  void CheckObjectKeys(const TSpecIniFile& ini, const std::string& name, const std::string& section,
                       std::size_t section_line, int mode, const TModelObjectDef& def) {
    const auto keys = ini.ReadSectionKeys(section);
    // The kind as written, before the low 8 bits are kept.
    int kind = 0;
    // A missing or unreadable _T counts as 0 here; CheckCommon reports the unreadable one.
    if (const auto t = ini.FindValue(section, "_T")) kind = ParseIniInteger(*t).value_or(0);
    const bool known_kind = kind >= 0 && kind < kKindCount;
    // Kind 300 has the low 8 bits 44 and is reported as read as kind 44; kind 60 keeps 60, which
    // is no kind either, so the message says that the object never hits.
    if (!known_kind)
      Add(FindingSeverity::Error, name, KeyLineOf(ini, section, "_T", section_line), "_T",
          "unknown kind " + std::to_string(kind) + " (kinds are 0..50)" +
              ((kind & 0xFF) < kKindCount
                   ? ": read as kind " + std::to_string(kind & 0xFF) + " (its low 8 bits)"
                   : std::string(": the object never hits")));
    // The layout follows the kind that was kept, not the one written, so the keys are tested
    // against the fields that the reader looked for.
    const KindLayout layout = LayoutOfKind(def.Kind);
    const KindReference& kind_ref = ReferenceOfKind(def.Kind);

    // The names that may be suggested for a misspelt key: the common ones and those of this kind.
    std::vector<std::string> known;
    for (const KeyReference& k : CommonKeyReference()) known.push_back(k.key);
    for (const FieldDef& f : layout.fields) known.push_back(f.key);

    std::vector<std::string> seen;
    for (const auto& k : keys) {
      // A comment line that happens to hold "=" never matches a key.
      if (!k.name.empty() && (k.name[0] == ';' || k.name[0] == '#')) continue;
      const std::string upper = Upper(k.name);
      // Tested before the value, so a repeat gets one finding and its value, which has no effect,
      // is not checked.
      if (std::find(seen.begin(), seen.end(), upper) != seen.end()) {
        Add(FindingSeverity::Warning, name, k.line, k.name, "repeated key: the first one counts");
        continue;
      }
      seen.push_back(upper);
      const KeyReference* common = nullptr;
      for (const KeyReference& c : CommonKeyReference())
        if (Upper(c.key) == upper) common = &c;
      // Common keys are settled before the fields of the kind are searched.
      if (common != nullptr) {
        CheckCommon(name, k, *common);
        continue;
      }
      int field = -1;
      for (std::size_t i = 0; i < layout.fields.size(); ++i)
        if (Upper(layout.fields[i].key) == upper) field = static_cast<int>(i);
      if (field < 0) {
        const std::string near = NearestName(k.name, known);
        Add(FindingSeverity::Error, name, k.line, k.name,
            "kind " + std::to_string(kind) + " has no key " + k.name + ": it is ignored" +
                (near.empty() ? std::string() : "; did you mean " + near + "?"));
        continue;
      }
      const FieldDef& f = layout.fields[static_cast<std::size_t>(field)];
      const std::size_t fi = static_cast<std::size_t>(field);
      // The reference keys stand in the same order as the layout's fields, so one index serves
      // both. A field past the end of the reference gets nullptr, and CheckMember then skips its
      // range test.
      const KeyReference* ref = fi < kind_ref.keys.size() ? &kind_ref.keys[fi] : nullptr;
      CheckField(name, k, f, ref, mode);
    }
  }

  void CheckCommon(const std::string& name, const TBigIniFile::KeyLine& k, const KeyReference& ref) {
    // The reference spelling, so the exact comparisons below hold whatever letter case the file
    // uses; the messages show the key as the file has it.
    const std::string key = ref.key;
    // The caption is free text with nothing to test.
    if (key == "_H") return;
    const bool real = key == "WEIGHT" || key == "Probab" || key == "Orb_Prop" || key == "Orb_Shift";
    if (real) {
      if (!ParseIniReal(k.value))
        Unreadable(name, k.line, k.name, k.value, "a number",
                   key == "WEIGHT" ? "the default 1" : "its default");
      return;
    }
    const auto v = ParseIniInteger(k.value);
    if (!v) {
      // These texts tell the user which value stands in for the unreadable one, so they must agree
      // with the defaults of the object reader.
      Unreadable(name, k.line, k.name, k.value, "an integer",
                 key == "_T"     ? "kind 0"
                 : key == "UVL1" ? "1"
                 : key == "_COF" ? "100"
                                 : "0");
      return;
    }
    if (key == "_CM" && *v != 0 && *v != 1)
      Add(FindingSeverity::Warning, name, k.line, k.name,
          std::to_string(*v) + " is neither 0 (state) nor 1 (crossing)");
    // 0 is accepted without a finding, since it is also what a number out of range becomes.
    if (key == "GrInd" && *v != 0 && (*v < 1 || *v > 49999))
      Add(FindingSeverity::Warning, name, k.line, k.name,
          std::to_string(*v) + " is outside 1..49999 and becomes 0");
  }

  static std::string DefaultText(const FieldDef& f) {
    // Tested before the type, because such a field has no default of its own: the buffer keeps its
    // earlier bytes.
    if (f.flags & kFieldUnchanged) return "the value the previous section left";
    switch (f.type) {
      case FieldType::Set:
      case FieldType::BodySet: {
        std::string out = "the default {";
        bool first = true;
        // Bit i stands for member i: bits 1 and 3 give "{1,3}", and no bit gives "{}".
        for (int i = 0; i < 64; ++i)
          if (f.members >> i & 1) {
            out += (first ? "" : ",") + std::to_string(i);
            first = false;
          }
        return out + "}";
      }
      case FieldType::Real: return "the default " + WaveRealText(f.number);
      // The default is stored as a real number; the cast prints 100 rather than 100.000000.
      default: return "the default " + std::to_string(static_cast<long long>(f.number));
    }
  }

  // Tests one value by the type of its field, following the conversions of the reader: numbers are
  // cut to a byte where the field is one, lists are taken word by word, texts are measured.
  // Condition and Wave values get no test here.
  void CheckField(const std::string& name, const TBigIniFile::KeyLine& k, const FieldDef& f,
                  const KeyReference* ref, int mode) {
    switch (f.type) {
      case FieldType::Byte:
      case FieldType::Bool:
      case FieldType::Int:
      case FieldType::Body: {
        const auto v = ParseIniInteger(k.value);
        if (!v) {
          Unreadable(name, k.line, k.name, k.value, "an integer", DefaultText(f));
          return;
        }
        int value = *v;
        // Int fields keep their full value; the other types of this group are held in a byte. 300
        // draws the warning and goes on as 44.
        if (f.type != FieldType::Int) {
          if (value < -128 || value > 255)
            Add(FindingSeverity::Warning, name, k.line, k.name,
                std::to_string(value) + " does not fit a byte: kept as " + std::to_string(value & 0xFF));
          // -1 becomes 255 here and is set back to -1 below, so that a domain with negative values
          // can accept it; -200 does not fit a byte and stays 56.
          value &= 0xFF;
          // A signed byte (-1 written as 255) stays as written for the range test.
          if (*v < 0 && *v >= -128) value = *v;
        }
        CheckMember(name, k.line, k.name, ref, value, mode, f.type == FieldType::Body);
        return;
      }
      case FieldType::Real:
        if (!ParseIniReal(k.value)) Unreadable(name, k.line, k.name, k.value, "a number", DefaultText(f));
        return;
      case FieldType::Set:
      case FieldType::BodySet:
      case FieldType::Mask3:
      case FieldType::Mask2:
      case FieldType::IntList70:
        // Each word is judged alone, so one that cannot be read does not hide findings on the
        // words after it.
        for (const std::string& word : ValueWords(k.value)) {
          const auto v = ParseIniInteger(word);
          if (!v) {
            Add(FindingSeverity::Error, name, k.line, k.name,
                "'" + word + "' is not a number and is ignored");
            continue;
          }
          // For this list a word need only be an integer; the byte and range tests below are for
          // members of sets.
          if (f.type == FieldType::IntList70) continue;
          // The unsigned cast brings negative numbers into 0..255 as well: -1 gives 255 and 300
          // gives 44. A signed remainder would leave -1 as it is.
          const int member = static_cast<int>(static_cast<std::uint32_t>(*v) % 256u);
          // Stands before the comparison below, so that -1 and 255 both pass without a finding.
          if (member == 255) continue;
          // The warning tells of the changed number; the range test then runs on the changed one,
          // 44 for a written 300.
          if (member != *v)
            Add(FindingSeverity::Warning, name, k.line, k.name,
                std::to_string(*v) + " is taken as " + std::to_string(member));
          CheckMember(name, k.line, k.name, ref, member, mode, f.type == FieldType::BodySet);
        }
        return;
      case FieldType::Text:
        // One place of text_size is not available for characters: a size of 256 takes 255 of them.
        // A size of 0 is not tested.
        if (f.text_size > 0 && k.value.size() > static_cast<std::size_t>(f.text_size - 1))
          Add(FindingSeverity::Warning, name, k.line, k.name,
              "longer than " + std::to_string(f.text_size - 1) + " characters: the rest is cut off");
        return;
      case FieldType::Condition:
      case FieldType::Wave: return;
    }
  }

  // Reports what a kind depends on besides its own keys. Files are looked for only when the
  // options name a start folder; the needs of the first group are reported in any case.
  void CheckNeeds(const std::string& name, std::size_t line, const TModelObjectDef& def) {
    if (def.Kind >= kKindCount) return;  // reported as an unknown kind
    const KindReference& ref = ReferenceOfKind(def.Kind);
    const std::string kind = "kind " + std::to_string(def.Kind) + " (" + KindName(def.Kind) + ") ";
    switch (ref.needs) {
      case KindNeeds::Nothing: return;
      case KindNeeds::BarSeries:
      case KindNeeds::ChartList:
      case KindNeeds::NoComputation:
        Add(FindingSeverity::Warning, name, line, "_T", kind + NeedsText(ref.needs));
        return;
      case KindNeeds::PlanetarySeries:
        if (options_.start_folder.empty()) return;
        if (!Exists(options_.start_folder, kPlanetaryFileName))
          Add(FindingSeverity::Warning, name, line, "_T",
              kind + "needs " + std::string(kPlanetaryFileName) +
                  ", which the start folder lacks: the object never hits");
        return;
      case KindNeeds::Fundamentals: {
        if (options_.start_folder.empty()) return;
        // Taken from the filled buffer, so it is the series name as the loader holds it, including
        // one cut to length.
        const std::string series = TextParamOf(def, "F_1");
        const std::string folder =
            (std::filesystem::path(options_.start_folder) / kFundamentalsFolder).string();
        // One of the two files is enough, since the kind can work on a continuous or a discrete
        // series.
        if (!Exists(folder, series + ".fnd") && !Exists(folder, series + ".fnd_d"))
          Add(FindingSeverity::Warning, name, line, "F_1",
              kind + "needs the series file " + std::string(kFundamentalsFolder) + "/" + series +
                  ".fnd (or .fnd_d), which the start folder lacks: the object never hits");
        return;
      }
    }
  }

  static bool Exists(const std::string& folder, const std::string& file) {
    std::error_code ec;
    // With the error code an inaccessible path gives false instead of an exception that would end
    // the whole check.
    return std::filesystem::is_regular_file(std::filesystem::path(folder) / file, ec);
  }

  // Warns of each field that the section leaves out and that the reader leaves unchanged, so that
  // its value depends on the sections before. Moving or removing one of those sections can then
  // change this object.
  void CheckInherited(const TSpecIniFile& ini, const std::string& name, const std::string& section,
                      std::size_t line, const TModelObjectDef& def, const TModelObjectDef& before) {
    const KindLayout layout = LayoutOfKind(def.Kind);
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      const FieldDef& f = layout.fields[i];
      if (!(f.flags & kFieldUnchanged) || ini.ValueExists(section, f.key)) continue;
      // The earlier bytes are looked at through the layout of the present kind, whichever kind
      // wrote them, because the buffer is shared as raw bytes.
      const std::size_t at = layout.Offset(i);
      const bool all_zero = std::all_of(before.KindParams + at, before.KindParams + at + FieldSize(f),
                                        [](std::uint8_t b) { return b == 0; });
      // The value shown comes from the buffer after reading; the earlier copy serves to tell an
      // inherited zero from other leftovers.
      Add(FindingSeverity::Warning, name, line, f.key,
          std::string(f.key) + " is absent and inherits " + FieldText(def, i) +
              (all_zero ? " (zero) from the sections before" : " from the sections before"));
    }
  }

  ModelCheckReport& report_;
  const ModelCheckOptions& options_;
};

}  // namespace

int ModelCheckReport::Errors() const {
  return static_cast<int>(std::count_if(findings.begin(), findings.end(), [](const ModelFinding& f) {
    return f.severity == FindingSeverity::Error;
  }));
}

// Whatever is not an error counts here, so a further severity would be counted as a warning too.
int ModelCheckReport::Warnings() const { return static_cast<int>(findings.size()) - Errors(); }

ModelCheckReport CheckModelText(std::string_view text, const std::string& file_name,
                                const ModelCheckOptions& options) {
  ModelCheckReport report;
  // Set before Run, because each finding takes its file name from the report.
  report.file = file_name;
  report.readable = true;
  Checker(report, options).Run(text);
  if (report.objects == 0)
    report.findings.push_back(
        {FindingSeverity::Error, file_name, "", 0, "", "the model has no object: its forecast is flat"});
  return report;
}

ModelCheckReport CheckModelFile(const std::string& file_name, const ModelCheckOptions& options) {
  std::optional<std::string> text;
  std::string problem;
  try {
    // Three outcomes: the text, an empty optional for a path that is no readable regular file, or
    // an exception. Each failure becomes a finding, so a run over several files can go on.
    text = ReadModelFileText(file_name);
    if (!text) {
      std::error_code ec;
      problem = std::filesystem::exists(file_name, ec) ? "not a regular file" : "no such file";
    }
  } catch (const std::exception&) {
    problem = "cannot be read";
  }
  if (!text) {
    // This report does not set readable and has a single finding, the problem itself.
    ModelCheckReport report;
    report.file = file_name;
    report.findings.push_back({FindingSeverity::Error, file_name, "", 0, "", problem});
    return report;
  }
  return CheckModelText(*text, file_name, options);
}

std::string FindingText(const ModelFinding& f) {
  std::string out = f.file;
  if (f.line) out += ":" + std::to_string(f.line);
  out += ": ";
  if (!f.section.empty()) out += "[" + f.section + "] ";
  out += f.severity == FindingSeverity::Error ? "error: " : "warning: ";
  if (!f.key.empty()) out += f.key + ": ";
  return out + f.message;
}

std::string ModelCheckJson(const std::vector<ModelCheckReport>& reports) {
  std::string out = "{\"files\":[";
  for (std::size_t r = 0; r < reports.size(); ++r) {
    const ModelCheckReport& report = reports[r];
    // The std::string is needed because two character pointers cannot be added; the comma goes
    // before each entry but the first, so an empty list gives "[]".
    out += (r ? "," : "") + std::string("{\"file\":") + JsonString(report.file) +
           ",\"readable\":" + (report.readable ? "true" : "false") +
           ",\"sections\":" + std::to_string(report.sections) +
           ",\"objects\":" + std::to_string(report.objects) +
           ",\"errors\":" + std::to_string(report.Errors()) +
           ",\"warnings\":" + std::to_string(report.Warnings()) + ",\"findings\":[";
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
      const ModelFinding& f = report.findings[i];
      // Section, key and message carry Windows-1252 text from the model and are converted, since
      // JSON is UTF-8. The file name is not repeated for each finding, as it stands at the head of
      // its report.
      out += (i ? "," : "") + std::string("{\"severity\":") +
             (f.severity == FindingSeverity::Error ? "\"error\"" : "\"warning\"") +
             ",\"section\":" + JsonString(Utf8From1252(f.section)) + ",\"line\":" + std::to_string(f.line) +
             ",\"key\":" + JsonString(Utf8From1252(f.key)) +
             ",\"message\":" + JsonString(Utf8From1252(f.message)) + "}";
    }
    out += "]}";
  }
  return out + "]}";
}

}  // namespace zora
