#include "host/savefailure.h"

#include <cstdio>
#include <exception>
#include <new>

#include "Graphics/graphicsexceptions.h"
#include "host/hostinterface.h"

namespace {

// "Error: " and the failure's own text, cut to fit; built without allocating, since the
// failure may be a lack of memory.
void ShowError(const char* text) {
  char message[512];
  std::snprintf(message, sizeof message, "Error: %s", text);
  _ErrorBox(message);
  // The status line still shows how far the write had got; the error box says why it stopped.
  _StatusMsg(nullptr);
}

}  // namespace

void ReportSaveFailure() noexcept {
  try {
    throw;
  } catch (const Quorvante::GraphicsAbort&) {
    _StatusMsg("Saving cancelled");
  } catch (const std::bad_alloc&) {
    ShowError("Out of memory!");
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("Unexpected failure");
  }
}
