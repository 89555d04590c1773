// Layouts in layout units and the layout text file read the way the tree factory reads it.
#include <viewgrid/Dsp_Layout.h>
#include <viewgrid/Dsp_LayoutParser.h>

#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// GetRect depends on the mode, while the relative rectangle is stored apart from it. With (10, 20,
// 30, 40) set, the entire mode gives the full 360 by 360 units and the empty mode gives zeros, yet
// GetRelativeRect still returns the stored values.
TEST(Layout, DefaultCoversParentAndModesGiveTheirRectangles) {
  Dsp_Layout layout;
  EXPECT_EQ(layout.GetMode(), Dsp_LayoutNormal);
  EXPECT_EQ(layout.GetRect(), TI_Rect(0, 0, 360, 360));
  layout.SetRelativeRect(TI_Rect(10, 20, 30, 40));
  EXPECT_EQ(layout.GetRect(), TI_Rect(10, 20, 30, 40));
  layout.SetMode(Dsp_LayoutEntire);
  EXPECT_EQ(layout.GetRect(), TI_Rect(0, 0, 360, 360));
  layout.SetMode(Dsp_LayoutEmpty);
  EXPECT_EQ(layout.GetRect(), TI_Rect(0, 0, 0, 0));
  EXPECT_EQ(layout.GetRelativeRect(), TI_Rect(10, 20, 30, 40));
  EXPECT_TRUE(layout.IsKindOf("Dsp_Layout"));
  // One letter short has to fail: the whole class name is compared, not its beginning.
  EXPECT_FALSE(layout.IsKindOf("Dsp_Layou"));
  EXPECT_STREQ(layout.GClassName(), "Dsp_Layout");
}

// The result says whether the new rectangle differs from the one held. The repeated value gives
// false, and going back to zeros is a change again.
TEST(Layout, AdditionalRectReportsChangeOnlyOnce) {
  Dsp_Layout layout;
  EXPECT_TRUE(layout.SetAdditionalRect(TI_Rect(0, 0, 180, 360)));
  EXPECT_FALSE(layout.SetAdditionalRect(TI_Rect(0, 0, 180, 360)));
  EXPECT_TRUE(layout.SetAdditionalRect(TI_Rect(0, 0, 0, 0)));
}

// Clone and assignment carry over the relative rectangle but leave the mode at normal, whereas the
// copy constructor also takes the mode, the extend layout and the additional rectangle. Replacing
// one way of copying by another therefore changes the result.
TEST(Layout, CloneAndCopyTakeRectangleAndTypeWhileCopyConstructionTakesAll) {
  Dsp_Layout layout;
  layout.SetRelativeRect(TI_Rect(180, 0, 180, 360));
  layout.SetTypeName("MPRWnd");
  layout.SetMode(Dsp_LayoutEmpty);
  layout.SetExtendLayout("Left");
  layout.SetAdditionalRect(TI_Rect(1, 2, 3, 4));

  std::unique_ptr<Dsp_Layout> clone(layout.Clone());
  EXPECT_EQ(clone->GetMode(), Dsp_LayoutNormal);
  EXPECT_EQ(clone->GetExtendLayout(), "");
  EXPECT_EQ(clone->GetAdditionalRect(), TI_Rect(0, 0, 0, 0));
  EXPECT_EQ(clone->GetRelativeRect(), TI_Rect(180, 0, 180, 360));
  EXPECT_STREQ(clone->GetType(), "MPRWnd");

  // Declared first and assigned afterwards on purpose: "Dsp_Layout assigned = layout" would run
  // the copy constructor and take the empty mode too.
  Dsp_Layout assigned;
  assigned = layout;
  EXPECT_EQ(assigned.GetMode(), Dsp_LayoutNormal);
  EXPECT_EQ(assigned.GetRelativeRect(), TI_Rect(180, 0, 180, 360));

  Dsp_Layout copied(layout);
  EXPECT_EQ(copied.GetMode(), Dsp_LayoutEmpty);
  EXPECT_EQ(copied.GetExtendLayout(), "Left");
  EXPECT_EQ(copied.GetAdditionalRect(), TI_Rect(1, 2, 3, 4));
}

// One manager block as the factory reads it: the manager record and its children.
struct Block {
  bool found = false;
  Dsp_ManagerInfo info;
  std::vector<Dsp_SubManagerInfo> children;
};

// The order is fixed: find the label, read the manager line, then the children up to the closing
// line. The found flag speaks for the label only; a fault inside the block has to be asked from
// the parser.
Block ReadBlock(Dsp_LayoutParser& parser, const std::string& label) {
  Block block;
  block.found = parser.SeekLabel(label);
  if (!block.found) return block;
  parser.GetManagerInfo(&block.info);
  // Null ends the loop both at the closing line and after a fault, and HasError tells the two
  // apart. Each record belongs to the caller, so it is copied and then deleted.
  while (Dsp_SubManagerInfo* child = parser.GetNextSubManagerInfo()) {
    block.children.push_back(*child);
    delete child;
  }
  return block;
}

class LayoutFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& text) {
    // Counting up first gives each call its own file, starting with layout1.txt, so a second Write
    // in one test does not overwrite a file that a parser may have open.
    return dir.Write("layout" + std::to_string(++count) + ".txt", text);
  }
  kxtest::TempDir dir{"viewgrid-layout"};
  int count = 0;
};

