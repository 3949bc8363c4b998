#include "quarn/file/read.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "platform/file.h"
#include "quarn/file/file.h"
#include "quarn/file/narrowpath.h"
#include "quarn/handup.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

using detail::widePath;
using detail::withWidePath;

constexpr int kMinReadBuffer = 65536;

struct Freer {
    void operator()(char* buffer) const { std::free(buffer); }
};
using MallocBuffer = std::unique_ptr<char, Freer>;

/// A file that is open for reading at a position.
struct Source {
    Source(const std::wstring& path, long long offset, int origin) {
        int fd = -1;
        long long position = 0, size = 0;
        code = locateFile64(path, true, false, offset, origin, &fd, &position, &size);
        file = platform::Descriptor(fd);
        remaining = std::max(size - position, 0LL);
    }

    int code;  ///< Of `locateFile64`.
    platform::Descriptor file;
    long long remaining;
};

/// Returns 0, -1 a read fails or the buffer cannot be had, -2 a full piece was refused (told with `refusal`), -3 the
/// shorter one was.
int deliverPieces(int fd, long long remaining, int chunkSize, const FuncOnOutput& funcOnOutput, const char* refusal) {
    if (remaining <= 0) return 0;
    const int capacity = static_cast<int>(std::min<long long>(std::max(chunkSize, kMinReadBuffer), remaining));
    const int piece = std::min(capacity, chunkSize);
    // The caller chooses the size, and a host process must not end for want of memory.
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[capacity]);
    if (!buffer) return -1;

    int held = 0;
    while (remaining > 0) {
        const long long count = platform::readSome(fd, &buffer[held], std::min<long long>(capacity - held, remaining));
        if (count <= 0) return -1;
        remaining -= count;
        held += static_cast<int>(count);

        const char* next = buffer.get();
        for (; held >= piece; held -= piece, next += piece) {
            const int nProcessedBytes = funcOnOutput(next, piece);
            if (nProcessedBytes < 0) {
                print(refusal, nProcessedBytes);
                return -2;
            }
            if (nProcessedBytes < piece) return 0;
        }
        std::memmove(buffer.get(), next, held);
    }
    return held > 0 && funcOnOutput(buffer.get(), held) < 0 ? -3 : 0;
}

}  // namespace

int readFile(const std::wstring& path, int nOffset, int nOrigin, int nSize, char** ppBuf, int nMaxSize) {
    if (!ppBuf) return -1;
    const Source source(path, nOffset, nOrigin);
    if (source.code < 0) return source.code == -4 ? -3 : -2;
    const long long count = nSize > 0 ? std::min<long long>(nSize, source.remaining) : source.remaining;
    if (count > (nMaxSize > 0 ? nMaxSize : INT_MAX)) return -4;
    if (count == 0) return 0;

    MallocBuffer buffer(static_cast<char*>(std::malloc(count)));
    if (!buffer) return -5;
    if (!platform::readAll(source.file.get(), buffer.get(), count)) return -6;
    *ppBuf = buffer.release();
    return static_cast<int>(count);
}

int readFile(const std::string& path, int nOffset, int nOrigin, int nSize, char** ppBuf, int nMaxSize) {
    return readFile(widePath(path), nOffset, nOrigin, nSize, ppBuf, nMaxSize);
}

int readFile(const std::wstring& path, char** ppBuf, int nMaxSize) {
    return readFile(path, 0, SEEK_SET, -1, ppBuf, nMaxSize);
}

int readFile(const std::string& path, char** ppBuf, int nMaxSize) { return readFile(widePath(path), ppBuf, nMaxSize); }

int readFile(const std::wstring& path, int nOffset, int nOrigin, int nSize, std::string& data, int nMaxSize) {
    char* bytes = nullptr;
    const int count = readFile(path, nOffset, nOrigin, nSize, &bytes, nMaxSize);
    const MallocBuffer owner(bytes);
    if (count < 0) return detail::handUp(count);
    try {
        data = std::string_view(bytes, count);
    } catch (const std::bad_alloc&) {
        return detail::handUp(-5);
    }
    return count;
}

int readFile(const std::string& path, int nOffset, int nOrigin, int nSize, std::string& data, int nMaxSize) {
    return readFile(widePath(path), nOffset, nOrigin, nSize, data, nMaxSize);
}

int readFile(const std::wstring& path, std::string& data, int nMaxSize) {
    return readFile(path, 0, SEEK_SET, -1, data, nMaxSize);
}

int readFile(const std::string& path, std::string& data, int nMaxSize) {
    return readFile(widePath(path), data, nMaxSize);
}

int readFilePart(const std::wstring& path, long long llOffset, int nOrigin, int nSize, std::string& data) {
    const Source source(path, llOffset, nOrigin);
    if (source.code < 0) return -1;
    if (nSize < 0) return -2;
    try {
        data.resize(std::min<long long>(nSize, source.remaining));
    } catch (const std::bad_alloc&) {
        return -2;
    }
    return platform::readAll(source.file.get(), data.data(), data.size()) ? 0 : -2;
}

int readFilePart(const std::string& path, long long llOffset, int nOrigin, int nSize, std::string& data) {
    return withWidePath(path,
                        [&](const std::wstring& wide) { return readFilePart(wide, llOffset, nOrigin, nSize, data); });
}

int readFile64(const std::wstring& path, long long llOffset, int nOrigin, int nChunkSize, FuncOnOutput funcOnOutput) {
    if (nChunkSize < 1 || !funcOnOutput) return -1;
    const Source source(path, llOffset, nOrigin);
    if (source.code < 0) return -2;
    const int result = deliverPieces(source.file.get(), source.remaining, nChunkSize, funcOnOutput,
                                     "readFile64 funcOnOutput's nProcessedBytes = %d\n");
    return detail::handUp(result, 2);
}

int readFile64(const std::string& path, long long llOffset, int nOrigin, int nChunkSize, FuncOnOutput funcOnOutput) {
    return withWidePath(path, [&](const std::wstring& wide) {
        return readFile64(wide, llOffset, nOrigin, nChunkSize, std::move(funcOnOutput));
    });
}

int readFile64(const std::wstring& path, int nChunkSize, FuncOnOutput funcOnOutput) {
    return readFile64(path, 0, SEEK_SET, nChunkSize, std::move(funcOnOutput));
}

int readFile64(const std::string& path, int nChunkSize, FuncOnOutput funcOnOutput) {
    return readFile64(path, 0, SEEK_SET, nChunkSize, std::move(funcOnOutput));
}

int readFile64(int fd, int nChunkSize, FuncOnOutput funcOnOutput, long long llMaxLen) {
    if (fd < 0 || nChunkSize < 1 || !funcOnOutput) return -1;
    const long long size = getFileSize64(fd);
    if (size < 0) return -2;
    long long remaining = size - platform::seekFile(fd, 0, SEEK_CUR);
    if (llMaxLen > 0) remaining = std::min(remaining, llMaxLen);
    const int result = deliverPieces(fd, remaining, nChunkSize, funcOnOutput, "readFile64 funcOnOutput error %d\n");
    return detail::handUp(result, 1);
}

}  // namespace quarn
