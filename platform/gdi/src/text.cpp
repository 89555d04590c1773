// Fonts and text: logical fonts mapped to installed faces through one table, metrics and
// extents, text output (escapement rotates the line), text in rectangles, and the 1-bit
// glyphs of characters.
#include "internal.h"

#include <win32/codepage.h>
#include <win32/errors.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kxgdi {

namespace {

// Logical face names the system asks for and the installed faces drawn in their place.
const struct {
  const char* logical;
  const char* installed;
} kFaceTable[] = {
    {"Tahoma", "DejaVu Sans"},       {"MS Sans Serif", "DejaVu Sans"}, {"Verdana", "DejaVu Sans"},
    {"MS Shell Dlg", "DejaVu Sans"}, {"System", "DejaVu Sans"},        {"Arial", "Liberation Sans"},
};
constexpr const char* kDefaultFace = "DejaVu Sans";
constexpr int kDefaultCharHeight = 13;  // character height of a font of height 0

// Makes exactly one QChar per byte, so an index into the result is also an index into the caller's
// bytes and its dx array. The unsigned cast keeps bytes above 0x7F from turning negative.
QString ToQString(const char* text, int length) {
  QString s;
  s.reserve(length);
  for (int i = 0; i < length; ++i) s.append(QChar(static_cast<char32_t>(KxLatin9ToUnicode(static_cast<unsigned char>(text[i])))));
  return s;
}

}  // namespace

// Builds the QFont on first use and keeps it in the Font. The lock is held through the whole
// build, so threads sharing a Font build it once. A cached font is returned without comparing it
// to lf, so a later change to lf would not show.
QFont FontOf(const Font& font) {
  std::lock_guard<std::mutex> lock(font.cacheMutex);
  if (font.cached) return *font.cached;
  EnsureGui();
  const LOGFONTA& lf = font.lf;
  QFont f(QString::fromStdString(KxInstalledFaceName(lf.lfFaceName)));
  // Without antialiasing a pixel is either inked or not, which the 1-bit glyphs rely on; without
  // merging, Qt does not borrow missing glyphs from other families.
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
  f.setKerning(false);
  // Weight 0 means "don't care" and becomes FW_NORMAL; the clamp keeps the value in the range
  // QFont accepts.
  f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight ? lf.lfWeight : FW_NORMAL, 1, 1000)));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  int px;
  // A negative height is the character height itself: -12 gives 12 pixels.
  if (lf.lfHeight < 0) {
    px = -lf.lfHeight;
  } else if (lf.lfHeight == 0) {
    px = kDefaultCharHeight;
  } else {
    // A cell height: the largest character height whose ascent + descent fits in it.
    px = 1;
    // For a height of 16 this tries 8, 9, 10 and so on, stopping at the first size that no longer
    // fits. The early stop relies on ascent + descent growing with the size. If even the first try
    // is too tall, px stays 1.
    for (int k = std::max(1, lf.lfHeight / 2); k <= lf.lfHeight; ++k) {
      QFont t = f;
      t.setPixelSize(k);
      const QFontMetrics m(t);
      if (m.ascent() + m.descent() <= lf.lfHeight) px = k;
      else break;
    }
  }
  f.setPixelSize(std::max(1, px));
  // Runs after the pixel size is set, because the average width is measured at that size. The
  // stretch is a rounded percentage: a wanted width of 4 against an average of 6 gives (400 + 3) /
  // 6 = 67. Width 0 keeps the natural proportions.
  if (lf.lfWidth > 0) {
    const int avg = QFontMetrics(f).averageCharWidth();
    if (avg > 0) f.setStretch(std::clamp<int>((lf.lfWidth * 100 + avg / 2) / avg, 1, 4000));
  }
  font.cached = std::make_shared<const QFont>(f);
  return f;
}

}  // namespace kxgdi

using namespace kxgdi;

