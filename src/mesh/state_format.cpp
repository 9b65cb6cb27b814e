// Header, checksum and bounded reads of the saved-mesh format.
#include "mesh/state_format.h"

#include "mesh/errors.h"  // for MeshError, fail

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

const char MAGIC[8] = {'V', 'O', 'R', 'A', 'M', 'E', 'S', 'H'};

// Built by shifts from the highest byte down, so the result does not depend on the machine's byte
// order: bytes 01 02 followed by six zeros give 0x0201, which is 513.
std::uint64_t load64(const unsigned char* b) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

// Each byte is widened before its shift; as a plain int, a top byte of 128 or more shifted by 24
// would reach the sign bit.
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
  // The length goes into the starting value, so the sum depends on it as well as on the contents.
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    h ^= load64(data + i) * 0xC2B2AE3D27D4EB4FULL;
    h = ((h << 31) | (h >> 33)) * 0x9E3779B185EBCA87ULL;
  }
  // The last n % 8 bytes go in one at a time: 20 bytes are two words and then four single bytes.
  for (; i < n; ++i) {
    h ^= data[i] * 0x165667B19E3779F9ULL;
    h = ((h << 23) | (h >> 41)) * 0x9E3779B185EBCA87ULL;
  }
  // Multiplication carries only upwards, so the high bits are folded into the low ones before and
  // after it.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  return h;
}

void StateWriter::text(const std::string& s) {
  put<std::uint64_t>(s.size());
  raw(s.data(), s.size());
}

void StateWriter::doubles(const std::vector<double>& v) {
  put<std::uint64_t>(v.size());
  const std::size_t n = v.size(), at = bytes_.size();
  bytes_.resize(at + 8 * n);
  unsigned char* out = &bytes_[at];
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t bits;
    std::memcpy(&bits, &v[i], 8);
    // Byte b of element i lands at b * n + i: with three elements, the top byte (7) of element 1
    // is at 22.
    for (int b = 0; b < 8; ++b)
      out[b * n + i] = static_cast<unsigned char>(bits >> (8 * b));
  }
}

void StateWriter::maybe_constant(const std::vector<double>& v) {
  bool same = !v.empty();
  // Compared as bits, not as numbers: 0.0 and -0.0 count as different and identical NaNs as the
  // same, so every value comes back exactly.
  for (double x : v) same = same && std::memcmp(&x, &v[0], sizeof x) == 0;
  put<std::uint8_t>(same ? 1 : 0);
  if (!same) return doubles(v);
  put<std::uint64_t>(v.size());
  put(v[0]);
}

namespace {

// Fills in the header of the bytes whose body follows it.
void seal(std::vector<unsigned char>& out, std::uint32_t flags) {
  unsigned char* h = out.data();
  const std::size_t body = out.size() - STATE_HEADER;
  std::memcpy(h, MAGIC, 8);
  store32(h + 8, STATE_FORMAT);
  store32(h + 12, flags);
  store64(h + 16, body);
  // The sum covers the body as stored, compressed or not, so a reader can check it before
  // uncompressing anything.
  store64(h + 24, state_checksum(h + STATE_HEADER, body));
}

}  // namespace

// The body is compressed (its length first, then zlib's stream), fast rather
// than small: R compresses the file again, and what R has to compress is
// then short.
std::vector<unsigned char> StateWriter::finish(bool compress) {
  // Ends the use of the writer: both ways out give up its buffer, including the room kept for the
  // header.
  if (!compress) {
    seal(bytes_, STATE_STORED);
    return std::move(bytes_);
  }
  const std::size_t raw = bytes_.size() - STATE_HEADER;
  // Runs and byte frequencies only: most of the body is packed already, and
  // the search for longer matches would cost more time than it saves.
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
    throw MeshError("the mesh could not be compressed for saving");
  }
  std::vector<unsigned char> out(STATE_HEADER + 8 +
                                 deflateBound(&z, static_cast<uLong>(raw)));
  z.next_in = &bytes_[STATE_HEADER];
  z.next_out = &out[STATE_HEADER + 8];
  std::size_t in_left = raw, out_left = out.size() - STATE_HEADER - 8;
  constexpr std::size_t chunk = 1u << 30;  // zlib counts in 32 bits
  int done = Z_OK;
  // Each pass offers at most 1 GiB of input and of output, and Z_FINISH is given only once the
  // chunk holds all the remaining input. With enough output room, 2.5 GiB go in as 1, 1 and 0.5.
  // Any result other than Z_OK ends the loop, and only Z_STREAM_END counts as success.
  while (done == Z_OK) {
    const std::size_t in = std::min(in_left, chunk), outn = std::min(out_left, chunk);
    z.avail_in = static_cast<uInt>(in);
    z.avail_out = static_cast<uInt>(outn);
    done = deflate(&z, in == in_left ? Z_FINISH : Z_NO_FLUSH);
    // What zlib left in avail_in was not consumed and is offered again in the next pass.
    in_left -= in - z.avail_in;
    out_left -= outn - z.avail_out;
  }
  const std::size_t packed = out.size() - STATE_HEADER - 8 - out_left;
  // Called before the result is tested, so that zlib's memory is released on failure too.
  deflateEnd(&z);
  if (done != Z_STREAM_END)
    throw MeshError("the mesh could not be compressed for saving");
  bytes_.clear();
  bytes_.shrink_to_fit();
  out.resize(STATE_HEADER + 8 + packed);
  store64(out.data() + STATE_HEADER, raw);
  // Sealed last, since the body length and checksum need the final size and the stored raw length.
  seal(out, 0);
  return out;
}

