#include "quarn/file/textfile.h"

#include <algorithm>
#include <istream>
#include <string_view>

#include "platform/file.h"
#include "quarn/file/narrowpath.h"
#include "quarn/file/read.h"
#include "quarn/text/print.h"
#include "quarn/text/strings.h"

namespace quarn {
namespace {

using namespace std::string_view_literals;
using detail::withWidePath;

constexpr int kLineBufferSize = 4096;
constexpr int kMaxTextFileSize = 16 * 1024 * 1024;

struct Mark {
    std::string_view name;
    std::string_view bytes;
    EnumEncodingType encoding;
};

// The first that fits counts, and the mark of UTF-32LE begins with that of UTF-16LE.
constexpr Mark kMarks[] = {
    {"UTF-8", "\xEF\xBB\xBF", kEncodingUtf8},         {"UTF-32LE", "\xFF\xFE\0\0"sv, kEncodingUnknown},
    {"UTF-16LE", "\xFF\xFE", kEncodingUtf16LE},       {"UTF-16BE", "\xFE\xFF", kEncodingUtf16BE},
    {"UTF-32BE", "\0\0\xFE\xFF"sv, kEncodingUnknown},
};
constexpr Mark kNoMark = {"", "", kEncodingUnknown};

const Mark& markOf(std::string_view data) {
    const auto* mark = std::ranges::find_if(kMarks, [&](const Mark& row) { return data.starts_with(row.bytes); });
    return mark != std::end(kMarks) ? *mark : kNoMark;
}

int markLength(const std::string& data) { return data.size() < 2 ? -1 : static_cast<int>(markOf(data).bytes.size()); }

template <class... Receiver>
int readLinesAt(const std::wstring& path, const Receiver&... receiver) {
    const platform::Stream file = platform::openStream(path, {.read = true});
    if (!file) return -1;
    const int count = readFileLines(file.get(), receiver...);
    return count < 0 ? -2 : count;
}

template <class... Receiver>
int readLinesAt(const std::string& path, const Receiver&... receiver) {
    return withWidePath(path, [&](const std::wstring& wide) { return readLinesAt(wide, receiver...); });
}

void appendLines(const std::string& text, std::string_view lineEnd, std::list<std::string>& lines) {
    for (std::size_t start = 0, end = 0; (start = text.find_first_not_of("\r\n", end)) != text.npos;) {
        end = text.find_first_of("\r\n", start);
        lines.emplace_back(text, start, end - start) += lineEnd;
    }
}

}  // namespace

int detectBom(const std::string& data, std::string& name) {
    const int length = markLength(data);
    if (length > 0) name = markOf(data).name;
    return length;
}

int detectBomEncoding(const std::string& data, int* pType) {
    if (pType) *pType = markOf(data).encoding;
    return markLength(data);
}

int readFileLines(std::FILE* file, std::function<void(const char*)> fnLine) {
    if (!file) return -1;
    int count = 0;
    for (char buffer[kLineBufferSize]; std::fgets(buffer, sizeof buffer, file);) {
        char* line = buffer + (count == 0 ? markOf(buffer).bytes.size() : 0);
        if (*trimLineEnd(line) == '\0') continue;
        if (fnLine) fnLine(line);
        ++count;
    }
    return std::ferror(file) ? -1 : count;
}

int readFileLines(std::FILE* file, void (*fnLine)(const char* line, int nUser), int nUser) {
    return readFileLines(file, [&](const char* line) {
        if (fnLine) fnLine(line, nUser);
    });
}

int readFileLines(std::FILE* file, std::list<std::string>* pLines) {
    if (pLines) pLines->clear();
    return readFileLines(file, [&](const char* line) {
        if (pLines) pLines->emplace_back(line);
    });
}

int readFileLines(const std::wstring& path, std::function<void(const char*)> fnLine) {
    return readLinesAt(path, fnLine);
}

int readFileLines(const std::wstring& path, void (*fnLine)(const char* line, int nUser), int nUser) {
    return readLinesAt(path, fnLine, nUser);
}

int readFileLines(const std::wstring& path, std::list<std::string>* pLines) { return readLinesAt(path, pLines); }

int readFileLines(const std::string& path, std::function<void(const char*)> fnLine) {
    return readLinesAt(path, fnLine);
}

int readFileLines(const std::string& path, void (*fnLine)(const char* line, int nUser), int nUser) {
    return readLinesAt(path, fnLine, nUser);
}

int readFileLines(const std::string& path, std::list<std::string>* pLines) { return readLinesAt(path, pLines); }

int readTextFile(const std::wstring& path, std::list<std::string>* pLines, bool bNoLineEnd) {
    std::string text;
    if (!pLines || readFile(path, text, kMaxTextFileSize) < 0) return -1;
    if (text.size() < 2) return -2;
    const Mark& mark = markOf(text);
    const EnumEncodingType encoding = mark.encoding != kEncodingUnknown ? mark.encoding : detectEncoding(text);
    if (encoding == kEncodingUnknown) return -3;

    text.erase(0, mark.bytes.size());
    pLines->clear();
    if (convertEncoding(encoding, kEncodingUtf8, text, text) < 0) {
        print("encode error\n");
        return -4;
    }
    appendLines(text, bNoLineEnd ? "" : "\r\n", *pLines);
    return 0;
}

int readTextFile(const std::string& path, std::list<std::string>* pLines, bool bNoLineEnd) {
    return withWidePath(path, [&](const std::wstring& wide) { return readTextFile(wide, pLines, bNoLineEnd); });
}

int readTextFile(const std::wstring& path, std::iostream& out, bool bNoLineEnd) {
    std::list<std::string> lines;
    if (readTextFile(path, &lines, bNoLineEnd) < 0) return -1;
    for (const std::string& line : lines) out << line;
    return 0;
}

int readTextFile(const std::string& path, std::iostream& out, bool bNoLineEnd) {
    return withWidePath(path, [&](const std::wstring& wide) { return readTextFile(wide, out, bNoLineEnd); });
}

}  // namespace quarn
