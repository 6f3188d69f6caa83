#pragma once

#include <array>
#include <vector>

namespace ludo {

// The record writer takes vectors; the match records keep fixed-length arrays.
template <class T, std::size_t n>
std::vector<T> as_vector(const std::array<T, n>& a) {
  return std::vector<T>(a.begin(), a.end());
}

}  // namespace ludo