// The table is searched first, so a listed name is replaced even when a face of that name is
// installed. Both sides are folded before comparing. An unlisted name is kept if the font database
// has it; a null, empty or unknown name gives the default face.
std::string KxInstalledFaceName(LPCSTR faceName) {
  const std::string name = faceName ? faceName : "";
  for (const auto& e : kFaceTable)
    if (KxFoldLatin9(name) == KxFoldLatin9(e.logical)) return e.installed;
  if (!name.empty()) {
    EnsureGui();
    if (QFontDatabase::hasFamily(QString::fromStdString(KxLatin9ToUtf8(name)))) return name;
  }
  return kDefaultFace;
}

namespace {

// Returns an owning pointer, so the font stays alive while a caller draws with it.
std::shared_ptr<Font> CurrentFont(const Dc& dc) { return dc.st.fontObj; }

// Vertical measures of a font in pixels; height is ascent + descent, without the leading between
// lines.
struct Metrics {
  int ascent = 0, descent = 0, height = 0;
};

Metrics MetricsOf(const QFont& f) {
  const QFontMetrics m(f);
  return Metrics{m.ascent(), m.descent(), m.ascent() + m.descent()};
}

// One line of text with its reference point at (x, y) (logical), aligned by `align`,
// rotated by the font's escapement; answers the advance.
int OutputLine(Dc& dc, int x, int y, const QString& text, UINT align, const RECT* opaque, const RECT* clipRect,
               const INT* dx) {
  auto font = CurrentFont(dc);
  if (!font) return 0;
  const QFont f = FontOf(*font);
  const Metrics m = MetricsOf(f);
  const QFontMetrics fm(f);
  int width = 0;
  // A dx array replaces the font's own advances and must hold one entry per character. With {7, 9}
  // the characters start at 0 and 7 and the width is 16.
  if (dx) {
    for (int i = 0; i < text.size(); ++i) width += dx[i];
  } else {
    width = fm.horizontalAdvance(text);
  }
  const double angle = font->lf.lfEscapement / 10.0;
  int x0 = 0;
  // The TA_CENTER bits include the TA_RIGHT bit, so the masked value is compared as a whole;
  // testing single bits would take centred text for right-aligned.
  switch (align & (TA_CENTER | TA_RIGHT)) {
    case TA_RIGHT: x0 = -width; break;
    case TA_CENTER: x0 = -width / 2; break;
    default: break;
  }
  int base = m.ascent;  // baseline below the reference point
  // TA_BASELINE contains the TA_BOTTOM bit and must therefore be tested first, in full.
  if ((align & TA_BASELINE) == static_cast<UINT>(TA_BASELINE)) base = 0;
  else if (align & TA_BOTTOM) base = -m.descent;
  const int ox = dc.OffsetX(), oy = dc.OffsetY();
  QTransform t;
  t.translate(x + ox, y + oy);
  // Escapement counts tenths of a degree counterclockwise, while QTransform turns clockwise with y
  // pointing down, hence the minus. A value of 900 makes the line run upwards.
  t.rotate(-angle);
  // While a path is open the text only adds its outlines to it: nothing is painted, and the
  // background and both rectangles are ignored.
  if (dc.pathOpen) {
    QPainterPath p;
    if (dx) {
      int pos = x0;
      for (int i = 0; i < text.size(); ++i) {
        p.addText(QPointF(pos, base), f, text.mid(i, 1));
        pos += dx[i];
      }
    } else {
      p.addText(QPointF(x0, base), f, text);
    }
    dc.path.addPath(t.map(p));
    return width;
  }
  if (!dc.Surface()) return width;
  // The line's box with one cell height to spare on each side, for glyphs that reach outside their
  // advance. With height 16, ascent 13, width 50 and top-left alignment it is (-16, -16), 82 by
  // 48. The box is rotated before its upright bounds are taken.
  const QRectF local(x0 - m.height, base - m.ascent - m.height, width + 2 * m.height, 3 * m.height);
  QRect bounds = t.mapRect(local).toAlignedRect().adjusted(-2, -2, 2, 2);
  // The opaque rectangle can reach past the text, so the bounds must grow to include it.
  if (opaque) bounds = bounds.united(QRect(opaque->left + ox, opaque->top + oy, opaque->right - opaque->left, opaque->bottom - opaque->top));
  bool restoreClip = false;
  RECT oldClip = dc.st.clip;
  bool oldHas = dc.st.hasClip;
  // Narrows the DC's clip for this one call to the overlap of both rectangles, after moving
  // clipRect by the DC offsets. The old state is put back after rendering; otherwise later drawing
  // would stay clipped.
  if (clipRect) {
    RECT c{clipRect->left + ox, clipRect->top + oy, clipRect->right + ox, clipRect->bottom + oy};
    if (dc.st.hasClip) {
      c.left = std::max(c.left, dc.st.clip.left);
      c.top = std::max(c.top, dc.st.clip.top);
      c.right = std::min(c.right, dc.st.clip.right);
      c.bottom = std::min(c.bottom, dc.st.clip.bottom);
    }
    dc.st.clip = c;
    dc.st.hasClip = true;
    restoreClip = true;
  }
  // The painter uses the mark colours kBackMark and kPenMark; the real text colour is handed to
  // RenderMarks as an argument.
  RenderMarks(dc, bounds, dc.st.text, false, [&](QPainter& p) {
    // Filled before the transform is set, so this rectangle stays upright when the text is
    // rotated.
    if (opaque) {
      p.fillRect(QRect(opaque->left + ox, opaque->top + oy, opaque->right - opaque->left, opaque->bottom - opaque->top),
                 QColor::fromRgba(kBackMark));
    }
    p.setTransform(t, true);
    // The background of the line's own cell turns with the text. It is skipped when the opaque
    // rectangle has already been filled.
    if (dc.st.bkMode == OPAQUE && !opaque) p.fillRect(QRect(x0, base - m.ascent, width, m.height), QColor::fromRgba(kBackMark));
    p.setFont(f);
    p.setPen(QColor::fromRgba(kPenMark));
    if (dx) {
      int pos = x0;
      for (int i = 0; i < text.size(); ++i) {
        p.drawText(QPointF(pos, base), text.mid(i, 1));
        pos += dx[i];
      }
    } else {
      p.drawText(QPointF(x0, base), text);
    }
  });
  if (restoreClip) {
    dc.st.clip = oldClip;
    dc.st.hasClip = oldHas;
  }
  return width;
}

}  // namespace

