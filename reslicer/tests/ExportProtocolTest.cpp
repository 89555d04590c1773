// The MPR export protocols and their stored list: the shipped list of the workspace's
// configuration, a round trip through Write and Read (the list replaced even when nested
// deeper), damaged entries refused with a reason while the stored list stays, and the
// rules of the contiguous parallel stack and of the radial extremities.
#include <reslicer/MPR_ExportXMLSerializer.h>

#include <domkit/CGXML.h>
#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Owned {
  std::vector<Vol_ExportProtocol*> list;
  ~Owned() {
    for (auto* p : list) delete p;
  }
  MPR_ExportProtocol* at(size_t i) const { return static_cast<MPR_ExportProtocol*>(list.at(i)); }
};

XML::DOMNode* MprConfig(XML::CGXML& xml) {
  return xml.GetDocument() ? XML::CGXML::GetFirstNode(xml.GetDocument()->getDocumentElement(), "MPRConfig") : nullptr;
}

using kxtest::LoadText;

std::string Entry(const std::string& name, const std::string& mode, const std::string& count = "11",
                  const std::string& thickness = "3.000", const std::string& extra = "<CoupesJointives>0</CoupesJointives>") {
  return "<ProtocoleExport><Name>" + name + "</Name><Descriptor>" + name +
         "</Descriptor><AjouterImgRef>1</AjouterImgRef><Permanent>0</Permanent><MprMode>AVG</MprMode>" +
         (thickness.empty() ? "" : "<EpaisseurCoupes>" + thickness + "</EpaisseurCoupes>") +
         "<Orientation><X>1.000</X><Y>0.000</Y><Z>0.000</Z></Orientation><Plane><X>0.000</X><Y>0.000</Y><Z>1.000</Z></Plane>"
         "<Mode>" + mode + "</Mode><KeepConstantMode>MESURE</KeepConstantMode>" + extra + "<NbImages>" + count +
         "</NbImages><Balance>0.000</Balance><MesureTotal>40</MesureTotal></ProtocoleExport>";
}

std::string Config(const std::string& entries) {
  return "<root><DSPConfig><MPRConfig><ProtocoleExportList version=\"2.0\">" + entries +
         "</ProtocoleExportList></MPRConfig></DSPConfig></root>";
}

}  // namespace

TEST(MprExportProtocol, TheShippedListReads) {
  XML::CGXML xml;
  ASSERT_TRUE(xml.Load((std::string(KX_SOURCE_DIR) + "/advworkspace/res/config.xml").c_str()));
  MPR_ExportXMLSerializer serializer;
  Owned got;
  std::vector<std::string> errors;
  ASSERT_TRUE(serializer.Read(MprConfig(xml), got.list, &errors)) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(serializer.GetVersion(), "1.0.0.0");
  ASSERT_EQ(got.list.size(), 7u);
  const char* names[] = {"", "AXIAL", "CORONAL", "SAGITTAL", "CORONAL MIP", "SAGITTAL MIP", "RADIAL MIP"};
  const int modes[] = {1, 0, 0, 0, 1, 1, 1};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(got.at(i)->GetName(), names[i]);
    EXPECT_EQ(got.at(i)->GetDescriptor(), names[i]);
    EXPECT_EQ(got.at(i)->GetProjectionMode(), modes[i]) << names[i];
    EXPECT_EQ(got.at(i)->IsPermanent(), i == 0);
    EXPECT_EQ(got.at(i)->GetAddRefImage(), i != 0);
    EXPECT_EQ(got.at(i)->IsKindOf("MPR_ExportRadialProtocol"), i == 6);
    EXPECT_EQ(got.at(i)->IsKindOf("MPR_ExportParallelProtocol"), i != 6);
    EXPECT_TRUE(got.at(i)->IsKindOf("MPR_ExportProtocol"));
  }
  // The contiguous flag runs after the total: 50 slices of 3 mm span +-73.5 mm whatever
  // "MesureTotal" says.
  float a = 0, b = 0;
  got.at(1)->GetExtremRelativePosition(a, b);
  EXPECT_FLOAT_EQ(a, -73.5f);
  EXPECT_FLOAT_EQ(b, 73.5f);
  EXPECT_FLOAT_EQ(got.at(1)->GetSliceThickness(), 3.0f);
  EXPECT_EQ(got.at(1)->GetNbSlices(), 50u);
  EXPECT_EQ(got.at(3)->GetNormal().x, -1.0f);
  EXPECT_EQ(got.at(3)->GetOrientation().z, 1.0f);
  // The radial fan: 175 degrees centred, 36 images, a 25 mm slab.
  got.at(6)->GetExtremRelativePosition(a, b);
  EXPECT_FLOAT_EQ(a, -87.5f);
  EXPECT_FLOAT_EQ(b, 87.5f);
  EXPECT_FLOAT_EQ(got.at(6)->GetSliceThickness(), 25.0f);
  EXPECT_EQ(got.at(6)->GetNbSlices(), 36u);
}

