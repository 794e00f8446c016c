#include "model/model_reference_text.h"

#include <cstdio>

#include "astro/houses.h"
#include "astro/point_names.h"
#include "events/event_value_names.h"
#include "model/model_reference.h"
#include "model/wave_curve_text.h"

namespace zora {

namespace {

std::string Members(std::uint64_t members) {
  std::string out;
  for (int i = 0; i < 64; ++i)
    if (members >> i & 1) out += (out.empty() ? "" : ",") + std::to_string(i);
  return out;
}

std::string KindTitle(int kind) { return "kind " + std::to_string(kind) + " (" + KindName(kind) + ")"; }

// The text a Markdown table cell can hold.
std::string Cell(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

std::string Padded(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

const char* FieldTypeText(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte: return "byte";
    case FieldType::Int: return "int32";
    case FieldType::Real: return "double";
    case FieldType::Bool: return "Boolean";
    case FieldType::Set: return "set";
    case FieldType::BodySet: return "body set";
    case FieldType::Body: return "body";
    case FieldType::Mask3: return "set (members 0..2 kept)";
    case FieldType::Mask2: return "set (members 0..1 kept)";
    case FieldType::Text: return "text";
    case FieldType::Condition: return "condition text";
    case FieldType::IntList70: return "list of 70 int32";
    case FieldType::Wave: return "wave curve text";
  }
  return "";
}

std::string FieldDefaultText(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte:
    case FieldType::Int:
    case FieldType::Bool:
    case FieldType::Body: return std::to_string(static_cast<long long>(f.number));
    case FieldType::Real: return WaveRealText(f.number);
    case FieldType::Set:
    case FieldType::BodySet: return Members(f.members);
    default: return "";
  }
}

std::string FieldValueNames(const TModelObjectDef& def, std::size_t field_index) {
  const KindLayout layout = LayoutOfKind(def.Kind);
  const KindReference& ref = ReferenceOfKind(def.Kind);
  if (field_index >= layout.fields.size() || field_index >= ref.keys.size()) return "";
  const FieldDef& f = layout.fields[field_index];
  const KeyDomain domain = ref.keys[field_index].domain;
  const std::size_t at = layout.Offset(field_index);
  std::string names;
  switch (f.type) {
    case FieldType::Byte:
    case FieldType::Body: names = ValueName(domain, def.KindParams[at]); break;
    case FieldType::Set:
    case FieldType::BodySet: {
      const Set256 s = Set256::from_bytes(LoadParam<Set256::Bytes>(def, at));
      for (int m : s) {
        const std::string n = ValueName(domain, m);
        if (n.empty()) return "";
        names += (names.empty() ? "" : ", ") + n;
      }
      break;
    }
    default: return "";
  }
  return names.empty() ? "" : " (" + names + ")";
}

std::string KindListText() {
  std::string out;
  for (int k = 0; k < kKindCount; ++k) {
    const KindReference& ref = ReferenceOfKind(k);
    char head[96];
    std::snprintf(head, sizeof head, "%2d  %-34s %-22s ", k, KindName(k), ref.family);
    out += head;
    out += ref.meaning;
    out += "\n";
  }
  return out;
}

std::string KindKeysText(int kind) {
  if (kind < 0 || kind >= kKindCount) return "";
  const KindReference& ref = ReferenceOfKind(kind);
  const KindLayout layout = LayoutOfKind(kind);
  std::string out = KindTitle(kind) + ", family " + ref.family + ": " + ref.meaning + "\n";
  if (*NeedsText(ref.needs)) out += std::string("note: ") + NeedsText(ref.needs) + "\n";
  if (layout.fields.empty()) return out + "no keys of its own\n";
  out += "keys in reading order (besides the common keys _H, _T, _CM, WEIGHT, ...):\n";
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldDef& f = layout.fields[i];
    const KeyReference& k = ref.keys[i];
    const std::string given = FieldDefaultText(f);
    const std::string def = (f.flags & kFieldUnchanged)
                                ? "unchanged"
                                : "default " + (given.empty() ? std::string("(empty)") : given);
    out += "  " + Padded(f.key, 11) + Padded(FieldTypeText(f), 24) + Padded(def, 18) + k.meaning;
    out += std::string("; ") + DomainText(k) + (k.walked ? "; walked" : "") + "\n";
  }
  if (kind == 2 || kind == 3 || kind == 16)
    out += "aspect types: see `zora model reference` (1 conjunction 0°, 2 sextile 60°, 3 square 90°, ...)\n";
  return out;
}

std::string KindTemplateText(int kind) {
  if (kind < 0 || kind >= kKindCount) return "";
  const KindReference& ref = ReferenceOfKind(kind);
  const KindLayout layout = LayoutOfKind(kind);
  std::string out;
  out += "; " + KindTitle(kind) + ": " + ref.meaning + "\n";
  if (*NeedsText(ref.needs)) out += std::string("; note: ") + NeedsText(ref.needs) + "\n";
  out +=
      "; A line is KEY"
      "=VALUE with nothing after the value: comments stand on lines of their own.\n";
  out += "[Object" + std::to_string(kind) + "]\n";
  out += "; caption of the object\n_H=" + std::string(KindName(kind)) + "\n";
  out += "; event kind\n_T=" + std::to_string(kind) + "\n";
  out += "; 0 state (the condition holds at the sample), 1 crossing (it starts within the step)\n_CM=0\n";
  out += "; weight of the object in the model value\nWEIGHT=1\n";
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldDef& f = layout.fields[i];
    const KeyReference& k = ref.keys[i];
    out += std::string("; ") + k.meaning + " (" + FieldTypeText(f) + ", " + DomainText(k) +
           (k.walked ? ", each member walked" : "") +
           ((f.flags & kFieldUnchanged) ? "; when absent: the value the section before left" : "") + ")\n";
    out += std::string(f.key) + "=" + FieldDefaultText(f) + "\n";
  }
  return out;
}

