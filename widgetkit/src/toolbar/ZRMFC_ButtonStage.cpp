/*
 * Paints the face of a toolbar button or tab into the output raster of a stage. CalcOutRasterProps
 * sizes the output from a model picture, StateLayers chooses the pictures for the current state,
 * and Work lays them over the button's colour. FaceKey sums up the same inputs as numbers, so that
 * equal keys mean equal faces. The pictures belong to ZRMFC_ButtonRcManager and are borrowed here,
 * so they must not be freed while a stage is working.
 */
#include <widgetkit/ZRMFC_ButtonRcManager.h>
#include <widgetkit/ZRMFC_ButtonStage.h>

#include <rastercore/TI_Raster.h>
#include <rescaler/RSZ_Factory.h>
#include <win32/diagnostics.h>

#include <cstring>
#include <memory>

// In the initial state StateLayers gives no layer, so Work paints the plain colour until
// SetStateButton is called.
ZRMFC_ButtonStage::ZRMFC_ButtonStage(RPL_Stage* input)
    : RPL_Stage(input),
      m_manager(nullptr),
      m_state(ZRMFC_STATE_NONE),
      m_typeImage(ZRMFC_IMAGE_SMALL),
      m_colour(0),
      m_onglet(false),
      m_normalGrey(true),
      m_normalAlpha(0.8f) {
  m_type = RPL_TYPE_SOURCE;
}

// Both stages then use the same manager; its pictures are not duplicated.
ZRMFC_ButtonStage::ZRMFC_ButtonStage(const ZRMFC_ButtonStage& other)
    : RPL_Stage(other),
      m_manager(other.m_manager),
      m_state(other.m_state),
      m_typeImage(other.m_typeImage),
      m_colour(other.m_colour),
      m_onglet(other.m_onglet),
      m_normalGrey(other.m_normalGrey),
      m_normalAlpha(other.m_normalAlpha) {}

ZRMFC_ButtonStage& ZRMFC_ButtonStage::operator=(const ZRMFC_ButtonStage& other) {
  if (this != &other) {
    RPL_Stage::operator=(other);
    m_manager = other.m_manager;
    m_state = other.m_state;
    m_typeImage = other.m_typeImage;
    m_colour = other.m_colour;
    m_onglet = other.m_onglet;
    m_normalGrey = other.m_normalGrey;
    m_normalAlpha = other.m_normalAlpha;
  }
  return *this;
}

ZRMFC_ButtonStage::~ZRMFC_ButtonStage() = default;

bool ZRMFC_ButtonStage::IsKindOf(const char* name) const {
  return SameClassName(name, "ZRMFC_ButtonStage") || RPL_Stage::IsKindOf(name);
}
const char* ZRMFC_ButtonStage::GClassName() const { return "ZRMFC_ButtonStage"; }

RPL_Stage* ZRMFC_ButtonStage::Clone() {
  auto* copy = new ZRMFC_ButtonStage(nullptr);
  copy->Copy(*this);
  return copy;
}

// Setting the state it already has does not invalidate the stage, which spares a needless redraw.
void ZRMFC_ButtonStage::SetStateButton(ZRMFC_eStateButton state) {
  if (state != m_state) {
    m_state = state;
    Invalidate();
  }
}

// The focused background is the size model for a button in any state, so the size does not jump
// when the state changes. FaceKey must use the same model.
void ZRMFC_ButtonStage::CalcOutRasterProps([[maybe_unused]] int i, TI_Raster* r) {
  TI_Raster* model = nullptr;
  if (m_onglet) {
    model = ZRMFC_ButtonRcManager::o_GetRasterNormOnglet();
  } else {
    model = ZRMFC_ButtonRcManager::o_GetRasterFocusedBg(m_typeImage);
    // The system's narrow texts are ISO-8859-15 (0xE0 is a grave).
    if (!m_manager)
      KxDiagnosticAt(KxLevel::Warning, "\n %p Si le pointeur est null penser \xE0 charger la dll rc au demarage\n",
                   static_cast<void*>(model));
  }
  // Without the model image the output keeps the usual size of its kind, so that a
  // button with no image at all still shows the stage colour.
  const int side = m_onglet ? 23 : (m_typeImage == ZRMFC_IMAGE_BIG ? 128 : 42);
  r->width = model ? model->width : side;
  r->height = model ? model->height : side;
  r->bitsPerPixel = 32;
  r->isSigned = false;
  r->lineBytes = 0;
  r->interleaved = true;
}

namespace {

// Puts src over dst at (0, 0) by its alpha. A layer of another size than dst is first
// scaled to it, so that no layer is written beyond dst's pixels.
void PutOver(TI_Raster& dst, TI_Raster* src) {
  // A null layer is normal here, for instance the picture of a button without a manager.
  if (!src || !src->data || src->bitsPerPixel != 32 || !dst.data) return;
  if (src->width == dst.width && src->height == dst.height) {
    dst.WriteOver(src, 0, 0);
    return;
  }
  std::unique_ptr<RSZ_Raster> scaler(RSZ_Factory::CreateRaster(RSZ_IMAGE_PNG));
  TI_Raster fitted;
  // When scaling fails the layer is left out and dst stays as it was.
  if (scaler && scaler->Scale(*src, &fitted, dst.width, dst.height)) dst.WriteOver(&fitted, 0, 0);
}

}  // namespace