TEST(MprExportProtocol, AListRoundTripsAndReplacesTheStoredOne) {
  XML::CGXML source;
  ASSERT_TRUE(source.Load((std::string(KX_SOURCE_DIR) + "/advworkspace/res/config.xml").c_str()));
  Owned first;
  MPR_ExportXMLSerializer reader;
  ASSERT_TRUE(reader.Read(MprConfig(source), first.list));
  // Values the shipped list does not hold: an unknown algorithm, MinIP, a balance, a
  // count kept constant, a non-contiguous stack.
  first.at(0)->SetProjectionMode(3);
  first.at(4)->SetProjectionMode(2);
  auto* parallel = static_cast<MPR_ExportParallelProtocol*>(first.at(2));
  parallel->SetContiguous(false);
  parallel->SetSliceThickness(7.25f);
  parallel->SetBalance(0.5f);
  parallel->SetContantNbImage(true);

  // The stored list lies deeper than usual; the new one is written straight below MPRConfig.
  XML::CGXML target;
  ASSERT_TRUE(LoadText(target, "<root><DSPConfig><MPRConfig><Old><ProtocoleExportList version=\"9\">" +
                                   Entry("STALE", "PARALLELE") + "</ProtocoleExportList></Old></MPRConfig></DSPConfig></root>"));
  MPR_ExportXMLSerializer writer;
  ASSERT_TRUE(writer.Write(MprConfig(target), first.list, target));
  kxtest::TempDir dir("mpr-protocols");
  const std::string path = dir.File("config.xml");
  ASSERT_TRUE(target.Save(path.c_str(), false));
  const std::string text = kxtest::TempDir::Read(path);
  EXPECT_EQ(text.find("STALE"), std::string::npos);
  EXPECT_EQ(text.find("ProtocoleExportList version"), std::string::npos);
  EXPECT_TRUE(text.find("<MprMode/>") != std::string::npos || text.find("<MprMode></MprMode>") != std::string::npos)
      << "an unknown algorithm writes an empty element";
  EXPECT_NE(text.find("<MprMode>MinIP</MprMode>"), std::string::npos);

  XML::CGXML again;
  ASSERT_TRUE(again.Load(path.c_str()));
  XML::DOMNode* config = MprConfig(again);
  XML::DOMNode* list = XML::CGXML::GetFirstSubNode(config, "ProtocoleExportList");
  ASSERT_NE(list, nullptr) << "the list is a direct child of MPRConfig";
  Owned second;
  MPR_ExportXMLSerializer rereader;
  ASSERT_TRUE(rereader.Read(config, second.list));
  EXPECT_EQ(rereader.GetVersion(), "");
  ASSERT_EQ(second.list.size(), first.list.size());
  for (size_t i = 0; i < first.list.size(); ++i) {
    MPR_ExportProtocol* p = first.at(i);
    MPR_ExportProtocol* q = second.at(i);
    SCOPED_TRACE(p->GetName());
    EXPECT_STREQ(q->GClassName(), p->GClassName());
    EXPECT_EQ(q->GetName(), p->GetName());
    EXPECT_EQ(q->GetDescriptor(), p->GetDescriptor());
    EXPECT_EQ(q->GetAddRefImage(), p->GetAddRefImage());
    EXPECT_EQ(q->IsPermanent(), p->IsPermanent());
    // Mode 3 has no word: it comes back as the default MIP.
    EXPECT_EQ(q->GetProjectionMode(), i == 0 ? 1 : p->GetProjectionMode());
    EXPECT_NEAR(q->GetSliceThickness(), p->GetSliceThickness(), 5e-4);
    EXPECT_EQ(q->GetNbSlices(), p->GetNbSlices());
    EXPECT_EQ(q->IsConstantNbImage(), p->IsConstantNbImage());
    float a0, a1, b0, b1;
    p->GetExtremRelativePosition(a0, a1);
    q->GetExtremRelativePosition(b0, b1);
    EXPECT_NEAR(b0, a0, 1e-3);
    EXPECT_NEAR(b1, a1, 1e-3);
    const TI_3Vec dn = q->GetNormal() - p->GetNormal(), dx = q->GetOrientation() - p->GetOrientation();
    EXPECT_LT(dn * dn + dx * dx, 1e-6f);
    if (p->IsKindOf("MPR_ExportParallelProtocol")) {
      EXPECT_EQ(static_cast<MPR_ExportParallelProtocol*>(q)->IsContiguous(),
                static_cast<MPR_ExportParallelProtocol*>(p)->IsContiguous());
    }
  }
  // A radial protocol never writes the contiguous flag.
  const size_t radial = text.rfind("<Mode>RADIAL</Mode>");
  ASSERT_NE(radial, std::string::npos);
  EXPECT_EQ(text.find("CoupesJointives", radial), std::string::npos);
}

