// The confidentiality profile row by row, read from its table file independently of the
// compiled rules: a series of three real CT images holding every attribute of the table
// (at top level and inside a sequence the table does not name, with values planted for the
// test, a planted preamble and trailing padding), sent anonymised to storescp and to a
// private Orthanc; each received object follows each row's action, its new UIDs lie under
// the given root and are the same across the series, the references between the objects
// hold, and none of the planted values is found anywhere in the received bytes.
#include <storesender/CDicomStoreSCU.h>
#include <storesender/StoreAnonymiser.h>

#include <testsupport/Process.h>
#include <testsupport/StorePeer.h>
#include <testsupport/TempDir.h>

#include <win32/uids.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcvrui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kRoot = "1.2.826.0.1.3680043.9.7433.1.5";
constexpr const char* kPlantRoot = "1.2.826.0.1.3680043.9.7433.91";
// A sequence the table does not name, in whose item every row is planted once more.
const DcmTagKey kHolder(0x0054, 0x0016);  // Radiopharmaceutical Information Sequence

struct TableRow {
  std::string tag, action, keyword;
  bool retired = false;
  uint16_t group = 0, element = 0;  // the tag planted (X digits as 0, 50xx's element 3000)
};

std::vector<TableRow> ReadTable(const char* name) {
  std::ifstream in(std::string(KX_SOURCE_DIR "/platform/storesender/data/") + name);
  std::vector<TableRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    TableRow row;
    std::string retired;
    std::getline(fields, row.tag, '\t');
    std::getline(fields, row.action, '\t');
    std::getline(fields, retired, '\t');
    std::getline(fields, row.keyword, '\t');
    row.retired = retired == "Y";
    std::string digits = row.tag;
    for (char& c : digits)
      if (c == 'X' || c == 'x') c = '0';
    row.group = static_cast<uint16_t>(std::stoul(digits.substr(0, 4), nullptr, 16));
    row.element = static_cast<uint16_t>(std::stoul(digits.substr(5, 4), nullptr, 16));
    if (row.tag == "50XX,XXXX") row.element = 0x3000;  // Curve Data
    std::string action;
    for (char c : row.action)
      if (c != '\\') action += c;
    row.action = action;
    rows.push_back(row);
  }
  return rows;
}

// The VR an attribute is planted with: the dictionary's, else (rows newer than the
// toolkit's dictionary) what its keyword says.
DcmEVR VrOf(const TableRow& row) {
  const DcmTag tag(row.group, row.element);
  DcmEVR vr = tag.getEVR();
  switch (vr) {
    case EVR_xs: return EVR_US;
    case EVR_ox: case EVR_px: return EVR_OB;
    case EVR_lt: return EVR_OW;
    case EVR_up: return EVR_UL;
    case EVR_UNKNOWN: case EVR_UNKNOWN2B: case EVR_UN: break;
    default: return vr;
  }
  const std::string& k = row.keyword;
  auto ends = [&](const char* s) { return k.size() >= std::strlen(s) && k.compare(k.size() - std::strlen(s), std::string::npos, s) == 0; };
  if (ends("UID")) return EVR_UI;
  if (ends("Sequence")) return EVR_SQ;
  if (ends("DateTime") || ends("Timestamp")) return EVR_DT;
  if (ends("Date")) return EVR_DA;
  if (ends("Time")) return EVR_TM;
  if (ends("Name")) return EVR_PN;
  return EVR_LO;
}

bool Numeric(DcmEVR vr) {
  return vr == EVR_US || vr == EVR_SS || vr == EVR_UL || vr == EVR_SL || vr == EVR_FL || vr == EVR_FD ||
         vr == EVR_DS || vr == EVR_IS || vr == EVR_AT || vr == EVR_UV || vr == EVR_SV || vr == EVR_AS;
}

// Rows that cannot stand in a stored object's data set: the command group (the sender
// makes its commands from the anonymised data set) and the meta information's (tested
// through the file's meta information).
bool InDataset(const TableRow& row) { return row.group != 0x0000 && row.group != 0x0002; }
bool Nestable(const TableRow& row) { return InDataset(row) && row.group != 0xFFFA && (row.group & 0xFF00) != 0x5000 && (row.group & 0xFF00) != 0x6000; }

// The planted values: unique per row and depth, findable in bytes.
struct Planted {
  std::string value;  // as put (UIDs, texts, dates); for sequences the item's marker name
  bool searchable = true;
};

