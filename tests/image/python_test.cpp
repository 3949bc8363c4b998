/*
 * Runs picture conversions whose Python step is given small convlogo modules that fail, misbehave
 * or leave another picture, and checks return codes, printed text and the logo. A test chooses its
 * module with useModule, which points PYTHONPATH at it, and then calls makePaletteLogo, whose
 * error output stays in m_errors until the next call. The last test does its work in a child
 * process.
 */
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "image/fixture.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace support;
using testing::HasSubstr;

class PythonStep : public PictureTest {
protected:
    PythonStep() { put("source", noisyPixmap()); }

    void useModule(const std::string& text) {
        put("modules/convlogo.py", text);
        setenv("PYTHONPATH", (folder() / "modules").c_str(), 1);
    }

    // The old logo goes first, so that a logo found afterwards was made by this very call.
    int makePaletteLogo() {
        fs::remove("logo");
        int result = 0;
        m_errors = errorsPrintedBy([&] { result = convert(4, L"source", L"logo"); });
        return result;
    }

    const ScopedVariable m_modulePath{"PYTHONPATH", nullptr};
    std::string m_errors;
};

TEST_F(PythonStep, EachFailureHasItsCodeAndTheNextConversionWorks) {
    const struct {
        const char* module;
        int code;
        const char *message, *traceback;
    } cases[] = {
        {"import no_such_module", -1, "Can't find convImg Module\n", "no_such_module"},
        {"raise SystemExit(3)", -1, "Can't find convImg Module\n", "SystemExit"},
        {"", -2, "Can't find funftion (convLogoImg)\n", ""},
        {"convLogoImg = 7", -2, "Can't find funftion (convLogoImg)\n", ""},
        {"def convLogoImg(a, b): 1 / 0", -3, "", "line 1, in convLogoImg"},
        {"def convLogoImg(a, b): raise SystemExit(3)", -3, "", "SystemExit: 3"},
    };
    for (const auto& [module, code, message, traceback] : cases) {
        SCOPED_TRACE(module);
        useModule(module);
        EXPECT_EQ(makePaletteLogo(), -1);
        EXPECT_THAT(m_printed, testing::EndsWith(std::string("LINE = 123\n") + message));
        EXPECT_THAT(m_errors, HasSubstr(traceback));
        EXPECT_FALSE(fs::exists("logo"));
        // The conversion returns -1 whatever went wrong, so the step is called directly to tell
        // the cases apart: -1 for a failed import, -2 for a missing or uncallable function, -3 for
        // a call that raised.
        errorsPrintedBy([&, code = code] {
            printedBy([&] {
                EXPECT_EQ(m_converter.pyGeneratePng(), code);
                EXPECT_EQ(m_converter.generateImagePPM(), -2);
            });
        });
    }
    unsetenv("PYTHONPATH");
    EXPECT_EQ(makePaletteLogo(), 0);
    EXPECT_EQ(m_errors, "");
}

TEST_F(PythonStep, OnlyThePictureThatTheModuleLeavesCounts) {
    useModule("def convLogoImg(*arguments): print(arguments); return -1");
    EXPECT_EQ(makePaletteLogo(), 0);
    // The module's -1 is ignored and the noisy picture stays as it was, hence the complaint about
    // too many colours.
    EXPECT_THAT(m_printed, HasSubstr("LINE = 123\n('CurLoad.png', 'CurLoad.png')\n"));
    EXPECT_THAT(m_printed, HasSubstr("more than MAX_LOGO_COLOR colors"));

    useModule("from PIL import Image\ndef convLogoImg(a, b): Image.new('RGB', (3, 3), 'teal').save(b)");
    EXPECT_EQ(makePaletteLogo(), 0);
    // After 16 bytes come the colour count 1 in four little-endian bytes, teal as 00 80 80, and 40
    // * 24 codes of 32, which is palette index 0 plus 32.
    EXPECT_EQ(contentOf("logo").substr(16), fromHex("01000000008080") + std::string(40 * 24, 32));

    useModule("def convLogoImg(a, b): open(b, 'w').close()");
    EXPECT_EQ(m_converter.generateImagePPM(), -3);
}

TEST_F(PythonStep, AModuleWithNumpyRunsAfreshOnANewThreadEachTime) {
    // The collection empties Python's free lists, or numpy would leak memory from before the sanitizer looks away.
    useModule(
        "import gc\ngc.collect()\nimport numpy\n"
        "calls = []\ndef convLogoImg(a, b): calls.append(1); print('calls', numpy.sum(calls))");
    // A module kept from an earlier round would hold a longer list and print 2, then 3.
    for (int round = 0; round < 3; ++round) {
        std::thread([&] {
#ifdef __SANITIZE_ADDRESS__
            // The disabler works per thread, so it has to stand inside the one that imports numpy.
            const __lsan::ScopedDisabler importingNumpyLeaks;
#endif
            EXPECT_EQ(makePaletteLogo(), 0);
        }).join();
        EXPECT_THAT(m_printed, HasSubstr("calls 1\n"));
        EXPECT_EQ(m_errors, "");
    }
    EXPECT_FALSE(fs::exists("modules/__pycache__"));
}

TEST_F(PythonStep, NothingIsImportedFromTheCurrentFolder) {
    put("convlogo.py", "raise SystemExit");
    put("PIL.py", "raise SystemExit");
    for (const char* path : {"", ":/nowhere", "."}) {
        setenv("PYTHONPATH", path, 1);
        EXPECT_EQ(makePaletteLogo(), 0) << path << m_errors;
    }
}

// The interpreter starts once in a process, so this needs a new one.
TEST_F(PythonStep, StartsItsOwnInstallationAndLeavesTheHostAlone) {
    // In this style the child runs the test program anew instead of going on from a fork, so no
    // interpreter is running in it yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto inNewProcess = [this] {
        put("other/bin/python3", "");
        put("other/lib/python3.11/os.py", "");
        fs::permissions("other/bin/python3", fs::perms::owner_all);
        setenv("PATH", (folder() / "other/bin").c_str(), 1);
        setenv("PYTHONHOME", (folder() / "other").c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        constexpr int kSignals[] = {SIGINT, SIGPIPE, SIGXFSZ};
        for (const int number : kSignals) std::signal(number, SIG_DFL);

        useModule("import signal, PIL.Image\ndef convLogoImg(a, b): pass");
        bool alone = makePaletteLogo() == 0 && std::string(std::setlocale(LC_ALL, nullptr)) == "C";
        // std::signal returns the handler that was set before, so SIG_DFL here means that starting
        // Python did not replace it.
        for (const int number : kSignals) alone &= std::signal(number, SIG_DFL) == SIG_DFL;
        // _Exit runs no destructors, so the child removes its folder by hand.
        fs::remove_all(folder());
        std::_Exit(alone ? 0 : 1);
    };
    EXPECT_EXIT(inNewProcess(), testing::ExitedWithCode(0), "");
}

}  // namespace
