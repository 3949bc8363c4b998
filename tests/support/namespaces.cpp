/*
 * Runs a test a second time inside fresh namespaces by starting this same program under `unshare`,
 * filtered to that one test. The first process passes the names of its own namespaces in an
 * environment variable; the second sees that it is in others, and so runs the test's body. The
 * first then turns the second's exit status and printed text into its own verdict.
 */
#include "support/namespaces.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "support/support.h"

namespace support {
namespace {

namespace fs = std::filesystem;

/// A process with threads cannot enter a user namespace, and the thread sanitizer has one: hence the second process.
constexpr char kUnshare[] = "unshare --map-root-user --net --mount ";
/// Holds the namespaces that the inner process has left.
constexpr char kOuterVariable[] = "VARNELT_OUTER_NAMESPACES";

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string currentNamespaces() {
    return fs::read_symlink("/proc/self/ns/net").string() + fs::read_symlink("/proc/self/ns/mnt").string();
}

std::string shellWord(std::string_view text) {
    std::string word = "'";
    // A quote cannot stand inside single quotes, so the word is closed, an escaped quote added and
    // the word reopened: it's becomes 'it'\''s'.
    for (const char unit : text) word += unit == '\'' ? std::string("'\\''") : std::string(1, unit);
    return word + "'";
}

struct Run {
    bool succeeded = false;
    std::string output;
};

Run run(const std::string& command) {
    // The last character tells the outcome: `true` leaves "+", `false` leaves "-". As a printf
    // comes last, the shell's status is zero either way, and outputOf does not fail the test.
    std::string output = outputOf(command + " 2>&1 && printf + || printf -");
    const bool succeeded = output.ends_with('+');
    if (!output.empty()) output.pop_back();
    return {succeeded, output};
}

void rerunInside() {
    if (const Run probe = run(std::string(kUnshare) + "true"); !probe.succeeded) {
        if (environment("CI") == "true") FAIL() << "namespaces are not allowed: " << probe.output;
        GTEST_SKIP() << "namespaces are not allowed: " << probe.output;
    }
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const Run inner =
        run("env -u GTEST_OUTPUT -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX " + std::string(kOuterVariable) + "=" +
            shellWord(currentNamespaces()) + " " + kUnshare + shellWord(fs::read_symlink("/proc/self/exe").string()) +
            " --gtest_color=no --gtest_filter=" + shellWord(std::string(test.test_suite_name()) + "." + test.name()));
    ASSERT_TRUE(inner.succeeded) << inner.output;
    // A skipped test exits with zero too, so the text has to tell it from a passed one.
    if (inner.output.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << inner.output;
    EXPECT_THAT(inner.output, testing::HasSubstr("[  PASSED  ] 1 test"));
}

}  // namespace

bool inOwnNamespaces() {
    const std::string_view outer = environment(kOuterVariable);
    if (outer.empty() || outer == currentNamespaces()) {
        rerunInside();
        return false;
    }
    outputOf("ip link set lo up");
    return true;
}

}  // namespace support
