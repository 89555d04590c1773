/*
 * Keeps the plane of a volume view (normal, orientation and reference point) behind pointers that
 * lead either to the object's own vectors or to those of another object, so that views can share
 * them. Assignment shares the pointers, LocalizePointers turns them back to the own vectors, and
 * LocalizeValues fills those vectors. Backup and RecoverFromBackup use the own vectors as a
 * snapshot. The plane is also converted to a matrix and back.
 */
#include <raycaster/Vol_Params.h>

#include <raycaster/Vol_ExportProtocol.h>

#include <rastercore/TI_Geometry.h>
#include <viewgrid/Dsp_Layout.h>

namespace {

TI_3Vec Plain(const TI_IDVec* v) { return v ? v->Vec() : TI_3Vec(0.0f, 0.0f, 0.0f, 0.0f); }

// Writes a value through a shared vector and moves its stamp (the assignment does).
void Write(TI_IDVec* target, const TI_3Vec& value) {
  if (target) *target = value;
}

}  // namespace

Vol_Params::Vol_Params()
    : Dsp_Params(),
      m_ownNormal(0.0f, 0.0f, 1.0f, 0.0f),
      m_ownOrientation(1.0f, 0.0f, 0.0f, 0.0f),
      m_ownRefPoint(0.0f, 0.0f, 0.0f, 0.0f),
      m_protocol(new Vol_ExportProtocol*(nullptr)) {
  Dsp_Params::LocalizePointers();
  // The pointers have to be set before Reset, which writes through them and skips null ones.
  m_normal = &m_ownNormal;
  m_orientation = &m_ownOrientation;
  m_refPoint = &m_ownRefPoint;
  Reset();
}

Vol_Params::Vol_Params(const Vol_Params& other)
    : Dsp_Params(other),
      m_normal(nullptr),
      m_refPoint(nullptr),
      m_orientation(nullptr),
      m_ownNormal(other.m_ownNormal),
      m_ownOrientation(other.m_ownOrientation),
      m_ownRefPoint(other.m_ownRefPoint),
      m_protocol(new Vol_ExportProtocol*(nullptr)) {
  *this = other;
}

Vol_Params& Vol_Params::operator=(const Vol_Params& other) {
  if (this == &other) return *this;
  // The pointers are taken, not the values: afterwards both objects write to the same vectors,
  // which must outlive this use of them.
  m_normal = other.m_normal;
  m_refPoint = other.m_refPoint;
  m_orientation = other.m_orientation;
  Dsp_Params::operator=(other);
  m_landmarks = other.m_landmarks;
  SetExportProtocol(other.GetExportProtocol());
  Dsp_Params::Backup(&other);
  m_clone = false;
  return *this;
}

Vol_Params::~Vol_Params() {
  if (m_clone) delete m_layoutObject;
  // This frees the cell that holds the pointer; the protocol it points to is not deleted here.
  delete m_protocol;
}

void Vol_Params::Reset() {
  Dsp_Params::Reset();
  // The reference point is not reset. Objects sharing these two vectors see the reset too.
  Write(m_normal, TI_3Vec(0.0f, 0.0f, 1.0f, 0.0f));
  Write(m_orientation, TI_3Vec(1.0f, 0.0f, 0.0f, 0.0f));
}

void Vol_Params::Backup(const Dsp_Params* source) {
  auto* vol = dynamic_cast<const Vol_Params*>(source);
  if (!vol) {
    Dsp_Params::Backup(source);
    return;
  }
  *this = *vol;
  // The assignment above leaves the pointers on the source's vectors, which go on changing. The
  // values are therefore also copied into the own vectors, where they stay as the snapshot.
  Dsp_Params::LocalizeValues(source);
  if (vol->m_refPoint) m_ownRefPoint = *vol->m_refPoint;
  if (vol->m_normal) m_ownNormal = *vol->m_normal;
  if (vol->m_orientation) m_ownOrientation = *vol->m_orientation;
}

