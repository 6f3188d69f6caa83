#pragma once

#include <string>

#include "save/saved_match.hpp"

namespace ludo {

// The rules' own consistency, which every match they play keeps: a save that breaks it could
// not have come from a match. Each gives the first break it finds in words, or an empty text
// when there is none.
std::string rule_fault(const saved_match_2d& m);
std::string rule_fault(const saved_match_3d& m);

}  // namespace ludo
