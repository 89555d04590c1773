// The DICOM image object: reads one DICOM file (a path or the bytes of the load buffer),
// classifies the document, keeps the toolkit's file object and rendered image, and gathers
// what display and measurement need: frames (whole-image or frame-wise through the frame
// cache), windows and LUTs, pixel representation, pixel geometry and slice plane. Files
// are written back with the system's identifiers and new UIDs.
#pragma once

#include <imagebank/CGDicomFrame.h>
#include <imagebank/CGDicomLut.h>
#include <imagebank/CGSlicePlan.h>
#include <imagebank/CImage.h>
#include <imagebank/DicomTypes.h>
#include <imagebank/GFilterBuffer.h>
#include <mfc/CString.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DcmFileFormat;
class DcmTagKey;
class DicomImage;
struct TI_RasterFwd;
class TI_Raster;
class TI_Overlay;
class CGBitmap;

enum E_DICOM_FILE_TYPE : int32_t {
  E_DICOM_UNKNOWN = 0,
  E_DICOM_IMAGE = 1,
  E_DICOM_SR = 2,
  E_DICOM_KO = 3,
  E_DICOM_GSPS = 4,
  E_DICOM_WAVEFORM = 5
};

// Photometric interpretation as the system numbers it.
enum E_VarnInterpretation : int32_t {
  VPI_Unknown = 0,
  VPI_Monochrome1 = 1,
  VPI_Monochrome2 = 2,
  VPI_PaletteColor = 3,
  VPI_RGB = 4,
  VPI_HSV = 5,
  VPI_ARGB = 6,
  VPI_CMYK = 7,
  VPI_YBR_Full = 8,
  VPI_YBR_Full_422 = 9,
  VPI_YBR_Partial_422 = 10
};

// Representation of intermediate samples as the system numbers it.
enum E_VarnRepresentation : int32_t {
  VPR_Uint8 = 0,
  VPR_Sint8 = 1,
  VPR_Uint16 = 2,
  VPR_Sint16 = 3,
  VPR_Uint32 = 4,
  VPR_Sint32 = 5
};

enum E_PIXEL_REPRESENTATION : int32_t { E_PIXREP_OTHER = 1, E_PIXREP_SIGNED = 2, E_PIXREP_UNSIGNED = 3 };

enum E_LATERALITY : int32_t { E_LAT_NONE = 0, E_LAT_LEFT = 1, E_LAT_RIGHT = 2, E_LAT_BOTH = 3 };

// Row direction cosines, column direction cosines and their cross product.
struct ImageOrientation {
  float v[9] = {};
};

class TI_Rect;

struct SourceImageSequenceItem {
  CString m_strUID;
  bool m_bSpatialLocationPreserved = true;
};

class CDICOMImage : public virtual CImage {
 public:
  CDICOMImage();
  // An image object owns its toolkit objects, frames and temporary file: it is not copied
  // (Copy below transfers state explicitly).
  CDICOMImage(const CDICOMImage&) = delete;
  CDICOMImage& operator=(const CDICOMImage&) = delete;
  ~CDICOMImage() override;

