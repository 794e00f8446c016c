// The reference of the model language against the layouts the loader reads and the keys the
// walks read: an entry for every key, in the layout's order, and no entry that nothing reads.

#include "model/model_reference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "astro/point_names.h"
#include "events/event_value_names.h"
#include "model/model_object.h"
#include "model/object_walks/param_keys.h"
#include "model/object_walks/walks.h"

namespace zora {
namespace {

std::set<std::string> KeysWalkRead(int kind, std::uint8_t fill) {
  TModelObjectDef d;
  d.Kind = static_cast<std::uint8_t>(kind);
  std::memset(d.KindParams, fill, sizeof d.KindParams);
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
  std::set<std::string> keys;
  for (const walk::KeyRead& r : reads) keys.insert(r.key);
  return keys;
}

TEST(ModelReference, EveryLayoutKeyHasItsEntryInOrder) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    SCOPED_TRACE(kind);
    const KindLayout layout = LayoutOfKind(kind);
    const KindReference& ref = ReferenceOfKind(kind);
    ASSERT_EQ(ref.keys.size(), layout.fields.size());
    for (std::size_t i = 0; i < ref.keys.size(); ++i) {
      EXPECT_STREQ(ref.keys[i].key, layout.fields[i].key);
      EXPECT_NE(std::string(ref.keys[i].meaning), "");
      if (ref.keys[i].walked) {
        const FieldType t = layout.fields[i].type;
        EXPECT_TRUE(t == FieldType::Set || t == FieldType::BodySet || t == FieldType::IntList70)
            << ref.keys[i].key << " is walked but holds one value";
      }
      if (layout.fields[i].type == FieldType::BodySet || layout.fields[i].type == FieldType::Body) {
        EXPECT_EQ(ref.keys[i].domain, KeyDomain::Points) << ref.keys[i].key;
      }
    }
    EXPECT_NE(std::string(ref.family), "");
  }
  EXPECT_STREQ(ReferenceOfKind(51).meaning, "unknown kind");
}

// Every key a walk reads has an entry, and every entry of a kind with a walk is read; kinds
// whose block is handed over as laid out, or that never hit, are stored only.
TEST(ModelReference, WalksReadExactlyTheKeysOfTheReference) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    SCOPED_TRACE(kind);
    const KindReference& ref = ReferenceOfKind(kind);
    std::set<std::string> entries;
    for (const KeyReference& k : ref.keys) entries.insert(k.key);
    std::set<std::string> read = KeysWalkRead(kind, 0);
    for (const std::string& k : KeysWalkRead(kind, 1)) read.insert(k);
    for (const std::string& k : read) EXPECT_TRUE(entries.count(k)) << "read without entry: " << k;
    if (read.empty()) continue;  // stored only: the block goes to the engine as it is, or never
    for (const std::string& k : entries) EXPECT_TRUE(read.count(k)) << "entry never read: " << k;
  }
}

TEST(ModelReference, NamesOfPointsAspectsAndSources) {
  EXPECT_STREQ(PointName(0), "Sun");
  EXPECT_STREQ(PointName(39), "Vertex");
  EXPECT_EQ(PointName(40), nullptr);
  EXPECT_EQ(AspectTypeText(1), "conjunction 0°");
  EXPECT_EQ(AspectTypeText(14), "septile 51.43°");
  EXPECT_EQ(AspectTypeText(22), "parallel");
  EXPECT_EQ(AspectTypeText(25), "");
  EXPECT_EQ(ValueName(KeyDomain::Source, 1), "transit");
  EXPECT_EQ(ValueName(KeyDomain::Points, 4), "Mars");
  EXPECT_EQ(ValueName(KeyDomain::Signs, 12), "Pisces");
  const KeyReference bodies{"A1", KeyDomain::Points, "bodies"};
  EXPECT_TRUE(ValueInDomain(bodies, 39));
  EXPECT_FALSE(ValueInDomain(bodies, 77));
  const KeyReference aspects{"A2", KeyDomain::AspectTypes, "aspects"};
  EXPECT_TRUE(ValueInDomain(aspects, 9));
  EXPECT_FALSE(ValueInDomain(aspects, 25));
}

}  // namespace
}  // namespace zora
