// A display command that climbs from the manager where it arises to the root and is then
// offered down the tree; the queue delivers commands raised during a delivery afterwards,
// strictly in the order they were raised.
#pragma once

#include <deque>
#include <memory>

class Dsp_Manager;

// Families of commands.
enum { Dsp_FamilyFramework = 0, Dsp_FamilyVolume = 1, Dsp_FamilyMPR = 2, Dsp_FamilyVessel = 4 };

// Types of the framework family.
enum {
  Dsp_CmdMouseMode = 0,
  Dsp_CmdWindowing = 1,
  Dsp_CmdZoom = 2,
  Dsp_CmdPan = 3,
  Dsp_CmdSyncMode = 4,
  Dsp_CmdSyncApplied = 5,
  Dsp_CmdDataChanged = 6,
  Dsp_CmdResetWindowing = 7,
  Dsp_CmdResetAnnotations = 8,
  Dsp_CmdResetInteraction = 9,
  Dsp_CmdReferencePoint = 10,
  Dsp_CmdPanSyncPoint = 11
};

class Dsp_Command {
 public:
  // Family, type and value are left for the sender to set.
  Dsp_Command() : m_family(0), m_type(0), m_pointer(nullptr), m_value(0) {}
  Dsp_Command(int family, int type) : m_family(family), m_type(type), m_pointer(nullptr), m_value(0) {}
  Dsp_Command(const Dsp_Command&) = default;
  Dsp_Command& operator=(const Dsp_Command&) = default;
  virtual ~Dsp_Command();

  int GetFamily() const { return m_family; }
  void SetFamily(int family) { m_family = family; }
  int GetType() const { return m_type; }
  void SetType(int type) { m_type = type; }
  int GetValue() const { return m_value; }
  void SetValue(int value) { m_value = value; }
  // The buffer's address when a buffer is set, else the pointer.
  void* GetPointer() const { return m_buffer ? static_cast<void*>(m_buffer.get()) : m_pointer; }
  void SetPointer(void* pointer) { m_pointer = pointer; }
  std::shared_ptr<char> GetBuffer() const { return m_buffer; }
  void SetBuffer(std::shared_ptr<char> buffer) { m_buffer = std::move(buffer); }

 private:
  int m_family;
  int m_type;
  void* m_pointer;  // not owned
  int m_value;
  std::shared_ptr<char> m_buffer;
};

// User-interface thread only: no lock.
class Dsp_CommandQueue {
 public:
  static Dsp_CommandQueue* GetInstance();

  // Queues a copy for the manager and, unless a delivery is already running, delivers
  // everything queued in order.
  void AddCommand(Dsp_Manager* manager, Dsp_Command* command);

  Dsp_CommandQueue(const Dsp_CommandQueue&) = default;
  Dsp_CommandQueue& operator=(const Dsp_CommandQueue&) = default;

 protected:
  Dsp_CommandQueue() = default;
  virtual ~Dsp_CommandQueue();

 private:
  std::deque<Dsp_Manager*> m_managers;
  std::deque<Dsp_Command> m_commands;
};
