// What a small file server needs to answer a request.
#pragma once

#include <cstdint>
#include <string>

#include "quarn/http/httpheader.h"

namespace quarn {

/// "Sun, 06 Nov 1994 08:49:37 GMT", in any locale, for now or for seconds since the epoch.
/// Empty for an instant that `epochToUtc` refuses.
std::string httpDate();
std::string httpDate(std::int64_t nSeconds);

/// The word for 200, 206, 304, 400 or 404; "null" for any other status.
std::string httpStatusText(int nStatus);

/// Both numbers joined by "-". Returns 0.
int makeETag(int nFirst, std::int64_t nSecond, std::string& sETag);

/// Sets the status line, the fields that describe a file, one that lets pages of any origin read it, and then
/// `pExtraFields`, which may be null. `nFileSize` goes into the ETag, so that all parts of a file share one.
/// Returns 0, or -1 for no ETag or a text with a CR, LF or NUL, which leaves `header` alone.
int makeFileResponseHeader(int nStatus, const std::string& sContentType, int nFileSize, int nContentLength,
                           std::int64_t nModified, CHttpHeader& header, const HttpFields* pExtraFields);

/// What follows "filename=" and any '"', up to the next '"'. It is the sender's text, and may be any path.
/// Returns 0, -1 no Content-Disposition field, -2 no "filename=" in it.
int fileNameFromDisposition(const CHttpHeader& header, std::string& sFileName);

/// Print a whole reply on standard output. They return 0, or -1 when it was not all written.
/// A file name with a CR, LF, NUL or '"' gives -1 before anything is printed.
int writeFileResponse(int nStatus, const std::string& sBody, const std::string& sFileName);
int writeTextResponse(int nStatus, const std::string& sBody);
int writeXmlResponse(int nStatus, const std::string& sBody);

}  // namespace quarn
