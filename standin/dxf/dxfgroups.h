// The group level of ASCII DXF: a code line and a value line, read one group at a time from
// a stream (the file is never held whole), and the values read as the type their code gives
// them. Comment groups (999) are dropped wherever they stand.
#ifndef RASQET_STANDIN_DXF_DXFGROUPS_H
#define RASQET_STANDIN_DXF_DXFGROUPS_H

#include <istream>
#include <string>
#include <vector>

namespace rasqethost {

struct DxfGroup {
  int code = 0;
  std::string value;
  long line = 0;  // of the code, 1-based; the value is on the next line
};

// One entity or table entry: its 0 group's value and the groups up to the next 0 group.
struct DxfRecord {
  std::string kind;
  long line = 0;
  std::vector<DxfGroup> groups;
};

// Messages name the file and the line: "NAME:LINE: what".
class DxfErrors {
 public:
  explicit DxfErrors(std::string fileName) : name(std::move(fileName)) {}
  // Records the first failure; always returns false.
  bool Fail(long line, const std::string& what);
  bool Failed() const { return !message.empty(); }
  const std::string& Message() const { return message; }
  const std::string& Name() const { return name; }

  // The value as its code's type defines it, refused when it is malformed or does not fit.
  bool Double(const DxfGroup& group, double& value);
  bool Integer(const DxfGroup& group, long long& value);
  bool Integer(const DxfGroup& group, int& value);

 private:
  std::string name;
  std::string message;
};

class DxfGroupReader {
 public:
  DxfGroupReader(std::istream& input, DxfErrors& errorLog) : in(input), errors(errorLog) {}
  // The next group; false at the end of the input or on a malformed group (errors failed).
  bool Next(DxfGroup& group);
  // The next Next gives this group again.
  void PutBack(const DxfGroup& group);
  // Reads the groups after the current 0 group, up to the next 0 group (put back).
  bool ReadRecord(const DxfGroup& start, DxfRecord& record);
  long Line() const { return line; }

 private:
  bool ReadLine(std::string& text);

  std::istream& in;
  DxfErrors& errors;
  long line = 0;
  bool hasPending = false;
  DxfGroup pending;
  std::string codeText;
};

// Layer and block names ignore case, as CAD programs treat them: the key they are found by.
std::string NameKey(const std::string& name);

}  // namespace rasqethost

#endif
