// Build-time tool: reads PSF console fonts and writes the 8x16 code page 437 glyph table.
//
//   snirkel_font_table <font.psf> [more.psf ...] <out.inc>
//
// The fonts are tried in order for each code point. The output is 256 * 16 row bytes as a C
// initializer list, bit 7 of a row being the leftmost pixel.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "machine/cp437.h"
#include "machine/utf8.h"

namespace snirkel {
namespace {

constexpr std::uint32_t kGlyphWidth = 8;
constexpr std::uint32_t kGlyphHeight = 16;
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Font {
  std::string path;
  std::vector<Glyph> glyphs;
  std::unordered_map<char32_t, std::size_t> glyphOf;  // first glyph listed for a code point
};

std::string CodePointName(char32_t codePoint) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
  return name;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FontError(path + ": cannot open");
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  if (in.bad()) throw FontError(path + ": read failed");
  return bytes;
}

// Bounds-checked little-endian reads over the whole file.
class Reader {
 public:
  Reader(const std::string& path, const std::vector<std::uint8_t>& bytes)
      : path_(path), bytes_(bytes) {}

  bool AtEnd(std::size_t at) const { return at >= bytes_.size(); }
  std::string_view Rest(std::size_t at) const {
    if (at >= bytes_.size()) return {};
    return {reinterpret_cast<const char*>(bytes_.data()) + at, bytes_.size() - at};
  }

