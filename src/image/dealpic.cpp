#include "image/dealpic.h"

#include <utility>

#include "image/pictype.h"
#include "image/python.h"
#include "image/seriesplusandu.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/transfer.h"
#include "quarn/text/print.h"

using image::Format;

std::atomic<image::LayerToken> g_gdiplusToken;

namespace {

constexpr wchar_t kLoadedJpg[] = L"CurLoad.jpg";
constexpr wchar_t kLoadedPng[] = L"CurLoad.png";
constexpr wchar_t kLoadedBmp[] = L"CurLoad.bmp";
constexpr wchar_t kLoadedPpm[] = L"CurLoad.ppm";
constexpr wchar_t kLogoJpg[] = L"curTemp.jpg";
constexpr wchar_t kLogoBmp[] = L"logo.bmp";
constexpr wchar_t kLogoBin[] = L"logo.bin";

constexpr int kStepFailed = -7;

}  // namespace

CDealPic::CDealPic() { g_gdiplusToken = image::startPictureLayer(); }

CDealPic::~CDealPic() { image::stopPictureLayer(g_gdiplusToken); }

int CDealPic::generateLogo(int& nKmType, int nWidth, int nHeight, std::wstring wsPathSrc, std::wstring wsPathDst) {
    quarn::print("func = %s, nKmType = %d, LINE = %d\n", "CDealPic::generateLogo", nKmType, 123);
    if (wsPathSrc.empty() || wsPathDst.empty()) return -1;

    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nPicType = nKmType;
    m_wsPathSrc = std::move(wsPathSrc);
    m_wsPathDst = std::move(wsPathDst);
    switch (m_nPicType) {
        case image::kJpeg:
        case image::kJpegAsBin: return saveGeneralLogo();
        case image::kBitmap: return saveByKMPlus7300();
        case image::kResourceImage: return saveByFXFQ();
        case image::kPalette: return saveByPlusAndU();
        default: return -1;
    }
}

int CDealPic::saveGeneralLogo() {
    if (const int code = redrawSource(kLogoJpg, Format::Jpeg); code != 0) return code;
    return deliver(kLogoJpg);
}

int CDealPic::saveByKMPlus7300() {
    if (generateImage2Png() != 0) return -1;
    const image::Picture loaded = image::loadPicture(workFile(kLoadedPng));
    if (!loaded) return -2;
    if (!savePicture(resized(loaded, targetSize()), workFile(kLoadedBmp), Format::Bmp)) return -3;
    if (const int code = deliver(kLoadedBmp); code != 0) return code;
    platform::removeFile(workFile(kLoadedPng));
    return 0;
}

int CDealPic::saveByFXFQ() {
    if (const int code = redrawSource(kLogoBmp, Format::Bmp); code != 0) return code;
    if (generateBinFileFXQ(workFile(kLogoBmp), workFile(kLogoBin)) == 0) return -6;
    if (const int code = deliver(kLogoBin); code != 0) return code;
    platform::removeFile(workFile(kLogoBmp));
    return 0;
}

int CDealPic::saveByPlusAndU() {
    if (generateImagePPM() != 0) return -1;
    if (!CSeriesPlusAndU().GenerateBinFile(workFile(kLoadedPpm), workFile(kLogoBin))) return -6;
    if (const int code = deliver(kLogoBin); code != 0) return code;
    platform::removeFile(workFile(kLoadedPng));
    return 0;
}

int CDealPic::generateImage2Jpg() { return saveResizedSource(kLoadedJpg, Format::FineJpeg); }

int CDealPic::generateImage2Png() { return saveResizedSource(kLoadedPng, Format::Png); }

int CDealPic::generateImagePPM() {
    if (generateImage2Png() != 0) return -1;
    if (pyGeneratePng() != 0) return -2;
    const image::Picture loaded = image::loadPicture(workFile(kLoadedPng));
    if (!loaded) return -3;
    return savePicture(resized(loaded, targetSize()), workFile(kLoadedPpm), Format::Ppm) ? 0 : -4;
}

int CDealPic::pyGeneratePng() {
    const std::string file = platform::nativePath(workFile(kLoadedPng));
    switch (image::callPython("convlogo", "convLogoImg", file, file)) {
        case image::PythonResult::Done: return 0;
        case image::PythonResult::NoModule: quarn::print("Can't find convImg Module\n"); return -1;
        case image::PythonResult::NoFunction: quarn::print("Can't find funftion (convLogoImg)\n"); return -2;
        case image::PythonResult::Raised: break;
    }
    return -3;
}

std::wstring CDealPic::workFile(std::wstring name) const {
    // As a rule the destination does not exist yet, and then only its folder and its name can tell.
    const std::wstring dstFolder = platform::folderPrefix(m_wsPathDst);
    const auto isDestination = [&] {
        return platform::isSameFile(name, m_wsPathDst) ||
               (m_wsPathDst == dstFolder + name && platform::isSameFile(dstFolder + L".", L"."));
    };
    while (platform::isSameFile(name, m_wsPathSrc) || isDestination()) name.insert(0, 1, L'~');
    return name;
}

/// Returns 0, -1 the source does not load, -2 the work file is not saved.
int CDealPic::saveResizedSource(const std::wstring& name, Format format) const {
    const image::Picture source = image::loadSource(m_wsPathSrc, targetSize());
    if (!source) return -1;
    return savePicture(resized(source, targetSize()), workFile(name), format) ? 0 : -2;
}

/// The first half of types 1, 3 and 5: from the source through "CurLoad.jpg" to a work file. Returns a route's code.
int CDealPic::redrawSource(const std::wstring& name, Format format) {
    if (generateImage2Jpg() != 0) return -1;
    const image::Picture loaded = image::loadPicture(workFile(kLoadedJpg));
    return savePicture(resized(loaded, targetSize()), workFile(name), format) ? 0 : kStepFailed;
}

/// Moves a finished work file to the destination. Returns a route's code.
int CDealPic::deliver(const std::wstring& name) const {
    return platform::moveWithoutReplace(workFile(name), m_wsPathDst) ? 0 : kStepFailed;
}
