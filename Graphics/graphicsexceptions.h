// The image library's exceptions. Every failure of the library is thrown; it keeps no error
// codes and prints nothing.
#ifndef QUORVANTE_GRAPHICSEXCEPTIONS_H
#define QUORVANTE_GRAPHICSEXCEPTIONS_H

#include <exception>
#include <stdexcept>
#include <string>

namespace Quorvante {

// What the operating system said when it refused a file, beside a failure's own fixed text:
// the text stays what callers have always matched, the reason tells the user why.
class SystemReason {
 public:
  // "/home/ann/plan.png: No space left on device"; empty when the library itself refused.
  std::string Reason() const {
    if (systemText.empty()) return std::string();
    return fileName.empty() ? systemText : fileName + ": " + systemText;
  }
  // The system's text for an errno value.
  void SetSystemError(int error);
  // The file the refusal concerns, where the one who raised it did not know it (a stream);
  // a name already given stays.
  void SetFile(const std::string& name) {
    if (fileName.empty()) fileName = name;
  }

 protected:
  ~SystemReason() = default;

 private:
  std::string systemText;
  std::string fileName;
};

// Base of the encoders' own error classes (BmpEncoder::BmpError, JpegEncoder::JpegError).
class GraphicsException : public std::exception, public SystemReason {
 public:
  explicit GraphicsException(std::string text) : message(std::move(text)) {}
  const char* what() const noexcept override { return message.c_str(); }

 private:
  std::string message;
};

// Throws `failure` with the system's reason for error, concerning fileName.
template <class Failure>
[[noreturn]] void ThrowWithReason(Failure failure, const std::string& fileName, int error) {
  failure.SetSystemError(error);
  failure.SetFile(fileName);
  throw failure;
}

// Thrown when a progress function asks to cancel a write; carries nothing.
class GraphicsAbort {};

}  // namespace Quorvante

// A failed parameter assertion: "Assertion Failure (Bad Parameter): ", the condition as
// written, a blank and the source name.
class AssertionFailure : public std::logic_error {
 public:
  explicit AssertionFailure(const std::string& text) : std::logic_error(text) {}
};

// QUORVANTE_ASSERT(count != 0, "jpeg\\jpgoutputstream") checks a parameter; sourceName is the
// source's own short name as it appears in the message.
#define QUORVANTE_ASSERT(condition, sourceName)                                                \
  do {                                                                                         \
    if (!(condition))                                                                          \
      throw AssertionFailure("Assertion Failure (Bad Parameter): " #condition " " sourceName); \
  } while (false)

#endif