void Vol_Params::RecoverFromBackup(Dsp_Params* backup) {
  Dsp_Params::RecoverFromBackup(backup);
  if (auto* vol = dynamic_cast<Vol_Params*>(backup)) {
    // The backup's own vectors are read, not its pointers, since those may lead to the very
    // vectors being restored.
    Write(m_refPoint, vol->m_ownRefPoint.Vec());
    Write(m_normal, vol->m_ownNormal.Vec());
    Write(m_orientation, vol->m_ownOrientation.Vec());
  }
  SetExportProtocol(nullptr);
}

void Vol_Params::LocalizeValues(const Vol_Params* other) {
  if (!other) return;
  Dsp_Params::LocalizeValues(other);
  if (other->m_refPoint) m_ownRefPoint = *other->m_refPoint;
  if (other->m_normal) m_ownNormal = *other->m_normal;
  if (other->m_orientation) m_ownOrientation = *other->m_orientation;
}

// No values are copied here. To keep the present plane, LocalizeValues has to fill the own vectors
// first.
void Vol_Params::LocalizePointers() {
  Dsp_Params::LocalizePointers();
  m_normal = &m_ownNormal;
  m_refPoint = &m_ownRefPoint;
  m_orientation = &m_ownOrientation;
  SetExportProtocol(nullptr);
}

Dsp_Params* Vol_Params::Clone(int) {
  auto* clone = new Vol_Params();
  *clone->GetMatrixPointer() = *GetMatrixPointer();
  // The constructor has already linked the clone to its own vectors, so it shares none with this
  // object. A null source gives a zero vector.
  clone->m_ownNormal = Plain(m_normal);
  clone->m_ownOrientation = Plain(m_orientation);
  clone->m_ownRefPoint = Plain(m_refPoint);
  clone->m_clone = true;
  return clone;
}

void Vol_Params::CalculateXVecFromZVec() {
  if (!m_normal || !m_orientation) return;
  // As the stamp stays, GetOrientationID does not change through this call.
  TI_3Vec row, col;
  TI_CalcPlaneOrientation(&row, &col, m_normal->Vec());
  // Written without moving the orientation's stamp.
  static_cast<TI_3Vec&>(*m_orientation) = row;
}

void Vol_Params::SetExportProtocol(Vol_ExportProtocol* protocol) {
  if (*m_protocol == protocol) return;
  *m_protocol = protocol;
  // The counter moves on a real change; setting the same protocol again returns earlier.
  ++m_protocolCounter;
}

Vol_VOIMode Vol_Params::GetVOIMode() { return Vol_VOIMode_Default; }

TI_Mat Vol_Params::GetPlane2Phys() const {
  const TI_3Vec n = Plain(m_normal);
  const TI_3Vec o = Plain(m_orientation);
  // The two cross products make the orientation perpendicular to the normal. With n = (0, 0, 1)
  // and o = (1, 0, 1), y is (0, 1, 0) and x is (1, 0, 0). Nothing is normalized, so the lengths of
  // n and o carry over into the rows.
  const TI_3Vec y = TI_Cross(n, o);
  const TI_3Vec x = TI_Cross(y, n);
  const TI_3Vec t = Plain(m_refPoint);
  const float r0[3] = {x.x, x.y, x.z}, r1[3] = {y.x, y.y, y.z}, r2[3] = {n.x, n.y, n.z};
  const float tr[3] = {t.x, t.y, t.z};
  return TI_Mat(r0, r1, r2, tr);
}

TI_Mat Vol_Params::GetPhys2Plane() const { return GetPlane2Phys().Inv(); }

void Vol_Params::SetPlane2Phys(const TI_Mat& m) {
  if (m_refPoint) Write(m_refPoint, TI_3Vec(m.m12, m.m13, m.m14, 0.0f));
  const TI_3Vec row1(m.m4, m.m5, m.m6, 0.0f);
  const TI_3Vec row2(m.m8, m.m9, m.m10, 0.0f);
  Write(m_normal, row2);
  // The x row is not read but rebuilt from y and z: for the identity, (0, 1, 0) crossed with (0,
  // 0, 1) gives (1, 0, 0).
  Write(m_orientation, TI_Cross(row1, row2));
}

unsigned int Vol_Params::GetOrientationID() const {
  return (m_normal ? m_normal->GetID() : 0u) + (m_orientation ? m_orientation->GetID() : 0u);
}
