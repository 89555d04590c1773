// A tree of parameter slots, one per kind of window of a workspace, that tells which
// managers share one parameter object: it is taught the parameters of existing managers
// and then fills the remaining slots from the nearest taught one.
#pragma once

#include <memory>
#include <vector>

class Dsp_Params;

class Dsp_ParamsModel {
 public:
  Dsp_ParamsModel();
  // Copies the parent pointer, the sub-model pointers (shared, not cloned), the type and
  // the shared parameters. Only the original deletes the sub-models (see the notes).
  Dsp_ParamsModel(const Dsp_ParamsModel& other);
  Dsp_ParamsModel& operator=(const Dsp_ParamsModel& other);
  // Deletes the sub-models it owns.
  virtual ~Dsp_ParamsModel();

  // Grows the tree: one sub-model per son that GetNumOfSons reports, recursively.
  virtual void CreateSubMPs();
  virtual int GetNumOfSons();
  virtual int GetTypeOfSon(int index);
  // This slot's parameters when its type matches, else the first non-empty answer of the
  // sub-models depth first; empty when none.
  virtual std::shared_ptr<Dsp_Params> SeekType(int type);
  // A new default model of the same class.
  virtual Dsp_ParamsModel* Clone();
  // Appends the model (taking ownership) and becomes its parent.
  virtual void AddSubPM(Dsp_ParamsModel* model);

  void SetType(int type) { m_type = type; }
  int GetType() const { return m_type; }
  // The slot of the parameters' type takes a backup of them unless it already holds
  // parameters; false for null parameters or when no slot has that type.
  bool TeachExample(Dsp_Params* params);
  // Shares the taught parameter objects with every connected empty slot, breadth first.
  void FillSubtree();

  Dsp_ParamsModel* GetParentModel() const { return m_parent; }
  const std::vector<Dsp_ParamsModel*>& GetSubModels() const { return m_subModels; }
  std::shared_ptr<Dsp_Params> GetParams() const { return m_params; }
  void SetParams(std::shared_ptr<Dsp_Params> params) { m_params = std::move(params); }

 protected:
  // Every model of the subtree that has parameters, depth first (the model first).
  void InitializeQueue(std::vector<Dsp_ParamsModel*>& queue);

  Dsp_ParamsModel* m_parent;
  std::vector<Dsp_ParamsModel*> m_subModels;
  int m_type;
  std::shared_ptr<Dsp_Params> m_params;

 private:
  // False for a copy: the sub-models belong to the model they were created in.
  bool m_ownsSubModels;
};
