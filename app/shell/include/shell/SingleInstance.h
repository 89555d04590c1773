// One running instance per user: each running program listens on a socket of its own in
// the user's private runtime folder ($XDG_RUNTIME_DIR/koltoxu, mode 0700). A new start
// asks every older instance to close through its socket and waits until each has ended,
// which releases the settings database. Starts are ordered by an exclusive start lock in
// that folder: a start listens and asks the others to close while it holds the lock, so
// of two starts at once one always finds the other, even before the other has made its
// window. The one that stays is the process made later: an instance asked to close by a
// process made before it answers that it is the newer, and the asker ends instead (a
// later start may reach the lock first when its loading is quicker). A request is accepted only from a peer of the
// same user running the same program (checked with the socket's peer credentials).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The class name of the main frame's window, by which an instance's frame is found.
inline constexpr const char* kViewerWindowClass = "Semaphore de VARNViewer";

class CSingleInstance {
 public:
  CSingleInstance();
  ~CSingleInstance();  // stops listening and removes the socket
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  // The private runtime folder: $XDG_RUNTIME_DIR/koltoxu, else the user's private
  // temporary folder's "koltoxu-run"; made with mode 0700, refused when it is a link or
  // another user's. Empty on failure (*error says why).
  static std::string RuntimeFolder(std::string* error = nullptr);

  // Asks every older instance of this user to close and waits until each has ended (its
  // connection closes when its process ends), at most timeoutMs for all. Sockets left by
  // ended instances are removed. Answers the number of instances that closed; *error tells
  // of instances that refused or did not end in time.
  int CloseOlderInstances(int timeoutMs, std::string* error = nullptr);

  // What a start does: under the start lock, listens (so that any later start finds this
  // one) and asks every older instance to close; then, the lock released, waits until
  // they have ended, at most timeoutMs in all. Answers the number that closed; *error
  // tells what failed (the start goes on: without the channel it is alone).
  int TakeOver(int timeoutMs, std::string* error = nullptr);

  // Whether a later start asked this instance to close, or this start found an instance
  // made after it (it then gives way). Set before the close handler
  // runs, so that a start still making its window sees the request when the handler
  // found no window to close yet.
  bool CloseRequested() const { return m_closeRequested.load(); }

  // Starts listening on this instance's socket; requests are served on a thread of their
  // own. False with *error when the folder or the socket cannot be made.
  bool Listen(std::string* error = nullptr);
  // Stops listening and removes the socket; the connections of instances waiting for this
  // one stay open until the process ends.
  void Stop();

  static void PostCloseToViewerWindows();

  std::string SocketPath() const { return m_socketPath; }

 private:
  void Serve();
  void Answer(int connection);
  // Sends the close request to every other listening instance of the folder: the
  // connections of those that are closing (problems collects the others).
  std::vector<int> AskOthersToClose(const std::string& folder, std::string& problems);
  // Waits until each closing instance's connection closes (its process ended).
  static int WaitForEnd(const std::vector<int>& closing, std::chrono::steady_clock::time_point deadline,
                        std::string& problems);

  std::string m_socketPath;
  int m_listener = -1;
  int m_wake[2] = {-1, -1};
  std::thread m_thread;
  std::mutex m_lock;
  std::function<void()> m_onClose;
  std::vector<int> m_waiting;  // connections of closing requests, kept open until exit
  std::atomic<bool> m_closeRequested{false};
  unsigned long long m_startTicks = 0;  // when this process was made (clock ticks since boot)
};
