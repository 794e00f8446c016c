// The known name nearest to one that is not known, for messages such as
// "unknown key thraeds (did you mean threads?)".
#pragma once

#include <string>
#include <vector>

namespace zora {

// The edit distance (insertions, deletions, substitutions and swaps of two neighbours, each 1)
// between a and b, letters compared without regard to ASCII case.
std::size_t NameDistance(const std::string& a, const std::string& b);

// The name of `known` nearest to `name`, when it is near enough to be a likely slip: at most a
// third of the longer name's letters differ (and at least one may). Empty when none is, or when
// `name` is itself known. Of names equally near, the first in `known`.
std::string NearestName(const std::string& name, const std::vector<std::string>& known);

}  // namespace zora
