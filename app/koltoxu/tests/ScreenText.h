// Reads the texts the program draws on the screen. The window layer draws text without
// smoothing and without kerning, so the same text drawn through the same layer in this
// process gives the same pixels: a text is read character by character, each the one of an
// alphabet whose drawing after the characters read so far covers the screen's ink exactly.
// The font is found first from a text known to be on the screen.
#pragma once

#include <gdi/gdi.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace programtest {

// The ink of a screen pixel: the corner texts are drawn light (white or light grey) with a
// dark shadow.
inline bool LightInk(QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) >= 150; }
// The ink of the in-image controls and interactive elements: a bright colour (blue menus,
// yellow elements), neither grey nor white.
inline bool ColouredInk(QRgb p) {
  const int high = std::max({qRed(p), qGreen(p), qBlue(p)}), low = std::min({qRed(p), qGreen(p), qBlue(p)});
  return high >= 150 && high - low >= 80;
}

class ScreenText {
 public:
  using Ink = std::function<bool(QRgb)>;

  ScreenText(std::string face, int pixels, bool bold) : face_(std::move(face)), pixels_(pixels), bold_(bold) {}
  const std::string& Face() const { return face_; }
  int Pixels() const { return pixels_; }
  bool Bold() const { return bold_; }

  // A text as the window layer draws it at (0, 0): its advance box and the ink in it.
  struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> ink;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && ink[static_cast<size_t>(y) * w + x]; }
  };
  const Mask& Render(const std::string& text) const {
    auto cached = masks_.find(text);
    if (cached != masks_.end()) return cached->second;
    Mask m;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFont(-pixels_, 0, 0, 0, bold_ ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                            face_.c_str());
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    m.w = std::max<int>(1, size.cx);
    m.h = std::max<int>(1, size.cy);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m.w;
    info.bmiHeader.biHeight = -m.h;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m.ink.assign(static_cast<size_t>(m.w) * m.h, 0);
    if (bitmap && bits) {
      HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
      std::fill_n(static_cast<uint32_t*>(bits), static_cast<size_t>(m.w) * m.h, 0u);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 255));
      TextOut(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
      const auto* px = static_cast<const uint32_t*>(bits);
      for (size_t i = 0; i < m.ink.size(); ++i) m.ink[i] = (px[i] & 0xff) > 127 ? 1 : 0;
      SelectObject(dc, oldBitmap);
      DeleteObject(bitmap);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
    return masks_.emplace(text, std::move(m)).first->second;
  }

  // The pixels of the drawing's box at (x, y) whose ink differs from the screen's (pixels
  // off the screen count as differing; screen pixels `hidden` tells, drawn over the text,
  // count as nothing); stops counting beyond `limit`.
  int Mismatch(const QImage& s, const Mask& m, int x, int y, const Ink& ink, int limit = INT_MAX,
               const Ink& hidden = nullptr) const {
    int n = 0;
    for (int j = 0; j < m.h && n <= limit; ++j)
      for (int i = 0; i < m.w; ++i) {
        const int sx = x + i, sy = y + j;
        const bool on = sx >= 0 && sy >= 0 && sx < s.width() && sy < s.height();
        if (on && hidden && hidden(s.pixel(sx, sy))) continue;
        const bool screen = on && ink(s.pixel(sx, sy));
        if (screen != m.At(i, j)) ++n;
      }
    return n;
  }

  // Where the text is drawn inside the area: the top left of its drawing that differs least
  // from the screen, and by how many pixels.
  struct Place {
    int x = 0, y = 0, mismatch = INT_MAX;
  };
  Place Find(const QImage& s, const QRect& area, const std::string& text, const Ink& ink = LightInk,
             const Ink& hidden = nullptr) const {
    const Mask& m = Render(text);
    Place best;
    for (int y = area.top(); y + m.h <= area.bottom() + 1; ++y)
      for (int x = area.left(); x + m.w <= area.right() + 1; ++x) {
        const int n = Mismatch(s, m, x, y, ink, best.mismatch, hidden);
        if (n < best.mismatch) best = {x, y, n};
      }
    return best;
  }

  // Reads the text whose drawing starts at (x, y) and begins with `start`: one character of
  // the alphabet after the other, the one whose drawing after those read covers the screen
  // exactly (a wider one first); the text ends where a space is followed by blank screen; where
  // no character fits (at most `tolerance` pixels differing) it ends with "?" (a character
  // outside the alphabet).
  std::string Read(const QImage& s, int x, int y, const std::string& start, const std::string& alphabet,
                   const Ink& ink = LightInk, int tolerance = 2) const {
    std::string text = start;
    if (Mismatch(s, Render(text), x, y, ink) > tolerance) return {};
    for (int guard = 0; guard < 64; ++guard) {
      int bestMismatch = INT_MAX, bestWidth = -1;
      char best = 0;
      for (char c : alphabet) {
        const Mask& m = Render(text + c);
        const int n = Mismatch(s, m, x, y, ink, bestMismatch);
        if (n < bestMismatch || (n == bestMismatch && m.w > bestWidth)) {
          bestMismatch = n;
          bestWidth = m.w;
          best = c;
        }
      }
      if (bestMismatch > tolerance) {
        text += '?';
        break;
      }
      if (best == ' ') {
        // Blank over two more spaces' width: the text ended.
        const Mask& blank = Render(text + "   ");
        if (Mismatch(s, blank, x, y, ink) <= tolerance) break;
      }
      text += best;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // Finds `start` in the area and reads the text it begins.
  std::string ReadFrom(const QImage& s, const QRect& area, const std::string& start, const std::string& alphabet,
                       const Ink& ink = LightInk) const {
    const Place p = Find(s, area, start, ink);
    if (p.mismatch > 2) return {};
    return Read(s, p.x, p.y, start, alphabet, ink);
  }

  // Reads the text drawn in the area from its first character: the leftmost place where a
  // character of the alphabet (not a space) is drawn exactly, the widest there.
  std::string ReadIn(const QImage& s, const QRect& area, const std::string& alphabet, const Ink& ink = LightInk,
                     Place* where = nullptr) const {
    Place first;
    std::string start;
    int width = 0;
    for (char c : alphabet) {
      if (c == ' ') continue;
      const std::string one(1, c);
      const Place p = Find(s, area, one, ink);
      const int w = Render(one).w;
      if (p.mismatch != 0) continue;
      if (start.empty() || p.x < first.x || (p.x == first.x && w > width)) {
        first = p;
        start = one;
        width = w;
      }
    }
    if (where) *where = first;
    return start.empty() ? std::string() : Read(s, first.x, first.y, start, alphabet, ink);
  }

  // Every text in the area that starts with one of the characters given (and goes on in
  // the alphabet): where its drawing starts and what it reads, left to right; a place inside
  // a text already read starts none.
  struct Line {
    int x = 0, y = 0;
    std::string text;
  };
  std::vector<Line> ReadAll(const QImage& s, const QRect& area, const std::string& starts, const std::string& alphabet,
                            const Ink& ink = LightInk) const {
    std::vector<Line> found;
    for (char c : starts) {
      const Mask& m = Render(std::string(1, c));
      for (int y = area.top(); y + m.h <= area.bottom() + 1; ++y)
        for (int x = area.left(); x + m.w <= area.right() + 1; ++x)
          if (Mismatch(s, m, x, y, ink, 0) == 0) found.push_back({x, y, Read(s, x, y, std::string(1, c), alphabet, ink)});
    }
    std::sort(found.begin(), found.end(), [](const Line& a, const Line& b) { return a.x < b.x; });
    std::vector<Line> lines;
    for (const Line& l : found) {
      bool inside = false;
      for (const Line& k : lines)
        inside = inside || (std::abs(k.y - l.y) < pixels_ / 2 && l.x < k.x + Render(k.text).w);
      if (!inside && !l.text.empty()) lines.push_back(l);
    }
    return lines;
  }

  // The font among the program's faces and sizes in which a text known to be drawn in the
  // area is drawn (the one that covers it exactly), if any.
  static std::optional<ScreenText> Calibrate(const QImage& s, const QRect& area, const std::string& known,
                                             const Ink& ink = LightInk) {
    for (const char* face : {"Arial", "Verdana"})
      for (int pixels = 8; pixels <= 24; ++pixels)
        for (bool bold : {false, true}) {
          ScreenText font(face, pixels, bold);
          if (font.Find(s, area, known, ink).mismatch == 0) return font;
        }
    return std::nullopt;
  }

 private:
  std::string face_;
  int pixels_ = 0;
  bool bold_ = false;
  mutable std::map<std::string, Mask> masks_;
};

}  // namespace programtest
