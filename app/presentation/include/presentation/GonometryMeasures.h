// The gonometry wizard's operations on the measure manager of the active image (the
// viewer's measure manager implements them). Kept apart from the wizard's dialog so that
// the manager needs no window headers.
#pragma once

#include <list>

class GE_Interactive;
class GE_3PointCircle;
class GE_LineCenter;

class IGonometryMeasures {
 public:
  virtual ~IGonometryMeasures() = default;
  // The six crosses (temporary elements), in creation order.
  virtual std::list<GE_Interactive*>& GetTemporaryElements() = 0;
  virtual GE_Interactive* GetKneeCenter() const = 0;
  virtual GE_3PointCircle* GetCircle() const = 0;
  virtual GE_LineCenter* GetLineCenter() const = 0;
  virtual GE_Interactive* GetGonometry() const = 0;
  virtual GE_Interactive* DeleteKneeCenter() = 0;
  virtual GE_3PointCircle* DeleteCircle() = 0;
  virtual GE_LineCenter* DeleteLineCenter() = 0;
  virtual void DeleteConstructionElements() = 0;
  virtual void DeleteGonometry() = 0;
  virtual void DeleteTemporaryElements() = 0;
  // The element the current interaction code asks for (the gonometry at code 51).
  virtual GE_Interactive* CreateNewElement() = 0;
};
