// Presentation states made by dcmpsmk from a real CT and edited with dcmodify: the grey
// chain rendered from what the state gives is compared with dcmp2pgm's rendering of the
// same pair; overlays, the bitmap shutter, presentation LUTs, square pixels, the link-file
// record and the list's selection.
#include <imagebank/CGsps.h>

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <rastercore/TI_Overlay.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcvrcs.h>
#include <dcmtk/dcmdata/dcvrds.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <dcmtk/dcmdata/dcvrss.h>
#include <dcmtk/dcmdata/dcvrus.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Stands in for the viewer's class: Apply is a stub that reports success and leaves the image
// alone, so these tests look at what a state loads and answers, not at drawing. Flip turns the
// toolkit's OFBool into a plain bool.
class TestGsps : public CGsps {
 public:
  bool Apply(int, CDICOMImage*) override { return true; }
  DVPSRotationType Rotation() { return getRotation(); }
  bool Flip() { return getFlip() != OFFalse; }
};

// The sample directory is looked up once, on the first call, and kept in the static.
std::string Ct() {
  static const std::string dir = kxtest::PydicomTestFiles();
  return (fs::path(dir) / "CT_small.dcm").string();
}
// Passed to SetCurrentImage as the identity of CT_small.dcm. It has to match the UID the state
// refers to, otherwise the state's per-image items do not apply, as the VOI test shows with
// "9.9.9".
const char* const kCtUid = "1.3.6.1.4.1.5962.1.1.1.1.1.20040119072730.12322";

class Gsps : public ::testing::Test {
 protected:
  // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies can rely
  // on base_ naming a state that dcmpsmk has written for the CT.
  void SetUp() override {
    if (!fs::exists(Ct())) GTEST_SKIP() << "pydicom samples missing";
    if (!kxtest::OnPath("dcmpsmk")) GTEST_SKIP() << "DCMTK tools missing";
    base_ = dir_.File("ps.dcm");
    ASSERT_EQ(0, kxtest::RunProgram({"dcmpsmk", Ct(), base_}));
  }
  // A copy of the base state edited through the toolkit.
  std::string Edited(const std::string& name, void (*edit)(DcmDataset*)) {
    // The checks here are EXPECT, because an ASSERT needs a function that returns void. The edit
    // is a plain function pointer, so the lambdas passed in cannot capture anything.
    DcmFileFormat f;
    EXPECT_TRUE(f.loadFile(base_.c_str()).good());
    edit(f.getDataset());
    const std::string path = dir_.File(name);
    EXPECT_TRUE(f.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
    return path;
  }
  kxtest::TempDir dir_{"ib-gsps"};
  std::string base_;
};

// Reads a binary PGM whose header is the magic, width, height and maximum, split by white space.
// If the file cannot be opened, w and h keep the zeros the caller gave them, and its size checks
// then fail.
std::vector<uint8_t> ReadPgm(const std::string& path, int& w, int& h) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxv = 0;
  in >> magic >> w >> h >> maxv;
  // One white-space byte separates the maximum from the pixels. Left in the stream, it would
  // become the first pixel and shift the whole picture by one.
  in.get();
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  return px;
}

