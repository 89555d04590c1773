// Names which registered entry to use: Init hands the selector the objects it decides
// from (a count, then that many pointers); Select answers the key.
#pragma once

namespace FWK {

template <class K>
class InstanceSelector {
 public:
  virtual void Init(int count, ...) = 0;
  virtual K Select() = 0;
  virtual ~InstanceSelector() = default;
};

}  // namespace FWK
