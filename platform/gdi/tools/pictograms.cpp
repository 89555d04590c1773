// Draws picture sets from pictogram descriptions at build time (artpack's button images from
// images/buttons.pict): each button picture at 42 x 42 and 128 x 128, the state backgrounds,
// the tab images and the dialog picture, written as <id>.png into the output folder.
//
// Description lines:
//   def NAME ops                 a macro of drawing operations
//   pict SMALL BIG NAME | ops    a button picture in both sizes
//   bg ID SIZE normal|pushed|focused     a state background
//   tab ID normal|pushed|focused         a 60 x 24 tab image
//   png ID SIZE | ops            a plain picture
//   img TYPE ID | ops            one button picture of type PNG42X42 or PNG128X128 only
// Operations (separated by ';', coordinates in a 48 x 48 square, y down):
//   c COL / f COL  stroke / fill colour     w N  pen width
//   L x1 y1 x2 y2  line        A ... arrow (head at the end)    D ... double arrow
//   R x y w h / F x y w h  rectangle outline / filled (fill and stroke)
//   E cx cy rx ry / O cx cy rx ry  ellipse outline / filled
//   C cx cy r start span  arc (degrees, counter-clockwise from 3 o'clock)
//   P x y x y ...  polyline    G ...  closed outline    Q ...  filled polygon
//   T x y h text   text centred on (x, y), cell height h
//   grid C R / sgrid C R  a layout of C columns and R rows (images / series)
//   M NAME dx dy s  a macro moved by (dx, dy) and scaled by s
// Colours: W white, G grey, D dark grey, K black, B blue, R red, N green, Y yellow,
// O orange, P purple, C cyan, or #rrggbb.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string> g_macros;
int g_line = 0;

[[noreturn]] void Fail(const std::string& text) {
  std::cerr << "kx_pictograms: line " << g_line << ": " << text << "\n";
  std::exit(1);
}

QColor Colour(const std::string& name) {
  static const std::map<std::string, QColor> palette = {
      {"W", QColor(238, 238, 238)}, {"G", QColor(168, 172, 178)}, {"D", QColor(96, 100, 106)},
      {"K", QColor(20, 20, 20)},    {"B", QColor(88, 164, 238)},  {"R", QColor(236, 82, 70)},
      {"N", QColor(104, 204, 112)}, {"Y", QColor(244, 206, 64)},  {"O", QColor(244, 150, 52)},
      {"P", QColor(182, 128, 232)}, {"C", QColor(78, 214, 222)},  {"T", QColor(0, 0, 0, 0)}};
  auto it = palette.find(name);
  if (it != palette.end()) return it->second;
  if (name.size() == 7 && name[0] == '#') return QColor(QString::fromStdString(name));
  Fail("unknown colour " + name);
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : text) {
    if (ch == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(ch);
    }
  }
  out.push_back(cur);
  return out;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

struct Pen {
  QColor stroke = Colour("W");
  QColor fill = Colour("G");
  double width = 2.5;
};

void Arrow(QPainter& p, const Pen& pen, QPointF a, QPointF b, bool both) {
  p.drawLine(a, b);
  auto head = [&](QPointF tip, QPointF from) {
    const double dx = tip.x() - from.x(), dy = tip.y() - from.y();
    const double len = std::hypot(dx, dy);
    if (len <= 0) return;
    const double ux = dx / len, uy = dy / len, size = 4.0 + pen.width;
    QPolygonF tri;
    tri << tip << QPointF(tip.x() - ux * size - uy * size * 0.6, tip.y() - uy * size + ux * size * 0.6)
        << QPointF(tip.x() - ux * size + uy * size * 0.6, tip.y() - uy * size - ux * size * 0.6);
    p.save();
    p.setBrush(pen.stroke);
    p.setPen(QPen(pen.stroke, 1.0));
    p.drawPolygon(tri);
    p.restore();
  };
  head(b, a);
  if (both) head(a, b);
}

void Draw(QPainter& p, const std::string& ops, Pen& pen, int depth = 0);

void Grid(QPainter& p, Pen& pen, int cols, int rows, bool series) {
  if (cols <= 0 || rows <= 0) Fail("grid needs columns and rows");
  const double x0 = 5, y0 = 6, w = 38, h = 36;
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(series ? QColor(40, 70, 110) : QColor(60, 60, 64));
  p.drawRect(QRectF(x0, y0, w, h));
  const double gap = cols * rows > 12 ? 1.0 : 1.6;
  const double cw = (w - gap) / cols, ch = (h - gap) / rows;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const QRectF cell(x0 + gap + c * cw, y0 + gap + r * ch, cw - gap, ch - gap);
      p.setBrush(series ? Colour("B") : Colour("W"));
      p.drawRect(cell);
      if (series && cell.width() > 6 && cell.height() > 6) {
        // A series: a stack of two sheets in the cell.
        p.setBrush(QColor(30, 50, 80));
        p.drawRect(QRectF(cell.x() + cell.width() * 0.3, cell.y() + cell.height() * 0.2, cell.width() * 0.45,
                          cell.height() * 0.5));
        p.setBrush(QColor(220, 235, 250));
        p.drawRect(QRectF(cell.x() + cell.width() * 0.22, cell.y() + cell.height() * 0.32, cell.width() * 0.45,
                          cell.height() * 0.5));
      }
    }
  p.restore();
  (void)pen;
}