// Answers the logical name from the LOGFONT, not the installed face drawn for it. The two kinds of
// call count differently: for "Tahoma" a null buffer gives 7, terminator included, while a 4-byte
// buffer receives "Tah" and gives 3.
int GetTextFace(HDC handle, int bytes, LPSTR name) {
  auto dc = LookupDc(handle);
  if (!dc || !dc->st.fontObj) return 0;
  const char* face = dc->st.fontObj->lf.lfFaceName;
  const int n = static_cast<int>(std::strlen(face));
  if (!name) return n + 1;
  if (bytes <= 0) return 0;
  const int k = std::min(n, bytes - 1);
  std::memcpy(name, face, static_cast<size_t>(k));
  name[k] = '\0';
  return k;
}

BOOL GetTextMetrics(HDC handle, TEXTMETRICA* tm) {
  auto dc = LookupDc(handle);
  if (!dc || !tm || !dc->st.fontObj) return FALSE;
  const LOGFONTA& lf = dc->st.fontObj->lf;
  const QFont f = FontOf(*dc->st.fontObj);
  const QFontMetrics m(f);
  *tm = TEXTMETRICA{};
  tm->tmAscent = m.ascent();
  tm->tmDescent = m.descent();
  tm->tmHeight = m.ascent() + m.descent();
  // The part of the cell beyond the character height: a 16-pixel cell of a 13-pixel font has 3.
  // FontOf sets a pixel size in every case, so pixelSize() is usable here.
  tm->tmInternalLeading = std::max(0, tm->tmHeight - f.pixelSize());
  tm->tmExternalLeading = std::max(0, m.leading());
  tm->tmAveCharWidth = m.averageCharWidth();
  tm->tmMaxCharWidth = m.maxWidth();
  // The weight and the fields from tmItalic on repeat what the LOGFONT asked for, whatever the
  // installed face provides.
  tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmItalic = lf.lfItalic ? 1 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  tm->tmPitchAndFamily = lf.lfPitchAndFamily;
  tm->tmCharSet = lf.lfCharSet;
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC handle, LPCSTR text, int length, SIZE* size) {
  auto dc = LookupDc(handle);
  if (!dc || !size || length < 0 || (!text && length > 0) || !dc->st.fontObj) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const QFont f = FontOf(*dc->st.fontObj);
  const QFontMetrics m(f);
  // An empty text has width 0 but still reports the full line height.
  size->cx = length ? m.horizontalAdvance(ToQString(text, length)) : 0;
  size->cy = m.ascent() + m.descent();
  return TRUE;
}