TEST(MprExportProtocol, DamagedEntriesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::string entry;
    const char* reason;
    bool appended;
  };
  const Case cases[] = {
      {"count not a number", Entry("BAD", "PARALLELE", "abc"), "\"NbImages\" is not a number", true},
      {"one image", Entry("BAD", "PARALLELE", "1"), "image count of 2 or more", true},
      {"unknown kind", Entry("BAD", "DIAGONAL"), "unknown \"Mode\" \"DIAGONAL\"", false},
      {"no thickness", Entry("BAD", "RADIAL", "11", ""), "no \"EpaisseurCoupes\"", true},
      {"thickness damaged", Entry("BAD", "RADIAL", "11", "3,5"), "\"EpaisseurCoupes\" is not a number", true},
      {"flag damaged", Entry("BAD", "PARALLELE", "11", "3.000", "<CoupesJointives>yes</CoupesJointives>"),
       "\"CoupesJointives\" is not a number", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XML::CGXML xml;
    ASSERT_TRUE(LoadText(xml, Config(Entry("GOOD", "PARALLELE") + c.entry + Entry("AFTER", "RADIAL", "5", "2.000", ""))));
    Owned got;
    std::vector<std::string> errors;
    MPR_ExportXMLSerializer serializer;
    EXPECT_FALSE(serializer.Read(MprConfig(xml), got.list, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("export protocol 2"), std::string::npos) << errors[0];
    // The entries around the damaged one read whole.
    ASSERT_EQ(got.list.size(), c.appended ? 3u : 2u);
    EXPECT_EQ(got.at(0)->GetName(), "GOOD");
    EXPECT_EQ(got.list.back()->GetName(), "AFTER");
    EXPECT_EQ(got.list.back()->GetNbSlices(), 5u);
    // Reading changes nothing stored.
    EXPECT_NE(XML::CGXML::GetFirstNode(MprConfig(xml), "ProtocoleExportList"), nullptr);
  }
  // No list at all.
  XML::CGXML empty;
  ASSERT_TRUE(LoadText(empty, "<root><MPRConfig/></root>"));
  Owned none;
  std::vector<std::string> errors;
  MPR_ExportXMLSerializer serializer;
  EXPECT_FALSE(serializer.Read(MprConfig(empty), none.list, &errors));
  EXPECT_TRUE(none.list.empty());
  EXPECT_FALSE(serializer.Read(nullptr, none.list));
  // An entry without "Orientation" reads with (0, 0, 0).
  std::string entry = Entry("NOAXIS", "RADIAL", "11", "3.000", "");
  entry.erase(entry.find("<Orientation>"), entry.find("<Plane>") - entry.find("<Orientation>"));
  XML::CGXML noAxis;
  ASSERT_TRUE(LoadText(noAxis, Config(entry)));
  EXPECT_TRUE(serializer.Read(MprConfig(noAxis), none.list));
  ASSERT_EQ(none.list.size(), 1u);
  EXPECT_EQ(none.at(0)->GetOrientation().x, 0.0f);
}

TEST(MprExportProtocol, RadialExtremitiesStayWithinHalfATurn) {
  MPR_ExportRadialProtocol p;
  p.SetMesureExtremValues(-50.0f, 40.0f);
  struct Case {
    float value;
    int which;
    float start, end;
  } cases[] = {{250.0f, 0, -110.0f, 40.0f}, {200.0f, 0, 200.0f, 40.0f}, {-400.0f, 1, -50.0f, -40.0f}, {10.0f, 2, -50.0f, 40.0f}};
  for (const Case& c : cases) {
    p.SetMesureExtremValues(-50.0f, 40.0f);
    p.SetMesureExtremValue(c.value, c.which);
    float a, b;
    p.GetExtremRelativePosition(a, b);
    EXPECT_FLOAT_EQ(a, c.start) << c.value;
    EXPECT_FLOAT_EQ(b, c.end) << c.value;
  }
  // Defaults: -50 to +50 degrees in 11 images, MIP, 0.1 mm.
  MPR_ExportRadialProtocol d;
  float a, b;
  d.GetExtremRelativePosition(a, b);
  EXPECT_EQ(a, -50.0f);
  EXPECT_EQ(b, 50.0f);
  EXPECT_EQ(d.GetNbSlices(), 11u);
  EXPECT_EQ(d.GetProjectionMode(), 1);
  EXPECT_FLOAT_EQ(d.GetSliceThickness(), 0.1f);
  // Clone into a pointer replaces what it held by a radial copy.
  d.SetSliceThickness(12.0f);
  Vol_ExportProtocol* held = new MPR_ExportParallelProtocol();
  d.Clone(held);
  ASSERT_TRUE(held->IsKindOf("MPR_ExportRadialProtocol"));
  EXPECT_FLOAT_EQ(static_cast<MPR_ExportProtocol*>(held)->GetSliceThickness(), 12.0f);
  delete held;
}

TEST(MprExportProtocol, ContiguousSlicesKeepSpacingAndThicknessTogether) {
  MPR_ExportParallelProtocol p;
  p.SetSliceThickness(2.0f);
  p.SetNbSlices(11);
  p.SetContiguous(true);
  float a, b;
  p.GetExtremRelativePosition(a, b);
  EXPECT_FLOAT_EQ(a, -10.0f);
  EXPECT_FLOAT_EQ(b, 10.0f);
  // The thickness is the spacing, in both directions.
  p.SetSliceThickness(3.0f);
  EXPECT_FLOAT_EQ(p.GetMesureBetweenSlice(), 3.0f);
  EXPECT_FLOAT_EQ(p.GetSliceThickness(), 3.0f);
  p.SetMesureBetweenExtremValue(50.0f);
  EXPECT_FLOAT_EQ(p.GetSliceThickness(), 5.0f);
  // Not contiguous: the thickness is its own and the stamp bit 8 follows it.
  p.SetContiguous(false);
  const unsigned before = p.GetID(MPR_ExportProtocol::kThicknessStamp);
  p.SetSliceThickness(1.5f);
  EXPECT_NE(p.GetID(MPR_ExportProtocol::kThicknessStamp), before);
  EXPECT_FLOAT_EQ(p.GetSliceThickness(), 1.5f);
  EXPECT_FLOAT_EQ(p.GetMesureBetweenSlice(), 5.0f);
  // Clone and assignment keep the thickness and the flag, into a contiguous target too.
  std::unique_ptr<Vol_ExportProtocolDesc> clone(p.Clone());
  auto* c = dynamic_cast<MPR_ExportParallelProtocol*>(clone.get());
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->GetSliceThickness(), 1.5f);
  MPR_ExportParallelProtocol contiguous;
  contiguous.SetContiguous(true);
  contiguous = p;
  EXPECT_FALSE(contiguous.IsContiguous());
  EXPECT_FLOAT_EQ(contiguous.GetSliceThickness(), 1.5f);
  p.Reset();
  EXPECT_FALSE(p.IsContiguous());
}

