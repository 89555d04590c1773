/*
 * Keeps a mutex-guarded display count for the process and hides the Qt cursor while it is
 * negative.
 */
#include <gdi/cursor.h>

#include <QCursor>
#include <QGuiApplication>

#include <mutex>

namespace {

std::mutex g_cursorMutex;
int g_displayCount = 0;

}  // namespace

int ShowCursor(BOOL show) {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  const int before = g_displayCount;
  g_displayCount += show ? 1 : -1;
  // Only a running application with windows has a cursor to hide.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    // Acts only when zero is crossed: going from -1 to -2 adds no second override.
    if (before >= 0 && g_displayCount < 0) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    if (before < 0 && g_displayCount >= 0) QGuiApplication::restoreOverrideCursor();
  }
  return g_displayCount;
}
