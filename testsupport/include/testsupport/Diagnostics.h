// Captures the diagnostic messages of library code (KxDiagnostic) for the lifetime of
// the object, in place of standard error. Header-only: programs that include it link the
// platform layer.
#pragma once

#include <win32/diagnostics.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kxtest {

class DiagnosticCapture {
 public:
  DiagnosticCapture() { m_previous = KxSetDiagnosticHook(&DiagnosticCapture::Receive, this, &m_previousContext); }
  ~DiagnosticCapture() { KxSetDiagnosticHook(m_previous, m_previousContext); }
  DiagnosticCapture(const DiagnosticCapture&) = delete;
  DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

  // Everything received so far; Take() also empties it.
  std::string Text() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
  }
  std::string Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    text.swap(m_text);
    return text;
  }

  // Every message received so far with its module and level, in order.
  struct Message {
    KxLevel level;
    std::string module;
    std::string text;
  };
  std::vector<Message> Messages() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
  }

 private:
  static void Receive(const KxDiagnosticMessage& message, void* context) {
    auto* self = static_cast<DiagnosticCapture*>(context);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_text += message.text;
    self->m_messages.push_back({message.level, message.module, message.text});
  }
  mutable std::mutex m_mutex;
  std::string m_text;
  std::vector<Message> m_messages;
  KxDiagnosticHook m_previous = nullptr;
  void* m_previousContext = nullptr;
};

// A start/stop pair in the style of the test framework's output capture.
inline std::unique_ptr<DiagnosticCapture>& CurrentDiagnosticCapture() {
  static std::unique_ptr<DiagnosticCapture> capture;
  return capture;
}
inline void CaptureDiagnostics() {
  CurrentDiagnosticCapture().reset();
  CurrentDiagnosticCapture() = std::make_unique<DiagnosticCapture>();
}
inline std::string GetCapturedDiagnostics() {
  std::unique_ptr<DiagnosticCapture>& capture = CurrentDiagnosticCapture();
  std::string text = capture ? capture->Take() : std::string();
  capture.reset();
  return text;
}

}  // namespace kxtest
