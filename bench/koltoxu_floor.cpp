// The memory floor of the program's fixed dependencies: a program that does with them the least
// the workstation does to show a CT, and nothing of its own beyond the settings database's start.
//  - the settings server started as the program starts it (platform/localdb, the same options
//    and engine), one Aria table written and read back;
//  - the XML parser initialised and one small document parsed;
//  - a widget window over the whole of its monitor (one backing store of the monitor's size);
//  - DCMTK reading every file named on the command line (all of its data, the 16-bit samples
//    held as a viewer holds a loaded series), the first windowed by its own window and drawn
//    into the window at the largest whole zoom that fits.
// Usage: koltoxu_floor SETTINGS_FOLDER FILE...  The benchmark starts it in the program's place
// and takes its peak resident memory as it takes the program's.
#include <localdb/CVARNDbEmbedded.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class View : public QWidget {
 public:
  QImage image;
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (image.isNull()) return;
    const int zoom = std::max(1, std::min(width() / image.width(), height() / image.height()));
    const QSize size = image.size() * zoom;
    p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), image);
  }
};

bool StartSettings(const char* folder) {
  nVARNBaseEmbedded::CVARNDbEmbedded db;
  db.o_InitDataBaseDir(folder, "");
  if (db.o_bConnexion("floor", "", "", "", 3306, 0, 50, "", 0) != 1) {
    std::fprintf(stderr, "koltoxu_floor: the settings server did not start: %s\n", db.o_strGetLastError().c_str());
    return false;
  }
  try {
    db.o_ExecuteRequete("CREATE TABLE IF NOT EXISTS prefs (name VARCHAR(64) PRIMARY KEY, value VARCHAR(255)) "
                        "ENGINE=Aria TRANSACTIONAL=1");
    db.o_ExecuteRequete("REPLACE INTO prefs SET name='layout', value='1x1'");
    st_mysql_res* rows = db.o_pExecuteRequeteSELECT("SELECT value FROM prefs");
    db.o_vLibereRessource(rows);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "koltoxu_floor: the settings table failed: %s\n", e.what());
    return false;
  }
  return true;
}

void ReadOneDocument() {
  xercesc::XMLPlatformUtils::Initialize();
  static const char doc[] = "<toolbar><button id=\"open\"/><button id=\"print\"/></toolbar>";
  xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(doc), sizeof doc - 1, "toolbar");
  xercesc::XercesDOMParser parser;
  parser.parse(source);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: koltoxu_floor SETTINGS_FOLDER FILE...\n");
    return 2;
  }
  if (!StartSettings(argv[1])) return 1;
  ReadOneDocument();
  QApplication app(argc, argv);
  View view;
  const QRect monitor = QGuiApplication::primaryScreen()->geometry();
  view.setWindowFlags(Qt::FramelessWindowHint);
  view.setGeometry(monitor);
  std::vector<std::unique_ptr<DcmFileFormat>> files;
  const auto read = [&](const char* path) {
    auto file = std::make_unique<DcmFileFormat>();
    if (file->loadFile(path).bad() || file->loadAllDataIntoMemory().bad()) {
      std::fprintf(stderr, "koltoxu_floor: cannot read %s\n", path);
      std::exit(1);
    }
    files.push_back(std::move(file));
  };
  read(argv[2]);
  {
    DicomImage first(files.front().get(), EXS_Unknown);
    if (first.getStatus() != EIS_Normal) {
      std::fprintf(stderr, "koltoxu_floor: cannot show %s\n", argv[2]);
      return 1;
    }
    if (first.getWindowCount() > 0)
      first.setWindow(0);
    else
      first.setMinMaxWindow();
    const int w = static_cast<int>(first.getWidth()), h = static_cast<int>(first.getHeight());
    view.image = QImage(static_cast<const uchar*>(first.getOutputData(8)), w, h, w, QImage::Format_Grayscale8)
                     .convertToFormat(QImage::Format_RGB32);
  }
  view.show();
  // The other files are read once the first image is on the screen, as a viewer loads a series.
  QTimer::singleShot(100, [&] {
    for (int i = 3; i < argc; ++i) read(argv[i]);
  });
  return app.exec();
}