TEST_F(LayoutFile, ReadsATwoByTwoTreeWithSharedLabelsAndBlocksInAnyOrder) {
  Dsp_LayoutParser parser;
  // Tabs, repeated blanks, lines without indentation and CRLF endings are mixed to show that none
  // of them matters to the fields.
  ASSERT_TRUE(parser.FileOpen(Write(
      "Cell\n{\n project=DSP type=MsgWnd\n}\n"
      "Root\n{\n\tproject=DSP   type=Root\n"
      "x=0 y=0 w=360 h=180 submanager=Row\n"
      "  x=0   y=180 w=360 h=180   submanager=Row\n"
      "}\n"
      "Row\r\n{\r\n project=DSP type=Group\r\n x=0 y=0 w=180 h=360 submanager=Cell\r\n"
      " x=180 y=0 w=180 h=360 submanager=Cell\r\n}\r\n")));
  // Cell stands first in the file but is read last, which works because each search starts again
  // from the top. Both children of Root name Row, and the block exists once.
  Block root = ReadBlock(parser, "Root");
  ASSERT_TRUE(root.found);
  EXPECT_EQ(root.info.project, "DSP");
  EXPECT_EQ(root.info.type, "Root");
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[1].y, 180);
  EXPECT_EQ(root.children[1].h, 180);
  EXPECT_EQ(root.children[1].submanager, "Row");
  EXPECT_EQ(root.children[1].extendLayout, "");

  Block row = ReadBlock(parser, "Row");
  EXPECT_EQ(row.info.type, "Group");
  ASSERT_EQ(row.children.size(), 2u);
  EXPECT_EQ(row.children[1].x, 180);
  EXPECT_EQ(row.children[1].submanager, "Cell");

  Block cell = ReadBlock(parser, "Cell");
  EXPECT_EQ(cell.info.type, "MsgWnd");
  EXPECT_TRUE(cell.children.empty());  // the first child line is the closing line
  EXPECT_FALSE(parser.HasError()) << parser.GetError();
  parser.FileClose();
  parser.FileClose();  // a second close does nothing
}

TEST_F(LayoutFile, LabelMatchesTheBeginningOfTheFirstLineFromTheTop) {
  Dsp_LayoutParser parser;
  ASSERT_TRUE(parser.FileOpen(Write("LeftTop\n{\n project=DSP type=Top\n}\nLeft\n{\n project=DSP type=Plain\n}\n")));
  // A label that begins another one has to stand before it in the file. Here the Plain block
  // cannot be reached, since "Left" already fits "LeftTop".
  EXPECT_EQ(ReadBlock(parser, "Left").info.type, "Top");  // the longer label's line comes first
  EXPECT_EQ(ReadBlock(parser, "LeftTop").info.type, "Top");
  Block missing = ReadBlock(parser, "Right");
  EXPECT_FALSE(missing.found);
}

TEST_F(LayoutFile, MalformedFilesGiveAClearErrorAndStopTheBlock) {
  struct Case {
    const char* name;
    std::string text;
    size_t children;     // children read before the fault
    // Line numbers in the error count from 1: label, opening brace, manager line and the good
    // child are 1 to 4, so "x=oops" is reported as ":5:".
    const char* error;   // part of the error text
  } cases[] = {
      {"bad manager line", "Root\n{\n project DSP\n}\n", 0, "project=<name>"},
      {"bad child line", "Root\n{\n project=DSP type=Root\n x=0 y=0 w=180 h=360 submanager=A\n x=oops\n}\n", 1,
       ":5: expected \" x=<n>"},
      {"child without label", "Root\n{\n project=DSP type=Root\n x=0 y=0 w=180 h=360\n}\n", 0, "submanager=<label>"},
      {"no closing line", "Root\n{\n project=DSP type=Root\n x=0 y=0 w=360 h=360 submanager=A\n", 1,
       "ends before the closing"},
      {"ends after label", "Root\n", 0, "ends before the manager line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new parser for each case, so an error can only come from the text of that case.
    Dsp_LayoutParser parser;
    ASSERT_TRUE(parser.FileOpen(Write(c.text)));
    Block root = ReadBlock(parser, "Root");
    // The label line is intact in every case, so the block counts as found even where nothing
    // usable follows it.
    EXPECT_TRUE(root.found);
    EXPECT_EQ(root.children.size(), c.children);
    ASSERT_TRUE(parser.HasError());
    EXPECT_NE(parser.GetError().find(c.error), std::string::npos) << parser.GetError();
  }
}

TEST_F(LayoutFile, OverlongLinesAreCutAndAMissingFileReadsAsEmpty) {
  Dsp_LayoutParser parser;
  std::string longLabel(300, 'L');
  ASSERT_TRUE(parser.FileOpen(Write(longLabel + "\n{\n project=DSP type=" + std::string(300, 'T') +
                                    "\n}\nNext\n{\n project=VA type=Grp\n}\n")));
  // The label is asked for with 255 characters because that is all the parser keeps of the 300.
  Block block = ReadBlock(parser, longLabel.substr(0, 255));
  // The text before the type takes 18 characters, so 255 - 18 = 237 of the 300 letters remain.
  ASSERT_TRUE(block.found);
  // The line is read up to 255 characters: the type keeps what fits.
  EXPECT_EQ(block.info.type.size(), 255u - std::string(" project=DSP type=").size());
  EXPECT_EQ(ReadBlock(parser, "Next").info.project, "VA");  // the rest of the long line is not a line

  Dsp_LayoutParser missing;
  EXPECT_FALSE(missing.FileOpen(dir.File("none.txt")));
  EXPECT_NE(missing.GetError().find("cannot open"), std::string::npos);
  // After a failed open the parser can still be called: a search finds nothing and there is no
  // child to read.
  EXPECT_FALSE(missing.SeekLabel("Root"));
  EXPECT_EQ(missing.GetNextSubManagerInfo(), nullptr);
}

}  // namespace
