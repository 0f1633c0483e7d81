// The host's parts that need no running host: the registry file, dialog templates from a
// resource script and the splitting of session lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "standin/cadhost/dialogtemplate.h"
#include "standin/cadhost/registry.h"
#include "standin/cadhost/scriptinput.h"
#include "support/testfiles.h"

namespace {

using namespace rasqethost;
using rasqet::test::ScratchFile;
using rasqet::test::WriteTextFile;

// A registry loaded from a file that is not there starts empty, and each Set is already on disk
// when a second Registry loads the same path.
TEST(Registry, StoresAndReadsBackAcrossLoads) {
  std::string path = ScratchFile("registry/sub/store.reg");
  std::remove(path.c_str());
  Registry registry;
  std::string error;
  ASSERT_TRUE(registry.Load(path, error)) << error;
  EXPECT_EQ(registry.Find("HKEY_CURRENT_USER\\Software\\X\\", "Options"), nullptr);
  // Types 3 and 4 are the registry's binary and dword types, the only two the file keeps (as hex:
  // and dword: lines); the dword 1 is held as its four bytes, lowest first.
  RegistryValue binary{3, {0x20, 0x03, 0x00, 0xff}};
  RegistryValue number{4, {1, 0, 0, 0}};
  ASSERT_TRUE(registry.Set("HKEY_CURRENT_USER\\Software\\X\\", "Options", binary, error)) << error;
  // The key has no trailing backslash here, and the quotes inside the value name must come back
  // unchanged after being written to the file and read again.
  ASSERT_TRUE(registry.Set("HKEY_CURRENT_USER\\Software\\X", "A \"quoted\" name", number, error));

  Registry again;
  ASSERT_TRUE(again.Load(path, error)) << error;
  // Keys ignore case and a trailing backslash; value names are exact.
  const RegistryValue* found = again.Find("hkey_current_user\\software\\x", "Options");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->type, 3u);
  EXPECT_EQ(found->data, binary.data);
  ASSERT_NE(again.Find("HKEY_CURRENT_USER\\Software\\X\\", "A \"quoted\" name"), nullptr);
  EXPECT_EQ(again.Find("HKEY_CURRENT_USER\\Software\\X\\", "A \"quoted\" name")->data, number.data);
  EXPECT_EQ(again.Find("HKEY_CURRENT_USER\\Software\\X\\", "options"), nullptr);
}

TEST(Registry, RejectsMalformedFiles) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message is the file's path, then ":" and the number of the line at fault, counted from 1;
  // dword:123456789 is refused because nine hex digits need 33 bits, more than a dword holds.
  const Case cases[] = {
      {"\"v\"=hex:00\n", ":1: value before any [key]"},
      {"[K\n", ":1: key line without closing ']'"},
      {"[K]\n\"v\"=hex:0g\n", ":2: bad hex bytes"},
      {"[K]\n\"v\"=dword:123456789\n", ":2: bad dword value"},
      {"[K]\n\"v\"=\"text\"\n", ":2: only hex: and dword: values are kept here"},
      {"[K]\nv=hex:00\n", ":2: expected [key] or \"name\"=value"},
  };
  for (const Case& c : cases) {
    std::string path = ScratchFile("broken.reg");
    WriteTextFile(path, c.text);
    Registry registry;
    std::string error;
    EXPECT_FALSE(registry.Load(path, error)) << c.text;
    // The whole error is checked, so the path prefix and line number are part of what Load
    // promises.
    EXPECT_EQ(error, path + c.message) << c.text;
  }
}

