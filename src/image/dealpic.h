#pragma once

#include <atomic>
#include <string>

#include "image/picture/picture.h"

/// Written by every constructor of `CDealPic` and handed back by every destructor.
extern std::atomic<image::LayerToken> g_gdiplusToken;

/// Turns a picture into one boot logo.
///
/// The routes go through work files in the current folder, so a process runs one conversion at a time, on any
/// thread. The names are "CurLoad.jpg", "CurLoad.png", "CurLoad.bmp", "CurLoad.ppm", "curTemp.jpg", "logo.bmp" and
/// "logo.bin"; one that is the source or the destination gets "~" before it for that conversion. A file or a link
/// that has the name of a work file is replaced, and never written through; a folder fails the step.
class CDealPic {
public:
    CDealPic();
    CDealPic(const CDealPic&) = delete;
    CDealPic& operator=(const CDealPic&) = delete;
    ~CDealPic();

    /// Writes the logo of picture type `nKmType` (pictype.h) to `wsPathDst`, which must not exist. A failure leaves
    /// the destination as it was, and the source is never changed.
    /// Returns the result of the type's route, or -1 for an empty path or a number that is no picture type.
    int generateLogo(int& nKmType, int nWidth, int nHeight, std::wstring wsPathSrc, std::wstring wsPathDst);

    // The routes, which take the size and the paths of the last `generateLogo`. Each returns 0, -1 its first work
    // file was not made (a bad source or size above all), -7 a step without a code of its own failed, such as the
    // move to the destination, or a code named here.

    /// Types 1 and 5. -2 to -5 stand for a missing encoder here and for type 3, and cannot arise: it is linked in.
    int saveGeneralLogo();
    /// Type 2. -2 "CurLoad.png" does not load, -3 the BMP is not saved.
    int saveByKMPlus7300();
    /// Type 3. -6 the resource image is not written.
    int saveByFXFQ();
    /// Type 4. -1 for any failure of `generateImagePPM`, -6 the palette file is not written.
    int saveByPlusAndU();

    // Their steps.

    /// Saves the resized source as "CurLoad.jpg" or "CurLoad.png". Returns 0, -1 it does not load, -2 it is not saved.
    int generateImage2Jpg();
    int generateImage2Png();
    /// Saves the resized source, reduced to a palette, as "CurLoad.ppm". Returns 0, -1 `generateImage2Png` failed,
    /// -2 `pyGeneratePng` failed, -3 what that left does not load, -4 it is not saved.
    int generateImagePPM();
    /// Has `convLogoImg` of the Python module "convlogo" rewrite "CurLoad.png" (see python.h).
    /// Returns 0, -1 the module is missing or does not load, -2 the function is missing, -3 it raised an exception.
    int pyGeneratePng();
    /// Wraps a BMP file in a resource image, which replaces a file or a link of that name. Returns 1, or 0 unless
    /// that was written whole.
    int generateBinFileFXQ(std::wstring bmpFilePath, std::wstring objFilePath);

    // Packing without a job, straight from the scratch folder (package/scratch.h).

    /// Writes an ".osf3" package whose description has the size of the last conversion, but no board type or masks.
    /// Returns 0, or -1 to -5 as `package::writeDescribedPackage`.
    int packHmiLogo(const std::wstring& wsOutFileName) const;
    /// Copies a file into the scratch folder, and makes the folders that it needs. Returns 0, -1 an empty text or a
    /// name that `scratch::isFileName` refuses, -2 it has no full path, -3 a folder cannot be made, -4 the copy failed.
    /// Nothing is written through a link in the place of the scratch folder: one that leads to a folder is replaced
    /// by a folder, and any other gives -3.
    static int copyFile2TempDir(const std::wstring& wsDst, const std::wstring& wsSrc);
    /// Removes the scratch folder, as far as it can. Returns 0.
    static int deleteTempDir();
    /// Reads a whole file. Returns 0 or -1.
    static int readFileData(const std::wstring& sFilePath, std::string& sFileData);

private:
    image::Size targetSize() const { return {m_nWidth, m_nHeight}; }
    std::wstring workFile(std::wstring name) const;
    int saveResizedSource(const std::wstring& name, image::Format format) const;
    int redrawSource(const std::wstring& name, image::Format format);
    int deliver(const std::wstring& name) const;

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPicType = 0;
    std::wstring m_wsPathSrc;
    std::wstring m_wsPathDst;
};
