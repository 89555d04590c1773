// The factory of the layout project "VA": each type name of the workspace's layouts gives
// its manager; any other name, a misspelt one or one in other letter case, gives a planar
// vessel MPR window carrying that name (its role follows from it).
#include <lumentrack/VA_CurveWndManager.h>
#include <lumentrack/VA_DDD_GrpManager.h>
#include <lumentrack/VA_GraphWndManager.h>
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_ManagerFactory.h>
#include <lumentrack/VA_MPR_GrpManager.h>
#include <lumentrack/VA_MPR_WndManager.h>
#include <lumentrack/VA_SectionalWndManager.h>
#include <lumentrack/VA_Wiz_WndManager.h>

#include <reslicer/MPR_Params.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

template <class T>
bool Is(const std::shared_ptr<Dsp_Manager>& m) {
  return dynamic_cast<T*>(m.get()) != nullptr;
}

TEST(VAManagerFactory, EachLayoutTypeGivesItsManager) {
  struct Case {
    const char* type;
    std::function<bool(const std::shared_ptr<Dsp_Manager>&)> is;
    const char* className;
  };
  const Case cases[] = {
      {"VA_Grp", Is<VA_GrpManager>, "VA_GrpManager"},
      {"Wiz", Is<VA_Wiz_WndManager>, "VA_Wiz_WndManager"},
      {"MPR_Grp", Is<VA_MPR_GrpManager>, "VA_MPR_GrpManager"},
      {"Curve", Is<VA_CurveWndManager>, nullptr},
      {"Sectional", Is<VA_SectionalWndManager>, nullptr},
      {"Graph", Is<VA_GraphWndManager>, nullptr},
      {"DDD_Grp", Is<VA_DDD_GrpManager>, nullptr},
      {"Table", Is<VA_TableWndManager>, nullptr},
  };
  VA_ManagerFactory factory;
  for (const Case& c : cases) {
    std::shared_ptr<Dsp_Manager> m = factory.CreateManager(c.type);
    ASSERT_TRUE(m) << c.type;
    EXPECT_TRUE(c.is(m)) << c.type;
    // The sectional view is the vessel workspace's own, not a planar window named so.
    EXPECT_FALSE(Is<VA_MPR_WndManager>(m)) << c.type;
    if (c.className) {
      EXPECT_STREQ(m->GClassName(), c.className);
    }
  }
}

TEST(VAManagerFactory, AnyOtherNameGivesAPlanarVesselWindowOfThatType) {
  struct Case {
    const char* type;
    int role;
  };
  const Case cases[] = {{"Main", MPR_Role_Main}, {"Axial", MPR_Role_Reference}, {"Coronal", MPR_Role_Reference},
                        {"Sagittal", MPR_Role_Reference}};
  VA_ManagerFactory factory;
  for (const Case& c : cases) {
    auto m = std::dynamic_pointer_cast<VA_MPR_WndManager>(factory.CreateManager(c.type));
    ASSERT_TRUE(m) << c.type;
    EXPECT_EQ(m->GetRole(), c.role) << c.type;
  }
  for (const char* odd : {"Sectionnal", "va_grp", "VA_GRP", ""}) {
    std::shared_ptr<Dsp_Manager> m = factory.CreateManager(odd);
    EXPECT_TRUE(Is<VA_MPR_WndManager>(m)) << odd;
    EXPECT_FALSE(Is<VA_GrpManager>(m)) << odd;
  }
}

}  // namespace
