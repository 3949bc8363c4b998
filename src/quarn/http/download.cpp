#include "quarn/http/download.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/path.h"
#include "quarn/digest/md5.h"
#include "quarn/file/file.h"
#include "quarn/file/narrowpath.h"
#include "quarn/file/pathparts.h"
#include "quarn/http/fields.h"
#include "quarn/http/httpclient.h"
#include "quarn/text/codepage.h"
#include "quarn/text/numbers.h"
#include "quarn/text/print.h"
#include "quarn/text/strings.h"

namespace quarn {
namespace {

using detail::fieldValue;
using detail::statusOf;

constexpr std::size_t kHashDigits = 32;

void deleteOrReport(const std::wstring& path, const std::wstring& shownName) {
    if (deleteFile(path) == 0) return;
    const int error = errno;
    print("[ERROR] downloadFile.remove %s error %d(%s)\n", shownName, error, std::strerror(error));
}

bool isCoded(const CHttpHeader& reply) {
    const std::string coding = fieldValue(reply, "Content-Encoding");
    return !coding.empty() && !equalsIgnoreCase(coding, "identity");
}

/// The fields of an error page say nothing about the resource.
bool carriesResource(const CHttpHeader& reply) {
    return statusOf(reply) == detail::kStatusOk || statusOf(reply) == detail::kStatusPartialContent;
}

/// The 1000 of "Content-Range: bytes 100-149/1000".
std::optional<std::int64_t> completeLength(const CHttpHeader& reply) {
    const std::string range = fieldValue(reply, "Content-Range");
    return detail::parseByteCount(range.substr(range.find('/') + 1));
}

/// Deletes what downloads of other versions to the same target have left beside `partial`.
void sweepOtherVersions(const std::wstring& partial) {
    const std::wstring folder = platform::folderPrefix(partial);
    const std::wstring own = getFileName(partial);
    const std::wstring stem = own.substr(0, own.size() - kHashDigits);
    // Not listDir64, which changes the current folder under the feet of other threads.
    const auto names = platform::listFolder(folder.empty() ? L"." : folder);
    if (!names) return;
    for (const std::wstring& name : *names) {
        if (name == own || name.size() != own.size() || !name.starts_with(stem)) continue;
        if (isHex(wstring2string(name.substr(stem.size())))) deleteOrReport(folder + name, name);
    }
}

/// One call of `downloadFile`. Its steps return 0 or that function's failure.
class Download {
public:
    Download(std::string url, std::string target, FuncOnDownloadProgress funcOnProgress)
        : m_url(std::move(url)), m_target(std::move(target)), m_funcOnProgress(std::move(funcOnProgress)) {}

    int configure(const UrlParams& params, const std::string& localInterface);
    /// Learns the version and the size of the resource.
    int inquire();
    /// Makes the partial file complete.
    int fetch();
    int commit() const;

    const CHttpHeader& reply() const { return m_reply; }

private:
    bool openPartial();
    std::int64_t resumeOffset();
    int getFrom(std::int64_t offset);
    bool partialHasFullSize(std::int64_t size) const;
    bool replyIsOtherVersion() const;
    void report(std::int64_t position) const;
    void dropPartial() const;