std::string DateOf(int n) {
  // A date of 2001 (day n of the year), unique per n below 365.
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0, day = n % 365;
  while (day >= days[month]) day -= days[month++];
  char text[32];
  std::snprintf(text, sizeof text, "2001%02d%02d", month + 1, day + 1);
  return text;
}

std::string TimeOf(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "13%02d%02d", (n / 60) % 60, n % 60);
  return text;
}

std::string SopOf(int n) { return std::string(kPlantRoot) + ".9000." + std::to_string(n + 1); }

class Plant {
 public:
  explicit Plant(const std::vector<TableRow>& rows) : m_rows(rows) {}

  // The value of row i at a depth (0 top, 1 nested).
  Planted ValueOf(size_t i, int depth) const {
    const DcmEVR vr = VrOf(m_rows[i]);
    const int n = static_cast<int>(i) * 2 + depth;
    const std::string id = std::to_string(n);
    switch (vr) {
      case EVR_UI: return {std::string(kPlantRoot) + "." + id, true};
      // Digits alone could be found by chance in the new UIDs: checked by value only.
      case EVR_DA: return {DateOf(n % 365), false};
      case EVR_TM: return {TimeOf(n), false};
      case EVR_DT: return {DateOf(n % 365) + TimeOf(n), false};
      case EVR_PN: return {"Plant^Row" + id, true};
      case EVR_AS: return {"0" + std::to_string(10 + n % 89) + "Y", false};
      case EVR_DS: case EVR_IS: case EVR_US: case EVR_SS: case EVR_UL: case EVR_SL: case EVR_FL: case EVR_FD:
      case EVR_UV: case EVR_SV: return {std::to_string(4000 + n), false};
      case EVR_AT: return {"(0008,0020)", false};
      case EVR_SQ: return {"Seq^Plant" + id, true};
      case EVR_CS: return {"PLANT" + id + "CS", true};
      default: return {"PLANT" + id + "V", true};
    }
  }

  // Puts every row into the item (nested: those that can stand in a sequence).
  void Into(DcmItem& item, int depth) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
      const TableRow& row = m_rows[i];
      if (!InDataset(row) || (depth > 0 && !Nestable(row))) continue;
      if (row.group == 0x0008 && row.element == 0x0018 && depth == 0) continue;  // the file's own SOP UID
      const DcmEVR vr = VrOf(row);
      const DcmTag tag(row.group, row.element, DcmVR(vr));
      const Planted p = ValueOf(i, depth);
      if (vr == EVR_SQ) {
        // One item: a name and a reference to the series' first instance (table rows
        // both, so the item's contents follow the table in turn).
        auto* sequence = new DcmSequenceOfItems(tag);
        auto* inner = new DcmItem();
        inner->putAndInsertString(DCM_PersonName, p.value.c_str());
        inner->putAndInsertString(DCM_ReferencedSOPClassUID, UID_CTImageStorage);
        inner->putAndInsertString(DCM_ReferencedSOPInstanceUID, SopOf(0).c_str());
        sequence->append(inner);
        ASSERT_TRUE(item.insert(sequence, true).good()) << row.tag;
        continue;
      }
      DcmElement* element = DcmItem::newDicomElement(tag);
      ASSERT_NE(element, nullptr) << row.tag;
      if (vr == EVR_OB || vr == EVR_OW || vr == EVR_UN || vr == EVR_OF || vr == EVR_OD || vr == EVR_OL ||
          vr == EVR_OV) {
        std::string bytes = p.value;
        if (bytes.size() % 8) bytes.append(8 - bytes.size() % 8, '_');
        if (vr == EVR_OB || vr == EVR_UN)
          ASSERT_TRUE(element->putUint8Array(reinterpret_cast<const Uint8*>(bytes.data()), bytes.size()).good());
        else if (vr == EVR_OW)
          ASSERT_TRUE(element->putUint16Array(reinterpret_cast<const Uint16*>(bytes.data()), bytes.size() / 2).good());
        else
          ASSERT_TRUE(element->putUint8Array(reinterpret_cast<const Uint8*>(bytes.data()), bytes.size()).good());
      } else {
        ASSERT_TRUE(element->putString(p.value.c_str()).good()) << row.tag << " " << p.value;
      }
      ASSERT_TRUE(item.insert(element, true).good()) << row.tag;
    }
  }

  // Every searchable planted value.
  std::vector<std::string> Searchable() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < m_rows.size(); ++i)
      for (int depth : {0, 1}) {
        const Planted p = ValueOf(i, depth);
        if (p.searchable && !Numeric(VrOf(m_rows[i]))) out.push_back(p.value);
      }
    return out;
  }

 private:
  const std::vector<TableRow>& m_rows;
};

