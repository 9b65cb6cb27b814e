// The byte format of a saved mesh: a checked header, then little-endian fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// The format this library writes, and the newest it reads. Format 2 added
// the edge bound and the region bounds of the sizing; format 1 had neither.
// Format 3 packs integer columns as varying-length differences and doubles by
// byte planes, gives a vertex's face by its rank among the vertex's faces,
// compresses the body and adds the kept constrained edges: formats 1 and 2
// wrote fixed-width columns.
constexpr std::uint32_t STATE_FORMAT = 3;
// A slot number, or a reference to a slot, that names nothing.
constexpr std::uint32_t NO_SLOT = 0xFFFFFFFFu;
// Header: magic (8 bytes), format, flags, body length, body checksum.
// The one flag: the body of format 3 on is stored as it is, not compressed.
constexpr std::uint32_t STATE_STORED = 1;
constexpr std::size_t STATE_HEADER = 8 + 4 + 4 + 8 + 8;

// A 64-bit checksum of the bytes, the same on every platform.
std::uint64_t state_checksum(const unsigned char* data, std::size_t n);

// Fails with the message for saved data that do not describe a sound mesh.
[[noreturn]] void state_damaged();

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
  // A column of integers as the difference of each element from the one
  // `stride` places before it (from zero for the first ones; a stride of 0
  // writes the values themselves), folded so that small differences of
  // either sign are small numbers, in groups of seven bits: a slowly changing
  // or small column takes about a byte an element. Differences wrap around
  // the width of the type, so every value (a largest one meaning "none"
  // included) comes back exactly.
  template <typename T>
  void packed(const std::vector<T>& v, std::size_t stride) {
    static_assert(std::is_integral<T>::value, "integers only");
    using U = std::make_unsigned_t<T>;
    using S = std::make_signed_t<T>;
    put<std::uint64_t>(v.size());
    bytes_.reserve(bytes_.size() + v.size() * 2);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const U before = stride > 0 && i >= stride ? static_cast<U>(v[i - stride]) : U(0);
      const auto d = static_cast<S>(static_cast<U>(static_cast<U>(v[i]) - before));
      U z = static_cast<U>(static_cast<U>(d) << 1) ^ static_cast<U>(d < 0 ? ~U(0) : U(0));
      while (z >= 0x80) {
        bytes_.push_back(static_cast<unsigned char>(z | 0x80));
        z = static_cast<U>(z >> 7);
      }
      bytes_.push_back(static_cast<unsigned char>(z));
    }
  }
  // A column of doubles by byte planes (every element's lowest byte, then
  // every element's next byte, ...), which puts the alike sign and exponent
  // bytes side by side for the compression.
  void doubles(const std::vector<double>& v);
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
  // Compresses the body (unless told not to: a body read back in the same
  // process is faster stored as it is), fills in the header and hands over
  // the bytes.
  std::vector<unsigned char> finish(bool compress = true);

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
  // A column written by StateWriter::packed with the same stride.
  template <typename T>
  std::vector<T> packed(std::size_t stride) {
    using U = std::make_unsigned_t<T>;
    constexpr unsigned width = 8 * sizeof(T);
    std::vector<T> v(count(1));
    for (std::size_t i = 0; i < v.size(); ++i) {
      U z = 0;
      for (unsigned shift = 0;; shift += 7) {
        need(1);
        const unsigned char b = *at_++;
        if (shift >= width) state_damaged();
        z = static_cast<U>(z | static_cast<U>(static_cast<U>(b & 0x7F) << shift));
        if ((b & 0x80) == 0) break;
      }
      const U d = static_cast<U>((z >> 1) ^ static_cast<U>(U(0) - (z & 1)));
      const U before = stride > 0 && i >= stride ? static_cast<U>(v[i - stride]) : U(0);
      v[i] = static_cast<T>(static_cast<U>(before + d));
    }
    return v;
  }
  // A column of integers in the format read: packed from format 3 on, of
  // fixed width before.
  template <typename T>
  std::vector<T> integers(std::size_t stride) {
    return format_ >= 3 ? packed<T>(stride) : column<T>();
  }
  // A column of doubles in the format read.
  std::vector<double> doubles();
  // A column of time stamps in the format read.
  std::vector<std::uint64_t> stamps();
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
  std::vector<std::uint64_t> wide_column();
  std::uint32_t format_ = 0;
  // The body of a compressed format, once uncompressed.
  std::vector<unsigned char> inflated_;
  const unsigned char* at_;
  const unsigned char* end_;
};