// The state's grey chain on the CT's stored values: rescale, VOI window, rectangular
// shutter, then rotation and flip, as the viewer's pipeline applies them.
TEST_F(Gsps, GreyOutputMatchesTheToolkitsRendering) {
  if (!kxtest::OnPath("dcmp2pgm") || !kxtest::OnPath("dcmodify")) GTEST_SKIP() << "DCMTK tools missing";
  const std::string ps = dir_.File("edited.dcm");
  fs::copy_file(base_, ps);
  // With -nb dcmodify changes ps in place and keeps no backup. The annotation refers to its layer
  // by name, so the L1 in GraphicAnnotationSequence must be the same L1 that GraphicLayerSequence
  // defines.
  ASSERT_EQ(0, kxtest::RunProgram({"dcmodify", "-nb", "-i", "SoftcopyVOILUTSequence[0].WindowCenter=60", "-i",
                                   "SoftcopyVOILUTSequence[0].WindowWidth=300", "-i", "ImageRotation=90", "-i",
                                   "ImageHorizontalFlip=Y", "-i", "ShutterShape=RECTANGULAR", "-i",
                                   "ShutterLeftVerticalEdge=20", "-i", "ShutterRightVerticalEdge=100", "-i",
                                   "ShutterUpperHorizontalEdge=10", "-i", "ShutterLowerHorizontalEdge=90", "-i",
                                   "ShutterPresentationValue=0", "-i", "GraphicLayerSequence[0].GraphicLayer=L1", "-i",
                                   "GraphicLayerSequence[0].GraphicLayerOrder=1", "-i",
                                   "GraphicAnnotationSequence[0].GraphicLayer=L1", "-i",
                                   "GraphicAnnotationSequence[0].TextObjectSequence[0].UnformattedTextValue=Hello", "-i",
                                   "GraphicAnnotationSequence[0].TextObjectSequence[0].AnchorPoint=10\\10", "-i",
                                   "GraphicAnnotationSequence[0].TextObjectSequence[0].AnchorPointAnnotationUnits=PIXEL",
                                   "-i", "GraphicAnnotationSequence[0].TextObjectSequence[0].AnchorPointVisibility=N",
                                   ps}));
  const std::string pgm = dir_.File("toolkit.pgm");
  ASSERT_EQ(0, kxtest::RunProgram({"dcmp2pgm", "-p", ps, Ct(), pgm}));
  int w = 0, h = 0;
  const std::vector<uint8_t> theirs = ReadPgm(pgm, w, h);
  ASSERT_EQ(128, w);
  ASSERT_EQ(128, h);

  TestGsps state;
  ASSERT_TRUE(state.Load(ps.c_str()));
  EXPECT_EQ(1u, state.getNumberOfGraphicLayers());
  // The image is chosen first, then SetLUTParams gathers what the state holds for it. The window
  // questions below depend on both calls having been made in this order.
  state.SetCurrentImage(kCtUid, 1);
  ASSERT_TRUE(state.HasRescaling());
  state.SetLUTParams(16, true, -2000, 3000, 0);
  ASSERT_TRUE(state.HasVoiWindow());
  const VOIWindow* win = state.GetVOIWindowArray()[0];
  EXPECT_EQ(60.0, win->m_dCenter);
  EXPECT_EQ(300.0, win->m_dWidth);
  ASSERT_EQ(DVPSR_90_deg, state.Rotation());
  ASSERT_TRUE(state.Flip());
  ASSERT_TRUE(state.haveShutter(DVPSU_rectangular));

  // The stored values of the CT, straight from its Pixel Data.
  DcmFileFormat ct;
  ASSERT_TRUE(ct.loadFile(Ct().c_str()).good());
  const Uint16* words = nullptr;
  ASSERT_TRUE(ct.getDataset()->findAndGetUint16Array(DCM_PixelData, words).good());
  // The words are handed out as unsigned and read again as signed, so 0xFFFF counts as -1. They
  // still belong to ct, which must live as long as stored is used.
  const Sint16* stored = reinterpret_cast<const Sint16*>(words);
  std::vector<uint8_t> ours(128 * 128);
  std::vector<bool> shuttered(128 * 128);
  const double c = win->m_dCenter, wd = win->m_dWidth;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      double v = stored[y * 128 + x] * state.GetRescaleSlope() + state.GetRescaleIntercept();
      // The linear window of DICOM, with its half-unit offsets. For centre 60 and width 300, -90
      // gives 0, 59.5 gives 127.5 and 209 gives 255; values beyond either end are clamped in the
      // next step.
      double out = ((v - (c - 0.5)) / (wd - 1) + 0.5) * 255.0;
      out = std::clamp(out, 0.0, 255.0);
      // Shutter edges count from 1 and belong to the visible part, hence the + 1. Edges 20 and 100
      // keep x from 19 to 99, and edges 10 and 90 keep y from 9 to 89.
      const bool inside = x + 1 >= state.getRectShutterLV() && x + 1 <= state.getRectShutterRV() &&
                          y + 1 >= state.getRectShutterUH() && y + 1 <= state.getRectShutterLH();
      // The presentation value spans 16 bits and is scaled to 8: 65535 would give 255, and the 0
      // set above gives black.
      if (!inside) out = state.getShutterPresentationValue() * 255.0 / 65535.0;
      // Rotation by 90 degrees clockwise, then the horizontal flip, as the toolkit renders
      // them: (x, y) -> (y, x).
      ours[x * 128 + y] = static_cast<uint8_t>(std::lround(out));
      // Clockwise rotation takes (x, y) to (127 - y, x), and the flip turns column 127 - y into y.
      // So stored x = 5, y = 2 lands in row 5, column 2. Both arrays use this index, which keeps
      // them in step with the toolkit's picture.
      shuttered[x * 128 + y] = !inside;
    }
  // dcmp2pgm leaves display shutters out: the shuttered pixels are compared with the
  // state's presentation value, the others with the toolkit's grey.
  int largest = 0;
  size_t blanked = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    if (shuttered[i]) {
      ++blanked;
      EXPECT_EQ(0, ours[i]);
      continue;
    }
    // Both bytes are promoted to int before the subtraction, so a negative difference survives
    // until abs.
    largest = std::max(largest, std::abs(ours[i] - theirs[i]));
  }
  // The opening is 81 by 81 pixels, as both edges count: 16384 - 6561 = 9823 pixels are blanked.
  // This also guards against a shutter that blanks everything, which would leave nothing to
  // compare.
  EXPECT_EQ(128u * 128u - 81u * 81u, blanked);
  std::printf("presentation state: largest grey difference from the toolkit's rendering %d\n", largest);
  // One grey level is allowed for rounding.
  EXPECT_LE(largest, 1);
}

