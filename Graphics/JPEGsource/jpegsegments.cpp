/*
 * Writes the marker segments of a JPEG file to an OutputByteStream, each as the byte 0xFF, a
 * marker code and, for most segments, a big-endian length that counts its own two bytes and the
 * segment data but not the marker. Each function writes one whole segment from its arguments and
 * keeps no state between calls, so the order of segments in the file is set entirely by the
 * caller.
 */
#include "Graphics/JPEGsource/jpegsegments.h"

#include <cstring>

#include "Graphics/JPEGsource/jpghuffmantable.h"
#include "Graphics/JPEGsource/jpgquantizationtable.h"
#include "Graphics/outputbytestream.h"

namespace Quorvante {

const char kLibraryComment[] = "Created using the Quorvante Builders JPEG library";

namespace {

void WriteMarker(OutputByteStream& stream, std::uint8_t code) {
  stream.WriteByte(0xFF);
  stream.WriteByte(code);
}

}  // namespace

void WriteStartOfImage(OutputByteStream& stream) {
  WriteMarker(stream, kMarkerStartOfImage);
}

void WriteApplicationSegment(OutputByteStream& stream) {
  static const std::uint8_t kJfif[16] = {
      0x00, 0x10,                    // length
      0x4A, 0x46, 0x49, 0x46, 0x00,  // "JFIF" and a zero byte
      1,    1,                       // version 1.1
      0,                             // density units: aspect ratio only
      0x00, 0x01, 0x00, 0x01,        // horizontal and vertical density 1
      0,    0,                       // no thumbnail
  };
  WriteMarker(stream, kMarkerApplication0);
  // The table begins with its own length word, so it follows the marker directly, with no separate
  // length write.
  stream.Write(kJfif, sizeof kJfif);
}

// The zero byte after the text is deliberate: every file the encoder made carries it.
void WriteCommentSegment(OutputByteStream& stream, const std::string& text) {
  WriteMarker(stream, kMarkerComment);
  // Two length bytes, the text and the trailing zero: a 10-character text gives 13.
  stream.WriteBigEndianWord(static_cast<std::uint16_t>(text.size() + 3));
  stream.Write(text.data(), static_cast<std::int32_t>(text.size()));
  stream.WriteByte(0);
}

void WriteFrameHeader(OutputByteStream& stream, std::uint8_t frameMarker, std::uint16_t height,
                      std::uint16_t width, const FrameComponent* components, std::uint32_t count) {
  WriteMarker(stream, frameMarker);
  // Fixed part is 8 bytes (length 2, precision 1, height 2, width 2, count 1) plus 3 per
  // component: three components give 17.
  stream.WriteBigEndianWord(static_cast<std::uint16_t>(8 + 3 * count));
  stream.WriteByte(8);  // sample precision
  stream.WriteBigEndianWord(height);
  stream.WriteBigEndianWord(width);
  stream.WriteByte(static_cast<std::uint8_t>(count));
  for (std::uint32_t i = 0; i < count; ++i) {
    const FrameComponent& c = components[i];
    stream.WriteByte(c.identifier);
    // Horizontal frequency in the high four bits, vertical in the low four: 2 and 1 give 0x21.
    stream.WriteByte(static_cast<std::uint8_t>(c.horizontalFrequency * 16 + c.verticalFrequency));
    stream.WriteByte(c.quantizationTable);
  }
}

void WriteQuantizationTables(OutputByteStream& stream,
                             const std::array<JpegQuantizationTable, 4>& tables) {
  std::uint32_t used = 0;
  for (const JpegQuantizationTable& table : tables) used += table.used ? 1 : 0;
  WriteMarker(stream, kMarkerQuantizationTables);
  // Each used table takes 65 bytes, its number byte and 64 values, so WriteValues must write
  // exactly 64 bytes; two used tables give 132.
  stream.WriteBigEndianWord(static_cast<std::uint16_t>(65 * used + 2));
  // A table's position in the array is the number written for it, so unused slots leave gaps
  // rather than renumbering.
  for (std::uint8_t number = 0; number < tables.size(); ++number) {
    if (!tables[number].used) continue;
    stream.WriteByte(number);  // precision 0 (8-bit values) in the high four bits
    tables[number].WriteValues(stream);
  }
}

void WriteRestartInterval(OutputByteStream& stream, std::uint16_t interval) {
  WriteMarker(stream, kMarkerRestartInterval);
  stream.WriteBigEndianWord(4);
  stream.WriteBigEndianWord(interval);
}

void WriteHuffmanTables(OutputByteStream& stream, bool luminance, bool chrominance, bool withDc,
                        bool withAc, const std::array<JpegHuffmanTable, 2>& dcTables,
                        const std::array<JpegHuffmanTable, 2>& acTables) {
  struct Entry {
    std::uint8_t classAndNumber;
    const JpegHuffmanTable* table;
  };
  // At most four entries: the DC and AC tables of numbers 0 and 1.
  Entry entries[4];
  std::uint32_t count = 0;
  for (std::uint8_t number = 0; number < 2; ++number) {
    if (!(number == 0 ? luminance : chrominance)) continue;
    if (withDc) entries[count++] = {number, &dcTables[number]};
    // The class goes in the high four bits (1 for AC, 0 for DC) and the table number in the low
    // four.
    if (withAc) entries[count++] = {static_cast<std::uint8_t>(0x10 | number), &acTables[number]};
  }
  std::uint32_t length = 2;
  // The length precedes the tables in the stream, so it is summed over all selected tables before
  // any of them is written.
  for (std::uint32_t i = 0; i < count; ++i) length += entries[i].table->TableDataLength();
  WriteMarker(stream, kMarkerHuffmanTables);
  stream.WriteBigEndianWord(static_cast<std::uint16_t>(length));
  for (std::uint32_t i = 0; i < count; ++i) {
    stream.WriteByte(entries[i].classAndNumber);
    entries[i].table->WriteTableData(stream);
  }
}

void WriteScanHeader(OutputByteStream& stream, const std::uint8_t* identifiers, std::uint32_t count,
                     std::uint8_t spectralStart, std::uint8_t spectralEnd,
                     std::uint8_t successiveApproximation, bool dcRefinement) {
  WriteMarker(stream, kMarkerStartOfScan);
  // Fixed part is 6 bytes (length 2, count 1, spectral start, end and approximation 3) plus 2 per
  // component: three components give 12.
  stream.WriteBigEndianWord(static_cast<std::uint16_t>(6 + 2 * count));
  stream.WriteByte(static_cast<std::uint8_t>(count));
  for (std::uint32_t i = 0; i < count; ++i) {
    stream.WriteByte(identifiers[i]);
    // Component 1 uses DC and AC tables 0, every other component tables 1; a DC refinement scan
    // writes selector 0 for all.
    stream.WriteByte(dcRefinement || identifiers[i] == 1 ? 0x00 : 0x11);
  }
  stream.WriteByte(spectralStart);
  stream.WriteByte(spectralEnd);
  stream.WriteByte(successiveApproximation);
}

void WriteRestartMarker(OutputByteStream& stream, std::uint32_t n) {
  // n is added without a check, so the caller must keep it within the eight restart markers.
  WriteMarker(stream, static_cast<std::uint8_t>(kMarkerRestart0 + n));
}

void WriteEndOfImage(OutputByteStream& stream) {
  WriteMarker(stream, kMarkerEndOfImage);
}

}  // namespace Quorvante