  // Loading.
  int o_bLoadDICOM(const char* path, bool frameWise);
  int o_bLoadDICOM();
  static DcmFileFormat* LoadFileFormat(const char* path);
  DcmFileFormat* LoadFileFormat(const unsigned char* bytes);
  using CImage::o_bLoadFile;  // the load buffer from a file
  int o_bLoadFile(const char* path, int loadAll);
  int LoadDicomImage(DcmFileFormat*& file);
  int LoadDicomImageEx(DcmFileFormat*& file, const CString& name);
  int o_bLoadDicomImage();
  static E_DICOM_FILE_TYPE GetDicomFileType(const std::string& sopClassUID);
  static E_DICOM_FILE_TYPE GetDicomFileType(DcmFileFormat* file);
  E_DICOM_FILE_TYPE o_eGetDicomFileType() const;
  static void SetNewMultiFrame(bool on);
  static bool IsNewMultiFrame();
  static void InitMemorySizeInMo(int megabytes);
  static void SetProcessMaxMemory(int megabytes);
  static std::string GetFrameTempPath() { return CGDicomFrame::GetFrameTempPath(); }
  void SetDetachPixelData(bool on) { m_bDetachPixelData = on; }
  // Called by a whole-image load of a multi-frame file as soon as its first frame is decoded,
  // before the other frames are: the image then holds that frame alone (one frame, its window
  // from that frame when the file gives none) and draws it as usual (CreateBitmap of frame 0).
  // When the handler returns, the load goes on as without it; what the load leaves is the
  // same. The handler runs on the loading thread and must not load into this image.
  using FirstFrameHandler = std::function<void(CDICOMImage& image)>;
  void SetFirstFrameHandler(FirstFrameHandler handler) { m_firstFrameHandler = std::move(handler); }
  DicomImage* o_pGetDicomImage() const { return m_pDicomImage; }
  DcmFileFormat* o_pGetDcmFileFormat() const { return m_pFileFormat; }
  bool ArePixelsLoaded() const { return m_bPixelsLoaded; }
  uint32_t GetFirstFrameLoaded() const { return m_ulFirstFrameLoaded; }
  bool IsFrameWise() const { return m_bFrameWise; }
  void SetSpecialErrorImage(bool v) { m_bSpecialErrorImage = v; }
  bool IsSpecialErrorImage() const { return m_bSpecialErrorImage; }
  CString o_strGetLastError() const { return m_strLastError; }
  // Why the last load failed, for the journal and the caller ("" after a success).
  std::string GetLoadError() const { return m_strLoadError; }

  // Frames.
  unsigned char* o_pucGetFrame(int frame);
  void ReleaseFrame(int frame);
  void* o_pucGetOriginalBuffer();
  int o_nGetNumberOfFrame() const;
  bool IsSequence(DcmFileFormat* file) const;
  double GetFrameTime() const { return m_dFrameTime; }
  void SetFrameTime(double ms) { m_dFrameTime = ms; }
  bool GetRaster(TI_Raster* raster, unsigned int frame);
  // A raster of the frame with the image base's line length and the intermediate depth.
  TI_Raster GetZoomImage(int frame);
  int o_bDetachPixelData(bool force);

