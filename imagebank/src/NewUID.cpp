// New UIDs under a prefix.
#include <imagebank/NewUID.h>

#include <win32/uids.h>


namespace ibdcm {

std::string NewUniqueUID(const std::string& prefix) {
  std::string uid;
  return KxNewDicomUid(prefix, uid) ? uid : std::string();
}

}  // namespace ibdcm
