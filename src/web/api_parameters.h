// The query parameters of a JSON API call: each allowed name at most once, anything else
// refused, and the refusal names the parameter at fault (the caller answers it with 400).
#pragma once

#include <map>
#include <set>
#include <string>

namespace zora {

// A parameter that is missing, malformed, out of range, repeated or unknown; Parameter is
// empty when no single parameter is at fault.
class TBadParameter {
 public:
  TBadParameter(std::string message, std::string parameter)
      : Message(std::move(message)), Parameter(std::move(parameter)) {}
  std::string Message, Parameter;
};

using TApiParameters = std::map<std::string, std::string>;

// The query's parameters, each allowed name at most once. Throws TBadParameter.
TApiParameters ReadParameters(const std::string& query, const std::set<std::string>& allowed);

// The value of a parameter, or null when it was not given.
const std::string* Optional(const TApiParameters& p, const std::string& name);
// The value of a parameter; throws TBadParameter when it was not given.
const std::string& Required(const TApiParameters& p, const std::string& name);
// A whole number low..high; throws TBadParameter naming the parameter otherwise.
int Choice(const std::string& text, const std::string& name, int low, int high);

}  // namespace zora
