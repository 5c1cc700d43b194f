// Takes a fuzzer's bytes apart into the values a target needs, and stops a target on a broken
// rule in every build type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool empty() const { return m_size == 0; }
  size_t size() const { return m_size; }

  // A number below `limit` from the next byte or two; 0 when the input is used up.
  size_t below(size_t limit) {
    size_t value = 0;
    for (size_t bytes = limit > 256 ? 2 : 1; bytes > 0 && m_size > 0; --bytes) {
      value = value << 8 | *m_data++;
      --m_size;
    }
    return limit ? value % limit : 0;
  }

  // Up to `wanted` bytes, fewer at the end of the input.
  size_t take(void* into, size_t wanted) {
    const size_t n = wanted < m_size ? wanted : m_size;
    if (n) std::memcpy(into, m_data, n);
    m_data += n;
    m_size -= n;
    return n;
  }

  const uint8_t* data() const { return m_data; }
  void skip(size_t n) {
    n = n < m_size ? n : m_size;
    m_data += n;
    m_size -= n;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
};

#define FUZZ_CHECK(condition)                                                      \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)
