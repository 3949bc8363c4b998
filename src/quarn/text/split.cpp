/*
 * Cuts text at a fixed delimiter or at regex matches, and collects blocks between markers. The two
 * splitters are templates shared by the narrow and wide overloads, and build their pieces in a
 * local container that replaces the caller's only at the end. `extractBlocks` instead clears the
 * caller's map and fills it as it goes.
 */
#include "quarn/text/split.h"

#include <regex>
#include <utility>

#include "quarn/text/strings.h"

namespace quarn {
namespace {

template <class Text>
int splitAtDelimiter(const Text& text, const Text& delimiter, std::vector<Text>* pPieces, bool trimmed,
                     bool skipEmpty) {
    if (delimiter.empty() || !pPieces) return -1;
    std::vector<Text> pieces;
    // ",a," gives three pieces, the first and last empty; empty text gives one. When no delimiter
    // is left `end` is `npos`, and `substr` stops at the end of the text.
    for (std::size_t start = 0, end = 0; end != Text::npos; start = end + delimiter.size()) {
        end = text.find(delimiter, start);
        Text piece = text.substr(start, end - start);
        if (trimmed) piece = trim(piece);
        if (!skipEmpty || !piece.empty()) pieces.push_back(std::move(piece));
    }
    *pPieces = std::move(pieces);
    return static_cast<int>(pPieces->size());
}

template <class Text>
int splitAtMatches(const Text& text, const Text& pattern, std::list<Text>& pieces) {
    const std::basic_regex<typename Text::value_type> expression(pattern);
    std::list<Text> found;
    auto rest = text.begin();
    for (std::regex_iterator<decltype(rest)> match(rest, text.end(), expression), end; match != end; ++match) {
        found.emplace_back(rest, (*match)[0].first);
        rest = (*match)[0].second;
    }
    // "a1b2" cut at "[0-9]" leaves `rest` at the end, so there are two pieces and no empty third.
    if (rest != text.end()) found.emplace_back(rest, text.end());
    pieces = std::move(found);
    return static_cast<int>(pieces.size());
}

}  // namespace

int splitString(const std::string& text, const std::string& delimiter, std::vector<std::string>* pPieces, bool bTrim,
                bool bSkipEmpty) {
    return splitAtDelimiter(text, delimiter, pPieces, bTrim, bSkipEmpty);
}

int splitString(const std::wstring& text, const std::wstring& delimiter, std::vector<std::wstring>* pPieces, bool bTrim,
                bool bSkipEmpty) {
    return splitAtDelimiter(text, delimiter, pPieces, bTrim, bSkipEmpty);
}

int regexSplit(const std::string& text, const std::string& pattern, std::list<std::string>& pieces) {
    return splitAtMatches(text, pattern, pieces);
}

int regexSplit(const std::wstring& text, const std::wstring& pattern, std::list<std::wstring>& pieces) {
    return splitAtMatches(text, pattern, pieces);
}

int extractBlocks(const std::string& text, const std::string& beginMarker, const std::string& endMarker,
                  std::map<int, std::string>* pBlocks) {
    if (!pBlocks) return -1;
    pBlocks->clear();
    // Two empty markers would never move `end` forward, and the loop would not finish.
    if (beginMarker.empty() && endMarker.empty()) return 0;
    for (std::size_t begin = 0, end = 0; (begin = text.find(beginMarker, end)) != text.npos;) {
        // Searching behind the begin marker lets both markers be the same: "|a|b|c|" with "|"
        // gives "|a|" at 0 and "|c|" at 4.
        end = text.find(endMarker, begin + beginMarker.size());
        if (end == text.npos) return -2;
        end += endMarker.size();
        pBlocks->emplace(static_cast<int>(begin), text.substr(begin, end - begin));
    }
    return static_cast<int>(pBlocks->size());
}

}  // namespace quarn
