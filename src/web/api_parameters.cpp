/*
 * Turns a query string into a map of checked names and reads values from it, reporting each
 * refusal as a thrown TBadParameter. ReadParameters comes first; Required builds on Optional, and
 * Choice converts the text either one yields.
 */
#include "web/api_parameters.h"

#include <vector>

#include "forecast/chart_json.h"
#include "web/form_submit.h"

namespace zora {

TApiParameters ReadParameters(const std::string& query, const std::set<std::string>& allowed) {
  std::vector<TFormField> fields;
  if (!DecodeFormBody(query, fields)) throw TBadParameter("the query is malformed or too long", "");
  TApiParameters out;
  for (const TFormField& f : fields) {
    if (!allowed.count(f.Name)) throw TBadParameter("unknown parameter", f.Name);
    // emplace keeps the first value and returns false for a name already present, which exposes
    // the repeat.
    if (!out.emplace(f.Name, f.Value).second) throw TBadParameter("given more than once", f.Name);
  }
  return out;
}

const std::string* Optional(const TApiParameters& p, const std::string& name) {
  auto it = p.find(name);
  // The pointer leads into the map, so it must not outlive it.
  return it == p.end() ? nullptr : &it->second;
}

const std::string& Required(const TApiParameters& p, const std::string& name) {
  const std::string* v = Optional(p, name);
  if (!v) throw TBadParameter("missing", name);
  return *v;
}

int Choice(const std::string& text, const std::string& name, int low, int high) {
  const auto v = ParseChartInt(text);
  // The range is checked before the narrowing cast.
  if (!v || *v < low || *v > high)
    throw TBadParameter("expected a whole number from " + std::to_string(low) + " to " + std::to_string(high),
                        name);
  return static_cast<int>(*v);
}

}  // namespace zora