// Three instances of one series made of CT_small, every row planted; the preamble and a
// trailing padding carry planted text as well.
std::vector<std::string> WriteSeries(const kxtest::TempDir& dir, const std::vector<TableRow>& rows) {
  std::vector<std::string> out;
  const Plant plant(rows);
  for (int n = 0; n < 3; ++n) {
    DcmFileFormat file;
    if (file.loadFile((kxtest::PydicomTestFiles() + "/CT_small.dcm").c_str()).bad()) return {};
    DcmDataset* ds = file.getDataset();
    plant.Into(*ds, 0);
    DcmItem* holder = nullptr;
    ds->findOrCreateSequenceItem(kHolder, holder, 0);
    if (!holder) return {};
    plant.Into(*holder, 1);
    ds->putAndInsertString(DCM_SOPInstanceUID, SopOf(n).c_str());
    ds->putAndInsertString(DCM_InstanceNumber, std::to_string(n + 1).c_str());
    const std::string padding = "PLANTPADDING-TRAILER";
    ds->putAndInsertUint8Array(DcmTag(0xFFFC, 0xFFFC, EVR_OB), reinterpret_cast<const Uint8*>(padding.data()),
                               padding.size());
    file.getMetaInfo()->putAndInsertString(DCM_MediaStorageSOPInstanceUID, SopOf(n).c_str());
    const std::string path = dir.File("row" + std::to_string(n) + ".dcm");
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad()) return {};
    std::fstream patch(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::string preamble = "PLANTPREAMBLE " + std::string(114, '#');
    patch.write(preamble.data(), 128);
    if (!patch) return {};
    out.push_back(path);
  }
  return out;
}

