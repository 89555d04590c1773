// New UIDs under a prefix.
#include <imagebank/NewUID.h>

#include <win32/uids.h>

namespace ibdcm {

std::string NewUniqueUID(const std::string& prefix) {
  // A site root too long for the generator's number: random digits fill the room.
  std::string uid;
  return KxNewDicomUid(prefix, uid) || KxNewRandomDicomUid(prefix, uid) ? uid : std::string();
}

}  // namespace ibdcm