  std::uint8_t U8(std::size_t at) const {
    Need(at, 1);
    return bytes_[at];
  }
  std::uint16_t U16(std::size_t at) const {
    Need(at, 2);
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return static_cast<std::uint32_t>(bytes_[at]) |
           static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes_[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
  }

  std::vector<Glyph> Glyphs(std::size_t at, std::size_t count) const {
    Need(at, count * kGlyphHeight);
    std::vector<Glyph> glyphs(count);
    for (std::size_t g = 0; g < count; ++g) {
      for (std::size_t row = 0; row < kGlyphHeight; ++row) {
        glyphs[g][row] = bytes_[at + g * kGlyphHeight + row];
      }
    }
    return glyphs;
  }

  [[noreturn]] void Fail(const std::string& what) const { throw FontError(path_ + ": " + what); }

 private:
  void Need(std::size_t at, std::size_t count) const {
    if (at > bytes_.size() || count > bytes_.size() - at) Fail("file is truncated");
  }

  const std::string& path_;
  const std::vector<std::uint8_t>& bytes_;
};

void CheckGlyphSize(const Reader& reader, std::uint32_t width, std::uint32_t height) {
  if (width != kGlyphWidth || height != kGlyphHeight) {
    reader.Fail("glyphs are " + std::to_string(width) + "x" + std::to_string(height) +
                ", need 8x16");
  }
}

// One entry of a Unicode table: a code point, the mark that starts a glyph's combining sequences
// (which a one-byte table has no use for), or the mark that ends a glyph's entries.
struct TableEntry {
  enum Kind { kCodePoint, kSequenceStart, kGlyphEnd } kind;
  char32_t codePoint = 0;
};

// The table lists each glyph's entries in glyph order; `next` reads one entry.
template <typename NextEntry>
void ReadUnicodeTable(Font& font, NextEntry next) {
  for (std::size_t glyph = 0; glyph < font.glyphs.size(); ++glyph) {
    bool inSequence = false;
    for (TableEntry entry = next(); entry.kind != TableEntry::kGlyphEnd; entry = next()) {
      if (entry.kind == TableEntry::kSequenceStart) inSequence = true;
      if (entry.kind == TableEntry::kCodePoint && !inSequence) {
        font.glyphOf.emplace(entry.codePoint, glyph);
      }
    }
  }
}

// PSF1: 16-bit code points per glyph, 0xFFFE starts the (ignored) sequences, 0xFFFF ends it.
Font ReadPsf1(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  constexpr std::uint8_t kMode512 = 0x01;
  constexpr std::uint8_t kModeHasTable = 0x02;
  constexpr std::uint8_t kModeHasSequences = 0x04;
  constexpr std::size_t kHeaderSize = 4;
  constexpr std::uint16_t kSequenceStart = 0xFFFE;
  constexpr std::uint16_t kGlyphEnd = 0xFFFF;

  Reader reader(path, bytes);
  const std::uint8_t mode = reader.U8(2);
  CheckGlyphSize(reader, kGlyphWidth, reader.U8(3));
  if ((mode & (kModeHasTable | kModeHasSequences)) == 0) reader.Fail("has no Unicode table");

  Font font{path, {}, {}};
  const std::size_t count = (mode & kMode512) ? 512 : 256;
  font.glyphs = reader.Glyphs(kHeaderSize, count);
  std::size_t at = kHeaderSize + count * kGlyphHeight;
  ReadUnicodeTable(font, [&]() -> TableEntry {
    const std::uint16_t value = reader.U16(at);
    at += 2;
    if (value == kGlyphEnd) return {TableEntry::kGlyphEnd};
    if (value == kSequenceStart) return {TableEntry::kSequenceStart};
    return {TableEntry::kCodePoint, value};
  });
  return font;
}

// One UTF-8 character of a PSF2 Unicode table; advances `at`.
char32_t DecodeUtf8(const Reader& reader, std::size_t& at) {
  const std::string_view rest = reader.Rest(at);
  std::size_t used = 0;
  const std::optional<char32_t> codePoint = rest.empty() ? std::nullopt : NextCodePoint(rest, used);
  if (!codePoint) reader.Fail("bad UTF-8 in the Unicode table");
  at += used;
  return *codePoint;
}

// PSF2: UTF-8 code points per glyph, 0xFE starts the (ignored) sequences, 0xFF ends it.
Font ReadPsf2(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  constexpr std::uint32_t kFlagHasTable = 0x01;
  constexpr std::uint8_t kSequenceStart = 0xFE;
  constexpr std::uint8_t kGlyphEnd = 0xFF;
  constexpr std::uint32_t kMinHeaderSize = 32;

  Reader reader(path, bytes);
  const std::uint32_t headerSize = reader.U32(8);
  if (headerSize < kMinHeaderSize) reader.Fail("header is too short");
  const std::uint32_t flags = reader.U32(12);
  const std::uint32_t count = reader.U32(16);
  const std::uint32_t glyphBytes = reader.U32(20);
  CheckGlyphSize(reader, reader.U32(28), reader.U32(24));
  if (glyphBytes != kGlyphHeight) reader.Fail("glyph size does not match 8x16");
  if ((flags & kFlagHasTable) == 0) reader.Fail("has no Unicode table");
  if (count > bytes.size() / kGlyphHeight) reader.Fail("file is truncated");

  Font font{path, {}, {}};
  font.glyphs = reader.Glyphs(headerSize, count);
  std::size_t at = std::size_t{headerSize} + std::size_t{count} * kGlyphHeight;
  ReadUnicodeTable(font, [&]() -> TableEntry {
    const std::uint8_t lead = reader.U8(at);
    if (lead == kGlyphEnd || lead == kSequenceStart) {
      ++at;
      return {lead == kGlyphEnd ? TableEntry::kGlyphEnd : TableEntry::kSequenceStart};
    }
    return {TableEntry::kCodePoint, DecodeUtf8(reader, at)};
  });
  return font;
}

Font ReadFont(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFile(path);
  const Reader reader(path, bytes);
  if (!reader.AtEnd(1) && reader.U8(0) == 0x36 && reader.U8(1) == 0x04) {
    return ReadPsf1(path, bytes);
  }
  if (!reader.AtEnd(3) && reader.U32(0) == 0x864AB572) return ReadPsf2(path, bytes);
  reader.Fail("not a PSF font (compressed fonts must be unpacked first)");
}

// Look-alikes for code points that console fonts often file under another name.
std::vector<char32_t> Candidates(char32_t codePoint) {
  static const std::unordered_map<char32_t, std::vector<char32_t>> kEquivalents = {
      {0x00B5, {0x03BC}},                  // micro sign / Greek mu
      {0x00DF, {0x03B2}},                  // sharp s / Greek beta
      {0x03A3, {0x2211}},                  // Sigma / n-ary sum
      {0x03A9, {0x2126}},                  // Omega / ohm sign
      {0x03B5, {0x2208}},                  // epsilon / element of
      {0x03C6, {0x03D5, 0x2205, 0x00F8}},  // phi / empty set
      {0x2219, {0x00B7, 0x2022}},          // bullet operator / middle dot
      {0x00B7, {0x2219, 0x2022}},
      {0x2022, {0x2219, 0x00B7}},
      {0x25A0, {0x25AE}},          // black square / black vertical rectangle
      {0x2302, {0x2206, 0x0394}},  // house
      {0x25BA, {0x25B6, 0x25B8}},  // right-pointing pointer / triangle
      {0x25C4, {0x25C0, 0x25C2}},  // left-pointing pointer / triangle
  };
  std::vector<char32_t> candidates{codePoint};
  if (auto it = kEquivalents.find(codePoint); it != kEquivalents.end()) {
    candidates.insert(candidates.end(), it->second.begin(), it->second.end());
  }
  return candidates;
}

std::optional<Glyph> FindGlyph(const std::vector<Font>& fonts, char32_t codePoint) {
  // The exact code point in any font beats a look-alike in the first one.
  for (char32_t candidate : Candidates(codePoint)) {
    for (const Font& font : fonts) {
      if (auto it = font.glyphOf.find(candidate); it != font.glyphOf.end()) {
        return font.glyphs[it->second];
      }
    }
  }
  return std::nullopt;
}

// The game's texts use ASCII and these letters; a table without them is no use.
bool MustHave(std::uint8_t code) {
  return (code >= 0x21 && code <= 0x7E) || code == 0x84 || code == 0x8E || code == 0x99;
}

// NUL, space and the no-break space show nothing, whatever a font draws for them.
bool AlwaysBlank(std::uint8_t code) {
  return code == 0x00 || code == 0x20 || code == 0xFF;
}

std::array<Glyph, 256> BuildTable(const std::vector<Font>& fonts) {
  std::array<Glyph, 256> table{};
  std::vector<std::string> missingRequired;
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    if (AlwaysBlank(byte)) continue;
    const char32_t codePoint = Cp437ToUnicode(byte);
    if (std::optional<Glyph> glyph = FindGlyph(fonts, codePoint)) {
      table[byte] = *glyph;
      continue;
    }
    char label[64];
    std::snprintf(label, sizeof label, "%s (code page 437 byte 0x%02X)",
                  CodePointName(codePoint).c_str(), code);
    if (MustHave(byte)) {
      missingRequired.push_back(label);
    } else {
      std::fprintf(stderr, "snirkel_font_table: warning: no glyph for %s in any font; left blank\n",
                   label);
    }
  }
  if (!missingRequired.empty()) {
    std::string message = "no font has a glyph for";
    for (const std::string& label : missingRequired) message += "\n  " + label;
    throw FontError(message);
  }
  return table;
}

void WriteTable(const std::array<Glyph, 256>& table, const std::vector<Font>& fonts,
                const std::string& outPath) {
  // Written beside the target and renamed, so a failed run never leaves half a table behind.
  const std::string tempPath = outPath + ".tmp";
  {
    std::ofstream out(tempPath, std::ios::trunc);
    if (!out) throw FontError(tempPath + ": cannot create");
    out << "// Made by snirkel_font_table from";
    for (const Font& font : fonts)
      out << ' ' << std::filesystem::path(font.path).filename().string();
    out << "; do not edit.\n";
    for (int code = 0; code < 256; ++code) {
      char line[8];
      for (std::uint8_t row : table[code]) {
        std::snprintf(line, sizeof line, "0x%02x, ", row);
        out << line;
      }
      std::snprintf(line, sizeof line, "0x%02X", code);
      out << "// " << line << ' ' << CodePointName(Cp437ToUnicode(code)) << '\n';
    }
    out.close();
    if (!out) throw FontError(tempPath + ": write failed");
  }
  std::error_code error;
  std::filesystem::rename(tempPath, outPath, error);
  if (error) throw FontError(outPath + ": " + error.message());
}

int Run(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: snirkel_font_table <font.psf> [more.psf ...] <out.inc>\n");
    return 2;
  }
  try {
    std::vector<Font> fonts;
    for (int i = 1; i < argc - 1; ++i) fonts.push_back(ReadFont(argv[i]));
    WriteTable(BuildTable(fonts), fonts, argv[argc - 1]);
  } catch (const FontError& error) {
    std::fprintf(stderr, "snirkel_font_table: error: %s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace snirkel

int main(int argc, char** argv) {
  return snirkel::Run(argc, argv);
}