    const std::string m_url;
    const std::string m_target;
    const FuncOnDownloadProgress m_funcOnProgress;
    CHttpClientV1 m_client;
    CHttpHeader m_reply;
    std::string m_eTag;
    std::optional<std::int64_t> m_total;
    std::string m_partial;
    platform::Descriptor m_file;
};

int Download::configure(const UrlParams& params, const std::string& localInterface) {
    if (m_client.addUrlParams(params) < 0) {
        print("add addUrlParams error\n");
        return -1;
    }
    if (m_client.setInterface(localInterface) < 0) {
        print("set interface error\n");
        return -2;
    }
    // A range counts coded bytes, and the partial file holds plain ones.
    return m_client.addHeader("Accept-Encoding", "identity");
}

int Download::inquire() {
    if (const int result = m_client.head(m_url, m_reply); result < 0) {
        print("get http head error %d\n", result);
        return -3;
    }
    m_reply.print();

    if (m_reply.getHeader("ETag", m_eTag) < 0) {
        print("get http param ETag error\n");
        return -4;
    }
    m_total = detail::contentLength(m_reply);
    if (m_funcOnProgress && !m_total) {
        print("get http param Content-Length error\n");
        return -5;
    }
    std::string hash;
    if (md5Hex(m_eTag, hash) < 0) return -6;
    m_partial = m_target + '@' + hash;
    return 0;
}

int Download::fetch() {
    sweepOtherVersions(detail::widePath(m_partial));
    if (!openPartial()) return -8;
    const std::int64_t offset = resumeOffset();
    if (offset < 0) return -8;
    if (offset == 0 || offset != m_total) return getFrom(offset);
    report(offset);
    return 0;
}

/// Anyone who knows the URL can work out the name of the partial file, so only a file of the caller's own that has no
/// other name is continued there. Anything else makes way for a fresh file where it holds nothing of anyone's: a file
/// or a link at that name, or an empty folder.
bool Download::openPartial() {
    const std::wstring path = detail::widePath(m_partial);
    m_file.close();  // Here, and not after the open, whose `errno` is asked.
    m_file = platform::openFile(path, {.write = true, .own = true});
    if (m_file) return true;
    // A want of descriptors or memory passes, and the partial file is kept for a later call.
    if (platform::openFailedForNow(path)) return false;
    platform::removeEmptyFolder(path);  // `replace` removes a file or a link.
    platform::makeParentFolders(path);
    m_file = platform::openFile(path, {.write = true, .replace = true});
    return static_cast<bool>(m_file);
}

/// Drops a partial file that cannot be continued. Returns -1 when no fresh one takes its place.
std::int64_t Download::resumeOffset() {
    const std::int64_t size = platform::seekFile(m_file.get(), 0, SEEK_END);
    if (size <= 0 || (!isCoded(m_reply) && size <= m_total.value_or(size))) return size;
    dropPartial();
    return openPartial() ? 0 : -1;
}

int Download::getFrom(std::int64_t offset) {
    if (m_client.setRange(offset, -1) < 0) {
        print("set http range error\n");
        return -7;
    }
    m_reply.clear();
    const auto onProgress = [this](std::int64_t position) {
        if (replyIsOtherVersion()) return m_client.stop();
        report(position);
        return 0;
    };
    std::int64_t reached = offset;
    const int result = detail::requestToOpenFile(m_client, kHttpGet, m_url, m_file.get(), reached, m_reply, onProgress);

    // A range that the server finds beyond the end, or ignores, would fail every later call too.
    const bool beyondEnd = statusOf(m_reply) == detail::kStatusRangeNotSatisfiable;
    const bool rangeIgnored = offset > 0 && statusOf(m_reply) == detail::kStatusOk;
    // So would a part that does not say that it begins where the partial file ends.
    const bool partElsewhere = offset > 0 && statusOf(m_reply) == detail::kStatusPartialContent &&
                               detail::firstByteOf(fieldValue(m_reply, "Content-Range")) != offset;
    // A coded body is of use only as a whole: its check comes last, and no plain bytes fit onto a part of it.
    const bool codedPart = carriesResource(m_reply) && isCoded(m_reply) && (offset > 0 || result < 0);
    // An empty partial file is of no use to the next call.
    const bool nothingCame = result < 0 && reached == 0;
    if (replyIsOtherVersion() || beyondEnd || rangeIgnored || partElsewhere || codedPart || nothingCame) {
        dropPartial();
        return -8;
    }
    const bool complete = result == 0 && (offset == 0 || partialHasFullSize(reached));
    // The system may tell only at the close that written bytes are lost.
    return m_file.close() && complete ? 0 : -8;
}

/// A server may answer an open-ended range with less than the rest. True when it has told no size.
bool Download::partialHasFullSize(std::int64_t size) const {
    const auto total = m_total ? m_total : completeLength(m_reply);
    return !total || size == *total;
}

bool Download::replyIsOtherVersion() const {
    if (!carriesResource(m_reply)) return false;
    std::string eTag;
    return m_reply.getHeader("ETag", eTag) == 0 && trimView(eTag) != trimView(m_eTag);
}

void Download::report(std::int64_t position) const {
    if (m_funcOnProgress) m_funcOnProgress(position, m_total.value_or(0));
}

void Download::dropPartial() const {
    const std::wstring path = detail::widePath(m_partial);
    deleteOrReport(path, path);
}

int Download::commit() const {
    if (renameFile(m_partial, m_target) == 0) return 0;
    dropPartial();
    return -9;
}

}  // namespace

int downloadFile(const std::string& sUrl, const std::string& sPath, FuncOnDownloadProgress funcOnProgress,
                 CHttpHeader* pResponse, const UrlParams& mapParams, const std::string& sInterface) {
    Download download(sUrl, sPath, std::move(funcOnProgress));
    if (const int result = download.configure(mapParams, sInterface); result < 0) return result;
    if (const int result = download.inquire(); result < 0) return result;
    if (const int result = download.fetch(); result < 0) return result;
    if (const int result = download.commit(); result < 0) return result;
    if (pResponse) *pResponse = download.reply();
    return 0;
}

int downloadFile(const std::string& sUrl, const std::string& sPath, const UrlParams& mapParams,
                 const std::string& sInterface) {
    return downloadFile(sUrl, sPath, {}, nullptr, mapParams, sInterface);
}

}  // namespace quarn