std::vector<std::string> Values(DcmElement* element) {
  std::vector<std::string> out;
  if (!element) return out;
  const DcmEVR vr = element->ident();
  if (vr == EVR_UN || vr == EVR_OB || vr == EVR_OW) {
    Uint8* bytes = nullptr;
    element->getUint8Array(bytes);
    std::string text = bytes ? std::string(reinterpret_cast<const char*>(bytes), element->getLength()) : "";
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
    out.push_back(text);
    return out;
  }
  OFString v;
  for (unsigned long k = 0; k < element->getVM(); ++k)
    if (element->getOFString(v, k).good()) out.push_back(v.c_str());
  return out;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the received objects hold, by their instance number.
struct Received {
  std::map<int, std::unique_ptr<DcmFileFormat>> files;
  std::map<int, std::string> bytes;
};

Received Load(const std::string& folder) {
  Received r;
  for (const auto& e : fs::directory_iterator(folder)) {
    auto file = std::make_unique<DcmFileFormat>();
    if (file->loadFile(e.path().c_str()).bad()) continue;
    OFString number;
    file->getDataset()->findAndGetOFString(DCM_InstanceNumber, number);
    const int n = std::atoi(number.c_str());
    r.bytes[n] = Bytes(e.path().string());
    r.files[n] = std::move(file);
  }
  return r;
}

// CT_small's pixel data as stored.
std::string SourcePixels() {
  DcmFileFormat file;
  const Uint8* pixels = nullptr;
  unsigned long length = 0;
  if (file.loadFile((kxtest::PydicomTestFiles() + "/CT_small.dcm").c_str()).bad() ||
      file.getDataset()->findAndGetUint8Array(DCM_PixelData, pixels, &length).bad())
    return "";
  return std::string(reinterpret_cast<const char*>(pixels), length);
}

// Checks each row's action on each received object, at both depths; the new UIDs of the
// first object, by original, checked against the others.
void ExpectRowsFollowed(const std::vector<TableRow>& rows, Received& got, const std::string& peer) {
  SCOPED_TRACE(peer);
  ASSERT_EQ(got.files.size(), 3u);
  const Plant plant(rows);
  std::map<std::string, std::string> newUids;  // planted UID -> new UID, across the series
  std::map<int, std::string> newSops;
  for (auto& [n, file] : got.files) {
    OFString sop;
    file->getDataset()->findAndGetOFString(DCM_SOPInstanceUID, sop);
    newSops[n] = sop.c_str();
  }
  auto expectUid = [&](const std::string& planted, const std::string& now, const std::string& what) {
    EXPECT_NE(now, planted) << what;
    EXPECT_TRUE(KxIsValidUid(now)) << what << ": " << now;
    EXPECT_EQ(now.rfind(std::string(kRoot) + ".", 0), 0u) << what << ": " << now << " not under the root";
    auto [it, first] = newUids.emplace(planted, now);
    if (!first) {
      EXPECT_EQ(it->second, now) << what << ": not the same new UID across the series";
    }
  };
  for (auto& [n, file] : got.files) {
    DcmDataset* ds = file->getDataset();
    const std::string sop = newSops[n];
    expectUid(SopOf(n - 1), sop, "SOP Instance UID");
    DcmItem* holder = nullptr;
    ASSERT_TRUE(ds->findAndGetSequenceItem(kHolder, holder, 0).good()) << "the holding sequence is no row";
    for (size_t i = 0; i < rows.size(); ++i) {
      const TableRow& row = rows[i];
      if (!InDataset(row)) continue;
      if (row.group == 0x0008 && row.element == 0x0018) continue;  // checked above
      for (int depth : {0, 1}) {
        if (depth == 1 && !Nestable(row)) continue;
        DcmItem& item = depth == 0 ? *ds : *holder;
        const std::string what = row.tag + " " + row.keyword + (depth ? " (nested)" : "") + " " + row.action +
                                 " in instance " + std::to_string(n);
        const Planted planted = plant.ValueOf(i, depth);
        DcmElement* element = nullptr;
        item.findAndGetElement(DcmTagKey(row.group, row.element), element, OFFalse);
        const auto action = StoreAnonymiser::Applied(static_cast<StoreAnonymiser::Action>(
            row.action == "X"       ? 'X'
            : row.action == "Z"     ? 'Z'
            : row.action == "D"     ? 'D'
            : row.action == "U"     ? 'U'
            : row.action == "K"     ? 'K'
            : row.action == "C"     ? 'C'
            : row.action == "X/Z"   ? 'z'
            : row.action == "X/D"   ? 'd'
            : row.action == "Z/D"   ? 'e'
            : row.action == "X/Z/D" ? 'a'
                                    : 'u'),
            VrOf(row) == EVR_SQ);
        const bool sequence = VrOf(row) == EVR_SQ;
        switch (action) {
          case StoreAnonymiser::Remove:
            EXPECT_EQ(element, nullptr) << what << ": kept";
            break;
          case StoreAnonymiser::Empty:
            ASSERT_NE(element, nullptr) << what << ": removed";
            if (sequence)
              EXPECT_EQ(static_cast<DcmSequenceOfItems*>(element)->card(), 0u) << what;
            else
              EXPECT_EQ(element->getLength(), 0u) << what;
            break;
          case StoreAnonymiser::Dummy:
          case StoreAnonymiser::NewUid:
          case StoreAnonymiser::Keep: {
            ASSERT_NE(element, nullptr) << what << ": removed";
            if (sequence) {
              // The item stays, its contents cleaned in turn: the name replaced, the
              // reference to the first instance its new UID (references hold).
              DcmItem* inner = static_cast<DcmSequenceOfItems*>(element)->getItem(0);
              ASSERT_NE(inner, nullptr) << what;
              DcmElement* name = nullptr;
              inner->findAndGetElement(DCM_PersonName, name);
              ASSERT_NE(name, nullptr) << what;
              EXPECT_NE(Values(name), std::vector<std::string>{planted.value}) << what;
              OFString ref;
              inner->findAndGetOFString(DCM_ReferencedSOPInstanceUID, ref);
              EXPECT_EQ(std::string(ref.c_str()), newSops[1]) << what;
              break;
            }
            EXPECT_GT(element->getLength(), 0u) << what << ": emptied";
            const std::vector<std::string> values = Values(element);
            ASSERT_FALSE(values.empty()) << what;
            if (action == StoreAnonymiser::Keep) {
              EXPECT_EQ(values[0], planted.value) << what;
            } else if (VrOf(row) == EVR_UI) {
              expectUid(planted.value, values[0], what);
            } else if (!Numeric(VrOf(row))) {
              EXPECT_NE(values[0], planted.value) << what << ": the original value";
            }
            break;
          }
          default:
            ADD_FAILURE() << what << ": no action applied";
        }
      }
    }
    // The pixels as stored in the source: the overlay planted over them is gone, nothing of
    // it in them.
    const Uint8* pixels = nullptr;
    unsigned long length = 0;
    ASSERT_TRUE(ds->findAndGetUint8Array(DCM_PixelData, pixels, &length).good());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pixels), length), SourcePixels()) << "instance " << n;
    // Nothing planted anywhere in the bytes received: values, preamble, padding.
    const std::string& bytes = got.bytes[n];
    for (const std::string& v : plant.Searchable())
      EXPECT_EQ(bytes.find(v), std::string::npos) << "instance " << n << ": planted " << v << " received";
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bytes.find(SopOf(k)), std::string::npos) << "instance " << n;
    EXPECT_EQ(bytes.find("PLANT"), std::string::npos) << "instance " << n << ": a planted text received";
    EXPECT_EQ(bytes.find("Plant^"), std::string::npos) << "instance " << n << ": a planted name received";
    EXPECT_EQ(bytes.find("PLANTPREAMBLE"), std::string::npos);
    EXPECT_EQ(bytes.find("PLANTPADDING"), std::string::npos);
    EXPECT_EQ(bytes.find(kPlantRoot), std::string::npos) << "instance " << n << ": a planted UID received";
  }
}

