// A film cell: one image placed on a page of the film composer. It is a layout cell of the
// viewer (its rendering pipeline, taken over from the viewer cell the user sent) with a
// copy of that image's display state, copies of its graphic-element managers, the four
// corner texts and, for cardiac images, the result graph and result text with their own
// small pipelines. The composer draws it (CFilmComposeurDlg::RenderCellToBitmap and
// RenderCellToRaster). User-interface thread only.
#pragma once

#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>

#include <mfc/CRect.h>

#include <array>
#include <memory>
#include <string>

class CDICOMImage;
class CGraph;
class CTextResult;
class CViewerImage;
class GE_Manager;
class RPL_Pipeline;

class CImageBox : public CUneImage {
 public:
  CImageBox();
  ~CImageBox() override;

  // Stores the image and frame; with fetch the cell asks the image for the frame's pixels
  // (and releases them when it goes).
  void SetImage(CDICOMImage* image, int frame, bool fetch);
  // Loads a DICOM file into an image the cell creates and owns. On success the display
  // state takes the image's window, zoom 1, pan 0 and the MONOCHROME1 inversion, and the
  // window rectangle becomes the image's. Returns the load result (0: failed, nothing
  // changed).
  int LoadDicomFile(const std::string& path);
  // Takes a copy of a viewer's image object (file object, pixels and state) that the cell
  // owns, and fetches the frame from it: the cell no longer depends on the study staying
  // open in the viewer. False (nothing changed) when the copy cannot render the image.
  bool TakeImageCopy(CDICOMImage& source, int frame);
  // A clone of a viewer's graphic-element manager for the film: its texts keep no link to
  // the viewer's image cell (which goes when the study closes). Null without manager.
  static std::shared_ptr<GE_Manager> CloneManager(const GE_Manager* manager);
  // Copies the information manager and clones the image, presentation, cardiac and
  // annotation managers of the viewer image.
  void CopyFromViewerImage(CViewerImage* image);
  // The cardiac result graph (kept: the vessel profile of a QCA or the contraction chart of
  // a ventriculography) and a clone of the result text. Each is drawn by its own pipeline
  // from a clone of the viewer's graphic-element manager of it.
  void SetGraphKind(std::unique_ptr<CGraph> graph);
  void SetTextResult(const CTextResult* text);
  const CGraph* GetGraph() const { return m_graph.get(); }
  const CTextResult* GetTextResult() const { return m_textResult.get(); }
  // The result pipelines (black background, graphic elements, blit), built on first call.
  RPL_Pipeline* GetGraphPipeline();
  RPL_Pipeline* GetTextResultPipeline();
  // Gives the frame's pixels back to the image when the cell fetched them.
  void ReleaseFrame();

  CDICOMImage* GetDicomImage() const { return m_pImage; }
  int GetFrame() const { return m_nFrame; }
  bool OwnsImage() const { return m_bOwnsImage; }
  // An image with its dataset: the only kind of cell the composer draws.
  bool HasDrawableImage() const;
  // The image could not be read: the cell holds the viewer's error picture in its place
  // (the copy's image object is marked so). It is drawn on the page, but never printed,
  // saved, archived or uploaded as the patient's image.
  bool ShowsErrorImage() const;
  // The file the cell's image came from (the viewer image's local file or its file on the
  // image server, a loaded file's path); the composer names it in its messages.
  void SetSourceName(const std::string& name) { m_sourceName = name; }
  const std::string& GetSourceName() const { return m_sourceName; }
  bool HasCardiacResults() const { return m_graph && m_textResult; }

  CParametresImage& GetDisplayState() { return m_state; }
  const CParametresImage& GetDisplayState() const { return m_state; }
  // The viewer cell's window rectangle: the part of the image the viewer showed (empty:
  // the whole image).
  void SetWindowRect(const CRect& rect) { m_rcWindow = rect; }
  CRect GetWindowRect() const { return m_rcWindow; }

  std::array<std::string, 4>& CornerTexts() { return m_cornerTexts; }
  const std::array<std::string, 4>& CornerTexts() const { return m_cornerTexts; }

  std::shared_ptr<GE_Manager> GetInfoManager() const { return m_infoManager; }
  std::shared_ptr<GE_Manager> GetImageElements() const { return m_imageElements; }
  std::shared_ptr<GE_Manager> GetPresentationElements() const { return m_presentationElements; }
  std::shared_ptr<GE_Manager> GetCardiacElements() const { return m_cardiacElements; }
  std::shared_ptr<GE_Manager> GetAnnotations() const { return m_annotations; }
  void SetInfoManager(std::shared_ptr<GE_Manager> manager) { m_infoManager = std::move(manager); }

  // Width x height of the last drawing, in output pixels.
  int GetArea() const { return m_nArea; }
  void SetArea(int area) { m_nArea = area; }

 private:
  std::array<std::string, 4> m_cornerTexts;
  std::shared_ptr<GE_Manager> m_infoManager;
  std::shared_ptr<GE_Manager> m_imageElements;
  std::shared_ptr<GE_Manager> m_presentationElements;
  std::shared_ptr<GE_Manager> m_cardiacElements;
  std::shared_ptr<GE_Manager> m_annotations;
  CParametresImage m_state;
  std::string m_sourceName;
  CDICOMImage* m_pImage = nullptr;
  int m_nFrame = 0;
  bool m_bOwnsImage = false;
  bool m_bFrameFetched = false;
  int m_nArea = 0;
  CRect m_rcWindow;
  std::unique_ptr<CGraph> m_graph;
  std::unique_ptr<CTextResult> m_textResult;
  std::unique_ptr<RPL_Pipeline> m_graphPipeline;
  std::unique_ptr<RPL_Pipeline> m_textPipeline;
};
