/*
 * Reads DXF text as pairs of lines, a group code and then its value, and gathers the groups that
 * follow a code 0 group into one record. Each group's value type comes from the range its code
 * falls in, and numbers are checked against that type before use. DxfErrors keeps only the first
 * failure, with its line, so later errors cannot hide the cause. DxfGroupReader counts lines and
 * holds at most one put-back group, which Next hands out before reading further.
 */
#include "standin/dxf/dxfgroups.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace rasqethost {
namespace {

// Codes above this are refused by Next as not being group codes.
constexpr int kLargestCode = 1071;
// Groups with this code are comments and are skipped by Next.
constexpr int kCommentCode = 999;

enum class ValueType { kText, kDouble, kInt16, kInt32, kInt64, kBool };

// The value type of each group code range of the format.
ValueType TypeOf(int code) {
  struct Range {
    int first, last;
    ValueType type;
  };
  // Any code outside these ranges is text; for example, 8 gives kText and 70 gives kInt16.
  static const Range kRanges[] = {
      {10, 59, ValueType::kDouble},     {60, 79, ValueType::kInt16},
      {90, 99, ValueType::kInt32},      {110, 149, ValueType::kDouble},
      {160, 169, ValueType::kInt64},    {170, 179, ValueType::kInt16},
      {210, 239, ValueType::kDouble},   {270, 289, ValueType::kInt16},
      {290, 299, ValueType::kBool},     {370, 389, ValueType::kInt16},
      {400, 409, ValueType::kInt16},    {420, 429, ValueType::kInt32},
      {440, 459, ValueType::kInt32},    {460, 469, ValueType::kDouble},
      {1010, 1059, ValueType::kDouble}, {1060, 1070, ValueType::kInt16},
      {1071, 1071, ValueType::kInt32},
  };
  for (const Range& r : kRanges) {
    if (code >= r.first && code <= r.last) return r.type;
  }
  return ValueType::kText;
}

// Trailing spaces, tabs and carriage returns go first, then leading spaces and tabs; a line of
// blanks becomes empty.
void TrimInPlace(std::string& text) {
  size_t end = text.find_last_not_of(" \t\r");
  text.erase(end == std::string::npos ? 0 : end + 1);
  size_t begin = text.find_first_not_of(" \t");
  text.erase(0, begin == std::string::npos ? text.size() : begin);
}

// Empty text never passes, so an empty value is refused as a number.
bool OnlyOf(const std::string& text, const char* allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

// Long values are cut to 40 characters plus "..." in error messages.
std::string Quoted(const std::string& value) {
  constexpr size_t kShown = 40;
  return "'" + (value.size() > kShown ? value.substr(0, kShown) + "..." : value) + "'";
}

std::string GroupName(const DxfGroup& group) {
  return " (group " + std::to_string(group.code) + ")";
}

}  // namespace

// Only ASCII a to z are raised, so "Layer1" keys as "LAYER1" and other bytes stay as they are.
std::string NameKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

// Always returns false, so callers can return its result directly; a message already held is kept.
bool DxfErrors::Fail(long line, const std::string& what) {
  if (message.empty()) message = name + ":" + std::to_string(line) + ": " + what;
  return false;
}

// The value sits on the line after its code, hence group.line + 1 in every message here.
bool DxfErrors::Double(const DxfGroup& group, double& value) {
  const std::string& text = group.value;
  auto where = [&] { return GroupName(group); };
  // This check refuses forms strtod would accept, such as "inf", "nan" or hexadecimal.
  if (!OnlyOf(text, "0123456789+-.eE")) {
    return Fail(group.line + 1, Quoted(text) + " is not a number" + where());
  }
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  if (*end != '\0') return Fail(group.line + 1, Quoted(text) + " is not a number" + where());
  // ERANGE with a magnitude above 1 is overflow; below it, underflow.
  if (!std::isfinite(value) || (errno == ERANGE && std::fabs(value) > 1)) {
    return Fail(group.line + 1, Quoted(text) + " is out of range" + where());
  }
  if (errno == ERANGE) value = 0;  // too small to hold: as good as zero
  return true;
}

// The limits follow the code's type, so "40000" in group 70 fails as not fitting -32768 to 32767;
// 64-bit and other codes take the full long long range.
bool DxfErrors::Integer(const DxfGroup& group, long long& value) {
  const std::string& text = group.value;
  auto where = [&] { return GroupName(group); };
  if (!OnlyOf(text, "0123456789+-")) {
    return Fail(group.line + 1, Quoted(text) + " is not a whole number" + where());
  }
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0') return Fail(group.line + 1, Quoted(text) + " is not a whole number" + where());
  long long low = LLONG_MIN, high = LLONG_MAX;
  switch (TypeOf(group.code)) {
    case ValueType::kInt16:
      low = INT16_MIN, high = INT16_MAX;
      break;
    case ValueType::kInt32:
      low = INT32_MIN, high = INT32_MAX;
      break;
    case ValueType::kBool:
      low = 0, high = 1;
      break;
    default:
      break;
  }
  if (errno == ERANGE || value < low || value > high) {
    return Fail(group.line + 1, Quoted(text) + " does not fit" + where() + ": " +
                                    std::to_string(low) + " to " + std::to_string(high));
  }
  return true;
}

// Needed for 64-bit codes, whose values may not fit an int.
bool DxfErrors::Integer(const DxfGroup& group, int& value) {
  long long wide = 0;
  if (!Integer(group, wide)) return false;
  if (wide < INT_MIN || wide > INT_MAX) {
    return Fail(group.line + 1,
                Quoted(group.value) + " is too large (group " + std::to_string(group.code) + ")");
  }
  value = static_cast<int>(wide);
  return true;
}

bool DxfGroupReader::ReadLine(std::string& text) {
  if (!std::getline(in, text)) return false;
  // Some programs start their text files with a UTF-8 byte order mark.
  if (++line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return true;
}

bool DxfGroupReader::Next(DxfGroup& group) {
  if (hasPending) {
    hasPending = false;
    group = std::move(pending);
    return true;
  }
  // The loop repeats only after a comment group.
  for (;;) {
    if (!ReadLine(codeText)) return false;
    long codeLine = line;
    TrimInPlace(codeText);
    // A blank code line at the end of input ends reading without an error.
    if (codeText.empty() && in.peek() == EOF) return false;  // a last blank line
    if (!ReadLine(group.value)) return errors.Fail(codeLine, "group code without a value");
    char* end = nullptr;
    errno = 0;
    long code = std::strtol(codeText.c_str(), &end, 10);
    if (!OnlyOf(codeText, "0123456789+-") || *end != '\0' || errno != 0 || code < 0 ||
        code > kLargestCode) {
      return errors.Fail(codeLine, Quoted(codeText) + " is not a group code");
    }
    if (code == kCommentCode) continue;
    group.code = static_cast<int>(code);
    group.line = codeLine;
    // Text keeps its blanks (a text entity's content may start with one); the rest is
    // trimmed, numbers often being written right-aligned.
    if (TypeOf(group.code) == ValueType::kText && group.code != 0 && group.code != 2 &&
        group.code != 8) {
      // Only a carriage return left by CRLF line ends is removed.
      if (!group.value.empty() && group.value.back() == '\r') group.value.pop_back();
    } else {
      TrimInPlace(group.value);
    }
    return true;
  }
}

void DxfGroupReader::PutBack(const DxfGroup& group) {
  pending = group;
  hasPending = true;
}

// The record takes its kind from the start group's value and collects groups until the next code
// 0, which is put back so the next record starts from it.
bool DxfGroupReader::ReadRecord(const DxfGroup& start, DxfRecord& record) {
  record.kind = start.value;
  record.line = start.line;
  record.groups.clear();
  DxfGroup group;
  while (Next(group)) {
    if (group.code == 0) {
      PutBack(group);
      return true;
    }
    record.groups.push_back(group);
  }
  // Reaching the end of input is not a failure unless reading recorded an error.
  return !errors.Failed();
}

}  // namespace rasqethost