  // Attributes.
  bool GetValue(const DcmTagKey& tag, unsigned short& value, unsigned long pos = 0) const;
  bool GetValue(const DcmTagKey& tag, long& value, unsigned long pos = 0) const;
  bool GetValue(const DcmTagKey& tag, double& value, unsigned long pos = 0) const;
  bool GetValue(const DcmTagKey& tag, short& value, unsigned long pos = 0) const;
  bool GetValue(const DcmTagKey& tag, std::string& value, unsigned long pos = 0) const;
  unsigned long getVM(const DcmTagKey& tag) const;
  int o_bGetUnsignedShortVR(const DcmTagKey& tag, unsigned short& value) const;
  int o_bGetIntegerStringVR(const DcmTagKey& tag, long& value, int pos) const;
  int GetIntegerStringVREx(DcmFileFormat* file, const DcmTagKey& tag, long& value, int pos) const;
  bool GetStringVREx(const DcmTagKey& tag, std::string& text, bool fromMeta, int searchSequences) const;
  static bool GetStringVREx(DcmFileFormat* file, const DcmTagKey& tag, std::string& text, bool fromMeta,
                            int searchSequences);
  int GetStringVR(const DcmTagKey& tag, CString& text, bool fromMeta) const;
  bool GetStringArrayVREx(const DcmTagKey& tag, std::string& text, bool fromMeta) const;
  static bool GetStringArrayVREx(DcmFileFormat* file, const DcmTagKey& tag, std::string& text, bool fromMeta);
  int GetStringArrayVR(const DcmTagKey& tag, CString& text, bool fromMeta) const;
  int GetOB_VRArray(const DcmTagKey& tag, CString& text, bool fromMeta) const;
  bool GetInfoInDataset(const DcmTagKey& tag, std::string* text) const;
  bool o_strGetInfoInDataset(const DcmTagKey& tag, CString* text) const;
  bool GetSubValues(const DcmTagKey& sequence, const DcmTagKey& subSequence, std::list<std::string>& values) const;
  static bool IsSequencePresent(DcmFileFormat* file, const DcmTagKey& tag);
  int GetAcquisitionNumber() const;
  const char* GetSOPInstanceUID() const { return m_szSOPInstanceUID; }
  std::string GetManufacturer() const { return m_strManufacturer; }
  std::string GetManufacturersModelName() const { return m_strModelName; }
  int GetModalityType() const { return m_eModality; }
  int o_bSetStringVR(const DcmTagKey& tag, CString value);
  // Arrays of `count` copies of one value (count 0 writes an empty value).
  int o_bSetUintArray8VR(const DcmTagKey& tag, unsigned char value, unsigned long count);
  int o_bSetUint16ArrayVR(const DcmTagKey& tag, unsigned short value, unsigned long count);
  int o_bSetSint16ArrayVR(const DcmTagKey& tag, short value, unsigned long count);
  int o_bSetSint16VR(const DcmTagKey& tag, short value);
  int o_bSetUint32VR(const DcmTagKey& tag, unsigned int value);
  int o_bSetSint32VR(const DcmTagKey& tag, int value);
  int o_bSetFloat32VR(const DcmTagKey& tag, float value);
  int o_bSetFloat64VR(const DcmTagKey& tag, double value);
  int o_bSetPatientsName(CString v);
  int o_bSetPatientID(CString v);
  int o_bSetInstitutionName(CString v);
  int o_bSetPatientsBirthDate(CString v);
  int o_bSetStudyInstanceUID(CString v);
  int o_bSetSeriesInstanceUID(CString v);
  int o_bSetSOPInstanceUID(CString v);
  int o_bSetSeriesNumber(CString v);
  int o_bSetSeriesDescription(CString v);
  int o_bSetInstanceNumber(CString v);
  // Takes over the state of another image object. Its file object is duplicated. A
  // whole-image source's rendered image (the converted pixels) is shared, read-only, by
  // the two objects and released by the last of them, so a copy neither reads nor
  // converts the pixels again; a copy that changes the toolkit's image state (windows,
  // pixel ratio, overlays, its own rendering) first renders an image of its own from its
  // file object. Frame-wise frames are rendered again, never shared.
  virtual bool Copy(CDICOMImage& source);
  // True while this object's rendered image is also held by another image object.
  bool SharesRenderedImage() const;

  // Windowing, rescale and LUTs.
  const std::vector<VOIWindow>& GetVOIWindowArray() const { return m_windows; }
  CGDicomLut* GetVoiLut(int index);
  const std::vector<CGDicomLut*>* GetVoiLutList() const { return m_voiLuts.empty() ? nullptr : &m_voiLuts; }
  bool HasVoiLutSequence() const { return !m_voiLuts.empty(); }
  CGDicomLut* GetModalityLut() { return m_modalityLut.HasLut() ? &m_modalityLut : nullptr; }
  bool HasModalityLut() const { return m_modalityLut.HasLut(); }
  int o_nHasRescaling() const;
  double o_dGetRescaleSlope() const;
  double o_dGetRescaleIntercept() const;
  double GetRescaleSlopeEx() const { return m_dRescaleSlope; }
  double GetRescaleInterceptEx() const { return m_dRescaleIntercept; }
  double HasRescalingEx() const { return m_bHasRescaling ? 1 : 0; }
  double o_dGetOriginalWindowLevel() const { return m_dOriginalCenter; }
  double o_dGetOriginalWindowWidth() const { return m_dOriginalWidth; }
  void o_vSetOriginalWindowLevel(double v) { m_dOriginalCenter = v; }
  void o_vSetOriginalWindowWidth(double v) { m_dOriginalWidth = v; }
  int GetVoiWindowIndex(const char* explanation) const;
  int GetOriginalVoiWindowIndex() const;
  bool IsVOILUTSigmoid() const;
  static bool IsInvalidVOIWindowSpecialCase(DcmFileFormat* file);
  // No device is known to write VOI LUT sequences that must be ignored.
  static bool IsInvalidVOILUTSequenceSpecialCase([[maybe_unused]] DcmFileFormat* file) { return false; }
  int o_bCalculateNewWindowing(CString path);

