#include <corekit/CCallBack.h>

#include <gtest/gtest.h>

#include <string>

using namespace VARN_Utils;

namespace {

int g_plainCalls = 0;
void Plain() { ++g_plainCalls; }

void Count(void* user) { ++*static_cast<int*>(user); }

bool Matches(void* user, const char* text) { return *static_cast<std::string*>(user) == text; }

bool TagIs(void* user, int group, int element, const char* value) {
  return *static_cast<int*>(user) == group * 0x10000 + element && std::string(value) == "*";
}

}  // namespace

TEST(CallBack, EmptyHoldersAnswerFalseAndDoNothing) {
  EXPECT_FALSE(CBCallBackHandleStr().isCallback());
  EXPECT_FALSE(CBCallBackHandleStr().call("x"));
  EXPECT_FALSE(CBCallBackHandleIntIntStr().call(1, 2, "x"));
  CCallBack().call();
  CCallBackHandle().call();
  EXPECT_EQ(CCallBackHandle().getCallback(), nullptr);
}

TEST(CallBack, HoldersCallTheirFunctionWithTheUserPointer) {
  g_plainCalls = 0;
  CCallBack plain;
  plain.setCallback(Plain);
  plain.call();
  EXPECT_EQ(g_plainCalls, 1);

  int frames = 0;
  CCallBackHandle progress;
  progress.setCallback(Count, &frames);
  const CCallBackHandle copy(progress);  // a copy calls the same function with the same pointer
  progress.call();
  copy.call();
  EXPECT_EQ(frames, 2);

  std::string wanted = "yes";
  CBCallBackHandleStr question;
  question.setCallback(Matches, &wanted);
  EXPECT_TRUE(question.isCallback());
  EXPECT_TRUE(question.call("yes"));
  EXPECT_FALSE(question.call("no"));
  CBCallBackHandleStr assigned;
  assigned = question;
  EXPECT_TRUE(assigned.call("yes"));
  EXPECT_EQ(assigned.getCallback(), &Matches);

  int tag = 0x00100020;
  CBCallBackHandleIntIntStr test;
  test.setCallback(TagIs, &tag);
  EXPECT_TRUE(test.call(0x0010, 0x0020, "*"));
  EXPECT_FALSE(test.call(0x0010, 0x0010, "*"));

  // A null function empties the holder again.
  question.setCallback(nullptr, &wanted);
  EXPECT_FALSE(question.isCallback());
  EXPECT_FALSE(question.call("yes"));
  plain.setCallback(nullptr);
  EXPECT_FALSE(plain.isCallback());
}