BOOL TextOut(HDC handle, int x, int y, LPCSTR text, int length) {
  // A negative length becomes 0 here, since the cast to UINT would turn it into a huge count.
  return ExtTextOut(handle, x, y, 0, nullptr, text, static_cast<UINT>(std::max(length, 0)), nullptr);
}

// Null text is accepted with length 0, which lets a caller use ETO_OPAQUE just to fill the
// rectangle. With TA_UPDATECP the passed x and y are ignored in favour of the DC's current
// position.
BOOL ExtTextOut(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx) {
  auto dc = LookupDc(handle);
  if (!dc || (!text && length > 0)) return FALSE;
  const bool update = (dc->st.textAlign & TA_UPDATECP) != 0;
  if (update) {
    x = dc->st.current.x;
    y = dc->st.current.y;
  }
  const QString s = ToQString(text ? text : "", static_cast<int>(length));
  const RECT* opaque = (options & ETO_OPAQUE) ? rect : nullptr;
  const RECT* clip = (options & ETO_CLIPPED) ? rect : nullptr;
  const int advance = OutputLine(*dc, x, y, s, dc->st.textAlign & ~static_cast<UINT>(TA_UPDATECP), opaque, clip, dx);
  if (update) {
    const double a = dc->st.fontObj ? dc->st.fontObj->lf.lfEscapement / 10.0 * 3.14159265358979323846 / 180.0 : 0.0;
    // Moves the current position along the rotated baseline, so the next call continues the line.
    // An advance of 50 at escapement 900 leaves x alone and lowers y by 50.
    dc->st.current.x = x + static_cast<int>(std::lround(advance * std::cos(a)));
    dc->st.current.y = y - static_cast<int>(std::lround(advance * std::sin(a)));
  }
  return TRUE;
}