void Draw(QPainter& p, const std::string& ops, Pen& pen, int depth) {
  if (depth > 8) Fail("macros nest too deep");
  for (const std::string& raw : Split(ops, ';')) {
    const std::string op = Trim(raw);
    if (op.empty()) continue;
    std::istringstream in(op);
    std::string k;
    in >> k;
    std::vector<double> n;
    auto numbers = [&]() {
      n.clear();
      double v;
      while (in >> v) n.push_back(v);
    };
    auto need = [&](size_t count) {
      if (n.size() < count) Fail("operation '" + op + "' needs " + std::to_string(count) + " numbers");
    };
    p.setPen(QPen(pen.stroke, pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (k == "c" || k == "f") {
      std::string col;
      in >> col;
      (k == "c" ? pen.stroke : pen.fill) = Colour(col);
    } else if (k == "w") {
      numbers();
      need(1);
      pen.width = n[0];
    } else if (k == "L") {
      numbers();
      need(4);
      for (size_t i = 0; i + 3 < n.size(); i += 4) p.drawLine(QPointF(n[i], n[i + 1]), QPointF(n[i + 2], n[i + 3]));
    } else if (k == "A" || k == "D") {
      numbers();
      need(4);
      Arrow(p, pen, QPointF(n[0], n[1]), QPointF(n[2], n[3]), k == "D");
    } else if (k == "R" || k == "F") {
      numbers();
      need(4);
      if (k == "F") p.setBrush(pen.fill);
      if (n.size() >= 5)
        p.drawRoundedRect(QRectF(n[0], n[1], n[2], n[3]), n[4], n[4]);
      else
        p.drawRect(QRectF(n[0], n[1], n[2], n[3]));
    } else if (k == "E" || k == "O") {
      numbers();
      need(4);
      if (k == "O") p.setBrush(pen.fill);
      p.drawEllipse(QPointF(n[0], n[1]), n[2], n[3]);
    } else if (k == "C") {
      numbers();
      need(5);
      p.drawArc(QRectF(n[0] - n[2], n[1] - n[2], 2 * n[2], 2 * n[2]), static_cast<int>(n[3] * 16),
                static_cast<int>(n[4] * 16));
    } else if (k == "P" || k == "G" || k == "Q") {
      numbers();
      need(4);
      QPolygonF poly;
      for (size_t i = 0; i + 1 < n.size(); i += 2) poly << QPointF(n[i], n[i + 1]);
      if (k == "P") {
        p.drawPolyline(poly);
      } else {
        if (k == "Q") p.setBrush(pen.fill);
        p.drawPolygon(poly);
      }
    } else if (k == "T") {
      double x, y, h;
      if (!(in >> x >> y >> h)) Fail("text needs x y h");
      std::string text;
      std::getline(in, text);
      text = Trim(text);
      QFont font("DejaVu Sans");
      font.setBold(true);
      font.setPixelSize(1000);
      // Glyphs are laid out large and scaled down, so small cell heights keep their shape.
      p.save();
      p.translate(x, y);
      p.scale(h / 1000.0, h / 1000.0);
      p.setFont(font);
      p.setPen(pen.stroke);
      const QRectF box(-20000, -600, 40000, 1200);
      p.drawText(box, Qt::AlignCenter, QString::fromUtf8(text.c_str()));
      p.restore();
    } else if (k == "grid" || k == "sgrid") {
      numbers();
      need(2);
      Grid(p, pen, static_cast<int>(n[0]), static_cast<int>(n[1]), k == "sgrid");
    } else if (k == "M") {
      std::string name;
      in >> name;
      numbers();
      auto it = g_macros.find(name);
      if (it == g_macros.end()) Fail("unknown macro " + name);
      p.save();
      if (n.size() >= 2) p.translate(n[0], n[1]);
      if (n.size() >= 3) p.scale(n[2], n[2]);
      Pen inner = pen;
      Draw(p, it->second, inner, depth + 1);
      p.restore();
    } else {
      Fail("unknown operation '" + k + "'");
    }
  }
}

// A pictogram on a transparent square with a dark halo, so that it reads on every
// background and state.
QImage Pictogram(const std::string& ops, int size) {
  QImage layer(size, size, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 48.0, size / 48.0);
    Pen pen;
    Draw(p, ops, pen);
  }
  QImage halo = layer;
  {
    QPainter p(&halo);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(halo.rect(), QColor(0, 0, 0, 150));
  }
  QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  {
    QPainter p(&out);
    const int r = size >= 100 ? 2 : 1;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (dx || dy) p.drawImage(dx, dy, halo);
    p.drawImage(0, 0, layer);
  }
  return out.convertToFormat(QImage::Format_ARGB32);
}

QImage Background(int size, const std::string& style) {
  QColor top, bottom, border;
  if (style == "normal") {
    top = QColor(74, 76, 80), bottom = QColor(44, 45, 48), border = QColor(100, 102, 108);
  } else if (style == "pushed") {
    top = QColor(46, 92, 150), bottom = QColor(28, 56, 96), border = QColor(120, 180, 240);
  } else if (style == "focused") {
    top = QColor(110, 114, 120), bottom = QColor(70, 72, 78), border = QColor(215, 220, 228);
  } else {
    Fail("unknown background style " + style);
  }
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, size);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  const double inset = size / 42.0, radius = size / 7.0;
  p.setBrush(g);
  p.setPen(QPen(border, std::max(1.0, size / 42.0)));
  p.drawRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), radius, radius);
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

