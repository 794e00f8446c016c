// The walks read an object's parameters by key; a key missing from the kind's layout would
// read 0 and a key of another type would read the wrong bytes, without any error. This test
// holds every walk's reads against the layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "model/object_walks/param_keys.h"
#include "model/object_walks/walks.h"

namespace zora {
namespace {

// Whether a stored field answers a read: the size the walk copies and a type that holds it.
bool FieldAnswers(const FieldDef& f, const walk::KeyRead& r) {
  const std::size_t size = FieldSize(f);
  switch (r.use) {
    case walk::KeyUse::Byte:
      return size == r.bytes &&
             (f.type == FieldType::Byte || f.type == FieldType::Bool || f.type == FieldType::Body ||
              f.type == FieldType::Mask3 || f.type == FieldType::Mask2);
    case walk::KeyUse::Int: return size == r.bytes && f.type == FieldType::Int;
    case walk::KeyUse::Real: return size == r.bytes && f.type == FieldType::Real;
    case walk::KeyUse::Set:
      return size == r.bytes && (f.type == FieldType::Set || f.type == FieldType::BodySet);
    case walk::KeyUse::Condition: return size == r.bytes && f.type == FieldType::Condition;
    case walk::KeyUse::Block:
      return size >= r.bytes && (f.type == FieldType::IntList70 || f.type == FieldType::Text);
  }
  return false;
}

// The keys a walk of the object reads, with what it asks of each.
std::set<std::pair<std::string, walk::KeyUse>> ReadsOf(const TModelObjectDef& d) {
  const TPositionSnapshot snap;
  const EventChart chart;
  const ObjectInputs in{{{&snap, &snap, &snap, &snap},
                         {&chart, &chart, &chart, &chart},
                         1.0,
                         0,
                         0.2,
                         -0.3,
                         0,
                         false,
                         false,
                         0,
                         0,
                         nullptr}};
  ObjectTally tally;
  walk::KeyReads reads;
  WalkObject(d, in, tally, &reads);
  std::set<std::pair<std::string, walk::KeyUse>> keys;
  for (const walk::KeyRead& r : reads) {
    const KindLayout layout = LayoutOfKind(d.Kind);
    const int i = layout.Find(r.key);
    EXPECT_GE(i, 0) << "kind " << int{d.Kind} << " reads " << r.key << ", which it does not have";
    if (i >= 0) {
      EXPECT_TRUE(FieldAnswers(layout.fields[static_cast<std::size_t>(i)], r))
          << "kind " << int{d.Kind} << " reads " << r.key << " as another type or size";
    }
    keys.insert({r.key, r.use});
  }
  return keys;
}

// Every kind's walk reads only keys of its layout, each as the type stored, and reads every key
// of the layout; the reads do not depend on the values (a walk reads its keys before it
// branches), so one walk of each kind shows them all.
TEST(WalkKeys, EveryReadMatchesTheKindsLayout) {
  // Kinds without a walk, and kinds whose block is handed over as laid out.
  const std::set<int> no_reads = {22, 28, 34, 35, 36, 38, 41, 46};
  for (int kind = 0; kind < kKindCount; ++kind) {
    SCOPED_TRACE(kind);
    TModelObjectDef d;
    d.Kind = static_cast<std::uint8_t>(kind);
    const auto zero_block = ReadsOf(d);
    std::memset(d.KindParams, 0x01, sizeof d.KindParams);
    EXPECT_EQ(ReadsOf(d), zero_block) << "the reads depend on the values";
    if (no_reads.count(kind)) {
      EXPECT_TRUE(zero_block.empty());
      continue;
    }
    for (const FieldDef& f : LayoutOfKind(kind).fields)
      EXPECT_TRUE(
          std::any_of(zero_block.begin(), zero_block.end(), [&](const auto& r) { return r.first == f.key; }))
          << "kind " << kind << " never reads " << f.key;
  }
}

}  // namespace
}  // namespace zora