// Settles the lines first (prefixes, breaks, wrapping, ellipsis), then measures or draws them.
// Each line goes through OutputLine with fixed top-left alignment, so the DC's own text alignment
// plays no part. Answers a height in pixels, or 0 when an argument or the font is missing.
int DrawText(HDC handle, LPCSTR text, int length, LPRECT rect, UINT format) {
  auto dc = LookupDc(handle);
  if (!dc || !rect || !text || !dc->st.fontObj) return 0;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  const QFont f = FontOf(*dc->st.fontObj);
  const QFontMetrics fm(f);
  const int lineHeight = fm.ascent() + fm.descent();
  // Lines: at "\r\n" or "\n" (one line when single-line), wrapped at blanks when asked.
  std::vector<QString> lines;
  QString all = ToQString(text, length);
  // Prefix rule: '&' underlines the next character and is not drawn, "&&" draws '&'.
  int underline = -1;  // index in `all` of the underlined character
  if (!(format & DT_NOPREFIX)) {
    QString clean;
    clean.reserve(all.size());
    // "Save &As" becomes "Save As" with underline 5, and "R&&D" becomes "R&D" with none. With
    // several prefixes the last one wins; a lone '&' at the end is dropped.
    for (int i = 0; i < all.size(); ++i) {
      if (all[i] == QChar('&') && i + 1 < all.size()) {
        ++i;
        if (all[i] != QChar('&')) underline = static_cast<int>(clean.size());
      } else if (all[i] == QChar('&')) {
        continue;
      }
      clean.append(all[i]);
    }
    all = clean;
    if (format & DT_HIDEPREFIX) underline = -1;
  }
  if (format & DT_SINGLELINE) {
    // The pair is replaced first, so "\r\n" turns into one blank instead of two.
    all.replace(QLatin1String("\r\n"), QLatin1String(" "));
    all.replace(QChar('\n'), QChar(' '));
    all.replace(QChar('\r'), QChar(' '));
    lines.push_back(all);
  } else {
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Empty parts are kept: a text ending in a line break gets an empty last line, which counts
    // towards the height.
    for (const QString& l : all.split(QChar('\n'))) lines.push_back(l);
  }
  const int boxWidth = rect->right - rect->left;
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
    std::vector<QString> wrapped;
    for (const QString& l : lines) {
      QString cur;
      // Greedy wrapping: words join the line until the next would pass the box width. A word wider
      // than the box is not split but gets a line of its own.
      for (const QString& word : l.split(QChar(' '))) {
        const QString trial = cur.isEmpty() ? word : cur + QChar(' ') + word;
        if (!cur.isEmpty() && fm.horizontalAdvance(trial) > boxWidth) {
          wrapped.push_back(cur);
          cur = word;
        } else {
          cur = trial;
        }
      }
      wrapped.push_back(cur);
    }
    lines = wrapped;
  }
  if (format & DT_END_ELLIPSIS) {
    // Cuts characters from the end until the rest fits together with the dots. In a box too narrow
    // even for those, the line is just "...".
    for (QString& l : lines) {
      if (fm.horizontalAdvance(l) <= boxWidth) continue;
      while (!l.isEmpty() && fm.horizontalAdvance(l + QLatin1String("...")) > boxWidth) l.chop(1);
      l += QLatin1String("...");
    }
  }
  int maxWidth = 0;
  for (const QString& l : lines) maxWidth = std::max(maxWidth, fm.horizontalAdvance(l));
  const int total = lineHeight * static_cast<int>(lines.size());
  // Measuring only moves the right and bottom edges, by the lines as wrapped and shortened above,
  // and draws nothing.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + maxWidth;
    rect->bottom = rect->top + total;
    return total;
  }
  int top = rect->top;
  int result = total;
  // Only single lines are placed vertically, and the result then runs from the rectangle's top to
  // the line's bottom. For a rectangle from 10 to 50 and line height 16, centring gives top 22 and
  // result 28.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
    if (format & (DT_VCENTER | DT_BOTTOM)) result = top + lineHeight - rect->top;
  }
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int w = fm.horizontalAdvance(lines[i]);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (boxWidth - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    OutputLine(*dc, x, top + static_cast<int>(i) * lineHeight, lines[i], TA_LEFT | TA_TOP, nullptr, clip, nullptr);
  }
  // The underline of the prefixed character (single lines and unwrapped first lines).
  if (underline >= 0 && !lines.empty() && underline < lines[0].size() && !(format & DT_WORDBREAK)) {
    const QString& line = lines[0];
    const int w = fm.horizontalAdvance(line);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (boxWidth - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    // The text before the marked character is measured to find where its underline starts. The
    // strip is one pixel high, just below the baseline.
    const int ux = x + fm.horizontalAdvance(line.left(underline));
    const int uw = std::max(1, fm.horizontalAdvance(line.mid(underline, 1)));
    RECT u{ux, top + fm.ascent() + 1, ux + uw, top + fm.ascent() + 2};
    if (clip) {
      u.left = std::max(u.left, clip->left);
      u.right = std::min(u.right, clip->right);
      u.bottom = std::min(u.bottom, clip->bottom);
    }
    // Nothing is filled, and no brush created, when trimming leaves the strip empty.
    if (u.left < u.right && u.top < u.bottom) {
      HBRUSH brush = CreateSolidBrush(dc->st.text);
      FillRect(handle, &u, brush);
      DeleteObject(brush);
    }
  }
  return result;
}

