// The signature of a signed URL: 32 lower-case hex digits. Both functions return 0.
#pragma once

#include <map>
#include <set>
#include <string>

namespace quarn {

/// `hashSortedValues` of the parameters' values and `extra`. The keys play no part, and equal values count once.
int makeSignature(const std::map<std::string, std::string>& parameters, const std::string& extra,
                  std::string& signature);

/// Joins the values and applies `md5Hex` three times.
int hashSortedValues(const std::set<std::string>& values, std::string& signature);

}  // namespace quarn