  // Overlay planes: the graphic planes of the rendered image as bit masks of its size.
  void LoadOverlays();
  const std::list<TI_Overlay*>& GetOverlays() const { return m_overlays; }
  static int o_bIsOverlayPresent(DicomImage* image);

  // Pixel representation and value range.
  int o_bIsMonochrome() const;
  bool IsMonochrome1() const;
  E_VarnInterpretation o_eGetInterpretationPhotometrique() const;
  unsigned short o_nGetPlanarConfiguration() const;
  E_PIXEL_REPRESENTATION o_eGetSignePixel() const;
  E_VarnRepresentation o_eGetInternalRepresentation() const;
  int GetInternalBufferDepth() const;
  bool IsSigned() const;
  int o_iGetDepth() const;
  int GetDepth() const;
  unsigned short o_usGetBitsAllocated() const;
  unsigned short o_usGetBitsStored() const;
  int o_bIs16BitImage() const { return o_usGetBitsAllocated() == 16 ? 1 : 0; }
  int o_bIs8BitsImage() const { return o_usGetBitsAllocated() == 8 ? 1 : 0; }
  void GetMinMaxValues(double& min, double& max) const;
  void GetMinMaxValues(int& min, int& max) const;
  double o_dGetAbsMinimum() const;
  double o_dGetAbsMaximum() const;
  double o_dGetAbsMaxRange() const;
  int o_nGetMinPixelValue() const;
  int o_nGetMaxPixelValue() const;
  int GetStoredBits() const;
  int o_bGetPixelPaddingValue(int& value) const;
  bool HasPixelPaddingValue() const { return m_bHasPixelPadding; }
  int GetMinPixelPaddingValueRange() const { return IsMonochrome1() ? m_nPaddingHigh : m_nPaddingLow; }
  int GetMaxPixelPaddingValueRange() const { return IsMonochrome1() ? m_nPaddingLow : m_nPaddingHigh; }

