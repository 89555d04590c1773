// What the cardiac analyses keep on one viewer image, made at its first analysis step or
// setting (a listed image never analysed holds none of it).
#pragma once

#include <viewer/CViewerImage.h>

#include <presentation/CardioParams.h>

#include <boost/shared_ptr.hpp>

#include <memory>

class CAR_CalibManager;
class CAR_GE_Manager;
class GE_Manager;
class ICardioResultImage;

struct CViewerImage::CardioState {
  boost::shared_ptr<CAR_CalibManager> calibManager;
  boost::shared_ptr<CAR_GE_Manager> cardioManager;
  boost::shared_ptr<GE_Manager> cardioGraphManager;
  boost::shared_ptr<GE_Manager> textResultManager;
  unsigned char qcaActive = 0, stenosisAreaShown = 0, vgActive = 0, wallMotionShown = 0;
  std::unique_ptr<CQCAParam> qcaParam;
  std::unique_ptr<CQCAParam> calibrationParam;
  std::unique_ptr<CVGParam> vgParam;
  std::shared_ptr<ICardioResultImage> cardioResult;
  float catheterWidth = 0.0f;
};
