// Film cells made from what the viewer shows: a copy of a displayed layout cell (its
// pipeline cloned, the part of the image it shows) or an image at full size (a pipeline of
// its own, zoom 1, no pan). The graphic-element managers the cell draws are clones, so
// later edits in the viewer do not change the film.
#pragma once

#include <film/CImageBox.h>

#include <mfc/CRect.h>

class CViewerImage;
class GE_Manager;

#include <memory>
#include <string>

namespace film {

// A film cell copying the viewer cell that shows image in its window rectangle
// windowRect; null when the cell has no pipeline or the image no pixels.
CImageBox* NewCellFromViewerCell(CUneImage* viewerCell, CViewerImage* image, const CRect& windowRect);
// A film cell of the image at full size; null when the image is not loaded.
CImageBox* NewCellAtFullSize(CViewerImage* image);
// The cardiac results of the image (the stenosis or ventriculography results the viewer's
// result windows show) into the cell: a clone of the result graph and of the result text,
// and clones of the image's graph and result-text managers in the cell's two result
// pipelines. False (the cell unchanged) when the image carries none. The cells made above
// take them already.
bool TakeCardiacResults(CImageBox* box, CViewerImage* image);
// The layers a workspace file's information texts show when the file came without elements.
inline constexpr int kWorkspaceFileTextLayers = 92;
// A film cell of a DICOM file a workspace wrote, with the elements to draw over it (null:
// the viewer's image-information texts of the file); the file is read whole into the
// cell's own image. result: the load result (1 on
// success); null when the file cannot be loaded (the file is left as it is).
CImageBox* NewCellFromFile(const std::string& path, std::shared_ptr<GE_Manager> elements, int& result);

}  // namespace film
