#include <climits>
#include <exception>
#include <mutex>
#include <optional>

#include "image/picture/codecs.h"
#include "platform/file.h"
#include "quarn/file/read.h"

namespace image {
namespace {

/// Empty when there is nothing to read. Only a regular file is opened: a pipe or a device may never answer.
std::string contentOf(const std::wstring& path) {
    const auto status = platform::fileStatus(path);
    if (!status || !platform::isRegularFile(*status) || status->st_size > INT_MAX) return {};
    std::string file;
    if (quarn::readFilePart(path, 0, SEEK_SET, static_cast<int>(status->st_size), file) != 0) return {};
    return file;
}

/// A JPEG decodes much faster at a half, a quarter or an eighth of its size, but that is a coarse filter. So the
/// last halving is left to `resized`, except in a picture so large that it would take most of the time.
int reductionFor(std::string_view file, Size target) {
    constexpr int kMaxReduction = 8;
    constexpr std::int64_t kManyPixels = 8'000'000;
    if (!isJpeg(file)) return 1;

    const JpegHeader header = readJpegHeader(file);
    Size size = uprightSize(header.size, header.orientation);
    int reduction = 1;
    for (; reduction < kMaxReduction; reduction *= 2) {
        const int margin = size.pixels() > kManyPixels ? 1 : 2;
        size = {size.width / 2, size.height / 2};
        if (size.width / margin < target.width || size.height / margin < target.height) break;
    }
    return reduction;
}

Picture decode(std::string_view file, int reduction) {
    if (file.empty()) return {};
    if (isJpeg(file)) return upright(decodeJpeg(file, reduction), readJpegHeader(file).orientation);
    if (isJpeg2000(file)) return decodeJpeg2000(file);
    return decodeWithQt(file);
}

/// The last source. It is known by its bytes, since a name and a time of writing can stay when the picture changes.
class SourceMemory {
public:
    Picture decoded(std::string file, int reduction) {
        const std::lock_guard lock(m_mutex);
        if (m_last && m_last->reduction == reduction && m_last->file == file) return m_last->picture;
        m_last.reset();
        Picture picture = decode(file, reduction);
        if (picture && file.size() + picture.rowBytes() * picture.height() <= kMaxBytes) {
            m_last = Entry{std::move(file), reduction, picture};
        }
        return picture;
    }

    LayerToken start() {
        const std::lock_guard lock(m_mutex);
        return ++m_period;
    }

    void stop(LayerToken token) {
        const std::lock_guard lock(m_mutex);
        if (token == m_period) m_last.reset();
    }

private:
    static constexpr std::size_t kMaxBytes = 64 << 20;

    struct Entry {
        std::string file;
        int reduction;
        Picture picture;
    };

    std::mutex m_mutex;
    std::optional<Entry> m_last;
    LayerToken m_period = 0;
};

SourceMemory& sourceMemory() {
    static SourceMemory memory;
    return memory;
}

}  // namespace

Picture loadPicture(const std::wstring& path) try { return decode(contentOf(path), 1); } catch (const std::exception&) {
    return {};
}

Picture loadSource(const std::wstring& path, Size target) try {
    std::string file = contentOf(path);
    const int reduction = reductionFor(file, target);
    return sourceMemory().decoded(std::move(file), reduction);
} catch (const std::exception&) {
    return {};
}

LayerToken startPictureLayer() { return sourceMemory().start(); }

void stopPictureLayer(LayerToken token) { sourceMemory().stop(token); }

}  // namespace image
