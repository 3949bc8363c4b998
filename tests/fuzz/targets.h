// The fuzz targets. Each gives any bytes to one family of readers, and requires what must hold whatever they are.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "support/support.h"

/// `assert`, in every kind of build.
#define REQUIRE(...) ((__VA_ARGS__) ? void() : fuzz::fail(#__VA_ARGS__, __FILE__, __LINE__))

namespace fuzz {

[[noreturn]] void fail(const char* condition, const char* file, int line);

/// A size to cut `input` into, most often a small one. The same input gives the same size, so that a finding repeats.
inline std::size_t pieceSizeFor(const std::string& input) {
    const std::size_t hash = std::hash<std::string>()(input);
    return 1 + (hash % (input.size() + 1) >> (hash >> 61));
}

/// A file that holds `input`, in a temporary folder in memory.
inline std::filesystem::path asFile(const std::string& input) {
    static const support::TempFolder folder("/dev/shm");
    support::put(folder.path() / "input", input);
    return folder.path() / "input";
}

void gzip(const std::string& input);
void zlib(const std::string& input);
void envelope(const std::string& input);
void text(const std::string& input);

void dns(const std::string& input);
void url(const std::string& input);
void httpHeader(const std::string& input);
void httpReply(const std::string& input);
void webSocketFrame(const std::string& input);

void ppm(const std::string& input);
void jpeg(const std::string& input);
void jpeg2000(const std::string& input);
void picture(const std::string& input);

}  // namespace fuzz
