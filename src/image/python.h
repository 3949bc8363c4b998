// The embedded interpreter: the installation that the library was built against, whatever the environment names.
// It starts with the first call and is never finalised, because extension modules such as numpy cannot start twice.
// It leaves the signal handlers and the locale alone.
#pragma once

#include <string>

namespace image {

enum class PythonResult { Done, NoModule, NoFunction, Raised };

/// Loads `module` afresh and calls `function(source, target)`, from any thread; what that returns is ignored.
/// The module is looked for on PYTHONPATH as it stands now, then beside the library or program that holds this
/// code, and never in the current folder. The traceback of an exception goes to standard error.
PythonResult callPython(const char* module, const char* function, const std::string& source, const std::string& target);

}  // namespace image