TEST_F(Gsps, LoadsOnceAndRefusesWhatTheToolkitRefuses) {
  TestGsps state;
  EXPECT_FALSE(state.Load(nullptr));
  EXPECT_FALSE(state.Load(dir_.File("missing.dcm").c_str()));
  EXPECT_FALSE(state.IsLoad());
  // Rescale and modality LUT together are refused.
  const std::string both = Edited("both.dcm", [](DcmDataset* ds) {
    DcmItem* item = nullptr;
    // The base state already carries the CT's rescale, which the first test finds without having
    // set it, so adding a table is enough to make the conflict. The descriptor means 4 entries,
    // first mapped value 0, 16 bits each.
    ds->findOrCreateSequenceItem(DCM_ModalityLUTSequence, item, 0);
    item->putAndInsertString(DCM_LUTDescriptor, "4\\0\\16");
    const Uint16 data[4] = {0, 1, 2, 3};
    item->putAndInsertUint16Array(DCM_LUTData, data, 4);
  });
  TestGsps refused;
  EXPECT_FALSE(refused.Load(both.c_str()));
  EXPECT_FALSE(refused.IsLoad());
  // The same object has failed two loads by now, so a failed Load must leave it able to load
  // later.
  ASSERT_TRUE(state.Load(base_.c_str()));
  EXPECT_TRUE(state.Load(dir_.File("missing.dcm").c_str()));  // not read again
  // Nothing image-specific before SetLUTParams, nothing at all before a load.
  TestGsps empty;
  empty.SetLUTParams(12, false, 0, 4095, 0);
  EXPECT_EQ(nullptr, empty.GetVoiLutList());
  EXPECT_EQ(nullptr, empty.GetVoiLut(0));
  // A negative index throws even without a list, while index 0 on the same empty state just
  // returns null.
  EXPECT_THROW(empty.GetVoiLut(-1), std::out_of_range);
}

