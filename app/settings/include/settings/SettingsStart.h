// The settings database brought up on a thread of its own while the program's start goes on:
// the embedded server's start, the connection, and the base made or brought up to date
// (UpdateDatabase). The start's user-interface thread meanwhile connects to the window
// system and loads what needs no setting, and waits for the base where the first setting is
// read. A base made at this start is readable once written: its files go to the disk on the
// start's thread while the program reads it, and writes of other threads wait for that.
#pragma once

#include <localdb/CVARNDbEmbedded.h>

#include <win32/messagebox.h>
#include <win32/types.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CSettingsStart {
 public:
  CSettingsStart() = default;
  // Waits for the thread (without handling messages: call Finish first on the user-interface
  // thread).
  ~CSettingsStart();
  CSettingsStart(const CSettingsStart&) = delete;
  CSettingsStart& operator=(const CSettingsStart&) = delete;

  // Starts the thread: the client `db` opens its data folder (empty: the default one) and
  // connects to the database (the program's own by default), is registered as the settings database (SetSettingsDatabase) and the base is
  // updated. The message boxes that thread shows (a damaged table, a failed update step) wait
  // until the user-interface thread can show them (ShowBoxes); until then no setting may be
  // read. Called once, on the user-interface thread.
  void Begin(nVARNBaseEmbedded::CVARNDbEmbedded& db, const std::string& dataFolder, const std::string& language,
             const std::string& database = "VARNViewer");
  // The calling thread (the user-interface thread) can show boxes from now on: the window
  // system is connected.
  void ShowBoxes();
  // Waits until the base can be read, handling the messages sent to the calling thread
  // meanwhile (the boxes of the start's thread). True when the client is connected;
  // otherwise the reason is in `error`. Boxes that come after a Wait without ShowBoxes (a
  // start that ends early) are written to the diagnostics and answered with their default
  // button.
  bool Wait(std::string* error = nullptr);
  // Waits for the thread's end as Wait does (a new base on the disk) and hands the message
  // boxes back to the handler before Begin.
  void Finish();
  // Whether Begin was called.
  bool Begun() const { return m_begun; }
  // Whether the start makes a new base (the data folder holds no database of that name): the
  // preferences are then those of a new base, read without waiting for it
  // (AnswerOfANewBase); every other statement of another thread waits until the base can be
  // read, and its writes until the base is on the disk. A Wait is still needed, once the
  // window can show why the base could not be made.
  bool FreshHome() const { return m_fresh; }
  // Whether the start has already failed (without waiting for it).
  bool HasFailed();

 private:
  void Run(nVARNBaseEmbedded::CVARNDbEmbedded& db, std::string dataFolder, std::string language, std::string database);
  int Box(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

  void WaitFor(HANDLE event);

  std::thread m_thread;
  std::atomic<std::thread::id> m_threadId{};
  HANDLE m_readable = nullptr;  // set once the base can be read (or the start failed)
  HANDLE m_done = nullptr;      // set at the thread's end
  std::shared_ptr<KxMessageBoxHandler> m_previous;
  bool m_handlerInstalled = false;
  bool m_begun = false;
  bool m_fresh = false;
  bool m_failed = false;
  bool m_connected = false;
  std::string m_error;
  std::mutex m_mutex;
  std::condition_variable m_boxesAllowed;
  // 0: boxes wait; 1: shown by the user-interface thread; 2: written to the diagnostics.
  int m_boxes = 0;
};