  // Pixel geometry.
  float GetXPixelSize() const { return m_fXPixelSize; }
  float GetYPixelSize() const { return m_fYPixelSize; }
  bool HasPixelSize() const { return m_bHasPixelSize; }
  void SetPixelSize(bool has) { m_bHasPixelSize = has; }
  bool IsManualCalibration() const { return m_bManualCalibration; }
  // Calibration by the user: the sizes, the toolkit image and the spacing attributes the
  // image class uses, so that a file saved afterwards keeps it.
  void ModifyPixelSize(float x, float y);
  float GetPixelRatio() const { return m_fPixelRatio; }
  bool HasPixelRatio() const;
  int GetUnstrechedImageWidth() const;
  int GetUnstrechedImageHeight() const;
  // Width and height stretched by the pixel ratio, so that pixels show square.
  unsigned long GetWidth() const;
  unsigned long GetHeight() const;
  CGSlicePlan* GetGSlicePlan() { return &m_slicePlan; }
  void SetSizeAndWeight(float size, float weight);
  float GetPatientsSize() const { return m_fPatientSize; }
  float GetPatientsWeight() const { return m_fPatientWeight; }
  float GetBodySurface() const { return m_fBodySurface; }
  unsigned int GetSizeOfSourceImageSequence() const { return static_cast<unsigned int>(m_sourceImages.size()); }
  const SourceImageSequenceItem* GetSourceImagesSequence(unsigned int index) const;
  bool IsUidReferencedInSourceImageSequence(CString uid) const;
  bool GetUidSpatialLocationPreserved(CString uid) const;
  int IsLocalizerImage() const;
  int o_bIsDerivedImage() const { return 0; }
  float GetSliceThickness() const;
  bool GetFrameOfReferenceUID(std::string* uid) const;
  int o_bGetFrameOfReferenceUID(CString& uid) const;
  // Short acquisition texts of the information overlay: 1 and the text, 0 when missing.
  int o_bGetSliceThickness(CString& text) const;
  int o_bGetSliceLocation(CString& text) const;
  int o_bGetSpacingBetweenSlices(CString& text) const;
  int o_bGetReconstructionDiameter(CString& text) const;
  int o_bGetGantryDetectorTilt(CString& text) const;
  int o_bGetKVP(CString& text) const;
  int o_bGetNumberOfAverages(CString& text) const;
  int o_bGetMagneticFieldStrength(CString& text) const;
  int o_bGetRepetitionTime(CString& text) const;
  int o_bGetEchoTime(CString& text) const;
  int o_bGetExposure(CString& text) const;
  int o_bGetImageComments(CString& text) const;

  // Orientation, laterality and mammography views.
  static CString TranslateOrientation(CString text, CString table);
  int GetOrientation(std::vector<CString>& labels);
  ImageOrientation getImageOrientation() const { return m_orientation; }
  bool HasOrientation() const { return m_bHasOrientation; }
  const std::vector<CString>& GetPatientPosition() const { return m_patientPosition; }
  int o_bGetPatientPosition(CString& text) const;
  int o_bGetPatientOrientation(CString& row, CString& column) const;
  unsigned long o_ulGetImageOrientationPatient(CString& text, unsigned long index) const;
  unsigned long o_ulGetImagePositionPatient(CString& text, unsigned long index) const;
  static std::string GetLaterality(E_LATERALITY laterality);
  static E_LATERALITY GetLaterality(const char* text);
  E_LATERALITY o_eGetImageLaterality() const;
  E_LATERALITY GetSerieLaterality() const;
  E_LATERALITY GetLaterality() const;
  static bool mammoImageViewToCodeValueCodeMeaning(std::string* text);
  static bool mammoImageViewCodeMeaningToCodeValue(std::string* text);
  const char* o_sGetViewCodeSequenceValue() const;
  const char* o_sGetViewModifierCodeSequence() const;
  std::string GetPartialViewCodeSequence() const;
  bool HasPartialView() const;
  bool NeedToBeFlipHorizontaly() const;
  bool NeedToBeFlipVerticaly() const;
  bool IsOriginalyMammoPosteriorOnLeft() const;
  bool IsOriginalyVerticalyInversed() const { return false; }
  bool GetBoundingRect(TI_Rect* rect) const;
  static const CString m_sOrientationList;
  static const CString m_sOrientationListInversed;

