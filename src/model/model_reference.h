// The reference of the model language: for each of the 51 event kinds its family, what it
// tests and what it needs, and for each of its keys (in the layout's reading order) what the
// key means and which values it takes; the common keys of an object section and the keys of
// the options section likewise. The key types and defaults are the layout's (model_object.h);
// the tools, the model checker and docs/model-reference.md are made from this one table.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zora {

// What the numbers of a key stand for.
enum class KeyDomain : std::uint8_t {
  Number,       // a plain number
  Source,       // 0 the charts (natal), 1 the snapshots (transit)
  Points,       // point numbers 0..39
  AspectTypes,  // aspect types 1..24
  Quantity,     // a quantity code (0..8, 10, 13; each kind accepts some)
  Signs,        // signs 1..12
  Houses,       // houses 1..12
  Range,        // whole numbers lo..hi
  Flag,         // 0 or 1
  Condition,    // a body condition text of "*n," tokens
  Text,         // text as it stands
};

struct KeyReference {
  const char* key;
  KeyDomain domain;
  const char* meaning;
  bool walked = false;  // the object is evaluated once per member (or combination of members)
  int lo = 0, hi = -1;  // KeyDomain::Range: the values accepted
};

// What a kind needs beyond the positions.
enum class KindNeeds : std::uint8_t {
  Nothing,
  BarSeries,        // a price bar series: this server has none, so the kind never hits
  ChartList,        // the model's chart list: this server has none, so the kind never hits
  PlanetarySeries,  // the planetary series file "Metrics_ts_v7.dat" in the start folder
  Fundamentals,     // a series file in the folder "Fundamentals" of the start folder
  NoComputation,    // stored only: the kind never hits
};

struct KindReference {
  const char* family;   // "aspect", "position", "motion and phase", "time, cycle and data", "-"
  const char* meaning;  // one line: what the kind tests
  KindNeeds needs;
  std::span<const KeyReference> keys;  // in the layout's order
};

// The reference of kind 0..50; a kind without entry (any other number) has family "-", meaning
// "unknown kind" and no keys.
const KindReference& ReferenceOfKind(int kind);
// The keys every object section may have ("_H", "_T", "WEIGHT", ...), in reading order.
std::span<const KeyReference> CommonKeyReference();
// The keys of the options section.
std::span<const KeyReference> OptionKeyReference();

// The values a domain takes, for listings ("point numbers 0..39 (see the point table)").
std::string DomainText(const KeyReference& key);
// The name of one number of a domain ("Sun", "transit", "conjunction 0°"); empty when the
// domain has no names or the number is not one of them.
std::string ValueName(KeyDomain domain, int value);
// True when the number is one the key takes (always for domains without a range).
bool ValueInDomain(const KeyReference& key, int value);
// What a kind's needs mean, one line ("" for Nothing).
const char* NeedsText(KindNeeds needs);

}  // namespace zora
