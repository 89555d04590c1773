// Loadable leaves of the data tree and the groups that load them in the background
// through the loader component, one job per object on its worker thread.
#pragma once
#include <catalog/Dat_Data.h>
#include <intake/LO_Loader.h>
#include <win32/types.h>

#include <string>
#include <vector>

class Dat_ObjectData : public Dat_Data {
 public:
  explicit Dat_ObjectData(Dat_Data* parent);
  std::string GetMenuTitle() override { return {}; }
  virtual std::string GetFileName() = 0;
  virtual std::string GetFilePath() { return m_filePath; }
  virtual bool IsLoaded() = 0;
  void SetFilePath(const char* path) { m_filePath = path ? path : ""; }

  // The job function of every load job: runs the object's Load on the loader's thread.
  static bool Load_CB(void* object);
  // Called on the owner's thread when a load job for the object is queued, before the
  // loader starts: from then on the loader's thread may write the object.
  virtual void LoadQueued() {}

 protected:
  virtual bool Load() = 0;

  std::string m_filePath;
};

// A group of objects that one display shows together; it holds a reference on each.
class Dat_GrpData : public Dat_Data {
 public:
  // The message of every step-th job and of the last one.
  static constexpr unsigned int kProgressMessage = 1026;  // WM_USER + 2

  explicit Dat_GrpData(Dat_Data* parent);
  // Stops the loader before the objects are released: no job runs on a freed object.
  ~Dat_GrpData() override;
  std::string GetMenuTitle() override { return {}; }

  virtual bool SetData(Dat_SeriesData* series, HWND window, unsigned int message, unsigned int extra) = 0;
  virtual bool SetObjectLoaded(unsigned int index) = 0;
  virtual bool SetObjectLoaded(Dat_Data* object) = 0;
  virtual Dat_Data* GetTypicalObject() = 0;

  LO_Loader* GetLoader() const { return m_loader; }

 protected:
  void DeleteData() override;
  void AddObjectData(Dat_ObjectData* object);
  // Builds the jobs in the given order and starts the loader; always true. A step of 0
  // is taken as 1.
  bool LoadData(LO_E_LOAD_ORDER order, LO_Callback callback, HWND window, unsigned int message,
                unsigned int extra, unsigned int step);
  void AddDataToLoad(std::vector<LO_LoadObject>* jobs, int index, HWND window, unsigned int message,
                     unsigned int extra);

 private:
  void StopLoader();

  LO_Loader* m_loader = nullptr;
};
