// Header, checksum and bounded reads of the saved-mesh format.
#include "mesh/state_format.h"

#include "mesh/errors.h"  // for MeshError, fail

namespace {

const char MAGIC[8] = {'V', 'O', 'R', 'A', 'M', 'E', 'S', 'H'};

std::uint64_t load64(const unsigned char* b) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

std::uint32_t load32(const unsigned char* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void store64(unsigned char* b, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

void store32(unsigned char* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

// Words of eight bytes mixed by multiplication and rotation: fast enough for
// meshes of millions of faces, and any change of a byte changes the sum.
std::uint64_t state_checksum(const unsigned char* data, std::size_t n) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    h ^= load64(data + i) * 0xC2B2AE3D27D4EB4FULL;
    h = ((h << 31) | (h >> 33)) * 0x9E3779B185EBCA87ULL;
  }
  for (; i < n; ++i) {
    h ^= data[i] * 0x165667B19E3779F9ULL;
    h = ((h << 23) | (h >> 41)) * 0x9E3779B185EBCA87ULL;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  return h;
}

void StateWriter::text(const std::string& s) {
  put<std::uint64_t>(s.size());
  raw(s.data(), s.size());
}

std::vector<unsigned char> StateWriter::finish() {
  unsigned char* h = bytes_.data();
  const std::size_t body = bytes_.size() - STATE_HEADER;
  std::memcpy(h, MAGIC, 8);
  store32(h + 8, STATE_FORMAT);
  store32(h + 12, 0);
  store64(h + 16, body);
  store64(h + 24, state_checksum(h + STATE_HEADER, body));
  return std::move(bytes_);
}

StateReader::StateReader(const unsigned char* data, std::size_t n) {
  if (n < 8 || std::memcmp(data, MAGIC, 8) != 0) {
    throw MeshError("the data are not a mesh saved by vorabel");
  }
  if (n < STATE_HEADER) throw MeshError("the saved mesh is truncated");
  const std::uint32_t format = load32(data + 8);
  if (format > STATE_FORMAT) {
    fail(
        "the mesh was saved by a newer version of vorabel (format %u; this version "
        "reads formats up to %u): update vorabel to read it",
        static_cast<unsigned>(format), static_cast<unsigned>(STATE_FORMAT));
  }
  if (format == 0 || load32(data + 12) != 0) state_damaged();
  const std::uint64_t body = load64(data + 16);
  if (body > n - STATE_HEADER) throw MeshError("the saved mesh is truncated");
  if (body < n - STATE_HEADER) state_damaged();
  if (state_checksum(data + STATE_HEADER, body) != load64(data + 24)) state_damaged();
  at_ = data + STATE_HEADER;
  end_ = at_ + body;
}

void StateReader::need(std::size_t n) const {
  if (n > static_cast<std::size_t>(end_ - at_)) state_damaged();
}

std::size_t StateReader::count(std::size_t element_size) {
  const auto n = get<std::uint64_t>();
  if (element_size > 0 && n > static_cast<std::uint64_t>(end_ - at_) / element_size) {
    state_damaged();
  }
  return static_cast<std::size_t>(n);
}

std::string StateReader::text() {
  std::string s(count(1), '\0');
  raw(&s[0], s.size());
  return s;
}

void StateReader::done() const {
  if (at_ != end_) state_damaged();
}

void state_damaged() {
  throw MeshError(
      "the saved mesh is damaged (its contents do not match its checksum "
      "or do not describe a mesh)");
}
