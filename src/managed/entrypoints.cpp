// The C functions that nativemethods.cs declares. A text is UTF-16 with its length, and may hold NULs.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "core/varneltcore.h"

#define VARNELT_EXPORT extern "C" __attribute__((visibility("default")))

/// A C++ exception on its way to becoming a .NET one.
struct NativeFailure {
    enum Kind : std::int32_t { kNone, kOutOfMemory, kOther };

    Kind kind;
    char message[256];
};

namespace {

using Units = const char16_t*;

std::wstring wide(Units units, int length) { return {units, units + length}; }

/// Runs `action` and flushes what it printed. After an exception the result is zero and `failure` describes it.
template <class Action>
auto guarded(NativeFailure* failure, Action action) -> decltype(action()) {
    const auto note = [failure](NativeFailure::Kind kind, const char* message) {
        failure->kind = kind;
        std::snprintf(failure->message, sizeof failure->message, "%s", message);
    };
    decltype(action()) result{};
    *failure = {};
    try {
        result = action();
    } catch (const std::bad_alloc& error) {
        note(NativeFailure::kOutOfMemory, error.what());
    } catch (const std::exception& error) {
        note(NativeFailure::kOther, error.what());
    } catch (...) {
        note(NativeFailure::kOther, "unknown exception");
    }
    std::fflush(stdout);
    return result;
}

}  // namespace

VARNELT_EXPORT CVarneltCore* varnelt_create(NativeFailure* failure) {
    return guarded(failure, [] { return new CVarneltCore; });
}

VARNELT_EXPORT int varnelt_print_device_info(CVarneltCore* core, NativeFailure* failure) {
    return guarded(failure, [&] { return core->printDeviceInfo(); });
}

VARNELT_EXPORT void varnelt_clear_logo_unit(CVarneltCore* core, NativeFailure* failure) {
    guarded(failure, [&] {
        core->clearLogoUnit();
        return 0;
    });
}

VARNELT_EXPORT int varnelt_add_default_unit(CVarneltCore* core, Units series, int seriesLength, Units device,
                                            int deviceLength, Units board, int boardLength, Units resolution,
                                            int resolutionLength, Units source, int sourceLength, bool hmiPlus,
                                            NativeFailure* failure) {
    return guarded(failure, [&] {
        return core->addDefaultUnit(wide(series, seriesLength), wide(device, deviceLength), wide(board, boardLength),
                                    wide(resolution, resolutionLength), wide(source, sourceLength), hmiPlus);
    });
}

VARNELT_EXPORT int varnelt_add_append_unit(CVarneltCore* core, Units series, int seriesLength, Units platformName,
                                           int platformLength, Units resolution, int resolutionLength, Units source,
                                           int sourceLength, NativeFailure* failure) {
    return guarded(failure, [&] {
        return core->addAppendLogoUnit(wide(series, seriesLength), wide(platformName, platformLength),
                                       wide(resolution, resolutionLength), wide(source, sourceLength));
    });
}

VARNELT_EXPORT int varnelt_add_file(CVarneltCore* core, Units path, int pathLength, Units name, int nameLength,
                                    NativeFailure* failure) {
    return guarded(failure, [&] { return core->addFile2Osf3(wide(path, pathLength), wide(name, nameLength)); });
}

VARNELT_EXPORT int varnelt_make_logo_file(CVarneltCore* core, Units path, int pathLength, NativeFailure* failure) {
    return guarded(failure, [&] { return core->makeLogoFile(wide(path, pathLength)); });
}
