// What makes a container an ".osf3" package: the kind tag and a JSON description.
#pragma once

#include <map>
#include <string>

namespace package {

using Description = std::map<std::string, std::string>;

/// The keys that every description has: the picture size, the logo's file name and the platform version.
Description describeLogo(int width, int height);

/// The JSON text, byte for byte as panels expect it.
std::string toJson(const Description& description);

/// Packs all of `folder`. Returns 0, or the step of `CPackFile` that failed: -1 `init`, -2 the kind tag, -3 the user
/// key, -4 the JSON text (it is longer than 255 bytes), -5 `PackFinish`.
int writeDescribedPackage(const std::wstring& path, const std::wstring& folder, const std::string& json);

}  // namespace package
