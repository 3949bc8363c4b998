#include "quarn/lua/luastrings.h"

#include <fstream>
#include <sstream>

#include "support/support.h"

namespace {

using namespace std::string_literals;
using Strings = std::list<std::string>;
using LuaStrings = support::InTempFolder;

TEST_F(LuaStrings, ListsWhatIsLoadedOrStoredInAGlobal) {
    const std::string longText(100, 'x');
    const std::pair<std::string, Strings> cases[] = {
        {"", {}},
        {R"(local a = "x\ty" print("hi"))", {R"(x\ty)", "hi"}},
        {"x = 'v' y = 'v' z = 1 local n, empty = 2.5, ''", {"v", "v"}},
        {"t.k = 'w' local u = {key = 'value'} return u == 'other'", {}},
        {"local s = '" + longText + "' g = s", {longText}},
        {"function f() local function g() return 'c' end return 'b' end function h() return 'd' end return 'a'",
         {"a", "b", "c", "d"}},
        {R"(x = "\a\b\t\n\v\f\r\"\\' ~\0\6\14\31\127\128\255")",
         {R"(\a\b\t\n\v\f\r\"\\' ~\000\006\014\031\127\128\255)"}},
        {"x = 'before'\0 y = 'after' ("s, {"before"}},
        {"error('not run')", {"not run"}},
    };
    for (const auto& [chunk, expected] : cases) {
        SCOPED_TRACE(chunk);
        support::put("脚本.lua", chunk);
        std::istringstream stream(chunk);
        Strings ofText{"old"}, ofStream{"old"}, ofFile{"old"};
        EXPECT_EQ(quarn::getLuaStrings(chunk, ofText), 0);
        EXPECT_EQ(quarn::getLuaStrings(stream, ofStream), 0);
        EXPECT_EQ(quarn::getLuaStringsFromFile("\xBD\xC5\xB1\xBE.lua", ofFile), 0);
        EXPECT_THAT((std::vector{ofText, ofStream, ofFile}), testing::Each(expected));
    }
}

TEST_F(LuaStrings, AFailureLeavesTheListAlone) {
    Strings strings{"old"};
    std::ifstream unopened("none.lua"), unreadable(folder());
    EXPECT_EQ(quarn::getLuaStrings(unopened, strings), -1);
    EXPECT_EQ(quarn::getLuaStrings(unreadable, strings), -1);
    EXPECT_EQ(quarn::getLuaStringsFromFile("none.lua", strings), -1);
    EXPECT_EQ(quarn::getLuaStrings("x = 'v' (", strings), -3);
    EXPECT_EQ(strings, Strings{"old"});
}

}  // namespace
