// The options dialog as Windows builds it from the module's own resource: Tab must reach
// every control a user can use, in every group, even where a group's first button is hidden.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "resources/resource.h"

namespace {

INT_PTR CALLBACK IgnoreMessages(HWND, UINT, WPARAM, LPARAM) {
  return FALSE;
}

class OptionsDialogTabs : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA(RASQET_DLL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << RASQET_DLL;
    HRSRC found = FindResourceA(module_, "IDD_DLGJPEG", MAKEINTRESOURCEA(5));  // RT_DIALOG
    ASSERT_NE(found, nullptr);
    auto* dialogTemplate = static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(module_, found)));
    dialog_ = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate, nullptr,
                                         IgnoreMessages, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // The controls a user can reach: visible and enabled, not labels or group boxes.
  std::set<int> UsableControls() const {
    std::set<int> ids;
    for (HWND c = GetWindow(dialog_, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      LONG style = GetWindowLongA(c, GWL_STYLE);
      char kind[32] = {};
      GetClassNameA(c, kind, sizeof kind);
      bool groupBox = (style & 0x0F) == BS_GROUPBOX && lstrcmpiA(kind, "Button") == 0;
      if (!(style & WS_VISIBLE) || (style & WS_DISABLED) || lstrcmpiA(kind, "Static") == 0 ||
          groupBox) {
        continue;
      }
      ids.insert(GetDlgCtrlID(c));
    }
    return ids;
  }

  // The controls Tab visits, going round once from the first tab stop.
  std::set<int> TabRound() const {
    std::set<int> ids;
    HWND first = GetNextDlgTabItem(dialog_, nullptr, FALSE);
    HWND c = first;
    for (int steps = 0; c != nullptr && steps < 100; ++steps) {
      ids.insert(GetDlgCtrlID(c));
      c = GetNextDlgTabItem(dialog_, c, FALSE);
      if (c == first) break;
    }
    return ids;
  }

  HMODULE module_ = nullptr;
  HWND dialog_ = nullptr;
};

TEST_F(OptionsDialogTabs, TabVisitsEveryUsableControl) {
  const std::set<int> usable = UsableControls();
  // The groups a user meets: size, unused area, PNG compression, JPEG, the buttons.
  for (int id : {IDC_WIDTH, IDC_HEIGHT, IDC_CLIPBOARD_SIZE, IDC_AREA_NORMAL, IDC_AREA_BLANK,
                 IDC_AREA_CROP, IDC_PNG_FAST, IDC_PNG_DEFAULT, IDC_PNG_MAXIMUM, IDC_QUALITY,
                 IDC_PROGRESSIVE, IDOK, IDCANCEL}) {
    EXPECT_EQ(usable.count(id), 1u) << "control " << id << " should be usable";
  }
  const std::set<int> visited = TabRound();
  for (int id : usable) EXPECT_EQ(visited.count(id), 1u) << "Tab never reaches control " << id;
  EXPECT_EQ(visited.count(IDC_PNG_FASTEST), 0u) << "Tab lands on the hidden Fastest";
}

}  // namespace
