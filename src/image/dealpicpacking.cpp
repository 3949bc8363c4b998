/*
 * Packs a logo's description into a package, and fills, empties and reads around one scratch
 * folder. Copying creates that folder when needed, and deleting removes it with whatever was
 * copied there.
 */
#include "apiwrap/apiwrap.h"
#include "image/dealpic.h"
#include "package/description.h"
#include "package/scratch.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/transfer.h"
#include "quarn/file/read.h"

int CDealPic::packHmiLogo(const std::wstring& wsOutFileName) const {
    const std::string json = package::toJson(package::describeLogo(m_nWidth, m_nHeight));
    return package::writeDescribedPackage(wsOutFileName, scratch::kFolder, json);
}

int CDealPic::copyFile2TempDir(const std::wstring& wsDst, const std::wstring& wsSrc) {
    if (wsDst.empty() || wsSrc.empty() || !scratch::isFileName(wsDst)) return -1;
    const std::wstring destination = ApiWrap::GetFullPathNameW(scratch::kFolder + wsDst);
    // An empty full path counts as failure here, so nothing on disk has been touched when -1 or -2
    // comes back.
    if (destination.empty()) return -2;
    // As at the start of a job: the link goes, and the folder is made in its place.
    if (platform::isLink(scratch::kFolder)) scratch::removeFolder();
    if (!platform::makeParentFolders(destination)) return -3;
    return platform::copyFile(ApiWrap::GetFullPathNameW(wsSrc), destination) ? 0 : -4;
}

int CDealPic::deleteTempDir() {
    scratch::removeFolder();
    return 0;
}

int CDealPic::readFileData(const std::wstring& sFilePath, std::string& sFileData) {
    // Any negative result becomes -1, and zero or more counts as success.
    return quarn::readFile(sFilePath, sFileData, 0) < 0 ? -1 : 0;
}
