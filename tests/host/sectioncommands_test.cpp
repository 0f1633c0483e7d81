// WBS and WBSM through the test host: the folder that is current while the save dialog is
// open, and the one in force again afterwards.
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "modulefixture.h"

namespace {

namespace fs = std::filesystem;

class SectionCommandTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    start = fs::current_path();
    scratch = fs::temp_directory_path() / ("rasqet-folders-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "C:" / "work");
    fs::current_path(scratch);
  }
  void TearDown() override {
    fs::current_path(start);
    fs::remove_all(scratch);
    ModuleTest::TearDown();
  }

  // Answers the pending prompt and runs its step.
  void Answer(const void* answer, std::size_t size) {
    ReqDataBlock* prompt = Host().prompts.back();
    std::memcpy(prompt->answer, answer, size);
    prompt->step(0, 0, 0);
  }
  void Cancel() { Host().prompts.back()->step(1, 0, 0); }

  // WBSM with `name` typed and cancelled at the first corner: the name stays as the last one.
  void TypeName(const std::string& name) {
    Handler(2)();
    Answer(name.c_str(), name.size() + 1);
    Cancel();
  }

  // WBS up to its save dialog; the folder current while the dialog was open.
  fs::path FolderOfSaveDialog() {
    fs::path seen;
    Host().saveDialog = [&seen](SaveFNSpec&) {
      seen = fs::current_path();
      return 0;
    };
    Handler(1)();
    const float first[2] = {0, 0}, opposite[2] = {4, 3};
    Answer(first, sizeof first);
    Answer(opposite, sizeof opposite);
    return seen;
  }

  fs::path start, scratch;
};

// A separator after position 2 ends the folder; at 2 or before it is a root and stays.
TEST_F(SectionCommandTest, SaveDialogOpensInTheFolderOfTheLastName) {
  const struct {
    const char* lastName;
    fs::path folder;  // relative to the scratch folder
  } kCases[] = {
      {"C:\\out.png", "C:"}, {"C:\\work\\out.png", "C:/work"}, {"C:/work/out.png", "C:/work"},
      {"out.png", ""},       {"missing\\out.png", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.lastName);
    TypeName(c.lastName);
    EXPECT_EQ(FolderOfSaveDialog(), c.folder.empty() ? scratch : scratch / c.folder);
    EXPECT_EQ(fs::current_path(), scratch);
  }
  // A root without a drive.
  TypeName("/out.png");
  EXPECT_EQ(FolderOfSaveDialog(), fs::path("/"));
  EXPECT_EQ(fs::current_path(), scratch);
  EXPECT_EQ(Host().cmdEnds, 12);
}

TEST_F(SectionCommandTest, CornersAnchorTheSecondPrompt) {
  Handler(1)();
  const float first[2] = {2.5f, -1};
  Answer(first, sizeof first);
  ASSERT_EQ(Host().anchors.size(), 1u);
  EXPECT_EQ(Host().anchors[0], std::make_pair(2.5f, -1.0f));
  EXPECT_STREQ(Host().prompts.back()->prompts[0], "Opposite corner:");
  const std::int32_t kind = Host().prompts.back()->answerKind;  // a packed field: copied
  EXPECT_EQ(kind, kAnswerOppositeCorner);
  Cancel();
  EXPECT_EQ(Host().cmdEnds, 1);
}

}  // namespace