std::string ReferenceMarkdown() {
  std::string out =
      "# Model file reference\n\n"
      "Generated by `zora model reference` from the table in src/model/model_reference.cpp; "
      "do not edit by hand (`cmake --build build --target model_reference_doc` writes it).\n\n"
      "A model file is an INI file (Windows-1252 text). Each section with a key `_H` is one "
      "model object; the section `OPTIONS` holds the model's options. A line is `KEY=VALUE` "
      "taken as it stands: nothing after the value is a comment. Keys compare without letter "
      "case. A key marked *unchanged* that a section leaves out takes the value the section "
      "before left at its place (write every key to be safe). `zora model template N` prints "
      "a section to start from, `zora model check FILE` reports what the loader would pass over.\n\n";
  out += "## Common keys of an object section\n\n| key | values | meaning |\n|---|---|---|\n";
  for (const KeyReference& k : CommonKeyReference())
    out += "| " + std::string(k.key) + " | " + Cell(DomainText(k)) + " | " + Cell(k.meaning) + " |\n";
  out += "\n## Keys of the options section\n\n| key | values | meaning |\n|---|---|---|\n";
  for (const KeyReference& k : OptionKeyReference())
    out += "| " + std::string(k.key) + " | " + Cell(DomainText(k)) + " | " + Cell(k.meaning) + " |\n";
  out += "\n## Kinds\n\n| kind | name | family | tests |\n|---|---|---|---|\n";
  for (int k = 0; k < kKindCount; ++k) {
    const KindReference& ref = ReferenceOfKind(k);
    out += "| " + std::to_string(k) + " | " + KindName(k) + " | " + ref.family + " | " + Cell(ref.meaning) +
           (*NeedsText(ref.needs) ? std::string(" (") + NeedsText(ref.needs) + ")" : "") + " |\n";
  }
  for (int k = 0; k < kKindCount; ++k) {
    const KindReference& ref = ReferenceOfKind(k);
    const KindLayout layout = LayoutOfKind(k);
    out += "\n### Kind " + std::to_string(k) + ": " + KindName(k) + "\n\n" + ref.meaning + ".\n";
    if (*NeedsText(ref.needs)) out += std::string("Note: ") + NeedsText(ref.needs) + ".\n";
    if (layout.fields.empty()) {
      out += "\nNo keys of its own.\n";
      continue;
    }
    out += "\n| key | type | default | values | meaning |\n|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      const FieldDef& f = layout.fields[i];
      const KeyReference& key = ref.keys[i];
      const std::string def = (f.flags & kFieldUnchanged) ? "unchanged" : FieldDefaultText(f);
      out += "| " + std::string(f.key) + " | " + FieldTypeText(f) + " | " +
             Cell(def.empty() ? "(empty)" : def) + " | " + Cell(DomainText(key)) + " | " + Cell(key.meaning) +
             (key.walked ? " (walked)" : "") + " |\n";
    }
  }
  out += "\n## Point numbers\n\n| number | point |\n|---|---|\n";
  for (int p = 0; p < kPointCount; ++p) out += "| " + std::to_string(p) + " | " + PointName(p) + " |\n";
  out += "\n## Aspect types\n\n| type | aspect |\n|---|---|\n";
  for (int t = 1; t <= kAspectTypeCount; ++t)
    out += "| " + std::to_string(t) + " | " + AspectTypeText(t) + " |\n";
  out += "\n## Quantity codes\n\nEach kind accepts some of them.\n\n| code | quantity |\n|---|---|\n";
  for (int q = 0; q < 14; ++q)
    if (QuantityName(q)) out += "| " + std::to_string(q) + " | " + QuantityName(q) + " |\n";
  out += "\n## House systems\n\n| number | system |\n|---|---|\n";
  for (int h = 0; h < kHouseSystemCount; ++h)
    out += "| " + std::to_string(h) + " | " + HouseSystemName(h) + " |\n";
  out += "\n## Signs\n\n| number | sign |\n|---|---|\n";
  for (int s = 1; s <= 12; ++s)
    out += "| " + std::to_string(s) + " | " + ValueName(KeyDomain::Signs, s) + " |\n";
  return out;
}

}  // namespace zora
