/*
 * Checks JPEG bytes in three ways: a strict decode to samples, a read of the frame parameters and
 * quantized coefficients, and a walk of the marker structure that uses no libjpeg. The two libjpeg
 * paths install the same error manager before creating the decoder and set their jump point first.
 * Any libjpeg error or corrupt-data warning then longjmps back to that point, where the decoder is
 * destroyed and JpegCheckError carries the formatted message. After finishing, both paths also
 * reject bytes left in the source buffer beyond the end-of-image marker.
 */
#include "support/jpegtestsupport.h"

#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace JpegSupport {

namespace {

// libjpeg is C: an exception must not unwind through it. Errors and warnings longjmp back to
// the call that set the jump, which destroys the decoder and then throws.
struct StrictErrorManager {
  // Must stay the first member: libjpeg holds only a pointer to it, and JumpWithMessage casts that
  // pointer back to the whole manager.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  // Room for a short prefix plus libjpeg's formatted message; snprintf truncates whatever does not
  // fit.
  char message[JMSG_LENGTH_MAX + 16];
};

// libjpeg's error_exit must not return, so the message is formatted into the manager and control
// jumps to the setjmp in the calling reader.
[[noreturn]] void JumpWithMessage(j_common_ptr info, const char* prefix) {
  auto* manager = reinterpret_cast<StrictErrorManager*>(info->err);
  char text[JMSG_LENGTH_MAX];
  manager->base.format_message(info, text);
  std::snprintf(manager->message, sizeof manager->message, "%s%s", prefix, text);
  std::longjmp(manager->jump, 1);
}

extern "C" void StrictErrorExit(j_common_ptr info) {
  JumpWithMessage(info, "libjpeg error: ");
}

// Level -1 is a warning about corrupt data; higher levels are trace messages.
extern "C" void StrictEmitMessage(j_common_ptr info, int level) {
  // Trace messages (level 0 and above) are ignored, so only real warnings abort the read.
  if (level < 0) JumpWithMessage(info, "libjpeg warning: ");
}

// Must run before jpeg_create_decompress, which needs the error manager already in place; clearing
// the message keeps a stale text from an earlier use out of the exception.
void InstallStrictErrors(jpeg_decompress_struct& info, StrictErrorManager& manager) {
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = StrictErrorExit;
  manager.base.emit_message = StrictEmitMessage;
  manager.message[0] = '\0';
}

}  // namespace

DecodedJpeg DecodeJpegStrict(const std::vector<std::uint8_t>& bytes) {
  DecodedJpeg result;
  jpeg_decompress_struct info;
  StrictErrorManager manager;
  InstallStrictErrors(info, manager);
  // setjmp returns 0 when the jump point is set and nonzero when a handler jumps back; it is set
  // before the first libjpeg call that can fail.
  if (setjmp(manager.jump)) {
    jpeg_destroy_decompress(&info);
    throw JpegCheckError(manager.message);
  }
  jpeg_create_decompress(&info);
  // The decoder reads straight from the vector's memory, so the bytes must stay alive until
  // destruction; an empty input ends in a libjpeg error and so in JpegCheckError, as the tests
  // expect.
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // The output size and component count are known only after decompression starts.
  jpeg_start_decompress(&info);
  result.width = static_cast<int>(info.output_width);
  result.height = static_cast<int>(info.output_height);
  result.components = info.output_components;
  // Rows are packed without padding: a 37-pixel RGB row takes 111 bytes.
  const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) *
                               static_cast<std::size_t>(info.output_components);
  result.pixels.resize(rowBytes * info.output_height);
  // Each scanline is written directly into its place in the result, at rowBytes times its row
  // number.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = result.pixels.data() + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  // Read before destruction, which frees the source manager; anything still buffered after the
  // end-of-image marker counts as trailing bytes.
  const std::size_t trailing = info.src->bytes_in_buffer;
  jpeg_destroy_decompress(&info);
  if (trailing != 0)
    throw JpegCheckError("bytes after the end-of-image marker: " + std::to_string(trailing));
  return result;
}

double PeakSignalToNoise(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty())
    throw JpegCheckError("sample arrays of different or no size: " + std::to_string(a.size()) +
                         " and " + std::to_string(b.size()));
  double squares = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    squares += d * d;
  }
  // Identical arrays would give a division by zero, so they report the fixed value 99.
  if (squares == 0) return 99.0;
  // Example: four samples each off by 1 give squares 4, mean square 1, and 10 * log10(65025),
  // about 48.1 dB.
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

