// What the user is told when making or writing a picture fails.
#include "host/savefailure.h"

#include <functional>
#include <new>

#include "Graphics/JPEGsource/jpegencoder.h"
#include "Graphics/bmpencoder.h"
#include "Graphics/outputbytestream.h"
#include "modulefixture.h"
#include "support/fakehost.h"

namespace {

using ReportTest = ModuleTest;

// Each case throws one kind of failure and checks what ReportSaveFailure shows: a cancel only sets
// the status line, and every other failure shows one error box and clears the status line, with an
// int getting the generic message.
TEST_F(ReportTest, EachFailureHasItsMessage) {
  const struct {
    std::function<void()> fail;
    std::vector<std::string> errorBoxes;
    std::vector<std::string> statusLines;
  } kCases[] = {
      {[] { throw Quorvante::GraphicsAbort(); }, {}, {"Saving cancelled"}},
      {[] { throw std::bad_alloc(); }, {"Error: Out of memory!"}, {""}},
      {[] { throw Quorvante::JpegEncoder::JpegError("Value Out of Range"); },
       {"Error: Value Out of Range"},
       {""}},
      {[] { throw Quorvante::BmpEncoder::BmpError("Cannot Write Output File"); },
       {"Error: Cannot Write Output File"},
       {""}},
      {[] { throw AssertionFailure("Assertion Failure (Bad Parameter): x y"); },
       {"Error: Assertion Failure (Bad Parameter): x y"},
       {""}},
      {[] { throw 42; }, {"Error: Unexpected failure"}, {""}},
  };
  for (const auto& c : kCases) {
    // Both lists are cleared per case so one case's messages never reach the next comparison.
    Host().errorBoxes.clear();
    Host().statusLines.clear();
    try {
      c.fail();
    } catch (...) {
      // Called inside the catch block while the thrown failure is still being handled, since the
      // function takes no argument naming it.
      ReportSaveFailure();
    }
    EXPECT_EQ(Host().errorBoxes, c.errorBoxes);
    EXPECT_EQ(Host().statusLines, c.statusLines);
  }
}

}  // namespace
