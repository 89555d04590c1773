// Requests about one ACTION name, handed to the appliers of the managers a spread
// reaches: an action carries the name out (or sets a value), a query asks whether it is
// available and active (or reads a value).
#pragma once

#include <string>

class Dsp_Applier;

class Dsp_Interaction {
 public:
  virtual ~Dsp_Interaction();
  // A new heap copy, owned by the caller.
  virtual Dsp_Interaction& Clone() const = 0;
  virtual bool Process(Dsp_Applier& applier) = 0;

 protected:
  Dsp_Interaction() = default;
  Dsp_Interaction(const Dsp_Interaction&) = default;
  Dsp_Interaction& operator=(const Dsp_Interaction&) = default;
};

class Dsp_Action : public Dsp_Interaction {
 public:
  void SetActionName(std::string name) { m_name = std::move(name); }
  std::string GetActionName() const { return m_name; }

 protected:
  Dsp_Action() = default;
  Dsp_Action(const Dsp_Action&) = default;
  Dsp_Action& operator=(const Dsp_Action&) = default;

  std::string m_name;
};

// Carries the action out on each applier reached (ApplyFunctionality).
class Dsp_ActionModeChanger : public Dsp_Action {
 public:
  Dsp_ActionModeChanger() = default;
  explicit Dsp_ActionModeChanger(std::string name) { SetActionName(std::move(name)); }
  Dsp_ActionModeChanger(const Dsp_ActionModeChanger&) = default;
  Dsp_ActionModeChanger& operator=(const Dsp_ActionModeChanger&) = default;
  Dsp_Interaction& Clone() const override;
  bool Process(Dsp_Applier& applier) override;
};

// Sets the named integer value on each applier reached (SetIntValue).
class Dsp_ActionValueChanger : public Dsp_Action {
 public:
  Dsp_ActionValueChanger() = default;
  Dsp_ActionValueChanger(const Dsp_ActionValueChanger&) = default;
  Dsp_ActionValueChanger& operator=(const Dsp_ActionValueChanger&) = default;
  Dsp_Interaction& Clone() const override;
  bool Process(Dsp_Applier& applier) override;
  virtual void SetValue(int value) { m_value = value; }
  int GetValue() const { return m_value; }

 protected:
  int m_value = 0;
};

class Dsp_Query : public Dsp_Interaction {
 public:
  void SetQuery(std::string name) { m_name = std::move(name); }
  std::string GetQuery() const { return m_name; }

 protected:
  Dsp_Query() = default;
  Dsp_Query(const Dsp_Query&) = default;
  Dsp_Query& operator=(const Dsp_Query&) = default;

  std::string m_name;
};

// Available when any applier reached offers the name; active when any applier from the
// first offering one on reports the mode active.
class Dsp_QueryModeInfo : public Dsp_Query {
 public:
  Dsp_QueryModeInfo() = default;
  explicit Dsp_QueryModeInfo(std::string name) { SetQuery(std::move(name)); }
  Dsp_QueryModeInfo(const Dsp_QueryModeInfo&) = default;
  Dsp_QueryModeInfo& operator=(const Dsp_QueryModeInfo&) = default;
  Dsp_Interaction& Clone() const override;
  bool Process(Dsp_Applier& applier) override;
  bool GetIsAvailable() const { return m_available; }
  bool GetIsActive() const { return m_active; }

 protected:
  bool m_available = false;
  bool m_active = false;
};

// The mode information, then the named integer value; the last applier that answers wins.
class Dsp_QueryIntValue : public Dsp_QueryModeInfo {
 public:
  Dsp_QueryIntValue() = default;
  explicit Dsp_QueryIntValue(std::string name) : Dsp_QueryModeInfo(std::move(name)) {}
  Dsp_QueryIntValue(const Dsp_QueryIntValue&) = default;
  Dsp_QueryIntValue& operator=(const Dsp_QueryIntValue&) = default;
  Dsp_Interaction& Clone() const override;
  bool Process(Dsp_Applier& applier) override;
  int GetValue() const { return m_value; }

 protected:
  int m_value = 0;
};

// Availability and activity asked of every applier; the string is read from appliers
// once the name is available.
class Dsp_QueryStringValue : public Dsp_QueryModeInfo {
 public:
  Dsp_QueryStringValue() = default;
  explicit Dsp_QueryStringValue(std::string name) : Dsp_QueryModeInfo(std::move(name)) {}
  Dsp_QueryStringValue(const Dsp_QueryStringValue&) = default;
  Dsp_QueryStringValue& operator=(const Dsp_QueryStringValue&) = default;
  Dsp_Interaction& Clone() const override;
  bool Process(Dsp_Applier& applier) override;
  std::string GetValue() const { return m_value; }

 protected:
  std::string m_value;
};
