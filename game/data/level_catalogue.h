#pragma once
// Parsing of the level catalogue "share/candy/share/stage.xml": every child element of the root is
// one level, in file order, holding the nine child elements stageid, move, onestar, twostar,
// threestar, passtype, fruit ("a,b"), candy ("n,code1,amount1,...") and candynum in any order.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/level_item.h"

namespace data {

// Parses catalogue text. Each level element gives one record, in order; a record whose element
// is incomplete or malformed is logged with its position and field and kept with valid == false,
// so level numbers stay aligned. A document that does not parse gives no record.
// `fileName` only names the file in the log.
std::vector<std::unique_ptr<LevelItem>> parseLevelCatalogue(std::string_view xmlText,
                                                            const std::string& fileName);

}  // namespace data