int Send(const std::vector<std::string>& files, int port, const std::string& aet, std::string* error) {
  CDicomStoreSCU scu;
  for (const auto& f : files) scu.o_bAddFileToList(f, "");
  StoreSenderSettings settings;
  settings.connectTimeoutSeconds = 5;
  scu.o_vSetSettings(settings);
  StoreAnonymisation anonymisation;
  anonymisation.enabled = true;  // and the three values left empty
  anonymisation.uidRoot = kRoot;
  scu.o_vSetAnonymisation(anonymisation);
  const int result = scu.o_nSendFiles("127.0.0.1", static_cast<uint32_t>(port), aet);
  *error = scu.o_sLastError();
  for (const auto& o : scu.o_vOutcomes())
    if (o.status != CDicomStoreSCU::FileOutcome::Stored) *error += "\n" + o.path + ": " + o.text;
  return result;
}

class ProfileTable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kxtest::PydicomTestFiles() + "/CT_small.dcm")) GTEST_SKIP() << "no pydicom samples";
    m_rows = ReadTable("basic-confidentiality-profile.tsv");
    ASSERT_EQ(m_rows.size(), 441u);
    m_tableRows = m_rows.size();
    for (const TableRow& row : ReadTable("beyond-the-table.tsv")) m_rows.push_back(row);
    ASSERT_GT(m_rows.size(), m_tableRows);
    m_files = WriteSeries(m_dir, m_rows);
    ASSERT_EQ(m_files.size(), 3u);
  }
  kxtest::TempDir m_dir{"storesender-rows"};
  std::vector<TableRow> m_rows;  // the table's, then those applied beyond it
  size_t m_tableRows = 0;
  std::vector<std::string> m_files;
};

}  // namespace

// The compiled rules are the table's rows, every one, in the table's order, then the rows
// applied beyond it.
TEST_F(ProfileTable, TheRulesAreTheTableFileRowByRow) {
  const auto& rules = StoreAnonymiser::Rules();
  EXPECT_EQ(StoreAnonymiser::TableRowCount(), m_tableRows);
  ASSERT_EQ(rules.size(), m_rows.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    SCOPED_TRACE(m_rows[i].tag);
    EXPECT_TRUE(rules[i].Matches(m_rows[i].group, m_rows[i].element));
    EXPECT_EQ(rules[i].retired, m_rows[i].retired);
    const StoreAnonymiser::Rule* found = StoreAnonymiser::Find(m_rows[i].group, m_rows[i].element);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &rules[i]) << "an exact row before a repeating one, each tag once";
  }
  // The repeating groups: any curve group, any even overlay group.
  EXPECT_NE(StoreAnonymiser::Find(0x501E, 0x0010), nullptr);
  EXPECT_NE(StoreAnonymiser::Find(0x6002, 0x3000), nullptr);
  EXPECT_EQ(StoreAnonymiser::Find(0x0028, 0x0010), nullptr) << "Rows is no row of the table";
}

