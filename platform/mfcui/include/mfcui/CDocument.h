// Document/view: CDocument holds the data and its views, CView shows it (OnDraw through
// OnPaint with a CPaintDC), CDocTemplate/CSingleDocTemplate create the document, the
// frame and the view from their run-time classes through a CCreateContext.
// A view routes commands to itself, then to its document, which routes them to its
// template.
#pragma once

#include <mfcui/CFrameWnd.h>

#include <user/commdlg.h>

#include <list>
#include <string>
#include <vector>

class QImage;

class CView;
class CDocTemplate;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCSTR lpszTitle);
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  POSITION GetFirstViewPosition() const;
  CView* GetNextView(POSITION& rPosition) const;
  void AddView(CView* pView);
  void RemoveView(CView* pView);
  // Calls OnUpdate of every view but the sender.
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

  virtual void DeleteContents() {}
  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
  virtual BOOL OnSaveDocument(LPCSTR lpszPathName);
  virtual void OnCloseDocument();
  virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
  virtual BOOL SaveModified();
  virtual void OnChangedViewList();
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  BOOL m_bModified = FALSE;
  BOOL m_bAutoDelete = TRUE;
  BOOL m_bEmbedded = FALSE;

 protected:
  std::list<CView*> m_viewList;
  DECLARE_MESSAGE_MAP()
};

// What a print run knows: the printer chosen (PRINTDLG record with its DEVMODE and DEVNAMES),
// direct printing (no dialog) or preview, the page range, the page being printed and its
// drawing rectangle.
struct CPrintInfo {
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  void SetMinPage(UINT nMinPage) { m_nMinPage = nMinPage; }
  void SetMaxPage(UINT nMaxPage) { m_nMaxPage = nMaxPage; }
  UINT GetMinPage() const { return m_nMinPage; }
  UINT GetMaxPage() const { return m_nMaxPage; }
  UINT GetFromPage() const { return m_pd.nFromPage ? m_pd.nFromPage : m_nMinPage; }
  UINT GetToPage() const { return m_pd.nToPage ? m_pd.nToPage : m_nMaxPage; }
  // The chosen printer's device name ("" for the default printer).
  CString GetDeviceName() const;

  PRINTDLGA m_pd;  // hDevMode and hDevNames belong to the print info
  BOOL m_bDirect = FALSE;
  BOOL m_bPreview = FALSE;
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 1;
  CRect m_rectDraw;
  LPVOID m_lpUserData = nullptr;

 private:
  UINT m_nMinPage = 1;
  UINT m_nMaxPage = 1;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnDraw(CDC* pDC) = 0;
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnPrepareDC(CDC* pDC, void* pInfo = nullptr);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT, CFrameWnd*) {}
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override;

  CDocument* m_pDocument = nullptr;

  // Printing. OnFilePrint runs the print dialog (none for a direct print) through
  // OnPreparePrinting, then draws each page through OnBeginPrinting, OnPrepareDC, OnPrint
  // (OnDraw) and OnEndPrinting into a page bitmap handed to the print job.
  // OnFilePrintPreview draws the pages the same way and shows them; the preview's "Print"
  // prints them on the program's printer.
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }
  virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
  virtual void OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }
  virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
  // The printer of the print run: the print dialog over the program's printer, or that
  // printer as it is for a direct print or a preview; the choice becomes the program's
  // printer. FALSE when the dialog is cancelled.
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintDirect();
  afx_msg void OnFilePrintPreview();
  // The error of the last print run that failed ("" when it succeeded).
  const std::string& GetLastPrintError() const { return m_lastPrintError; }

 protected:
  // Draws the run's pages into dc: a printer context (each page between StartPage and
  // EndPage), or with pages, a memory context whose top-down 32-bit bits of `page` size
  // are copied after each page. FALSE when a page failed.
  BOOL DrawPrintPages(CPrintInfo* pInfo, CDC* dc, SIZE page, std::vector<QImage>* pages, void* bits);
  void RunPrint(BOOL direct);
  std::string m_lastPrintError;

  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  friend class CDocument;
};

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

  ~CDocTemplate() override;

  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  virtual void SetDefaultTitle(CDocument* pDocument) = 0;
  virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;

 protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
};

class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)

 public:
  CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                     CRuntimeClass* pViewClass);
  ~CSingleDocTemplate() override;

  // The one document: made (with its frame and view) on the first call, reused after.
  CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& rPos) const override;
  void SetDefaultTitle(CDocument* pDocument) override;

  CDocument* m_pOnlyDoc = nullptr;
};
