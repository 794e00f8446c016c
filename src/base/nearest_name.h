// The known name nearest to a misspelt one, for "did you mean" hints: the model checker's
// unknown keys, the server's unknown configuration keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

// The number of single-character insertions, deletions and substitutions that turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The entry of `known` nearest to `name` (letter case aside) within two edits and fewer edits
// than the name has characters; the first of equally near ones; empty when none is so near.
std::string NearestName(const std::string& name, const std::vector<std::string>& known);

}  // namespace zora