TEST_F(ProfileTable, EveryRowIsFollowedAtStorescp) {
  kxtest::StoreScp scp({"+xa"});
  ASSERT_TRUE(scp.Ready());
  std::string error;
  ASSERT_EQ(Send(m_files, scp.Port(), "KXSCP", &error), kStoreDone) << error;
  Received got = Load(scp.Folder());
  ExpectRowsFollowed(m_rows, got, "storescp");
}

TEST_F(ProfileTable, EveryRowIsFollowedAtOrthanc) {
  if (!kxtest::OrthancPeer::Installed()) GTEST_SKIP() << "Orthanc is not installed (scripts/packages.txt)";
  kxtest::OrthancPeer orthanc;
  ASSERT_TRUE(orthanc.Ready()) << orthanc.Log();
  std::string error;
  ASSERT_EQ(Send(m_files, orthanc.DicomPort(), kxtest::OrthancPeer::kAeTitle, &error), kStoreDone) << error;
  std::string why;
  const std::string folder = orthanc.Fetch(&why);
  ASSERT_FALSE(folder.empty()) << why;
  Received got = Load(folder);
  ExpectRowsFollowed(m_rows, got, "Orthanc");
}

// A whole file (what the film archive writes and the spooler uploads): the same rows, the
// meta information's instance UID the new one, a preamble of zeros and no padding.
TEST_F(ProfileTable, AFileIsAnonymisedWithItsMetaInformationPreambleAndPadding) {
  StoreAnonymiser anonymiser("", "", "", "", kRoot);
  const std::string folder = m_dir.File("files");
  fs::create_directories(folder);
  for (size_t n = 0; n < m_files.size(); ++n) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(m_files[n].c_str()).good());
    std::string error;
    ASSERT_TRUE(anonymiser.ApplyToFile(file, error)) << error;
    const std::string out = folder + "/" + std::to_string(n) + ".dcm";
    ASSERT_TRUE(file.saveFile(out.c_str(), EXS_LittleEndianExplicit).good());
    const std::string bytes = Bytes(out);
    ASSERT_GT(bytes.size(), 132u);
    EXPECT_EQ(bytes.substr(0, 128), std::string(128, '\0')) << "the preamble";
    EXPECT_EQ(bytes.substr(128, 4), "DICM");
    DcmFileFormat back;
    ASSERT_TRUE(back.loadFile(out.c_str()).good());
    EXPECT_FALSE(back.getDataset()->tagExists(DcmTagKey(0xFFFC, 0xFFFC))) << "the padding";
    OFString meta, sop;
    back.getMetaInfo()->findAndGetOFString(DCM_MediaStorageSOPInstanceUID, meta);
    back.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, sop);
    EXPECT_EQ(meta, sop);
  }
  Received got = Load(folder);
  ExpectRowsFollowed(m_rows, got, "files");
}