QImage Tab(const std::string& style) {
  QColor fill, border;
  if (style == "normal") {
    fill = QColor(62, 64, 68), border = QColor(110, 112, 118);
  } else if (style == "pushed") {
    fill = QColor(40, 84, 140), border = QColor(130, 186, 244);
  } else if (style == "focused") {
    fill = QColor(96, 100, 106), border = QColor(220, 224, 230);
  } else {
    Fail("unknown tab style " + style);
  }
  // Wider than high: the tab shows its section's name, the longest French ones included.
  constexpr double kW = 60, kH = 24;
  QImage img(static_cast<int>(kW), static_cast<int>(kH), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.moveTo(0.5, kH - 0.5);
  path.lineTo(0.5, 5);
  path.quadTo(0.5, 0.5, 5, 0.5);
  path.lineTo(kW - 5, 0.5);
  path.quadTo(kW - 0.5, 0.5, kW - 0.5, 5);
  path.lineTo(kW - 0.5, kH - 0.5);
  p.setBrush(fill);
  p.setPen(QPen(border, 1.0));
  p.drawPath(path);
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

void Save(const QImage& img, const std::string& folder, const std::string& id) {
  const std::string path = folder + "/" + id + ".png";
  if (!img.save(QString::fromStdString(path), "PNG")) Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kx_pictograms DESCRIPTION OUTPUT_FOLDER\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "kx_pictograms: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string out = argv[2];
  std::map<std::string, int> seen;
  std::string line;
  int images = 0;
  while (std::getline(in, line)) {
    ++g_line;
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    std::istringstream words(t);
    std::string kind;
    words >> kind;
    auto claim = [&](const std::string& id) {
      if (seen.count(id)) Fail("image " + id + " described twice (first on line " + std::to_string(seen[id]) + ")");
      seen[id] = g_line;
      ++images;
    };
    if (kind == "def") {
      std::string name;
      words >> name;
      std::string body;
      std::getline(words, body);
      g_macros[name] = body;
    } else if (kind == "pict" || kind == "png") {
      const size_t bar = t.find('|');
      if (bar == std::string::npos) Fail("missing '|' before the operations");
      const std::string ops = t.substr(bar + 1);
      if (kind == "pict") {
        std::string small, big;
        words >> small >> big;
        claim(small);
        claim(big);
        Save(Pictogram(ops, 42), out, small);
        Save(Pictogram(ops, 128), out, big);
      } else {
        std::string id;
        int size = 0;
        words >> id >> size;
        if (size <= 0) Fail("png needs a size");
        claim(id);
        Save(Pictogram(ops, size), out, id);
      }
    } else if (kind == "img") {
      // One picture of a given button-image type, for an id whose other type shows
      // something else: written as <type>_<id>.png.
      const size_t bar = t.find('|');
      if (bar == std::string::npos) Fail("missing '|' before the operations");
      std::string type, id;
      words >> type >> id;
      const int size = type == "PNG42X42" ? 42 : type == "PNG128X128" ? 128 : 0;
      if (size == 0) Fail("img needs the type PNG42X42 or PNG128X128");
      claim(type + "_" + id);
      Save(Pictogram(t.substr(bar + 1), size), out, type + "_" + id);
    } else if (kind == "bg") {
      std::string id, style;
      int size = 0;
      words >> id >> size >> style;
      claim(id);
      Save(Background(size, style), out, id);
    } else if (kind == "tab") {
      std::string id, style;
      words >> id >> style;
      claim(id);
      Save(Tab(style), out, id);
    } else {
      Fail("unknown line kind '" + kind + "'");
    }
  }
  std::ofstream stamp(out + "/images.stamp");
  stamp << images << " images\n";
  return 0;
}