StateReader::StateReader(const unsigned char* data, std::size_t n) {
  // The length is tested first, so the comparison never reads past the data.
  if (n < 8 || std::memcmp(data, MAGIC, 8) != 0) {
    throw MeshError("the data are not a mesh saved by vorabel");
  }
  if (n < STATE_HEADER) throw MeshError("the saved mesh is truncated");
  const std::uint32_t format = load32(data + 8);
  // Tested before the flags, so that a newer format with flags unknown here asks for an update
  // instead of being reported as damaged.
  if (format > STATE_FORMAT) {
    fail(
        "the mesh was saved by a newer version of vorabel (format %u; this version "
        "reads formats up to %u): update vorabel to read it",
        static_cast<unsigned>(format), static_cast<unsigned>(STATE_FORMAT));
  }
  const std::uint32_t flags = load32(data + 12);
  if (format == 0 || (flags & ~STATE_STORED) != 0 || (flags != 0 && format < 3)) {
    state_damaged();
  }
  const std::uint64_t body = load64(data + 16);
  // The subtraction cannot wrap, as n is at least STATE_HEADER by now. A body shorter than
  // announced is truncated; extra bytes after it count as damage.
  if (body > n - STATE_HEADER) throw MeshError("the saved mesh is truncated");
  if (body < n - STATE_HEADER) state_damaged();
  if (state_checksum(data + STATE_HEADER, body) != load64(data + 24)) state_damaged();
  format_ = format;
  at_ = data + STATE_HEADER;
  end_ = at_ + body;
  // Here the reader keeps pointing into the caller's bytes, which must outlive it.
  if (format < 3 || flags == STATE_STORED) return;
  // zlib expands by at most about a thousand times.
  if (body < 8) state_damaged();
  const std::uint64_t raw = load64(at_);
  // Bounds the allocation below before the stated length is believed: a body of 1000 bytes may
  // claim up to 1,100,999 bytes, and 1,101,100 is refused.
  if (raw / 1100 > body || raw > std::numeric_limits<uLongf>::max()) state_damaged();
  inflated_.resize(static_cast<std::size_t>(raw));
  uLongf got = static_cast<uLongf>(raw);
  // `got` goes in as the room available and comes out as the bytes produced, so a stream shorter
  // than its stated length is refused too.
  if (uncompress(inflated_.data(), &got, at_ + 8, static_cast<uLong>(body - 8)) != Z_OK ||
      got != raw) {
    state_damaged();
  }
  at_ = inflated_.data();
  end_ = at_ + raw;
}

void StateReader::need(std::size_t n) const {
  // Compares with the bytes left rather than advancing the pointer, which could overflow for a
  // huge n.
  if (n > static_cast<std::size_t>(end_ - at_)) state_damaged();
}

std::size_t StateReader::count(std::size_t element_size) {
  const auto n = get<std::uint64_t>();
  // Divides instead of multiplying, so a huge count cannot wrap around: with 20 bytes left, at
  // most two elements of 8 bytes pass.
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
  // The largest 32-bit value is widened to the largest 64-bit one, so that a stamp meaning "none"
  // keeps its meaning.
  for (std::size_t i = 0; i < n.size(); ++i)
    v[i] = n[i] == UINT32_MAX ? UINT64_MAX : n[i];
  return v;
}

std::vector<std::uint64_t> StateReader::stamps() {
  return format_ >= 3 ? packed<std::uint64_t>(1) : wide_column();
}

std::vector<double> StateReader::doubles() {
  if (format_ < 3) return column<double>();
  const std::size_t n = count(8);
  need(8 * n);
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t bits = 0;
    for (int b = 0; b < 8; ++b)
      bits |= static_cast<std::uint64_t>(at_[b * n + i]) << (8 * b);
    std::memcpy(&v[i], &bits, 8);
  }
  at_ += 8 * n;
  return v;
}

std::vector<double> StateReader::maybe_constant(std::size_t n) {
  const auto same = get<std::uint8_t>();
  if (same > 1) state_damaged();
  std::vector<double> v;
  if (same == 0) {
    v = doubles();
  } else {
    // The stored length must match the caller's n before anything is allocated, since one value
    // stands for all n and the bytes left give no bound.
    if (get<std::uint64_t>() != n) state_damaged();
    v.assign(n, get<double>());
  }
  if (v.size() != n) state_damaged();
  return v;
}

void StateReader::done() const {
  // Bytes left over mean that the fields read do not add up to the body, even though its checksum
  // matched.
  if (at_ != end_) state_damaged();
}

void state_damaged() {
  throw MeshError(
      "the saved mesh is damaged (its contents do not match its checksum "
      "or do not describe a mesh)");
}
