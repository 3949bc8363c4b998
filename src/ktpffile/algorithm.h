// The computations behind a container (see layout.h).
//
// Algorithm 0 is the only one that computes. Unless a routine says otherwise, any other number below 2 does no work
// and gives 0, while 2 and above is a bad argument, as is a null pointer. Bad arguments are told on standard output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quarn/digest/md5.h"

/// Fills a buffer with random printable ASCII characters. Returns 0, or -1 for a bad argument or a length below 1.
int algorithmProduceRandom(int nAlgorithm, char* pBuffer, int nLength);

/// Derives the 64-byte user-key block. Returns 0, -1 a bad argument or an empty random field, -2 a digest failed.
int algorithmUsrKey(int nAlgorithm, const std::string& sUsrKey, std::int64_t nCreationTime, const std::string& sRandom,
                    std::string& sKeyBlock);

/// Derives the 16-byte head key from the plain part of a header. Returns 0, or -1 for a bad argument.
int algorithmGetHeadKey(int nAlgorithm, const char* pHeader, char* pHeadKey);

/// Writes a length byte (255 for any longer text), the text and random fill, whatever the algorithm number.
/// Returns 0, or -1 unless there is room for at least one byte of fill.
int algorithmUsrOtherInfo(int nAlgorithm, const std::string& sText, char* pField, int nFieldLength);

/// XORs the repeated key over a buffer. Returns 0, -1 a key length of 0 (not told), -2 any other bad argument.
int algorithmEncryptionHeadData(int nAlgorithm, char* pBuffer, int nLength, const char* pKey, int nKeyLength);

/// Computes the 32-byte head check from the plain part of a header and its masked part as stored.
/// Returns 0, -1 a bad argument, -2 the HMAC failed, -3 an algorithm that does no work.
int getProduceHeadCheck(int nAlgorithm, const char* pHeader, const char* pMasked, char* pHeadCheck);

/// Deletes the output, even for an algorithm that does no work, and writes the payload behind a gap of `nHeadSize`
/// bytes: the listed paths below the source folder, or all of it for an empty list. Every byte of the payload also
/// goes into `pDigest`. After a failure the partial file stays.
/// Returns 0, -1 a bad or empty argument or an output that does not open, -2 the stream does not start (as for a
/// missing folder), -3 adding failed, -4 finishing failed.
int algorithmPayLoadTGZ(int nAlgorithm, const std::wstring& wsSourceDir, const std::vector<std::wstring>& vecFileList,
                        const std::wstring& wsOutFile, int nHeadSize, const std::string& sKeyBlock,
                        const std::string& sRandom, quarn::MD5_CTX* pDigest);
/// As above, into the open file `fd` at the offset `nHeadSize`, which neither deletes nor opens anything, and leaves
/// `fd` open. A negative `fd` is told as an output that does not open.
int algorithmPayLoadTGZ(int nAlgorithm, const std::wstring& wsSourceDir, const std::vector<std::wstring>& vecFileList,
                        int fd, int nHeadSize, const std::string& sKeyBlock, const std::string& sRandom,
                        quarn::MD5_CTX* pDigest);

/// Verifies the file check of a container whose path is in UTF-8; any algorithm but 0 only opens it.
/// Returns 0, -1 it does not open, -2 a read fails, -3 it is too short to be a container, -4 the check is wrong.
int algorithmCheckFile(int nAlgorithm, const std::string& sPath);
