#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

namespace quarn {

/// Cuts `text` at every `delimiter`. With `bTrim` each piece goes through `trim`; pieces that are empty after that
/// are kept unless `bSkipEmpty`. Returns the number of pieces, or -1 for an empty delimiter or a null `pPieces`.
int splitString(const std::string& text, const std::string& delimiter, std::vector<std::string>* pPieces,
                bool bTrim = false, bool bSkipEmpty = false);
int splitString(const std::wstring& text, const std::wstring& delimiter, std::vector<std::wstring>* pPieces,
                bool bTrim = false, bool bSkipEmpty = false);

/// Cuts `text` at every match of an ECMAScript `pattern`; only an empty last piece is dropped. Returns the number of
/// pieces, and throws `std::regex_error` for a pattern that does not compile.
///
/// Limit: `std::regex` takes stack for every character that one attempt at a match runs over, and overflows it at
/// some ten thousand. Do not use a repeating pattern on text from outside.
int regexSplit(const std::string& text, const std::string& pattern, std::list<std::string>& pieces);
int regexSplit(const std::wstring& text, const std::wstring& pattern, std::list<std::wstring>& pieces);

/// Collects every stretch from a `beginMarker` to the next `endMarker`, both included, under its position. Two empty
/// markers find nothing. Returns the number of blocks, -1 for a null `pBlocks`, or -2 when a block does not end;
/// those before it stay.
int extractBlocks(const std::string& text, const std::string& beginMarker, const std::string& endMarker,
                  std::map<int, std::string>* pBlocks);

}  // namespace quarn
