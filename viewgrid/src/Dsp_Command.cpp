#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_Manager.h>

Dsp_Command::~Dsp_Command() = default;

Dsp_CommandQueue::~Dsp_CommandQueue() = default;

Dsp_CommandQueue* Dsp_CommandQueue::GetInstance() {
  // Never destroyed: managers may queue commands while the program ends.
  static Dsp_CommandQueue* instance = new Dsp_CommandQueue();
  return instance;
}

void Dsp_CommandQueue::AddCommand(Dsp_Manager* manager, Dsp_Command* command) {
  m_managers.push_back(manager);
  m_commands.push_back(command ? *command : Dsp_Command());
  if (m_managers.size() > 1) return;  // an outer call is delivering and reaches this entry
  while (!m_managers.empty()) {
    // The copy is delivered in place and removed only after its delivery returns, so
    // commands added meanwhile wait their turn (a deque keeps references to its front).
    Dsp_Manager* target = m_managers.front();
    try {
      if (target) target->SendUpCommand(&m_commands.front(), target);
    } catch (...) {
      // A failed delivery must not leave the queue looking busy for ever.
      m_managers.clear();
      m_commands.clear();
      throw;
    }
    m_managers.pop_front();
    m_commands.pop_front();
  }
}