  // Saving and UIDs.
  static bool SaveFileFormat(DcmFileFormat* file, const char* path);
  int SaveDicomImage(const char* path);
  int o_bReconstruitFichierDICOM(const char* path, int keepMarker, ibdcm::E_VarnTransferSyntax syntax);
  // Writes the image as a wavelet file: lossy at `ratio` (range in the standard elements when
  // `standardRange`, else in a private block), lossless when ratio is 0. 1 on success.
  int o_bSaveDicomToWavelet(const char* path, unsigned int ratio, bool standardRange);
  int RebuildDicomFile(const char* path, int keepMarker, int keepSyntax);
  // JPEG lossless (process 14 or its first-order prediction), grey or colour.
  bool SaveToDicomJpegLossless(const char* path, ibdcm::E_VarnTransferSyntax syntax);
  bool SaveToMonochromeDicomJpegLossless(const char* path, ibdcm::E_VarnTransferSyntax syntax);
  bool SaveToColorDicomJpegLossless(const char* path, ibdcm::E_VarnTransferSyntax syntax);
  bool ChooseRepresentation(ibdcm::E_VarnTransferSyntax syntax);
  unsigned long o_ulGetTailleFichierReconstruit() const;
  bool IsOriginalyCompress() const;
  ibdcm::E_VarnTransferSyntax o_GetOriginalXfer() const;
  int o_bIsEncapsulated() const;
  int o_bEstUnFichierDicomVARN() const;
  int o_bEstUnFichierDicomVARNLossy() const;
  int o_bEstUnFichierDicomVARNLossless() const;
  static CString o_strGenerateStudyInstanceUID();
  static CString o_strGenerateSeriesInstanceUID();
  static CString o_strGenerateSOPInstanceUID();
  // A UID of the prefix and the generator's components, at most 64 characters.
  static std::string GenerateUID(const std::string& prefix);
  int AnonymiseUIDs();

  // Region statistics of modality values (-1.0 on failure) and the cine start frame.
  float o_fCalculMoyenne(RECT region, bool ellipse, int frame);
  float o_fCalculEcartType(RECT region, float mean, bool ellipse, int frame);
  int CalculateFirstCineFrame(double minimumMean, double maximumRise);

  // One frame drawn into a bitmap of the asked size through the zoom buffer and display
  // LUT (square: centred, or placed by laterality); failures leave a last-error text.
  bool CreateBitmap(CGBitmap& bitmap, const unsigned int& width, const unsigned int& height,
                    const unsigned int& frame, bool square, RECT* source);
  int o_bSaveJPEG2(const unsigned int& width, const unsigned int& height, const unsigned int& frame,
                   const char* path, const int& quality, bool square, RECT* source);
  // The toolkit's 8-bit rendering of a frame as a DIB: kept as the image base's DIB, or
  // handed to the caller (who frees it). -1.0 for centre and width: the original window.
  int o_bSetInternalDIB(double centre, double width, int frame);
  void* o_HGetExternalDIB(double centre, double width, int frame);

  // Display filters: the selected filter's result replaces the frame's pixels. A cached
  // result of the same kind is reused until another kind has been computed.
  // Selecting another filter makes WaitFilterCalculating true until its result is handed out.
  void o_vSetFilterType(E_TYPE_FILTER type);
  E_TYPE_FILTER GetFilterType() const { return m_eFilterType; }
  void o_vSetConvolutionProperties(E_TYPE_FILTER_CONV kind, float factor, float threshold);
  void o_vSetUnsharpenProperties(float amount, float radius, float threshold);
  void o_vSetUnsharpenPropertiesNew(float strength) { m_fUnsharpNewStrength = strength; }
  void o_vSetMammoFilterProperties(float coefficient, int radius, float blend);
  unsigned char* GetUnsharpenBuffer(unsigned char* pixels);
  unsigned char* GetConvolutionBuffer(unsigned char* pixels);
  unsigned char* GetMammoFilterBuffer(unsigned char* pixels);
  unsigned char* GetUnsharpenBufferNew(unsigned char* pixels, int frame);
  // The selected filter applied to a frame's pixels (the pixels themselves without one).
  unsigned char* ApplyDisplayFilter(unsigned char* pixels, int frame);
  bool WaitFilterCalculating() const;

 public:
  // The pixel size in millimetres along x and y, as the loaders and the all-format image set it.
  void SetPixelSize(float x, float y);

 protected:
  void o_vInitConvolutionFilters();

