// Memory dump reports byte by byte, for the tests and the benchmark: '3',
// then groups of one cell (eight bytes) and a ninth byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "wire/contract.h"

using Bytes = std::vector<std::uint8_t>;

// '3' followed by `groups` as given (a group may lack its ninth byte).
inline Bytes DumpOf(std::initializer_list<Bytes> groups) {
  Bytes chunk{wire::kMemoryDumpReport};
  for (const Bytes& g : groups) chunk.insert(chunk.end(), g.begin(), g.end());
  return chunk;
}

// A cell's eight bytes and the ninth byte of its group.
inline Bytes WithNinth(Bytes cell, std::uint8_t ninth) {
  cell.push_back(ninth);
  return cell;
}

// '3' followed by the groups cellOf(0), cellOf(1), ... (each given its
// ninth byte) until the dump is `length` bytes long: the last group is cut
// where the length ends.
template <typename CellOf>
Bytes DumpFilling(std::size_t length, CellOf cellOf, std::uint8_t ninth = 0) {
  Bytes chunk{wire::kMemoryDumpReport};
  for (int k = 0; chunk.size() < length; ++k) {
    const Bytes group = WithNinth(cellOf(k), ninth);
    chunk.insert(chunk.end(), group.begin(), group.end());
  }
  chunk.resize(length);
  return chunk;
}