// Reads the module's own resource script, so the counts here follow that script: 25 controls in
// the options dialog.
TEST(DialogTemplate, ReadsTheModulesOptionsDialog) {
  TemplateSet set = ReadResourceScript(RASQET_RESOURCE_SCRIPT);
  ASSERT_TRUE(set.ok) << set.error;
  ASSERT_EQ(set.dialogs.count("IDD_DLGJPEG"), 1u);
  const DialogTemplate& dialog = set.dialogs.at("IDD_DLGJPEG");
  EXPECT_EQ(dialog.caption, "JPEG and PNG Options");
  EXPECT_EQ(dialog.width, 177);
  EXPECT_EQ(dialog.height, 149);
  ASSERT_EQ(dialog.controls.size(), 25u);
  std::map<int, const ControlTemplate*> byId;
  for (const ControlTemplate& c : dialog.controls) byId[c.id] = &c;
  EXPECT_EQ(byId.at(1000)->kind, ControlKind::kEdit);
  EXPECT_EQ(byId.at(1010)->kind, ControlKind::kCheckBox);
  EXPECT_EQ(byId.at(1011)->kind, ControlKind::kRadioButton);
  EXPECT_TRUE(byId.at(1011)->group);
  EXPECT_TRUE(byId.at(1)->defaultButton);
  EXPECT_EQ(byId.at(2)->caption, "Cancel");
  // These controls are declared hidden in the script, and the reader must carry that through to
  // visible being false.
  for (int hidden : {1003, 1005, 1009, 2015}) EXPECT_FALSE(byId.at(hidden)->visible) << hidden;
  EXPECT_TRUE(byId.at(1014)->visible);
}

TEST(DialogTemplate, ShortStatementsDefinesAndErrors) {
  std::string header = ScratchFile("hostparts_ids.h");
  WriteTextFile(header, "#define IDC_NAME 1200\n#define IDC_WHOLE (0x4B1)\n");
  std::string script = ScratchFile("small.rc");
  WriteTextFile(script,
                "#include \"hostparts_ids.h\"\n"
                "1 VERSIONINFO\nBEGIN\n  VALUE \"x\", 1\nEND\n"
                "SMALL DIALOGEX 0, 0, 100, 50\nCAPTION \"Small \"\"one\"\"\"\nBEGIN\n"
                "  LTEXT \"Name:\", IDC_STATIC, 1, 2, 30, 8\n"
                "  EDITTEXT IDC_NAME, 1, 12, 40, 14, ES_AUTOHSCROLL | WS_DISABLED\n"
                "  AUTOCHECKBOX \"Whole\", IDC_WHOLE, 1, 30, 40, 10,\n"
                "      NOT WS_VISIBLE | WS_TABSTOP\n"
                "  DEFPUSHBUTTON \"OK\", IDOK, 50, 30, 40, 14 /* the default */\n"
                "END\n");
  TemplateSet set = ReadResourceScript(script);
  ASSERT_TRUE(set.ok) << set.error;
  const DialogTemplate& dialog = set.dialogs.at("SMALL");
  // Two doubled quotes inside the caption each become one quote.
  EXPECT_EQ(dialog.caption, "Small \"one\"");
  ASSERT_EQ(dialog.controls.size(), 4u);
  // IDC_STATIC comes out as -1 although the header does not define it.
  EXPECT_EQ(dialog.controls[0].id, -1);
  EXPECT_EQ(dialog.controls[1].id, 1200);
  // WS_DISABLED in the style clears enabled, and NOT WS_VISIBLE on the continued line clears
  // visible.
  EXPECT_FALSE(dialog.controls[1].enabled);
  EXPECT_EQ(dialog.controls[2].id, 0x4B1);
  EXPECT_FALSE(dialog.controls[2].visible);
  EXPECT_TRUE(dialog.controls[3].defaultButton);

  WriteTextFile(script,
                "D DIALOGEX 0, 0, 10, 10\nBEGIN\n  EDITTEXT IDC_UNKNOWN, 1, 1, 1, 1\nEND\n");
  set = ReadResourceScript(script);
  EXPECT_FALSE(set.ok);
  EXPECT_EQ(set.error, script + ":3: EDITTEXT: unknown control id");
  // A script that does not exist is a failure, not an empty set.
  EXPECT_FALSE(ReadResourceScript(ScratchFile("none.rc")).ok);
}

// Quotes keep the blank inside one word, two blanks in a row make no empty word, "" makes an empty
// word, and a quote left open makes SplitWords return false.
TEST(ScriptInput, SplitsWordsWithQuotes) {
  std::vector<std::string> words;
  ASSERT_TRUE(SplitWords("export \"JPEG File\"  out.jpg", words));
  EXPECT_EQ(words, (std::vector<std::string>{"export", "JPEG File", "out.jpg"}));
  ASSERT_TRUE(SplitWords("set 1002 \"\"", words));
  EXPECT_EQ(words, (std::vector<std::string>{"set", "1002", ""}));
  EXPECT_FALSE(SplitWords("export \"JPEG File out.jpg", words));
}

}  // namespace
