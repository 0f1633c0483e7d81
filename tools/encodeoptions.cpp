/*
 * Parses rasqet-encode's command line into EncodeOptions. ParseEncodeOptions walks the words once
 * and matches each option by its exact spelling. Option values go through ParseNumber, which works
 * in 64 bits. Each format option is recorded twice: in options.given, so that later messages can
 * name it, and in a list that pairs it with the formats it belongs to. That list is checked only
 * after the last word, OUTPUT, has named the format by its extension, so an option's place on the
 * line does not matter. Every refusal is a UsageError whose text names the option or word at
 * fault.
 */
#include "tools/encodeoptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "Graphics/JPEGsource/jpegencoder.h"

namespace rasqet {

// The help text. Its format list matches FormatOf, and its option list matches the branches of
// ParseEncodeOptions.
const char kEncodeUsage[] =
    "usage: rasqet-encode [options] INPUT OUTPUT\n"
    "       rasqet-encode [options] --sample OUTPUT\n"
    "  INPUT   binary PPM (P6) or PGM (P5), maxval 255\n"
    "  OUTPUT  .bmp, .jpg/.jpeg or .png, chosen by its extension\n"
    "  --sample              encode the built-in sample picture instead of INPUT\n"
    "  --bmp-bits 16|24|32   BMP bits per pixel (default 24)\n"
    "  --no-alpha            no alpha mask in 16- and 32-bit BMP headers\n"
    "  -q N, --quality N     JPEG quality 1..100 (default 75)\n"
    "  --grayscale           JPEG luminance only\n"
    "  --progressive         progressive JPEG\n"
    "  --restart-rows N      MCU rows between restart markers\n"
    "  --sampling HxV,HxV,HxV  sampling factors of Y, Cb, Cr\n"
    "  --comment TEXT        JPEG comment segment\n"
    "  --scan MASK:END:SA    scan entry (repeatable; replaces the whole plan)\n"
    "  --png-level N         PNG compression level -1, 1..9 (default 9)\n"
    "  --progress            print progress reports to stderr\n"
    "  --                    the end of options: later words are files\n"
    "An option of another format than OUTPUT's is an error.\n"
    "RASQET_THREADS=N in the environment: JPEG on N threads (1: one; unset: one per core).\n"
    "RASQET_CPU=scalar|sse2|avx|avx512: no wider instructions than that (unset: the widest).\n";

namespace {

// Lower-cases byte by byte through unsigned char, because std::tolower on a negative char is
// undefined; FormatOf uses it so that ".BMP" and ".bmp" are the same.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A whole decimal number: digits only, with a leading minus where allowed, held in 64 bits
// and checked against [low, high] before anything narrower sees it.
long long ParseNumber(const std::string& text, const std::string& option, long long low,
                      long long high) {
  // An empty value, such as RASQET_THREADS set to nothing, is refused here, before text[0] is
  // read.
  if (text.empty()) throw UsageError(option + " needs a number");
  const bool negative = text[0] == '-';
  const std::size_t digits = negative ? 1 : 0;
  // Examples: "-" alone has no digits; "-5" where low is 0 is refused before strtoll; "+5" and "
  // 5" fail the digit check, so strtoll never sees a sign or a space it would accept.
  if (text.size() == digits || (negative && low >= 0) ||
      text.find_first_not_of("0123456789", digits) != std::string::npos) {
    throw UsageError(option + ": '" + text + "' is not a valid number");
  }
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  // ERANGE catches digit strings past the long long range, such as 99999999999999999999. The
  // bounds catch the rest: for int32, "4294967320" parses and then exceeds high.
  if (errno == ERANGE || value < low || value > high) {
    throw UsageError(option + ": '" + text + "' is out of range");
  }
  return value;
}

std::uint32_t ParseUnsigned(const std::string& text, const std::string& option) {
  // The bounds 0 to 4294967295 make the cast exact, so a value such as 4294967297 is refused
  // instead of wrapping to 1.
  return static_cast<std::uint32_t>(
      ParseNumber(text, option, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::int32_t ParseInt32(const std::string& text, const std::string& option) {
  // Checked against the int32 bounds in 64 bits first, so "--png-level -1" keeps its sign and
  // 2147483648 is refused.
  return static_cast<std::int32_t>(ParseNumber(text, option,
                                               std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

OutputFormat FormatOf(const std::string& fileName) {
  // The last dot anywhere in the path is used, so "a.b/c" gives ".b/c" and is refused, a name with
  // no dot gives "", and "x.tar.BMP" gives ".bmp".
  const auto dot = fileName.find_last_of('.');
  const std::string ext = dot == std::string::npos ? "" : Lower(fileName.substr(dot));
  if (ext == ".bmp") return OutputFormat::kBmp;
  if (ext == ".jpg" || ext == ".jpeg") return OutputFormat::kJpeg;
  if (ext == ".png") return OutputFormat::kPng;
  throw UsageError("cannot tell the format of '" + fileName + "': use .bmp, .jpg, .jpeg or .png");
}

// Names the format for the "does not apply to" message; the empty string is reached only by a
// value outside the three enumerators.
const char* FormatName(OutputFormat format) {
  switch (format) {
    case OutputFormat::kBmp:
      return "BMP";
    case OutputFormat::kJpeg:
      return "JPEG";
    case OutputFormat::kPng:
      return "PNG";
  }
  return "";
}

// "HxV,HxV,HxV"
void ParseSampling(const std::string& text, SamplingFactor (&sampling)[3]) {
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    // The first two parts end at a comma and the third takes the rest. So "1x1,1x1,1x1,2x2" leaves
    // "1x1,2x2" as Cr, whose vertical text "1,2x2" is not a number.
    const std::size_t end = i < 2 ? text.find(',', at) : text.size();
    if (end == std::string::npos) throw UsageError("--sampling needs HxV,HxV,HxV");
    const std::string part = text.substr(at, end - at);
    const std::size_t x = part.find_first_of("xX");
    if (x == std::string::npos) throw UsageError("--sampling needs HxV,HxV,HxV");
    // Only number syntax is checked here; whether a factor suits the encoder is decided by the
    // encoder when WriteJpegRows applies it. A part such as "2" with no x is refused above.
    sampling[i].horizontal = ParseUnsigned(part.substr(0, x), "--sampling");
    sampling[i].vertical = ParseUnsigned(part.substr(x + 1), "--sampling");
    at = end + 1;
  }
}

// "MASK:END:SA"
ScanEntry ParseScan(const std::string& text) {
  const std::size_t first = text.find(':');
  // With no first colon, second stays npos, so one check covers both missing colons. "7:63:0"
  // gives mask 7, end 63 and SA 0, while "1:2:3:4" leaves "3:4" as SA and is refused.
  const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) throw UsageError("--scan needs MASK:END:SA");
  ScanEntry scan;
  scan.componentMask = ParseUnsigned(text.substr(0, first), "--scan");
  scan.spectralEnd = ParseUnsigned(text.substr(first + 1, second - first - 1), "--scan");
  scan.successiveApproximation = ParseUnsigned(text.substr(second + 1), "--scan");
  return scan;
}

}  // namespace

// A message can name an option the user never gave, such as a default the library refuses; it then
// reads as the bare name, e.g. "--quality".
std::string EncodeOptions::Given(const std::string& name) const {
  const auto found = given.find(name);
  return found == given.end() ? name : found->second;
}

const char kThreadsVariable[] = "RASQET_THREADS";

// Unset gives 0 (one thread per core). Otherwise the range starts at 1, so "0" is refused, as is
// anything above JpegEncoder::kMaxThreads.
std::uint32_t ParseThreadsVariable(const char* value) {
  if (value == nullptr) return 0;
  return static_cast<std::uint32_t>(
      ParseNumber(value, kThreadsVariable, 1, Quorvante::JpegEncoder::kMaxThreads));
}

EncodeOptions ParseEncodeOptions(const std::vector<std::string>& args) {
  EncodeOptions options;
  // Read before any word is parsed, so a bad RASQET_THREADS fails the run whatever the command
  // line holds.
  options.threads = ParseThreadsVariable(std::getenv(kThreadsVariable));
  std::vector<std::string> files;
  // The formats each option given belongs to, checked once OUTPUT names the format.
  std::vector<std::pair<std::string, unsigned>> formatOptions;
  // One bit per OutputFormat value; an option's mask says which outputs accept it, and the format
  // chosen later is turned into the same kind of bit.
  constexpr unsigned kBmp = 1u << static_cast<unsigned>(OutputFormat::kBmp);
  constexpr unsigned kJpeg = 1u << static_cast<unsigned>(OutputFormat::kJpeg);
  constexpr unsigned kPng = 1u << static_cast<unsigned>(OutputFormat::kPng);
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--", and for "-" alone or any word not starting with '-', the word is a file. So "--"
    // itself is only recognised while options are still open.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    std::string spelled = arg;
    // Takes the next word whatever it looks like, so "--png-level -1" and "--comment --x" work. It
    // also widens spelled to "option value", such as "-q 90", which later messages quote.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      spelled = arg + " " + args[i + 1];
      return args[++i];
    };
    // Records how the option was written, under its long name.
    auto given = [&](const std::string& name, unsigned formats) {
      options.given[name] = spelled;
      formatOptions.emplace_back(spelled, formats);
    };
    // Words after this point go to files even if they start with '-', so names like "-dash.ppm"
    // can be given.
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--sample") {
      options.sample = true;
    } else if (arg == "--progress") {
      options.progress = true;
    } else if (arg == "--bmp-bits") {
      options.bmpBits = ParseInt32(value(), arg);
      given(arg, kBmp);
    } else if (arg == "--no-alpha") {
      options.alpha = false;
      given(arg, kBmp);
    } else if (arg == "-q" || arg == "--quality") {
      options.quality = ParseUnsigned(value(), arg);
      options.qualitySet = true;
      // Stored under the long name so Given("--quality") finds it; spelled still holds the short
      // form, so the message reads "-q 0: ...".
      given("--quality", kJpeg);
    } else if (arg == "--grayscale") {
      options.grayscale = true;
      given(arg, kJpeg);
    } else if (arg == "--progressive") {
      options.progressive = true;
      given(arg, kJpeg);
    } else if (arg == "--restart-rows") {
      options.restartRows = ParseUnsigned(value(), arg);
      given(arg, kJpeg);
    } else if (arg == "--sampling") {
      ParseSampling(value(), options.sampling);
      options.samplingSet = true;
      given(arg, kJpeg);
    } else if (arg == "--comment") {
      options.comment = value();
      options.commentSet = true;
      spelled = arg;  // the text may be long; the option names it well enough
      given(arg, kJpeg);
    } else if (arg == "--scan") {
      options.scans.push_back(ParseScan(value()));
      spelled = arg;  // one of many; the library refuses only their number
      given(arg, kJpeg);
    } else if (arg == "--png-level") {
      options.pngLevel = ParseInt32(value(), arg);
      given(arg, kPng);
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  // --sample replaces INPUT, so exactly one file is wanted with it and exactly two without; extra
  // or missing words are refused.
  const std::size_t wanted = options.sample ? 1 : 2;
  if (files.size() != wanted) {
    throw UsageError(options.sample ? "--sample takes only OUTPUT" : "need INPUT and OUTPUT");
  }
  if (!options.sample) options.input = files[0];
  // OUTPUT is always the last file word, whether or not INPUT is present.
  options.output = files.back();
  options.format = FormatOf(options.output);
  const unsigned format = 1u << static_cast<unsigned>(options.format);
  // Checked only now that the format is known; the first recorded option foreign to it is named,
  // e.g. "-q 90 does not apply to BMP output".
  for (const auto& [spelledOption, formats] : formatOptions) {
    if ((formats & format) == 0) {
      throw UsageError(spelledOption + " does not apply to " + FormatName(options.format) +
                       " output");
    }
  }
  return options;
}

}  // namespace rasqet
