/*
 * Turns a display group's objects into load jobs and ties their lifetime to the loader that runs
 * them. LoadData orders the jobs, stops any earlier loader, marks each object as queued and starts
 * a new loader, whose jobs come back through Load_CB to the object's own Load. The group holds a
 * reference on each object, and the loader is stopped before those references are released.
 */
#include <catalog/Dat_ObjectData.h>

Dat_ObjectData::Dat_ObjectData(Dat_Data* parent) : Dat_Data(parent) {}

bool Dat_ObjectData::Load_CB(void* object) {
  // The cast back from void* is valid because the jobs are built from a Dat_ObjectData pointer,
  // not one to a derived class.
  auto* data = static_cast<Dat_ObjectData*>(object);
  return data && data->Load();
}

Dat_GrpData::Dat_GrpData(Dat_Data* parent) : Dat_Data(parent) {}

Dat_GrpData::~Dat_GrpData() {
  StopLoader();
  Dat_GrpData::DeleteData();
}

void Dat_GrpData::StopLoader() {
  if (!m_loader) return;
  m_loader->StopLoading();
  delete m_loader;
  m_loader = nullptr;
}

void Dat_GrpData::DeleteData() {
  // The objects may only go once no job can touch them any more.
  StopLoader();
  Dat_Data::DeleteData();
}

void Dat_GrpData::AddObjectData(Dat_ObjectData* object) {
  if (!object) return;
  object->AddRef();
  GetData().push_back(object);  // the object keeps naming its series as its parent
}

void Dat_GrpData::AddDataToLoad(std::vector<LO_LoadObject>* jobs, int index, HWND window,
                                unsigned int message, unsigned int extra) {
  auto* object = dynamic_cast<Dat_ObjectData*>(GetData(static_cast<unsigned int>(index)));
  // Objects already loaded get no job here, unlike in the sequential order, which queues them
  // again.
  if (!object || object->IsLoaded()) return;
  jobs->emplace_back(&Dat_ObjectData::Load_CB, object, window, message, static_cast<unsigned int>(index),
                     static_cast<long>(extra));
}

bool Dat_GrpData::LoadData(LO_E_LOAD_ORDER order, LO_Callback callback, HWND window, unsigned int message,
                           unsigned int extra, unsigned int step) {
  const unsigned int count = GetCount();
  if (count == 0) return true;
  if (step == 0) step = 1;
  auto* jobs = new std::vector<LO_LoadObject>;
  if (order == LO_LOAD_IN_SEQUENCE) {
    for (unsigned int i = 0; i < count; ++i) {
      unsigned int msg = (i % step == 0 || i == count - 1) ? kProgressMessage : message;
      auto* object = dynamic_cast<Dat_ObjectData*>(GetData(i));
      if (object) jobs->emplace_back(&Dat_ObjectData::Load_CB, object, window, msg, i, static_cast<long>(extra));
    }
  } else if (order == LO_LOAD_FROM_MIDDLE) {
    const unsigned int half = count / 2;
    int down = static_cast<int>(half);
    unsigned int up = half + 1;
    // Works outwards from the middle: with 5 objects the order is 2, 3, 1, 4, 0. Both jobs of a
    // round share one message.
    for (int k = static_cast<int>(half); k >= 0; --k) {
      bool progress = static_cast<unsigned int>(k) % step == 0 || down == 0 || up == count - 1;
      unsigned int msg = progress ? kProgressMessage : message;
      AddDataToLoad(jobs, down, window, msg, extra);
      --down;
      if (up < count) {
        AddDataToLoad(jobs, static_cast<int>(up), window, msg, extra);
        ++up;
      }
    }
  }
  if (jobs->empty()) {
    delete jobs;
    return true;
  }
  // A second load replaces a loader that still runs: it is stopped first.
  StopLoader();
  // Must come before StartLoading: LoadQueued reads the object's state on this thread, while no
  // job can be writing it.
  for (const LO_LoadObject& job : *jobs) static_cast<Dat_ObjectData*>(job.GetJobObject())->LoadQueued();
  m_loader = new LO_Loader;
  m_loader->StartLoading(jobs, callback, this, nullptr, 0);
  return true;
}
