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

void StateWriter::wide_column(const std::vector<std::uint64_t>& v) {
  bool narrow = true;
  for (std::uint64_t x : v) narrow = narrow && (x < UINT32_MAX || x == UINT64_MAX);
  put<std::uint8_t>(narrow ? 4 : 8);
  if (!narrow) return column(v);
  std::vector<std::uint32_t> n(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    n[i] = v[i] == UINT64_MAX ? UINT32_MAX : static_cast<std::uint32_t>(v[i]);
  }
  column(n);
}

void StateWriter::maybe_constant(const std::vector<double>& v) {
  bool same = !v.empty();
  for (double x : v) same = same && std::memcmp(&x, &v[0], sizeof x) == 0;
  put<std::uint8_t>(same ? 1 : 0);
  if (!same) return column(v);
  put<std::uint64_t>(v.size());
  put(v[0]);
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
  format_ = format;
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

std::vector<std::uint64_t> StateReader::wide_column() {
  const auto width = get<std::uint8_t>();
  if (width == 8) return column<std::uint64_t>();
  if (width != 4) state_damaged();
  const auto n = column<std::uint32_t>();
  std::vector<std::uint64_t> v(n.size());
  for (std::size_t i = 0; i < n.size(); ++i)
    v[i] = n[i] == UINT32_MAX ? UINT64_MAX : n[i];
  return v;
}

std::vector<double> StateReader::maybe_constant(std::size_t n) {
  const auto same = get<std::uint8_t>();
  if (same > 1) state_damaged();
  std::vector<double> v;
  if (same == 0) {
    v = column<double>();
  } else {
    if (get<std::uint64_t>() != n) state_damaged();
    v.assign(n, get<double>());
  }
  if (v.size() != n) state_damaged();
  return v;
}

void StateReader::done() const {
  if (at_ != end_) state_damaged();
}

void state_damaged() {
  throw MeshError(
      "the saved mesh is damaged (its contents do not match its checksum "
      "or do not describe a mesh)");
}
