// The byte format of a saved mesh: a checked header, then little-endian fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The format this library writes, and the newest it reads. Format 2 added
// the edge bound and the region bounds of the sizing, format 3 the kept
// constrained edges; format 1 had neither.
constexpr std::uint32_t STATE_FORMAT = 3;
// A slot number, or a reference to a slot, that names nothing.
constexpr std::uint32_t NO_SLOT = 0xFFFFFFFFu;
// Header: magic (8 bytes), format, reserved, body length, body checksum.
constexpr std::size_t STATE_HEADER = 8 + 4 + 4 + 8 + 8;

// A 64-bit checksum of the bytes, the same on every platform.
std::uint64_t state_checksum(const unsigned char* data, std::size_t n);

// Appends fields in little-endian order.
class StateWriter {
 public:
  StateWriter() { bytes_.resize(STATE_HEADER); }

  template <typename T>
  void put(T value) {
    static_assert(std::is_arithmetic<T>::value, "numbers only");
    unsigned char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    if (!little_endian()) reverse(b, sizeof(T));
    bytes_.insert(bytes_.end(), b, b + sizeof(T));
  }
  // A column of numbers, as its length and then its elements.
  template <typename T>
  void column(const std::vector<T>& v) {
    put<std::uint64_t>(v.size());
    raw(v.data(), v.size());
  }
  void text(const std::string& s);
  // A column of 64-bit numbers, in 32 bits when every one fits (the largest
  // value standing for itself in either width).
  void wide_column(const std::vector<std::uint64_t>& v);
  // A column of doubles, as one value when all are the same.
  void maybe_constant(const std::vector<double>& v);
  // The elements of an array, one after the other.
  template <typename T>
  void raw(const T* p, std::size_t n) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + n * sizeof(T));
    if (n) std::memcpy(&bytes_[at], p, n * sizeof(T));
    if (!little_endian()) {
      for (std::size_t i = 0; i < n; ++i) reverse(&bytes_[at + i * sizeof(T)], sizeof(T));
    }
  }
  // Fills in the header and hands over the bytes.
  std::vector<unsigned char> finish();

  static bool little_endian() {
    const std::uint16_t one = 1;
    unsigned char b;
    std::memcpy(&b, &one, 1);
    return b == 1;
  }
  static void reverse(unsigned char* b, std::size_t n) {
    for (std::size_t i = 0; i < n / 2; ++i) std::swap(b[i], b[n - 1 - i]);
  }

 private:
  std::vector<unsigned char> bytes_;
};

// Reads the fields back; every read checks what is left, so that a damaged
// body fails with a message instead of reading past its end.
class StateReader {
 public:
  // Checks the header and the checksum; fails with the user's message.
  StateReader(const unsigned char* data, std::size_t n);

  template <typename T>
  T get() {
    need(sizeof(T));
    unsigned char b[sizeof(T)];
    std::memcpy(b, at_, sizeof(T));
    if (!StateWriter::little_endian()) StateWriter::reverse(b, sizeof(T));
    at_ += sizeof(T);
    T value;
    std::memcpy(&value, b, sizeof(T));
    return value;
  }
  // A count of elements of the given size that the rest of the body can hold.
  std::size_t count(std::size_t element_size);
  template <typename T>
  std::vector<T> column() {
    std::vector<T> v(count(sizeof(T)));
    raw(v.data(), v.size());
    return v;
  }
  template <typename T>
  void raw(T* p, std::size_t n) {
    need(n * sizeof(T));
    if (n) std::memcpy(p, at_, n * sizeof(T));
    if (!StateWriter::little_endian()) {
      auto* b = reinterpret_cast<unsigned char*>(p);
      for (std::size_t i = 0; i < n; ++i)
        StateWriter::reverse(b + i * sizeof(T), sizeof(T));
    }
    at_ += n * sizeof(T);
  }
  std::string text();
  std::vector<std::uint64_t> wide_column();
  // A column of n doubles written by maybe_constant.
  std::vector<double> maybe_constant(std::size_t n);
  // The bytes of the body not read yet.
  std::size_t remaining() const { return static_cast<std::size_t>(end_ - at_); }
  // Fails unless the whole body was read.
  void done() const;
  // The format the bytes were written in (1 to STATE_FORMAT).
  std::uint32_t format() const { return format_; }

 private:
  void need(std::size_t n) const;
  std::uint32_t format_ = 0;
  const unsigned char* at_;
  const unsigned char* end_;
};

// Fails with the message for saved data that do not describe a sound mesh.
[[noreturn]] void state_damaged();
