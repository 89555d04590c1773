/*
 * Groups images that belong elsewhere under a copy of a hanging protocol, without owning them.
 * AppendImage notes an image's position before renumbering it for this list, and ReleaseImages
 * gives the position back and forgets the image; Clear and the destructor both rely on it.
 * StartDownload does nothing.
 */
#include <viewer/CVARNSerieHP.h>

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNPresentationSerie.h>

#include <presentation/HPConfig.h>

IMPLEMENT_DYNAMIC(CVARNSerieHP, CVARNSerie)

CVARNSerieHP::CVARNSerieHP(const HP::CHP& protocol)
    : CVARNSerie(nsModality::MG), m_protocol(std::make_shared<HP::CHP>(protocol)) {}

CVARNSerieHP::~CVARNSerieHP() {
  // The base would delete what its list holds: the list is emptied first.
  ReleaseImages();
}

void CVARNSerieHP::StartDownload(int, bool, int) {}

void CVARNSerieHP::Clear() { ReleaseImages(); }

int CVARNSerieHP::AppendImage(CViewerImage* image) {
  if (!image) return -1;
  Lock();
  m_images.push_back(image);
  const int index = static_cast<int>(m_images.size()) - 1;
  m_savedPositions.resize(m_images.size(), -1);
  // Must come before SetPosition overwrites the value. An image at position 7 appended third saves
  // 7 and becomes 2.
  m_savedPositions[static_cast<size_t>(index)] = image->GetPosition();
  image->SetHPSerie(this);
  image->SetPosition(index);
  Unlock();
  SetImageCount(index + 1);
  return index;
}

void CVARNSerieHP::ReleaseImages() {
  Lock();
  for (size_t i = 0; i < m_images.size(); ++i) {
    CViewerImage* image = m_images[i];
    if (!image) continue;
    if (i < m_savedPositions.size() && m_savedPositions[i] >= 0) image->SetPosition(m_savedPositions[i]);
    // An image since linked to another such series keeps that link.
    if (image->GetHPSerie() == this) image->SetHPSerie(nullptr);
  }
  m_images.clear();
  m_savedPositions.clear();
  Unlock();
  SetImageCount(0);
}

// Callers get a copy, so changes to it reach this series only through SetHangingProtocol.
std::shared_ptr<HP::CHP> CVARNSerieHP::GetHangingProtocol() const { return std::make_shared<HP::CHP>(*m_protocol); }

void CVARNSerieHP::SetHangingProtocol(const HP::CHP& protocol) { m_protocol = std::make_shared<HP::CHP>(protocol); }

int CVARNSerieHP::GetSavedPosition(int listIndex) {
  Lock();
  const int position = listIndex >= 0 && listIndex < static_cast<int>(m_savedPositions.size())
                           ? m_savedPositions[static_cast<size_t>(listIndex)]
                           : -1;
  Unlock();
  return position;
}