// Rows a source wrote as unknown values (UN: a writer that did not know their VR): their
// action applies to the bytes, a UID among them replaced by a new one (the same for the
// same original), a dummy made of zeros, and nothing of the original left.
TEST(ProfileUnknownValues, RowsHeldAsUnknownValuesFollowTheirAction) {
  struct Case {
    uint16_t group, element;
    std::string value;
    char kind;  // 'U' a new UID, 'D' zeros, 'Z' empty, 'X' removed
  };
  const Case cases[] = {
      {0x3010, 0x0006, std::string(kPlantRoot) + ".77", 'U'},  // Conceptual Volume UID
      {0x0040, 0xA123, "Plant^Unknown", 'D'},                  // Person Name
      {0x0010, 0x0010, "Plant^Patient", 'Z'},                  // Patient's Name
      {0x0010, 0x1040, "PLANT address", 'X'},                  // Patient's Address
  };
  StoreAnonymiser anonymiser("", "", "", "", kRoot);
  std::string firstUid;
  for (int copy = 0; copy < 2; ++copy) {
    DcmDataset ds;
    for (const Case& c : cases) {
      std::string bytes = c.value;
      if (bytes.size() % 2) bytes.push_back('\0');
      auto* element = new DcmOtherByteOtherWord(DcmTag(c.group, c.element, EVR_UN));
      ASSERT_TRUE(element->putUint8Array(reinterpret_cast<const Uint8*>(bytes.data()), bytes.size()).good());
      ASSERT_TRUE(ds.insert(element, true).good());
    }
    std::string error;
    ASSERT_TRUE(anonymiser.Apply(ds, nullptr, error)) << error;
    for (const Case& c : cases) {
      SCOPED_TRACE(DcmTagKey(c.group, c.element).toString());
      DcmElement* element = nullptr;
      ds.findAndGetElement(DcmTagKey(c.group, c.element), element);
      if (c.kind == 'X') {
        EXPECT_EQ(element, nullptr);
        continue;
      }
      ASSERT_NE(element, nullptr);
      if (c.kind == 'Z') {
        // Patient's Name: the profile's empty value, put in as the user's.
        EXPECT_EQ(element->getLength(), 0u);
        continue;
      }
      Uint8* bytes = nullptr;
      element->getUint8Array(bytes);
      ASSERT_NE(bytes, nullptr);
      const std::string now(reinterpret_cast<const char*>(bytes), element->getLength());
      EXPECT_EQ(now.find(c.value), std::string::npos);
      if (c.kind == 'D') {
        EXPECT_EQ(now, std::string(now.size(), '\0'));
        EXPECT_GT(now.size(), 0u);
        continue;
      }
      const std::string uid = Values(element)[0];
      EXPECT_EQ(uid.rfind(std::string(kRoot) + ".", 0), 0u) << uid;
      EXPECT_TRUE(KxIsValidUid(uid)) << uid;
      if (copy == 0) firstUid = uid;
      EXPECT_EQ(uid, firstUid) << "one new UID per original";
    }
  }
}

// An overlay kept in the unused high bit of the pixel data (its group names bit 15 and has
// no data of its own): the bit is cleared with the group, the image's own bits stay as
// stored; the same image compressed cannot be cleaned and is refused with the reason.
TEST(ProfileEmbeddedOverlay, AnOverlayInThePixelBitsIsClearedOrRefused) {
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile((kxtest::PydicomTestFiles() + "/CT_small.dcm").c_str()).good());
  DcmDataset* ds = file.getDataset();
  const Uint16* words = nullptr;
  unsigned long n = 0;
  ASSERT_TRUE(ds->findAndGetUint16Array(DCM_PixelData, words, &n).good());
  std::vector<Uint16> image(words, words + n);
  for (Uint16& w : image) w = static_cast<Uint16>(w & 0x0FFF);  // twelve stored bits
  std::vector<Uint16> marked = image;
  for (unsigned long i = 0; i < n / 4; ++i) marked[i] = static_cast<Uint16>(marked[i] | 0x8000);  // the mark
  ASSERT_TRUE(ds->putAndInsertUint16Array(DCM_PixelData, marked.data(), n).good());
  ds->putAndInsertUint16(DCM_BitsStored, 12);
  ds->putAndInsertUint16(DCM_HighBit, 11);
  ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
  ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0010), 128);
  ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0011), 128);
  ds->putAndInsertString(DcmTagKey(0x6000, 0x0040), "G");
  ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0100), 16);
  ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0102), 15);
  DcmFileFormat compressed(file);
  StoreAnonymiser anonymiser("", "", "", "", kRoot);
  std::string error;
  ASSERT_TRUE(anonymiser.Apply(*ds, file.getMetaInfo(), error)) << error;
  ASSERT_TRUE(ds->findAndGetUint16Array(DCM_PixelData, words, &n).good());
  EXPECT_TRUE(std::equal(image.begin(), image.end(), words)) << "the mark is left in the pixels";
  EXPECT_FALSE(ds->tagExists(DcmTagKey(0x6000, 0x0102)));

  kxtest::TempDir dir("storesender-embedded");
  const std::string path = dir.File("rle.dcm");
  DcmRLEEncoderRegistration::registerCodecs();
  ASSERT_TRUE(compressed.getDataset()->chooseRepresentation(EXS_RLELossless, nullptr).good());
  ASSERT_TRUE(compressed.saveFile(path.c_str(), EXS_RLELossless).good());
  DcmFileFormat reread;
  ASSERT_TRUE(reread.loadFile(path.c_str()).good());
  error.clear();
  EXPECT_FALSE(anonymiser.Apply(*reread.getDataset(), reread.getMetaInfo(), error));
  EXPECT_NE(error.find("overlay"), std::string::npos) << error;
}