// Draws the character into a scratch image, finds the box of inked pixels and packs that box into
// 1-bit rows. The metrics are filled in before the buffer is looked at, so a size query gets them
// too.
DWORD GetGlyphOutline(HDC handle, UINT character, UINT format, GLYPHMETRICS* gm, DWORD bytes, LPVOID buffer,
                      const MAT2* matrix) {
  auto dc = LookupDc(handle);
  if (!dc || !gm || !dc->st.fontObj || (format != GGO_METRICS && format != GGO_BITMAP)) return GDI_ERROR;
  if (matrix) {
    // Only the identity: glyphs are read upright.
    if (matrix->eM11.value != 1 || matrix->eM11.fract != 0 || matrix->eM22.value != 1 || matrix->eM22.fract != 0 ||
        matrix->eM12.value != 0 || matrix->eM12.fract != 0 || matrix->eM21.value != 0 || matrix->eM21.fract != 0)
      return GDI_ERROR;
  }
  QFont f = FontOf(*dc->st.fontObj);
  // Both lines would count as ink and widen the box. f is a copy, so the cached font keeps its
  // settings.
  f.setUnderline(false);
  f.setStrikeOut(false);
  const QFontMetrics fm(f);
  // Values below 256 are Latin-9 bytes; larger ones are taken as Unicode code points.
  const char32_t cp = character < 256 ? KxLatin9ToUnicode(static_cast<unsigned char>(character)) : character;
  const QString s = QString::fromUcs4(&cp, 1);
  const int advance = fm.horizontalAdvance(s);
  const int h = std::max(1, fm.ascent() + fm.descent());
  // The drawing origin sits two cell heights in from the left and top, leaving room for overhang.
  // With advance 8 and h 16 the image is 72 by 64 and the origin (32, 32).
  const int ox = 2 * h, oy = 2 * h;
  QImage img(advance + 4 * h, 4 * h, QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(f);
    p.setPen(QColor::fromRgba(kPenMark));
    p.drawText(QPointF(ox, oy), s);
  }
  // The box starts inside out, so the first inked pixel sets all four edges; right stays -1 if
  // there is none.
  int left = img.width(), right = -1, top = img.height(), bottom = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  *gm = GLYPHMETRICS{};
  gm->gmCellIncX = static_cast<short>(advance);
  gm->gmCellIncY = 0;
  if (right < 0) {
    // A blank: a one-pixel box at the origin and no bitmap.
    gm->gmBlackBoxX = gm->gmBlackBoxY = 1;
    gm->gmptGlyphOrigin = POINT{0, 0};
    return 0;
  }
  const int bw = right - left + 1, bh = bottom - top + 1;
  gm->gmBlackBoxX = static_cast<UINT>(bw);
  gm->gmBlackBoxY = static_cast<UINT>(bh);
  // The origin is the box's top-left corner relative to the drawing origin, with y counted
  // upwards: left 33 and top 22 against (32, 32) give (1, 10).
  gm->gmptGlyphOrigin = POINT{left - ox, oy - top};
  if (format == GGO_METRICS) return 0;
  // Rows are padded to whole 32-bit words: a width of 9 takes 4 bytes, 33 takes 8.
  const DWORD rowBytes = static_cast<DWORD>(((bw + 31) / 32) * 4);
  const DWORD size = rowBytes * static_cast<DWORD>(bh);
  // A call without a buffer asks for the size needed; a buffer that is too small fails before
  // anything is written to it.
  if (!buffer || bytes == 0) return size;
  if (bytes < size) return GDI_ERROR;
  auto* out = static_cast<unsigned char*>(buffer);
  std::memset(out, 0, size);
  for (int y = 0; y < bh; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(top + y));
    // The highest bit is the leftmost pixel: x = 9 sets 0x40 in the row's second byte.
    for (int x = 0; x < bw; ++x)
      if (qAlpha(line[left + x])) out[y * rowBytes + x / 8] |= static_cast<unsigned char>(0x80u >> (x & 7));
  }
  return size;
}
