#include "quarn/digest/signature.h"

#include <utility>

#include "quarn/digest/md5.h"

namespace quarn {

int makeSignature(const std::map<std::string, std::string>& parameters, const std::string& extra,
                  std::string& signature) {
    std::set<std::string> values{extra};
    for (const auto& [key, value] : parameters) values.insert(value);
    return hashSortedValues(values, signature);
}

int hashSortedValues(const std::set<std::string>& values, std::string& signature) {
    std::string text;
    for (const std::string& value : values) text += value;
    for (int pass = 0; pass < 3; ++pass) md5Hex(text, text);
    signature = std::move(text);
    return 0;
}

}  // namespace quarn
