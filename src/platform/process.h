#pragma once

#include <optional>
#include <string>

#include "platform/records.h"

namespace platform {

/// The absolute path of a module's file; empty when `module` lies in none.
std::wstring modulePath(HINSTANCE module);

/// Lets the libraries that are loaded from now on find the symbols of a shared library, which then stays loaded.
void shareSymbols(HINSTANCE module);

std::optional<std::wstring> environmentVariable(const char* name);

/// The folder for temporary files, with a separator at its end.
std::wstring temporaryFolder();

bool is32BitProcessOn64BitSystem();

}  // namespace platform