// Layers are listed bottom first: the background, then the button's own picture. Tabs have a
// single layer and need no manager. An entry may be null when its picture could not be loaded.
std::vector<TI_Raster*> ZRMFC_ButtonStage::StateLayers() const {
  if (m_onglet) {
    switch (m_state) {
      case ZRMFC_STATE_NORMAL:
      case ZRMFC_STATE_DISABLED:
        return {ZRMFC_ButtonRcManager::o_GetRasterNormOnglet()};
      case ZRMFC_STATE_PUSHED:
        return {ZRMFC_ButtonRcManager::o_GetRasterSelectOnglet()};
      case ZRMFC_STATE_FOCUSED:
        return {ZRMFC_ButtonRcManager::o_GetRasterFocusedOnglet()};
      default:
        return {};
    }
  }
  TI_Raster* picture = m_manager ? m_manager->o_GetRasterNorm(m_typeImage) : nullptr;
  switch (m_state) {
    case ZRMFC_STATE_FOCUSED:
      return {ZRMFC_ButtonRcManager::o_GetRasterFocusedBg(m_typeImage), picture};
    case ZRMFC_STATE_PUSHED:
      return {ZRMFC_ButtonRcManager::o_GetRasterSelectBg(m_typeImage), picture};
    case ZRMFC_STATE_NORMAL:
    case ZRMFC_STATE_DISABLED:
      return {ZRMFC_ButtonRcManager::o_GetRasterNormBg(m_typeImage), picture};
    default:
      return {};
  }
}

// An empty key means that a picture is missing; such a face must not be reused, since the picture
// may load later. The loads behind this call fill the manager's slots.
std::vector<std::uintptr_t> ZRMFC_ButtonStage::FaceKey() {
  auto address = [](TI_Raster* r) { return r && r->data ? reinterpret_cast<std::uintptr_t>(r->data) : 0; };
  // The model that sizes the output, then the layers of the state, as Work puts them.
  TI_Raster* model = m_onglet ? ZRMFC_ButtonRcManager::o_GetRasterNormOnglet()
                              : ZRMFC_ButtonRcManager::o_GetRasterFocusedBg(m_typeImage);
  std::vector<std::uintptr_t> key{address(model)};
  if (!key.front()) return {};
  for (TI_Raster* layer : StateLayers()) {
    if (!address(layer)) return {};
    key.push_back(address(layer));
  }
  std::uint32_t alpha = 0;
  static_assert(sizeof alpha == sizeof m_normalAlpha);
  // The bits of the float are taken, as a conversion to integer would turn both 0.8 and 0.25 into
  // 0.
  std::memcpy(&alpha, &m_normalAlpha, sizeof alpha);
  // Whatever else Work reads must be added here, or two different faces would share a key. A
  // normal button has 1 model, 2 layers and these 6 values, 9 entries in all.
  key.insert(key.end(), {static_cast<std::uintptr_t>(m_state), static_cast<std::uintptr_t>(m_typeImage),
                         static_cast<std::uintptr_t>(m_colour), static_cast<std::uintptr_t>(m_onglet),
                         static_cast<std::uintptr_t>(m_normalGrey), alpha});
  return key;
}

void ZRMFC_ButtonStage::Work([[maybe_unused]] int i) {
  TI_Raster* out = GetOutRaster(0);
  if (!out || !out->data || out->width <= 0 || out->height <= 0) return;
  // COLORREF holds red in its low byte; the raster's pixel value is 0x00RRGGBB.
  const int rgb = static_cast<int>(((m_colour & 0xFF) << 16) | (m_colour & 0xFF00) | ((m_colour >> 16) & 0xFF));
  // A colour of 0x00332211 (red 0x11) gives 0x112233. This fill comes first because the layers are
  // blended over it.
  out->SetBgValue(rgb, nullptr);

  const std::vector<TI_Raster*> layers = StateLayers();
  if (layers.empty()) return;
  // Tabs and the focused face are put straight onto the button's colour.
  if (m_onglet || m_state == ZRMFC_STATE_FOCUSED) {
    for (TI_Raster* layer : layers) PutOver(*out, layer);
    return;
  }

  // The layers are joined apart from the output so that greying and fading touch the pictures and
  // not the button's colour.
  TI_Raster composed;
  composed.width = out->width;
  composed.height = out->height;
  composed.bitsPerPixel = 32;
  composed.interleaved = true;
  composed.Allocate();
  if (!composed.data) return;
  // Must precede the layers: what they leave uncovered has to stay transparent for the colour to
  // show through.
  composed.SetBgValue(0, nullptr);  // fully transparent
  for (TI_Raster* layer : layers) PutOver(composed, layer);
  const bool disabled = m_state == ZRMFC_STATE_DISABLED;
  // A disabled button is always grey and uses 0.25. Normal and pushed ones follow m_normalGrey and
  // m_normalAlpha. Channel 3 of the BGRA pixels is alpha.
  if (disabled || m_normalGrey) composed.ToGreyscale();
  composed.AttenuateChannel(disabled ? 0.25f : m_normalAlpha, 3);
  out->WriteOver(&composed, 0, 0);
}