// Stored protocols without spacing (a total of 0: a contiguous stack of no thickness), with
// a total far beyond any volume, or fitted to a slab of 0: fitting them to the view and
// editing them as the dialog does keeps every count within the range and every value a
// number (the count of a quotient of no spacing was once converted out of range).
TEST(MprExportProtocol, ProtocolsOfNoSpacingOrNoThicknessKeepCountsInRange) {
  struct Case {
    const char* what;
    std::string entry;
    float slab;
  };
  const auto withTotal = [](std::string e, const std::string& total) {
    e.replace(e.find("<MesureTotal>40"), 15, "<MesureTotal>" + total);
    return e;
  };
  const Case cases[] = {
      {"contiguous, total 0", withTotal(Entry("ZERO", "PARALLELE", "11", "0", "<CoupesJointives>1</CoupesJointives>"), "0"), 2.5f},
      {"total 0, slab 0", withTotal(Entry("ZERO", "PARALLELE", "11", "0"), "0"), 0.0f},
      {"total 1e30", withTotal(Entry("HUGE", "PARALLELE", "5"), "1e30"), 3.0f},
      {"radial, total 0", withTotal(Entry("FAN", "RADIAL", "2", "0", ""), "0"), 0.0f},
      {"contiguous, slab 0", Entry("THIN", "PARALLELE", "11", "3", "<CoupesJointives>1</CoupesJointives>"), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XML::CGXML xml;
    ASSERT_TRUE(LoadText(xml, Config(c.entry)));
    Owned got;
    MPR_ExportXMLSerializer().Read(MprConfig(xml), got.list);
    ASSERT_EQ(got.list.size(), 1u);
    MPR_ExportProtocol* p = got.at(0);
    unsigned int lo = 0, hi = 0;
    p->GetNbImageRange(lo, hi);
    auto expectSane = [&](const char* step) {
      SCOPED_TRACE(step);
      EXPECT_GE(p->GetNbSlices(), lo);
      EXPECT_LE(p->GetNbSlices(), hi);
      float a = 0.0f, b = 0.0f;
      p->GetExtremRelativePosition(a, b);
      EXPECT_TRUE(std::isfinite(a) && std::isfinite(b)) << a << " " << b;
    };
    // The manager's fitting to the view's slab, then the dialog's edits.
    auto* parallel = dynamic_cast<MPR_ExportParallelProtocol*>(p);
    if (parallel && parallel->IsContiguous()) {
      parallel->SetMesureBetweenExtremValue(static_cast<float>(parallel->GetNbSlices() - 1) * c.slab);
      parallel->SetMesureBetweenSlice(c.slab);
    } else {
      p->SetMesureBetweenSlice(c.slab / 2.0f);
      p->SetSliceThickness(c.slab);
    }
    expectSane("fitted");
    p->SetContantNbImage(false);
    p->SetMesureBetweenExtremValue(60.0f);
    expectSane("total");
    p->SetMesureBetweenSlice(2.0f);
    expectSane("spacing");
    p->SetNbSlices(40);
    expectSane("count");
    p->SetMesureExtremValue(0.0f, 1);
    expectSane("extremity");
    p->SetSliceThickness(0.0f);
    expectSane("thickness");
  }
}
