// The graphic elements of the lower-limb alignment (gonometry) wizard: the knee-centre
// construction (the tips of the two femoral condyles, the two tibial spines and the
// computed knee centre) and the composite that shows the supplementary angle of each leg
// through its femur-head, knee and ankle centres.
#pragma once

#include <shapekit/GE_Composite.h>
#include <shapekit/GE_Interactive.h>

#include <rastercore/TI_Vec.h>

#include <vector>

class GE_AngleSupplementary;

// Vertices in image coordinates: 0 and 1 the condyle tips, 2 and 3 the tibial spines,
// 4 the knee centre. Built by four clicks: the first press places both condyle tips and
// its drag moves the second; each later click places the next spine.
class Vwr_GE_KneeCenter_DM : public GE_Interactive {
 public:
  static constexpr GE_Mode kMode = static_cast<GE_Mode>(401);

  explicit Vwr_GE_KneeCenter_DM(GE_Container* container, int vertexCount = 5, GE_Mode mode = kMode);
  Vwr_GE_KneeCenter_DM(const Vwr_GE_KneeCenter_DM&) = default;
  Vwr_GE_KneeCenter_DM& operator=(const Vwr_GE_KneeCenter_DM&) = default;
  ~Vwr_GE_KneeCenter_DM() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  // Moves the active vertex (never the centre); with the control key a condyle tip snaps
  // the condyle line horizontal or vertical, whichever it is nearer.
  void Modify(const GE_Vertex& mouse) override;
  // After each completed click of the construction: true once it is complete.
  bool SetDefMode() override;
  // While under construction: kept only when the condyle line is longer than sqrt(5)
  // screen pixels.
  bool TestViability() override;
  // The press that creates the element: every vertex at the point, then Start.
  void Init(GE_Vertex& v) override;
  // Vertex 1 becomes the active vertex; vertices 0 and 1 go to the point.
  virtual void Start(const GE_Vertex& point);

  int GetStepsLeft() const { return m_stepsLeft; }
  // The foot of the perpendicular from the spines' midpoint onto the condyle line.
  static TI_3Vec KneeCenter(const TI_3Vec& c0, const TI_3Vec& c1, const TI_3Vec& s2, const TI_3Vec& s3);

 private:
  void ComputeCenter();

  int m_stepsLeft = 3;
};

// Two supplementary angles in one element: the right leg through points 0, 2, 4 and the
// left leg through points 1, 3, 5 (femur head, knee, ankle). Made hidden-handled and
// deletable.
class Vwr_GE_Gonometry : public GE_Composite {
 public:
  static constexpr GE_Mode kMode = static_cast<GE_Mode>(402);

  Vwr_GE_Gonometry(GE_Container* container, const std::vector<TI_3Vec>& points, GE_Mode mode = kMode);
  ~Vwr_GE_Gonometry() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Each angle with an active vertex moves that vertex to the position.
  void Modify(const GE_Vertex& mouse) override;

  GE_AngleSupplementary* GetRightAngle() const;
  GE_AngleSupplementary* GetLeftAngle() const;
};

// The maker the viewer's measure manager calls for the two wizard elements (the program
// installs an adapter of it as the manager's gonometry element factory).
class CGonometryElementMaker {
 public:
  virtual ~CGonometryElementMaker() = default;
  virtual GE_Interactive* CreateKneeCenter(GE_Container* container);
  // Null unless six points are given.
  virtual GE_Interactive* CreateGonometry(GE_Container* container, const std::vector<TI_3Vec>& points);
};
