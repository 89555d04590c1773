// One running instance per user: each running program listens on a socket of its own in
// the user's private runtime folder ($XDG_RUNTIME_DIR/koltoxu, mode 0700). A new start
// asks every older instance to close through its socket and waits until each has ended,
// which releases the settings database. A request is accepted only from a peer of the
// same user running the same program (checked with the socket's peer credentials).
#pragma once

#include <atomic>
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

  // Starts listening on this instance's socket; requests are served on a thread of their
  // own. False with *error when the folder or the socket cannot be made.
  bool Listen(std::string* error = nullptr);
  // Stops listening and removes the socket; the connections of instances waiting for this
  // one stay open until the process ends.
  void Stop();

  // What a close request does (on the listening thread). By default: post WM_CLOSE to
  // every top-level window of the class kViewerWindowClass of this process.
  void SetCloseHandler(std::function<void()> handler);
  static void PostCloseToViewerWindows();

  std::string SocketPath() const { return m_socketPath; }

 private:
  void Serve();
  void Answer(int connection);

  std::string m_socketPath;
  int m_listener = -1;
  int m_wake[2] = {-1, -1};
  std::thread m_thread;
  std::mutex m_lock;
  std::function<void()> m_onClose;
  std::vector<int> m_waiting;  // connections of closing requests, kept open until exit
};
