/*
 * Checks the mapping between code page 437 bytes and Unicode code points, then the pixel rows
 * stored for each byte. A few glyphs are compared row by row; the others are judged by shape, with
 * two helpers that turn rows into numbers by counting separate stretches of ink or finding where
 * the ink begins.
 */
#include "machine/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "machine/cp437.h"

namespace snirkel {
namespace {

// Runs of set pixels in one row, e.g. 0x6c (.##.##..) has two.
int InkRuns(std::uint8_t row) {
  int runs = 0;
  bool inRun = false;
  for (int bit = 7; bit >= 0; --bit) {
    const bool ink = (row >> bit) & 1;
    if (ink && !inRun) ++runs;
    // A pixel starts a run only when the one before it was blank, so 0xff gives one run and 0x00
    // none.
    inRun = ink;
  }
  return runs;
}

// Index of the first row with a set pixel. A blank glyph gives its row count, one past the last
// valid index, so check the result before using it as a subscript.
int FirstInkRow(const Glyph& glyph) {
  const auto it = std::find_if(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row; });
  return static_cast<int>(it - glyph.begin());
}

TEST(FontCodePageTest, KnownPairsMapBothWays) {
  const struct {
    std::uint8_t code;
    char32_t codePoint;
  } kPairs[] = {
      {0x41, U'A'}, {0x84, U'ä'}, {0x8E, U'Ä'}, {0x99, U'Ö'}, {0xE1, U'ß'}, {0xC4, U'─'},
      {0x01, U'☺'}, {0x1E, U'▲'}, {0x7F, U'⌂'}, {0xB0, U'░'}, {0xDB, U'█'}, {0xFF, U'\u00A0'},
  };
  for (const auto& pair : kPairs) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int{pair.code});
    EXPECT_EQ(Cp437ToUnicode(pair.code), pair.codePoint);
    EXPECT_EQ(UnicodeToCp437(pair.codePoint), pair.code);
  }
}

TEST(FontCodePageTest, EveryByteRoundTrips) {
  // The counter is an int because an eight-bit one would wrap from 255 to 0 and never reach 256.
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(byte)), byte) << "byte " << code;
  }
}

// Two code points can share a byte: U+007F here and the house sign in the pairs above both give
// 0x7F, which maps back to the house. 0x110000 lies just past the end of Unicode.
TEST(FontCodePageTest, ControlCodesPassThroughAndForeignCodePointsHaveNoByte) {
  const struct {
    char32_t codePoint;
    std::optional<std::uint8_t> code;
  } kCases[] = {
      {U'\r', 13},
      {U'\x1b', 27},
      {U'\b', 8},
      {U'\x7f', 0x7F},
      {U'\0', 0},
      {U'€', std::nullopt},
      {U'é', 0x82},
      {U'\u4E00', std::nullopt},
      {0x110000, std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(UnicodeToCp437(c.codePoint), c.code) << "U+" << std::hex << unsigned{c.codePoint};
  }
}

TEST(FontTest, ExactGlyphs) {
  // The twelve rows listed for 'A' leave the last four zero, and empty braces stand for a blank
  // glyph.
  const struct {
    std::uint8_t code;
    Glyph rows;
  } kGlyphs[] = {
      {'A', {0x00, 0x00, 0x10, 0x38, 0x6c, 0xc6, 0xc6, 0xfe, 0xc6, 0xc6, 0xc6, 0xc6}},
      {0xDB,
       {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff}},
      {' ', {}},
      {0x00, {}},
      {0xFF, {}},
  };
  for (const auto& g : kGlyphs) {
    EXPECT_EQ(Cp437Glyph(g.code), g.rows) << "byte 0x" << std::hex << int{g.code};
  }
}

TEST(FontTest, UmlautsShowTwoDotsAboveTheirLetter) {
  const struct {
    std::uint8_t umlaut;
    std::uint8_t letter;
  } kLetters[] = {{0x84, 'a'}, {0x8E, 'A'}, {0x99, 'O'}};
  for (const auto& l : kLetters) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int{l.umlaut});
    const Glyph& umlaut = Cp437Glyph(l.umlaut);
    const Glyph& letter = Cp437Glyph(l.letter);
    ASSERT_NE(umlaut, letter);
    const int dots = FirstInkRow(umlaut);
    // This also proves dots a valid index, since the letter's first ink row is at most the row
    // count.
    ASSERT_LT(dots, FirstInkRow(letter));
    EXPECT_EQ(InkRuns(umlaut[dots]), 2);
  }
}

// Box pieces must reach the cell edges and keep single and double lines apart, or frames break.
TEST(FontTest, BoxPiecesReachTheCellEdges) {
  const struct {
    std::uint8_t code;
    int fullRows;  // rows of all eight pixels: the horizontal lines
    int edgeRuns;  // ink runs in the top and bottom rows: the vertical lines
  } kPieces[] = {
      {0xB3, 0, 1},  // │
      {0xC4, 1, 0},  // ─
      {0xBA, 0, 2},  // ║
      {0xCD, 2, 0},  // ═
      {0xC5, 1, 1},  // ┼
      {0xCE, 0, 2},  // ╬ (its double bars are broken at the crossing)
      {0xD8, 2, 1},  // ╪
  };
  for (const auto& p : kPieces) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int{p.code});
    const Glyph& glyph = Cp437Glyph(p.code);
    // One blank pixel keeps a row out of this count, which is why 0xCE has no full row.
    EXPECT_EQ(std::count(glyph.begin(), glyph.end(), 0xff), p.fullRows);
    EXPECT_EQ(InkRuns(glyph.front()), p.edgeRuns);
    EXPECT_EQ(InkRuns(glyph.back()), p.edgeRuns);
  }
}

// The build only warns when a font lacks a symbol; the shipped fonts must lack none.
TEST(FontTest, EveryVisibleByteHasInk) {
  for (int code = 0; code < 256; ++code) {
    if (code == 0x00 || code == 0x20 || code == 0xFF) continue;
    EXPECT_NE(Cp437Glyph(static_cast<std::uint8_t>(code)), Glyph{}) << "byte " << code;
  }
}

}  // namespace
}  // namespace snirkel
