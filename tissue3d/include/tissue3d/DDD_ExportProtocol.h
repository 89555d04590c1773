// The export protocol of the 3D views: a turn of the view about the screen's vertical
// axis covered by a number of pictures (quantities in degrees), with the projection the
// pictures are made with, whether duplicates (the last picture of a full turn) are left
// out, and the transfer function of a volume-rendering protocol. The list of the
// workspace's 3D protocols is read from the "DDDConfig" element of its configuration.
#pragma once

#include <tissue3d/DDD_Renderer.h>

#include <raycaster/Vol_ExportProtocol.h>

#include <domkit/CGXML.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>


class DDD_ExportProtocol : public Vol_ExportProtocol {
 public:
  // One vertex of the rendering protocol: colour (0xAARRGGBB as written), stored value,
  // opacity and a third coordinate kept as read.
  struct Vertex {
    uint32_t colour;
    float x, y, z;
  };

  // A 180-degree turn of 13 pictures, maximum projection; spacing 1 to 180 degrees, total 1
  // to 360, 2 to 360 pictures.
  DDD_ExportProtocol();
  DDD_ExportProtocol(const DDD_ExportProtocol& other);
  ~DDD_ExportProtocol() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Copy(Vol_ExportProtocolDesc* target) override;
  Vol_ExportProtocolDesc* New() override;

  DDD_Projection GetAlgorithm() const { return m_algorithm; }
  void SetAlgorithm(DDD_Projection p) { m_algorithm = p; }
  bool GetUseRenderingProtocol() const { return m_useRenderingProtocol; }
  const std::vector<Vertex>& GetVertices() const { return m_vertices; }
  // The turn (degrees) of picture i, 0 first; the last is left out of a full turn when
  // duplicates are suppressed (GetPictureCount says how many remain).
  float GetPictureAngle(unsigned int i);
  unsigned int GetPictureCount();

  // The protocols of the "ProtocoleExportList" under the given "DDDConfig" element, in
  // file order. A protocol that does not read (no name, an unknown algorithm, a count or
  // total outside the ranges) is left out and named in `errors`.
  static std::vector<std::unique_ptr<DDD_ExportProtocol>> ReadList(const XML::DOMNode* dddConfig,
                                                                   std::vector<std::string>* errors);

 private:
  DDD_Projection m_algorithm;
  bool m_suppressDuplicates;
  bool m_useRenderingProtocol;
  std::vector<Vertex> m_vertices;
};
