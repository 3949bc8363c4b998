#include "image/python.h"

#include <Python.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "quarn/text/print.h"
#include "quarn/text/split.h"

namespace image {
namespace {

struct Releaser {
    void operator()(PyObject* object) const { Py_DECREF(object); }
};
using Reference = std::unique_ptr<PyObject, Releaser>;

/// Python's signal module takes SIGINT when it is first imported, whatever the configuration says. So it is imported
/// here, on the one thread that may give the signal back.
constexpr char kGiveBackSigint[] = R"(
import _signal
if _signal.getsignal(_signal.SIGINT) is _signal.default_int_handler:
    _signal.signal(_signal.SIGINT, _signal.SIG_DFL)
)";

PyStatus initialise() {
    PyPreConfig preConfig;
    PyPreConfig_InitIsolatedConfig(&preConfig);
    preConfig.utf8_mode = 1;
#ifdef __SANITIZE_ADDRESS__
    preConfig.allocator = PYMEM_ALLOCATOR_MALLOC;  // The sanitizer cannot see into Python's own pools.
#endif
    PyStatus status = Py_PreInitialize(&preConfig);
    if (PyStatus_Exception(status)) return status;

    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.write_bytecode = 0;
    config.buffered_stdio = 0;  // Nothing would flush it at the end.
    // Python finds its library from its executable, and would search PATH for that.
    status = PyConfig_SetBytesString(&config, &config.executable, VARNELT_PYTHON);
    if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    return status;
}

bool startInterpreter() {
    if (Py_IsInitialized()) return true;
    // Extension modules are not linked to libpython, and a host may have loaded us for its own eyes only.
    platform::shareSymbols(reinterpret_cast<HINSTANCE>(&Py_IsInitialized));
    if (const PyStatus status = initialise(); PyStatus_Exception(status)) {
        quarn::printError("Python does not start: %s\n", status.err_msg ? status.err_msg : "");
        return false;
    }
    PyRun_SimpleStringFlags(kGiveBackSigint, nullptr);
    PyEval_SaveThread();
    return true;
}

/// Lets the calling thread run Python.
class InterpreterLock {
public:
    InterpreterLock() : m_state(PyGILState_Ensure()) {}
    InterpreterLock(const InterpreterLock&) = delete;
    InterpreterLock& operator=(const InterpreterLock&) = delete;
    ~InterpreterLock() { PyGILState_Release(m_state); }

private:
    PyGILState_STATE m_state;
};

/// Absolute. An empty entry of PYTHONPATH, which a shell's "$PYTHONPATH:..." leaves by accident, and "." are left out.
std::vector<std::wstring> moduleFolders() {
    static const std::wstring ownFolder =
        platform::folderPrefix(platform::modulePath(reinterpret_cast<HINSTANCE>(&moduleFolders)));

    std::vector<std::wstring> entries, folders;
    quarn::splitString(platform::environmentVariable("PYTHONPATH").value_or(L""), L":", &entries);
    for (const std::wstring& entry : entries) {
        if (entry.empty() || (!platform::isAbsolute(entry) && platform::isSameFile(entry, L"."))) continue;
        folders.push_back(platform::fullPath(entry, platform::kAnyLength));
    }
    folders.push_back(ownFolder);
    std::erase(folders, L"");
    return folders;
}

/// Puts `moduleFolders` before the interpreter's own for as long as it lives.
class SearchPath {
public:
    SearchPath() : m_previous(Py_XNewRef(PySys_GetObject("path"))) {
        const Reference path(PySequence_List(m_previous.get()));
        Py_ssize_t position = 0;
        for (const std::wstring& folder : moduleFolders()) {
            const Reference entry(PyUnicode_DecodeFSDefault(platform::nativePath(folder).c_str()));
            if (path && entry) PyList_Insert(path.get(), position++, entry.get());
        }
        if (path) PySys_SetObject("path", path.get());
        PyErr_Clear();
    }
    SearchPath(const SearchPath&) = delete;
    SearchPath& operator=(const SearchPath&) = delete;
    ~SearchPath() { PySys_SetObject("path", m_previous.get()); }

private:
    Reference m_previous;
};

/// Prints and clears the pending exception. `PyErr_Print` would end the process for a `SystemExit`.
void printTraceback() {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    const Reference owners[] = {Reference(type), Reference(value), Reference(traceback)};
    if (value) PyErr_Display(type, value, traceback);
}

Reference importAfresh(const char* module) {
    // The finders remember what each folder held.
    PyRun_SimpleStringFlags("import importlib; importlib.invalidate_caches()", nullptr);
    if (PyDict_DelItemString(PyImport_GetModuleDict(), module) != 0) PyErr_Clear();
    return Reference(PyImport_ImportModule(module));
}

}  // namespace

PythonResult callPython(const char* module, const char* function, const std::string& source,
                        const std::string& target) {
    static const bool started = startInterpreter();
    if (!started) return PythonResult::NoModule;
    std::fflush(stdout);  // What the module prints comes after what we have printed.

    const InterpreterLock lock;
    const SearchPath searchPath;
    if (!Reference(PyImport_ImportModule("PIL.Image"))) printTraceback();

    const Reference loaded = importAfresh(module);
    if (!loaded) {
        printTraceback();
        return PythonResult::NoModule;
    }
    const Reference callable(PyObject_GetAttrString(loaded.get(), function));
    if (!callable || !PyCallable_Check(callable.get())) {
        PyErr_Clear();
        return PythonResult::NoFunction;
    }
    if (!Reference(PyObject_CallFunction(callable.get(), "ss", source.c_str(), target.c_str()))) {
        printTraceback();
        return PythonResult::Raised;
    }
    return PythonResult::Done;
}

}  // namespace image