 private:
  // Sizes the filter buffer like the frame and wraps pixels in a borrowed source buffer.
  bool PrepareFilter(unsigned char* pixels, CBufferImage& source);
  // The frame's own pixels, before the display filter.
  unsigned char* GetUnfilteredFrame(int frame);
  unsigned char* FilterResult();
  struct ConvolutionKernel {
    int size = 0;
    float weights[25] = {};
  };
  E_TYPE_FILTER m_eFilterType = E_FILTER_NONE;
  int32_t m_nComputedFilter = 0;
  int32_t m_nFilteredFrame = -1;
  float m_fFilteredStrength = -1.0f;
  float m_fUnsharpAmount = 0, m_fUnsharpRadius = 0, m_fUnsharpThreshold = 0;
  E_TYPE_FILTER_CONV m_eConvolutionKind = E_FILTER_CONV_0;
  float m_fConvolutionFactor = 0, m_fConvolutionThreshold = 0;
  ConvolutionKernel m_kernels[3];
  float m_fWorkingKernel[25] = {};
  float m_fMammoCoefficient = 0.95f;
  int32_t m_nMammoRadius = 25;
  float m_fMammoBlend = 0.3f;
  float m_fUnsharpNewStrength = 0;
  int32_t m_bFilterReady = 0;
  GFilterBuffer m_filterBuffer;
  // Sets the kernels up as the object is built, whatever constructor runs.
  struct KernelInit {
    explicit KernelInit(CDICOMImage* image) { image->o_vInitConvolutionFilters(); }
  } m_kernelInit{this};

 public:

 protected:
  bool LoadDicomFromFileFormat(DcmFileFormat*& file, const char* path, bool frameWise);
  int LoadDicomImageNewVersion(DcmFileFormat*& file, const char* path, bool startAtThird);
  void ManageMemory(DcmFileFormat* file);
  // True, with the reason as the load error, when the pixel data cannot be decoded: a
  // transfer syntax without a decoder, more frames than the data can hold.
  bool RefuseUndecodable(DcmFileFormat* file);
  bool WriteBufferInTempFile();
  // The load buffer into a temporary file, then a frame-wise load of that file.
  bool WriteBufferAndLoadLoadImage();
  // The frame's object in the frame cache, made when first asked for (unless `create` is
  // false); null past the last frame.
  CGDicomFrame* GetDicomFrame(unsigned long frame, bool create = true) const;
  DicomImage* GetDicomImage(unsigned long frame) const { return GetDicomFrame(frame) ? m_pDicomImage : nullptr; }
  unsigned char* GetPixelFrame(unsigned long frame);
  void FreeDicomFrames();
  static int GetNumberOfFrameEx(DcmFileFormat* file);
  void InitFrameTime(DcmFileFormat* file);
  void InitInfo(DcmFileFormat* file);
  void InitModality(DcmFileFormat* file);
  void InitWindows(DcmFileFormat* file);
  void InitLutPath(DcmFileFormat* file);
  bool InitFenetrageOldDisplay(DcmFileFormat* file);
  bool GetOptimumWindowing(double& center, double& width);
  void InitBackGroundPadding();
  void InitPixelSpacing();
  void InitPixelRatio();
  void InitSlice();
  void InitSizeAndWeight();
  void LoadSourceImageSequence(DcmFileFormat* file);
  void ShowFirstFrameAhead(DcmFileFormat* file, unsigned long flags);
  void DeleteRendered();
  // Before a change of the toolkit's image state: a copy whose rendered image another
  // object also holds renders one of its own from its file object (false when it cannot;
  // the shared one is then kept).
  bool OwnRendered();
  // Copy: takes the source's rendered image, a duplicate of its file object and (frame-wise)
  // frames of its own over the shared samples; false, and nothing taken, when it cannot.
  bool ShareRendered(CDICOMImage& source, const std::string& loadPath);
  // Frame slots over the held rendered image, the first one filled from its samples.
  bool ShareFrames(const std::string& path);
  // Samples of the intermediate data: a validated view of what the toolkit holds.
  bool InterPixels(ibdcm::InterPixels& out) const;
  std::string DatasetString(const DcmTagKey& tag) const;
  // A 16-bit value of an element whose VR may be US or SS, as signed or unsigned.
  bool Get16BitValue(const DcmTagKey& tag, bool asSigned, int& value) const;
  // The first value of an attribute of the held file object as a number.
  bool DatasetNumber(const DcmTagKey& tag, double& value) const;
  int ShortText(const DcmTagKey& tag, const char* format, CString& text) const;
  bool KeepMarker();
  void InitOrientation();
  void InitPatientPosition();
  static void InsertOrientation(float& smallest, float& largest, CString& text, float value, CString letter);
  bool InitBoundingRect();
  // Brings back a Pixel Data value the toolkit released, from the file it was read from.
  bool RestorePixelData();