JpegCoefficients ReadJpegCoefficients(const std::vector<std::uint8_t>& bytes) {
  JpegCoefficients result;
  jpeg_decompress_struct info;
  StrictErrorManager manager;
  InstallStrictErrors(info, manager);
  if (setjmp(manager.jump)) {
    jpeg_destroy_decompress(&info);
    throw JpegCheckError(manager.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // Must precede jpeg_read_header, or the comment segments are skipped instead of saved into
  // marker_list.
  jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  // Reads every scan before returning, so progressive files yield their final coefficients, and
  // input_scan_number then counts all scans.
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);

  result.width = static_cast<int>(info.image_width);
  result.height = static_cast<int>(info.image_height);
  result.progressive = info.progressive_mode != 0;
  result.arithmetic = info.arith_code != 0;
  result.restartInterval = info.restart_interval;
  result.scanCount = info.input_scan_number;
  result.jfif = info.saw_JFIF_marker != 0;
  result.jfifMajorVersion = info.JFIF_major_version;
  result.jfifMinorVersion = info.JFIF_minor_version;
  result.densityUnit = info.density_unit;
  result.xDensity = info.X_density;
  result.yDensity = info.Y_density;
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == JPEG_COM)
      result.comments.emplace_back(reinterpret_cast<const char*>(marker->data),
                                   marker->data_length);
  }

  result.components.resize(static_cast<std::size_t>(info.num_components));
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    ComponentCoefficients& out = result.components[static_cast<std::size_t>(c)];
    out.id = component.component_id;
    out.horizontalSampling = component.h_samp_factor;
    out.verticalSampling = component.v_samp_factor;
    out.quantizationTableNumber = component.quant_tbl_no;
    // The table in the slot this component names; if the slot is empty, the values stay zero.
    const JQUANT_TBL* table = info.quant_tbl_ptrs[component.quant_tbl_no];
    if (table != nullptr) {
      for (int i = 0; i < 64; ++i)
        out.quantizationValues[static_cast<std::size_t>(i)] = table->quantval[i];
    }
    // Blocks covering the component's own samples: 37 luma pixels give 5 blocks, and 19 chroma
    // samples give 3.
    out.blocksWide = static_cast<int>(component.width_in_blocks);
    out.blocksHigh = static_cast<int>(component.height_in_blocks);
    out.blocks.resize(static_cast<std::size_t>(out.blocksWide) *
                      static_cast<std::size_t>(out.blocksHigh));
    for (JDIMENSION row = 0; row < component.height_in_blocks; ++row) {
      // Reaches one block row at a time from the virtual array; FALSE asks for read-only access.
      JBLOCKARRAY rows = info.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info),
                                                      arrays[c], row, 1, FALSE);
      for (JDIMENSION column = 0; column < component.width_in_blocks; ++column) {
        CoefficientBlock& block = out.blocks[row * component.width_in_blocks + column];
        for (int i = 0; i < 64; ++i) block[static_cast<std::size_t>(i)] = rows[0][column][i];
      }
    }
  }
  // Finishing checks the rest of the stream through to the end-of-image marker, which sets up the
  // trailing-byte test below.
  jpeg_finish_decompress(&info);
  const std::size_t trailing = info.src->bytes_in_buffer;
  jpeg_destroy_decompress(&info);
  if (trailing != 0)
    throw JpegCheckError("bytes after the end-of-image marker: " + std::to_string(trailing));
  return result;
}

std::vector<JpegSegment> ListJpegSegments(const std::vector<std::uint8_t>& bytes) {
  std::vector<JpegSegment> segments;
  auto fail = [](const std::string& what, std::size_t at) {
    throw JpegCheckError(what + " at offset " + std::to_string(at));
  };
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) fail("no start of image", 0);
  std::size_t at = 0;
  // Set by a scan header and kept through restart markers; any other segment clears it.
  bool entropyFollows = false;  // after a scan header or a restart marker
  while (at < bytes.size()) {
    // Every item must start with 0xFF and a code byte.
    if (bytes[at] != 0xFF || at + 1 >= bytes.size()) fail("marker expected", at);
    JpegSegment segment;
    segment.marker = bytes[at + 1];
    segment.offset = at;
    at += 2;
    const std::uint8_t m = segment.marker;
    // SOI, EOI, RST0 to RST7 and TEM carry no length field or payload.
    const bool standalone = m == 0xD8 || m == 0xD9 || (m >= 0xD0 && m <= 0xD7) || m == 0x01;
    // 0x00 is valid only as stuffing inside coded data and 0xFF only as fill, so neither is
    // accepted as a marker code here.
    if (m == 0x00 || m == 0xFF) fail("invalid marker code", segment.offset);
    if (m >= 0xD0 && m <= 0xD7 && !entropyFollows)
      fail("restart marker outside a scan", segment.offset);
    if (!standalone) {
      if (at + 2 > bytes.size()) fail("segment length cut off", at);
      // Big-endian, counting its own two bytes: a comment "note" has length 6 and a payload of 4
      // bytes.
      const std::size_t length = static_cast<std::size_t>(bytes[at] << 8 | bytes[at + 1]);
      if (length < 2 || at + length > bytes.size()) fail("segment length out of range", at);
      segment.payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 2),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
      at += length;
      entropyFollows = m == 0xDA;
    } else if (m == 0xD9) {
      segments.push_back(std::move(segment));
      // EOI has to be the very last two bytes of the input.
      if (at != bytes.size()) fail("bytes after the end of image", at);
      return segments;
    } else if (m == 0xD8) {
      // SOI is accepted only at offset 0.
      if (segment.offset != 0) fail("second start of image", segment.offset);
    }
    if (entropyFollows) {
      const std::size_t start = at;
      // Coded data runs until 0xFF followed by a nonzero byte; a stuffed 0xFF 0x00 pair is skipped
      // as two bytes.
      while (at < bytes.size() &&
             !(bytes[at] == 0xFF && at + 1 < bytes.size() && bytes[at + 1] != 0x00))
        at += bytes[at] == 0xFF ? 2 : 1;
      // Recorded on the scan header or restart marker whose coded data follows.
      segment.entropyBytes = at - start;
    }
    segments.push_back(std::move(segment));
  }
  // The bytes ran out before any EOI.
  fail("no end of image", at);
  return segments;
}

}  // namespace JpegSupport