TEST_F(Gsps, PresentationLutShapesAndTables) {
  struct Case {
    const char* name;
    void (*edit)(DcmDataset*);
    bool inverse;
    bool table;
  };
  const Case cases[] = {
      {"inverse.dcm", [](DcmDataset* ds) { ds->putAndInsertString(DCM_PresentationLUTShape, "INVERSE"); }, true, false},
      {"identity.dcm", [](DcmDataset* ds) { ds->putAndInsertString(DCM_PresentationLUTShape, "IDENTITY"); }, false, false},
      {"linod.dcm", [](DcmDataset* ds) { ds->putAndInsertString(DCM_PresentationLUTShape, "LIN OD"); }, false, false},
      {"table.dcm",
       [](DcmDataset* ds) {
         // The shape and the table are alternative ways to give a presentation LUT, so the shape
         // goes before the sequence is added.
         ds->findAndDeleteElement(DCM_PresentationLUTShape);
         DcmItem* item = nullptr;
         ds->findOrCreateSequenceItem(DCM_PresentationLUTSequence, item, 0);
         // The elements are built by hand to fix their VR as US. After insert they belong to the
         // item, so nothing is deleted here.
         DcmUnsignedShort* desc = new DcmUnsignedShort(DcmTag(DCM_LUTDescriptor, EVR_US));
         const Uint16 d[3] = {256, 0, 8};
         desc->putUint16Array(d, 3);
         item->insert(desc);
         std::vector<Uint16> table(256);
         // The table itself inverts, 0 to 255 and 255 to 0, yet the case expects no inverse flag:
         // HasInversePresentationLUT must answer for the shape, not for what a table does.
         for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<Uint16>(255 - i);
         DcmUnsignedShort* data = new DcmUnsignedShort(DcmTag(DCM_LUTData, EVR_US));
         data->putUint16Array(table.data(), 256);
         item->insert(data);
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGsps state;
    ASSERT_TRUE(state.Load(Edited(c.name, c.edit).c_str()));
    EXPECT_EQ(c.inverse, state.HasInversePresentationLUT());
    EXPECT_EQ(c.table, state.HasPresentationLut());
    if (c.table) {
      // The table was stored without an explanation, so this is the name a state falls back to.
      EXPECT_STREQ("Unnamed Presentation LUT", state.GetPresentationLut()->GetExplantion());
    }
  }
}

TEST_F(Gsps, VoiItemsApplyToTheirImagesOnly) {
  const std::string path = Edited("voi.dcm", [](DcmDataset* ds) {
    for (int i = 0; i < 3; ++i) {
      DcmItem* item = nullptr;
      // Item numbers rise from 0, so an item that exists is reused and the next one is appended.
      // The windows get centres 100, 200 and 300, and just the middle item refers to the CT.
      ds->findOrCreateSequenceItem(DCM_SoftcopyVOILUTSequence, item, i);
      DcmItem* ref = nullptr;
      item->findOrCreateSequenceItem(DCM_ReferencedImageSequence, ref, 0);
      ref->putAndInsertString(DCM_ReferencedSOPClassUID, "1.2.840.10008.5.1.4.1.1.2");
      // The temporary string behind c_str() lives until the whole call has ended, so the pointer
      // is valid while the value is copied into the element.
      ref->putAndInsertString(DCM_ReferencedSOPInstanceUID, i == 1 ? kCtUid : ("1.2.3." + std::to_string(i)).c_str());
      item->putAndInsertString(DCM_WindowCenter, std::to_string(100 * (i + 1)).c_str());
      item->putAndInsertString(DCM_WindowWidth, "50");
    }
  });
  TestGsps state;
  ASSERT_TRUE(state.Load(path.c_str()));
  state.SetCurrentImage(kCtUid, 1);
  state.SetLUTParams(16, true, -2000, 3000, 0);
  // Three items are in the file but one window may come back. Centre 200 proves that it is the
  // middle item, not simply the first.
  ASSERT_EQ(1, state.GetVOIWindowArray().GetSize());
  EXPECT_EQ(200.0, state.GetVOIWindowArray()[0]->m_dCenter);
  EXPECT_FALSE(state.HasVoiLutSequence());
  state.SetCurrentImage("9.9.9", 1);
  // SetLUTParams is called again after the change of image. The window found for the CT must be
  // gone, since no item refers to this UID.
  state.SetLUTParams(16, true, -2000, 3000, 0);
  EXPECT_FALSE(state.HasVoiWindow());
}

// Overlay planes: Overlay Data as one bit stream, placed at the origin, clipped to the image.
struct OverlaySpec {
  Uint16 group;
  Uint16 rows, cols;
  // Row first, then column, counted from 1, so 11 and 21 put the plane's first pixel at y = 10, x
  // = 20. The type is signed because a plane may begin above or left of the image.
  Sint16 originRow, originCol;
};
// Writes one overlay group into the dataset. The bits run on from row to row without padding,
// lowest bit of each byte first, so the caller must supply at least rows * cols of them.
void AddOverlay(DcmDataset* ds, const OverlaySpec& o, const std::vector<Uint8>& bits) {
  ds->putAndInsertUint16(DcmTagKey(o.group, 0x0010), o.rows);
  ds->putAndInsertUint16(DcmTagKey(o.group, 0x0011), o.cols);
  ds->putAndInsertString(DcmTagKey(o.group, 0x0040), "G");
  DcmSignedShort* origin = new DcmSignedShort(DcmTag(DcmTagKey(o.group, 0x0050), EVR_SS));
  const Sint16 values[2] = {o.originRow, o.originCol};
  origin->putSint16Array(values, 2);
  // OFTrue replaces an origin that is already there, and the dataset takes over the element.
  ds->insert(origin, OFTrue);
  ds->putAndInsertUint16(DcmTagKey(o.group, 0x0100), 1);
  ds->putAndInsertUint16(DcmTagKey(o.group, 0x0102), 0);
  DcmOtherByteOtherWord* data = new DcmOtherByteOtherWord(DcmTag(DcmTagKey(o.group, 0x3000), EVR_OW));
  std::vector<Uint8> even(bits);
  // The copy into 16-bit words needs an even number of bytes: 13 bytes get one zero added and
  // become 7 words.
  if (even.size() & 1) even.push_back(0);
  std::vector<Uint16> words(even.size() / 2);
  std::memcpy(words.data(), even.data(), even.size());  // little-endian words hold the bytes in order
  data->putUint16Array(words.data(), static_cast<unsigned long>(words.size()));
  ds->insert(data, OFTrue);
}

TEST_F(Gsps, OverlayPlanesArePlacedAndClipped) {
  // Static, so that the lambda can use it without a capture and still convert to the function
  // pointer Edited expects. 1250 bytes of 0xFF set all 10000 bits of a 100 by 100 plane.
  static std::vector<Uint8> full(100 * 100 / 8, 0xFF);
  const std::string path = Edited("overlays.dcm", [](DcmDataset* ds) {
    AddOverlay(ds, {0x6000, 100, 100, 11, 21}, full);    // inside
    AddOverlay(ds, {0x6002, 100, 100, 450, 1}, full);    // too low: skipped
    AddOverlay(ds, {0x6004, 2, 3, 1, 1}, {0x38});        // second row = bits 3, 4, 5
    AddOverlay(ds, {0x6006, 10, 10, -4, 1}, std::vector<Uint8>(13, 0xFF));  // above the image: clipped
  });
  TestGsps state;
  ASSERT_TRUE(state.Load(path.c_str()));
  state.LoadOverlays(512, 512);
  std::list<TI_Overlay*> planes = state.GetOverlays();
  // Four planes went in. 0x6002 spans rows 450 to 549 and is dropped whole, although 63 of its
  // rows would fit into 512; 0x6006 sticks out at the top and is kept in part.
  ASSERT_EQ(3u, planes.size());
  // Planes are looked up by group, so the checks do not depend on the order of the list.
  auto plane = [&planes](Uint16 group) -> TI_Overlay* {
    for (TI_Overlay* p : planes)
      if (p->GetGroup() == group) return p;
    return nullptr;
  };
  TI_Overlay* a = plane(0x6000);
  ASSERT_NE(nullptr, a);
  // The box starts inside out, so the first set pixel fixes all four edges. With no pixel set, the
  // maxima would stay at -1.
  int count = 0, minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x)
      if (a->GetBit(x, y, 0)) {
        ++count;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  EXPECT_EQ(10000, count);
  EXPECT_EQ(20, minX);
  EXPECT_EQ(119, maxX);
  EXPECT_EQ(10, minY);
  EXPECT_EQ(109, maxY);
  TI_Overlay* b = plane(0x6004);
  ASSERT_NE(nullptr, b);
  // In 0x38, which is 0011 1000, bits 0 to 2 are clear and bits 3 to 5 are set. With 3 columns the
  // second row starts at bit 3, not at a new byte.
  EXPECT_EQ(0, b->GetBit(0, 0, 0));
  for (int x = 0; x < 3; ++x) EXPECT_EQ(1, b->GetBit(x, 1, 0)) << x;
  TI_Overlay* c = plane(0x6006);
  ASSERT_NE(nullptr, c);
  int clipped = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) clipped += c->GetBit(x, y, 0);
  EXPECT_EQ(50, clipped);  // the 5 rows of 10 that fall inside
  // A second application rebuilds the same planes instead of adding more.
  state.LoadOverlays(512, 512);
  EXPECT_EQ(3u, state.GetOverlays().size());
  // The lists hold pointers, so this asks for the same plane objects in the same order, not merely
  // for equal contents.
  EXPECT_EQ(planes, state.GetOverlays());
}

TEST_F(Gsps, BitmapShutterBecomesAMask) {
  const std::string path = Edited("shutter.dcm", [](DcmDataset* ds) {
    AddOverlay(ds, {0x6000, 4, 4, 1, 1}, {0xFF, 0xFF});           // a display overlay first
    AddOverlay(ds, {0x6002, 2, 4, 1, 1}, {0x96});                 // 1001 0110 -> bits 1,2,4,7
    ds->putAndInsertString(DCM_ShutterShape, "BITMAP");
    ds->putAndInsertUint16(DCM_ShutterOverlayGroup, 0x6002);
    ds->putAndInsertUint16(DCM_ShutterPresentationValue, 0);
  });
  TestGsps state;
  ASSERT_TRUE(state.Load(path.c_str()));
  // The mask is ready straight after Load, before LoadOverlays has run. Its size of 4 by 2 shows
  // that it comes from group 0x6002, not from the 4 by 4 plane ahead of it.
  CBufferImage& mask = state.GetBitmapOverlayShutter();
  ASSERT_EQ(4, mask.GetWidth());
  ASSERT_EQ(2, mask.GetHeight());
  // Bits 0 to 3 of 0x96 are 0, 1, 1, 0 and make the first row; bits 4 to 7 are 1, 0, 0, 1 and make
  // the second. A set bit becomes 255. The comparison reads 8 bytes in a row, so the mask must
  // have no padding between rows.
  const std::vector<uint8_t> want = {0, 255, 255, 0, 255, 0, 0, 255};
  EXPECT_EQ(want, std::vector<uint8_t>(mask.GetData(), mask.GetData() + 8));
  state.LoadOverlays(128, 128);
  ASSERT_EQ(1u, state.GetOverlays().size());
  // The plane used as shutter must not turn up among the overlays as well.
  EXPECT_EQ(0x6000, state.GetOverlays().front()->GetGroup());
}

TEST_F(Gsps, SquarePixels) {
  struct Case {
    const char* spacing;
    const char* ratio;
    bool square;
  };
  for (const Case& c : {Case{"0.1\\0.1", nullptr, true}, Case{"0.1\\0.2", nullptr, false}, Case{nullptr, "1\\1", true},
                        Case{nullptr, "1\\2", false}}) {
    SCOPED_TRACE(c.spacing ? c.spacing : c.ratio);
    DcmFileFormat f;
    ASSERT_TRUE(f.loadFile(base_.c_str()).good());
    DcmItem* area = nullptr;
    ASSERT_TRUE(f.getDataset()->findAndGetSequenceItem(DCM_DisplayedAreaSelectionSequence, area, 0).good());
    // Any spacing in the base state goes first, so that the ratio cases are decided by the ratio
    // alone.
    area->findAndDeleteElement(DCM_PresentationPixelSpacing);
    if (c.spacing) area->putAndInsertString(DCM_PresentationPixelSpacing, c.spacing);
    if (c.ratio) area->putAndInsertString(DCM_PresentationPixelAspectRatio, c.ratio);
    const std::string path = dir_.File("square.dcm");
    ASSERT_TRUE(f.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
    TestGsps state;
    ASSERT_TRUE(state.Load(path.c_str()));
    // The displayed area is looked up for the current image, so the image has to be set before the
    // question.
    state.SetCurrentImage(kCtUid, 1);
    EXPECT_EQ(c.square, state.ArePixelsSquare());
  }
}

// ---- link records and the list -----------------------------------------------------------

struct Record {
  // Starts negative so that a test can tell whether ReadLinkFile gave a place to continue from. An
  // empty record and an empty file are both expected to leave it negative.
  int64_t position = -1;
  bool result = false;
  TestGsps state;
};

void ReadRecord(const std::string& text, Record& r, std::string* rest = nullptr) {
  FILE* f = std::tmpfile();
  ASSERT_NE(nullptr, f);
  std::fwrite(text.data(), 1, text.size(), f);
  // C requires a repositioning call between writing to a stream and reading from it.
  std::rewind(f);
  r.result = r.state.ReadLinkFile(f, 0, r.position);
  if (rest && r.position >= 0) {
    // Reads the line at the reported position, which shows where a reader of the next record would
    // carry on.
    fseeko(f, r.position, SEEK_SET);
    char line[300] = "";
    if (std::fgets(line, sizeof line, f)) *rest = line;
  }
  std::fclose(f);
}

TEST(GspsLinkRecord, ReadsTheRecordGrammar) {
  {
    Record r;
    std::string next;
    ReadRecord("RSoIUID=1.2.3\nRSoIUID=1.2.4\nSeUID=1.2\nUID=9.8.7\n[PR1]\nUID=5\n", r, &next);
    EXPECT_TRUE(r.result);
    ASSERT_EQ(2, r.state.GetReferencedImageUIDs().GetSize());
    EXPECT_EQ(CString("1.2.4"), r.state.GetReferencedImageUIDs()[1]);
    ASSERT_EQ(1, r.state.GetReferencedSeriesUIDs().GetSize());
    EXPECT_EQ(CString("9.8.7"), r.state.GetSOPInstanceUID());
    // The position is the start of the line that ended the record, so the next section's heading
    // can still be read. The UID=5 behind it must not replace 9.8.7.
    EXPECT_EQ("[PR1]\n", next);
  }
  struct Case {
    const char* what;
    std::string text;
    bool result;
    int images;
    const char* uid;
    bool positioned;
  };
  // In the last case the leftover digits of the long line hold no key and are expected to end the
  // record, so UID=2 is not taken and the UID stays empty. The empty record differs from the end
  // of file in its result: true against false, both without a position.
  const Case cases[] = {
      {"last UID wins", "UID=1.2\nUID=1.3\n", true, 0, "1.3", true},
      {"keys are exact", "rsoiuid=1\nRSoIUID =2\nSeUID=3\n", true, 0, "", true},
      {"empty record", "\nUID=1\n", true, 0, "", false},
      {"end of file at once", "", false, 0, "", false},
      {"no final line feed", "RSoIUID=7.7", true, 1, "", true},
      {"long line cut in pieces", "RSoIUID=" + std::string(300, '1') + "\nUID=2\n", true, 1, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record r;
    ReadRecord(c.text, r);
    EXPECT_EQ(c.result, r.result);
    EXPECT_EQ(c.images, r.state.GetReferencedImageUIDs().GetSize());
    EXPECT_EQ(CString(c.uid), r.state.GetSOPInstanceUID());
    EXPECT_EQ(c.positioned, r.position >= 0);
  }
  // A value that keeps its carriage return never matches.
  Record crlf;
  ReadRecord("RSoIUID=1.2.3\r\n", crlf);
  EXPECT_EQ(CString("1.2.3\r"), crlf.state.GetReferencedImageUIDs()[0]);
  EXPECT_FALSE(crlf.state.Match("", "1.2.3"));
}

TEST(GspsList, SelectsByImageUidIgnoringCase) {
  auto make = [](const char* text) {
    boost::shared_ptr<CGsps> s(new TestGsps());
    FILE* f = std::tmpfile();
    std::fputs(text, f);
    std::rewind(f);
    int64_t pos = 0;
    s->ReadLinkFile(f, 0, pos);
    std::fclose(f);
    return s;
  };
  CGSPSArray list;
  list.push_back(make("RSoIUID=1.2.3.A\nSeUID=9\n"));
  list.push_back(make("RSoIUID=4.5\n"));
  list.push_back(make("RSoIUID=1.2.3.a\n"));
  std::vector<boost::shared_ptr<const CGsps>> out;
  // The series text matches no state, so the image UID alone brings in the first and third states,
  // whose final letters differ in case.
  EXPECT_TRUE(list.FillCorrespondingGspsArray(out, "any series", "1.2.3.a"));
  EXPECT_EQ(2u, out.size());
  // The first state does name series 9, but a matching series is not enough when the image UID is
  // unknown.
  EXPECT_FALSE(list.FillCorrespondingGspsArray(out, "9", "7.7"));
  EXPECT_EQ(2u, out.size());  // not emptied
  // A null element hides the states after it; copies share the states.
  CGSPSArray copy(list);
  // The copy now holds the first state, a null, and the other two. The third state would match as
  // well, but the search stops at the null, so one result is left.
  copy.insert(copy.begin() + 1, boost::shared_ptr<CGsps>());
  std::vector<boost::shared_ptr<const CGsps>> few;
  EXPECT_TRUE(copy.FillCorrespondingGspsArray(few, "", "1.2.3.A"));
  EXPECT_EQ(1u, few.size());
  EXPECT_EQ(list[0].get(), copy[0].get());
}

}  // namespace