  std::vector<std::unique_ptr<CGDicomLut>> m_voiLutsOwned;
  std::vector<CGDicomLut*> m_voiLuts;
  ImageOrientation m_orientation;
  std::vector<CString> m_patientPosition;
  bool m_bHasOrientation = false;
  int32_t m_boundingRect[4] = {0, 0, 0, 0};
  CGDicomLut m_modalityLut;
  double m_dRescaleSlope;
  double m_dRescaleIntercept;
  bool m_bHasRescaling;
  std::vector<VOIWindow> m_windows;
  std::list<TI_Overlay*> m_overlays;  // owned
  void FreeOverlays();
  DicomImage* m_pDicomImage;
  DcmFileFormat* m_pFileFormat;
  // Set once the rendered image is shared with copies: it then owns m_pDicomImage (and the
  // file object that image took over), and the last holder releases it.
  std::shared_ptr<DicomImage> m_sharedRendered;
  // A copy sharing another object's rendered image owns its file object beside it.
  bool m_bFileBesideRendered = false;
  // While a copy takes its information from its file object over a shared image: the
  // toolkit's image state is left as it is (the source's windows are taken afterwards).
  bool m_bInitOverShared = false;
  double m_dOriginalCenter;
  double m_dOriginalWidth;
  float m_fXPixelSize;
  float m_fYPixelSize;
  bool m_bHasPixelSize;
  bool m_bManualCalibration;
  float m_fPixelRatio;
  bool m_bHasSpacing;  // Pixel Spacing or Imager Pixel Spacing found
  unsigned char* m_pColorFrame[3];
  double m_dFrameTime;
  E_DICOM_FILE_TYPE m_eFileType;
  CGSlicePlan m_slicePlan;
  char m_szSOPInstanceUID[65];
  std::string m_strManufacturer;
  std::string m_strModelName;
  std::vector<SourceImageSequenceItem> m_sourceImages;
  FirstFrameHandler m_firstFrameHandler;
  bool m_bFrameWise;
  int32_t m_nFrameCount;
  uint32_t m_ulFirstFrameLoaded;
  float m_fPatientSize;
  float m_fPatientWeight;
  float m_fBodySurface;
  std::string m_strTempFile;
  bool m_bBufferWritten;
  bool m_bHasPixelPadding;
  int32_t m_nPaddingLow;
  int32_t m_nPaddingHigh;
  int32_t m_eModality;
  bool m_bSpecialErrorImage;
  // Frame-wise frames: one slot per frame, filled on first use from the template.
  struct FrameTemplate {
    std::string path;
    ibdcm::E_VarnTransferSyntax xfer = ibdcm::VXS_Unknown;
    int width = 0, height = 0, depth = 0;
    bool isSigned = false;
  };
  FrameTemplate m_frameTemplate;
  mutable std::vector<std::unique_ptr<CGDicomFrame>> m_frames;
  mutable std::mutex m_csFrames;
  CString m_strLastError;
  std::string m_strLoadError;
  std::string m_strSourcePath;  // native path of the file loaded (or the temporary copy)
  std::string m_strLoadPath;    // the same path as the caller gave it (frames decode from it)
  bool m_bPixelsLoaded;
  bool m_bDetachPixelData;
  std::recursive_mutex m_csLoad;
};
