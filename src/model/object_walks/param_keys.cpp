#include "model/object_walks/param_keys.h"

#include <array>

namespace zora::walk {

const KeyIndex& IndexOfKind(int kind) {
  static const std::array<KeyIndex, kKindCount> kIndex = [] {
    std::array<KeyIndex, kKindCount> index;
    for (int k = 0; k < kKindCount; ++k) {
      std::size_t offset = 0;
      for (const FieldDef& f : LayoutOfKind(k).fields) {
        index[static_cast<std::size_t>(k)].entries.push_back(
            {PackKey(f.key), static_cast<std::uint16_t>(offset), f.key});
        offset += FieldSize(f);
      }
    }
    return index;
  }();
  static const KeyIndex kNone;
  return kind >= 0 && kind < kKindCount ? kIndex[static_cast<std::size_t>(kind)] : kNone;
}

void Keys::note(std::string_view key, KeyUse use, std::size_t bytes) const {
  reads_->push_back({std::string(key), use, bytes});
}

}  // namespace zora::walk
